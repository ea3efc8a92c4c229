/*
 * Turns stage map text into the play grid and gives face cells their numbers. Convert gathers the
 * fields first, then walks the grid in reading order, parsing each field with ParseCode and
 * dealing faces in pairs as it goes. The deal depends only on the order of the face cells and the
 * arguments, so the same input gives the same board. TileCountForEraseEnable runs over the same
 * fields but needs no grid.
 */
#include "board/MapText.h"

#include <charconv>

#include "board/TileKinds.h"
#include "core/MapFields.h"

namespace volix::MapText {
namespace {

constexpr int kCellCount = Constants::kMAX_ROW * Constants::kMAX_COL;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

// Writes `code` only on success, so a caller's value survives a failed parse.
bool ParseCode(std::string_view field, int& code) {
    size_t begin = 0;
    size_t end = field.size();
    while (begin < end && IsBlank(field[begin])) ++begin;
    while (end > begin && IsBlank(field[end - 1])) --end;
    if (begin == end) return false;
    const char* first = field.data() + begin;
    const char* last = field.data() + end;
    if (*first == '+') ++first;  // from_chars takes '-' but not '+'
    // A lone "+" has no digits left after the skip.
    if (first == last) return false;
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole field must be used up: "12a" parses as 12 but stops before the end, so it is
    // refused.
    if (ec != std::errc() || ptr != last) return false;
    code = value;
    return true;
}

ConvertResult Convert(std::string_view mapInfo, int blockCount, bool worldRank, bool easyMode,
                      TileGrid& grid) {
    std::vector<std::string_view> fields;
    fields.reserve(kCellCount);
    ForEachMapField(mapInfo, [&](std::string_view field) { fields.push_back(field); });

    ConvertResult result;
    result.codeCount = static_cast<int>(fields.size());

    int bc = blockCount;
    // The half is cut toward zero: 7 becomes 3, and 1 becomes 0, which the deal below treats as no
    // cycling.
    if (easyMode) bc = static_cast<int>(static_cast<float>(bc) * 0.5f);
    const int faceOffset = worldRank ? 1 : 27;
    int faceCells = 0;
    int lastFace = 0;

    for (int row = 0; row < Constants::kMAX_ROW; ++row) {
        for (int col = 0; col < Constants::kMAX_COL; ++col) {
            const int i = row * Constants::kMAX_COL + col;
            int code = 0;
            // This must come before fields[i] is read, since a short text has fewer fields than
            // the grid has cells.
            if (i >= result.codeCount) {
                result.ok = false;
                result.error = "map text has " + std::to_string(result.codeCount) + " codes; cell " +
                               std::to_string(i) + " (row " + std::to_string(row) + ", column " +
                               std::to_string(col) + ") has no code";
                return result;
            }
            if (!ParseCode(fields[i], code)) {
                result.ok = false;
                result.error = "map text has " + std::to_string(result.codeCount) + " codes; code " +
                               std::to_string(i) + " (row " + std::to_string(row) + ", column " +
                               std::to_string(col) + ") \"" + std::string(fields[i]) + "\" is not an integer";
                return result;
            }
            auto& cell = grid[row][col];
            if (!TileKinds::IsKnownKind(code)) {
                // An unknown code empties the cell, so no tile from an earlier conversion stays
                // there.
                cell.reset();
                continue;
            }
            int face = code;
            if (TileKinds::IsFaceKind(code)) {
                ++faceCells;
                // Odd face cells open a pair and draw a new number; the next face cell repeats it
                // through lastFace, however many other cells lie between.
                if (faceCells % 2 == 1) {
                    const int pair = (faceCells - 1) / 2;
                    const int g = (bc != 0 ? pair % bc : pair) + faceOffset;
                    // Numbers past 36 wrap to 1. With offset 27 and a block count of 12, pair 9
                    // gets 36, pair 10 gets 37 - 36 = 1, and pair 12 starts again at 27.
                    lastFace = g < 37 ? g : g - 36;
                }
                face = lastFace;
            }
            Tile tile;
            tile.Init(face, row, col, code, !TileKinds::IsFixedKind(code), false);
            cell = tile;
        }
    }
    return result;
}

int TileCountForEraseEnable(std::string_view mapInfo) {
    int count = 0;
    ForEachMapField(mapInfo, [&](std::string_view field) {
        int code = 0;
        if (!ParseCode(field, code)) return;
        // The fields "-1", "900" and "" add 1, 3 and 0.
        count += (code == Constants::kTILE_GERM1 || code == Constants::kTILE_GERM2) ? 3 : 1;
    });
    return count;
}

}  // namespace volix::MapText
