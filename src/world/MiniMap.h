#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "board/Tile.h"
#include "core/Constants.h"

namespace volix {

// What the stage-ready screen's preview reads from a stage's map cells: the tile of each cell (a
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

}  // namespace volix
