/*
 * Checks which pairs of tiles the move listing reports, in which order, and whether it notes key
 * tiles. Each test draws a board as text; building it also loads the shared path search with the
 * same empty cells, and ListJoinablePairs then reads both. Since that search is one shared object,
 * a board has to be listed before the next one is built.
 */
#include <gtest/gtest.h>

#include <optional>

#include "PathCheck.h"
#include "board/MoveListing.h"

namespace volix {
namespace {

using test::Piece;

// A board from 13 strings: '.' empty, '#' a stone, a letter a face tile (same letter, same face),
// 'K' a key pair piece (face 500), 'L' a waiting letter (not removable).
struct TextBoard {
    std::optional<Piece> cells[13][12];
    // Takes 13 strings of at least 12 characters; anything past the twelfth is ignored. Empty
    // cells are marked as open in the shared search and all others as blocked, so the search and
    // the cells agree.
    explicit TextBoard(const std::vector<const char*>& rows) {
        SachunsungAI& ai = SachunsungAI::GetInstance();
        ai.InitMapSize(13, 12);
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < 12; ++c) {
                const char ch = rows[r][c];
                ai.SetMoveAble(r, c, ch == '.');
                if (ch == '.') continue;
                Piece p;
                if (ch == '#') {
                    p = {100, 100, false};
                } else if (ch == 'K') {
                    p = {500, 500, true};
                } else if (ch == 'L') {
                    p = {600, 600, false};
                } else {
                    // Letters become faces from 1 upward: 'a' is 1, 'b' is 2.
                    p = {ch - 'a' + 1, 0, true};
                }
                cells[r][c] = p;
            }
    }
    // Gives null for an empty cell. The pointer leads into this board and is good only while the
    // board exists.
    const Piece* operator()(int r, int c) const { return cells[r][c] ? &*cells[r][c] : nullptr; }
};

std::vector<const char*> Rows(std::initializer_list<const char*> top) {
    std::vector<const char*> rows(top);
    while (rows.size() < 13) rows.push_back("............");
    return rows;
}

TEST(MoveListing, ListsPairsInReadingOrderOfFirstThenSecondTile) {
    TextBoard board(Rows({"a..b..a.....", "............", "b..........."}));
    std::vector<m_TileGuidePosition> pairs;
    auto result = ListJoinablePairs(board, SachunsungAI::GetInstance(), pairs);
    EXPECT_EQ(result.count, 2);
    ASSERT_EQ(pairs.size(), 2u);
    // Positions are written column first, then row: {3, 0, 0, 2} joins column 3 of row 0 with
    // column 0 of row 2.
    EXPECT_EQ(pairs[0], (m_TileGuidePosition{0, 0, 6, 0}));
    EXPECT_EQ(pairs[1], (m_TileGuidePosition{3, 0, 0, 2}));
}

TEST(MoveListing, ThreeJoinableTilesOfOneFaceGiveThreePairs) {
    TextBoard board(Rows({"a.a.a......."}));
    std::vector<m_TileGuidePosition> pairs;
    EXPECT_EQ(ListJoinablePairs(board, SachunsungAI::GetInstance(), pairs).count, 3);
    // The outer two tiles cannot join straight through the middle one; their path goes down into
    // row 1, across and up again.
    std::vector<m_TileGuidePosition> expected = {{0, 0, 2, 0}, {0, 0, 4, 0}, {2, 0, 4, 0}};
    EXPECT_EQ(pairs, expected);
}

TEST(MoveListing, SkipsTilesThatAreNotRemovableAndReportsKeys) {
    // The waiting letters would be adjacent; the stones too. The keys are walled in.
    TextBoard board(Rows({"LL##K#K#....", "#############"}));
    std::vector<m_TileGuidePosition> pairs;
    // A leftover entry shows that the listing clears the vector before it fills it.
    pairs.push_back({1, 1, 1, 1});
    auto result = ListJoinablePairs(board, SachunsungAI::GetInstance(), pairs);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(pairs.empty());
    // The flag is set by seeing a key, even though no key pair can be joined here.
    EXPECT_TRUE(result.sawKey);

    TextBoard noKeys(Rows({"a.a........."}));
    EXPECT_FALSE(ListJoinablePairs(noKeys, SachunsungAI::GetInstance(), pairs).sawKey);
}

}  // namespace
}  // namespace volix
