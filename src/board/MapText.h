#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/Tile.h"

namespace volix {

// Stage map text: line 0 is a header; the comma-separated codes of all later lines, in order,
// fill the board row by row (the cut is core's MapFields).
namespace MapText {

// A code is a decimal integer with optional sign and blanks around it; anything else is not a code.
bool ParseCode(std::string_view field, int& code);

struct ConvertResult {
    bool ok = true;
    int codeCount = 0;  // fields found after the header
    std::string error;  // why the conversion stopped, empty when ok
};

// Converts the text into the grid with the face deal. Cells are overwritten in reading order;
// on a missing or malformed code the conversion stops there and later cells keep what they held.
// worldRank deals faces from 1 instead of 27; easyMode halves the block count.
ConvertResult Convert(std::string_view mapInfo, int blockCount, bool worldRank, bool easyMode,
                      TileGrid& grid);

// Weighted cell count used by the clear score: every code counts 1, codes 900 and 901 count 3.
// Fields that are not codes (an empty field after a trailing comma) are not counted.
int TileCountForEraseEnable(std::string_view mapInfo);

}  // namespace MapText
}  // namespace volix
