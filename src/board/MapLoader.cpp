#include "board/MapLoader.h"

#include "engine/Log.h"
#include "engine/Singleton.h"

namespace volix {

MapLoader& MapLoader::Instance() {
    return engine::FindOrCreate<MapLoader>("Singleton_MapLoader", false);
}

engine::Routine MapLoader::ConvertMapFormTextFormat(std::string mapInfo, int blockCount, bool worldRank,
                                                    bool easyMode) {
    co_await engine::NextFrame();
    lastResult = MapText::Convert(mapInfo, blockCount, worldRank, easyMode, m_MapArray);
    if (!lastResult.ok) engine::LogError("stage map: " + lastResult.error);
}

}  // namespace volix
