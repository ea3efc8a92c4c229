#pragma once

#include <vector>

#include "board/SachunsungAI.h"
#include "board/TileKinds.h"
#include "core/Constants.h"

namespace volix {

// One joinable pair: the first tile comes first in reading order.
struct m_TileGuidePosition {
    int col = 0;
    int row = 0;
    int col2 = 0;
    int row2 = 0;
    bool operator==(const m_TileGuidePosition&) const = default;
};

struct PairListing {
    int count = 0;
    bool sawKey = false;  // a removable key is still on the board
};

// Lists every pair of removable tiles with equal faces that a path joins, in reading order of the
// first tile, then of the second. `at(row, col)` returns a pointer to the cell's tile (with m_nNo,
// m_nType, m_bRemovable) or null for an empty cell. Only faces and removable flags are compared.
template <class CellAt>
PairListing ListJoinablePairs(CellAt&& at, SachunsungAI& search, std::vector<m_TileGuidePosition>& out) {
    constexpr int kRows = Constants::kMAX_ROW;
    constexpr int kCols = Constants::kMAX_COL;
    constexpr int kCells = kRows * kCols;
    PairListing result;
    out.clear();

    // Faces of the cells that take part, read once; `live` marks a removable tile.
    int face[kCells];
    bool live[kCells];
    for (int i = 0; i < kCells; ++i) {
        const auto* tile = at(i / kCols, i % kCols);
        live[i] = tile != nullptr && tile->m_bRemovable;
        face[i] = live[i] ? tile->m_nNo : 0;
        if (live[i] && TileKinds::IsKey(tile->m_nType)) result.sawKey = true;
    }
    for (int a = 0; a < kCells; ++a) {
        if (!live[a]) continue;
        for (int b = a + 1; b < kCells; ++b) {
            if (!live[b] || face[b] != face[a]) continue;
            if (search.FindPath(a / kCols, a % kCols, b / kCols, b % kCols, nullptr)) {
                ++result.count;
                out.push_back({a % kCols, a / kCols, b % kCols, b / kCols});
            }
        }
    }
    return result;
}

}  // namespace volix
