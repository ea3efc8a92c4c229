#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "board/Tile.h"
#include "core/Constants.h"
#include "core/RefStageRows.h"
#include "engine/Handle.h"
#include "ui/Prefab.h"

namespace volix {

namespace engine {
class GameObject;
}

class TileInfo;

// What a stage preview reads from a stage's map cells: the tile of each cell (a
// fixed pairing of faces, not the play scene's deal), whether a wall shows, and the mission.
struct MiniMapRead {
    std::array<std::array<std::optional<Tile>, Constants::kMAX_COL>, Constants::kMAX_ROW> cells{};
    int mission = 1;
    bool walls = false;
    // Cells read before a fault; all of them when the text was whole.
    int cellsRead = 0;
    // Empty when the text was whole, else what stopped the reading.
    std::string fault;
};

MiniMapRead ReadMiniMap(const std::vector<std::string>& cells, int blockCount);

// 1 "clear every tile", 2 bowls, 3 germs; the text for any other value is empty.
std::string ConvertMissionTypeToText(int aMissionType);

// The stage preview of the stage-ready and world-rank screens: a pool of tile views under a root
// object, drawn anew from a stage row by each build, with a target icon per letter face.
class MiniMapBuilder {
public:
    // The frame sprite of a map without walls, and of one with walls.
    struct Frames {
        std::string plain;
        std::string wall;
    };
    struct Built {
        MiniMapRead read;
        std::string frame;  // the frame sprite the build chose
    };

    engine::Handle<engine::GameObject> root;
    std::shared_ptr<const ui::Prefab> tileTemplate;
    std::shared_ptr<const ui::Prefab> markerTemplate;

    std::array<std::array<std::optional<Tile>, Constants::kMAX_COL>, Constants::kMAX_ROW> m_MapArray{};
    std::array<std::array<engine::Handle<TileInfo>, Constants::kMAX_COL>, Constants::kMAX_ROW> m_ArrMap{};
    std::vector<engine::Handle<TileInfo>> m_TileList;
    // Face numbers that have a target icon in this build; each build starts it empty.
    std::vector<int> QuestTileNo;
    std::vector<engine::Handle<engine::GameObject>> questMarkers;

    // Makes `count` hidden tile views up front.
    void MakePool(int count);
    // Draws the stage with the tile atlas `atlas` (by name; empty keeps the template's). The
    // mission type read is written into `stage`.
    Built Build(r_stage_info& stage, const std::string& atlas, const Frames& frames);

private:
    TileInfo* MakeView();
};

}  // namespace volix
