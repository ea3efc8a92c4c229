/*
 * Loads a stage's tile map from the server by name and turns map data into text forms. MapLoader
 * stores the reply's tiles in mapInfo, and GetMapInfo later joins their tile numbers into one
 * string, so it reflects the last map received.
 */
#include "core/JsonRows.h"
#include "core/MapFields.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;

std::vector<std::string> GameDataManager::SerializeMapData(const r_stage_info& aStageInfo) {
    return MapFields(aStageInfo._map_info());
}

Routine GameDataManager::MapLoader(std::string name, std::function<void()> OnMapLoaderFinish) {
    ServerCall call;
    call.page = "map_info/RequestMap";
    call.fields = [name] { return platform::FormFields{{"name", name}}; };
    // The map request retries at once, without the restart's pause.
    call.retry = [this, name, OnMapLoaderFinish] { StartRoutine(MapLoader(name, OnMapLoaderFinish)); };
    static constexpr std::string_view kKeys[] = {"map_name", "tile_row", "tile_col", "tile_no"};
    // The whole tile list is replaced, so tiles of an earlier map don't mix with the new ones.
    call.parts = {TableRows<Tile_info>(
        "data1", [this](std::vector<Tile_info> tiles) { mapInfo = std::move(tiles); }, kKeys)};
    call.done = [&] {
        if (OnMapLoaderFinish) OnMapLoaderFinish();
    };
    co_await Send(call);
    if (!call.url.empty()) engine::LogInfo("map request: " + call.url);
}

Routine GameDataManager::ReMapLoader(std::string name, std::function<void()> OnMapLoaderFinish) {
    return Restart([this, name, OnMapLoaderFinish] { return MapLoader(name, OnMapLoaderFinish); });
}

// Tiles numbered 3, 0 and 7 give "3,0,7"; an empty list gives an empty text.
std::string GameDataManager::GetMapInfo() const {
    std::string text;
    for (std::size_t i = 0; i < mapInfo.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(mapInfo[i].tile_no);
    }
    return text;
}

}  // namespace volix
