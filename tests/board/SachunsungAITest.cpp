#include <gtest/gtest.h>

#include <random>

#include "PathCheck.h"
#include "board/SachunsungAI.h"

namespace volix {
namespace {

constexpr int N = static_cast<int>(kDIRECTION::NORTH);
constexpr int E = static_cast<int>(kDIRECTION::EAST);
constexpr int S = static_cast<int>(kDIRECTION::SOUTH);
constexpr int W = static_cast<int>(kDIRECTION::WEST);

// Board from 13 strings of 12 characters: '#' a tile, '.' an empty cell.
SachunsungAI& Board(const std::vector<const char*>& rows) {
    SachunsungAI& ai = SachunsungAI::GetInstance();
    ai.InitMapSize(13, 12);
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 12; ++c) ai.SetMoveAble(r, c, rows[r][c] == '.');
    return ai;
}

const std::vector<const char*> kWorkedExample = {
    "############", "##.......###", "############", "############", "############",
    "############", "############", "############", "############", "############",
    "############", "############", "############",
};

TEST(SachunsungAI, WorkedExampleGoesUpAcrossAndDown) {
    SachunsungAI& ai = Board(kWorkedExample);
    auto path = ai.FindPath(2, 3, 2, 7);
    ASSERT_TRUE(path);
    std::vector<Coord> expected = {{2, 7, S}, {1, 7, E}, {1, 6, E}, {1, 5, E},
                                   {1, 4, E}, {1, 3, N}, {2, 3, -1}};
    EXPECT_EQ(*path, expected);
    std::vector<std::pair<int, int>> expanded;
    for (const Node& n : ai.ClosedNodes()) expanded.emplace_back(n.row, n.col);
    std::vector<std::pair<int, int>> order = {{2, 3}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}};
    EXPECT_EQ(expanded, order);
    EXPECT_EQ(ai.ClosedNodes()[1].turn, 1);
    EXPECT_EQ(ai.ClosedNodes()[2].turn, 2);
    EXPECT_FALSE(ai.IsMoveAble(2, 3));
    EXPECT_FALSE(ai.IsMoveAble(2, 7));
}

TEST(SachunsungAI, AdjacentTilesJoinAfterOneExpansion) {
    SachunsungAI& ai = Board(std::vector<const char*>(13, "############"));
    auto path = ai.FindPath(5, 5, 5, 6);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (std::vector<Coord>{{5, 6, E}, {5, 5, -1}}));
    EXPECT_EQ(ai.ClosedNodes().size(), 1u);
    auto up = ai.FindPath(5, 5, 4, 5);
    ASSERT_TRUE(up);
    EXPECT_EQ(*up, (std::vector<Coord>{{4, 5, N}, {5, 5, -1}}));
}

TEST(SachunsungAI, StraightRowListsEveryCellWithOneDirection) {
    std::vector<const char*> rows(13, "############");
    rows[6] = "#.........##";
    SachunsungAI& ai = Board(rows);
    auto path = ai.FindPath(6, 9, 6, 0);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 10u);
    for (size_t i = 0; i + 1 < path->size(); ++i) {
        EXPECT_EQ((*path)[i].col, static_cast<int>(i));
        EXPECT_EQ((*path)[i].dir, W);
    }
    EXPECT_EQ(path->back(), Coord(6, 9, -1));
}

TEST(SachunsungAI, RefusesPathsNeedingFourSegmentsAndTheOutsideOfTheBoard) {
    // A short staircase needs four segments.
    std::vector<const char*> stair = {
        "############", "#..#########", "##..########", "###.########", "############",
        "############", "############", "############", "############", "############",
        "############", "############", "############",
    };
    SachunsungAI& ai = Board(stair);
    EXPECT_FALSE(ai.FindPath(1, 0, 4, 3));
    EXPECT_FALSE(ai.IsMoveAble(1, 0));
    EXPECT_FALSE(ai.IsMoveAble(4, 3));
    EXPECT_TRUE(ai.IsMoveAble(1, 1));
    EXPECT_TRUE(ai.FindPath(1, 0, 2, 3));  // east, south, east: three segments

    // Top row full with the row below full too: no way round outside the board.
    SachunsungAI& full = Board(std::vector<const char*>(13, "############"));
    EXPECT_FALSE(full.FindPath(0, 0, 0, 5));
    EXPECT_FALSE(full.IsMoveAble(0, 0));
    EXPECT_FALSE(full.IsMoveAble(0, 5));
}

TEST(SachunsungAI, RepeatedSearchOnAListedPairFindsThePathAgain) {
    SachunsungAI& ai = Board(kWorkedExample);
    auto first = ai.FindPath(2, 3, 2, 7);
    auto second = ai.FindPath(2, 3, 2, 7);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, *second);
}

TEST(SachunsungAI, AmongEqualChildrenTheLaterDirectionIsExpandedFirst) {
    // From (6, 5) to (6, 7) with (6, 6) blocked: north and south children both have f 4.
    std::vector<const char*> rows(13, "############");
    rows[5] = "####....####";
    rows[6] = "#####.#.####";
    rows[7] = "####....####";
    SachunsungAI& ai = Board(rows);
    auto path = ai.FindPath(6, 5, 6, 7);
    ASSERT_TRUE(path);
    auto closed = ai.ClosedNodes();
    ASSERT_GE(closed.size(), 2u);
    EXPECT_EQ(closed[1].row, 7);  // south, appended after north, wins the tie
    EXPECT_EQ(path->front(), Coord(6, 7, N));
    EXPECT_EQ((*path)[1], Coord(7, 7, E));
}

void ExpectValidPath(const std::vector<Coord>& path, const test::PlainCheck& board, int sr, int sc, int er,
                     int ec) {
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front().row, er);
    EXPECT_EQ(path.front().col, ec);
    EXPECT_EQ(path.back(), Coord(sr, sc, -1));
    int segments = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Coord& to = path[i];
        const Coord& from = path[i + 1];
        EXPECT_EQ(std::abs(to.row - from.row) + std::abs(to.col - from.col), 1);
        if (i == 0 || to.dir != path[i - 1].dir) ++segments;
        if (i > 0) {
            EXPECT_TRUE(board.Empty(to.row, to.col)) << to.row << "," << to.col;
        }
    }
    EXPECT_LE(segments, 3);
}

// Thousands of seeded random boards: the search joins a pair exactly when the plain check does, and
// returns the very path of the list-based search.
TEST(SachunsungAI, RandomBoardsAgreeWithPlainCheckAndListSearch) {
    std::mt19937 rng(20261227);
    SachunsungAI& ai = SachunsungAI::GetInstance();
    int joinable = 0, refused = 0;
    for (int board = 0; board < 3000; ++board) {
        const double density = 0.2 + 0.75 * (board % 16) / 15.0;
        std::bernoulli_distribution occupied(density);
        test::PlainCheck plain;
        plain.empty.assign(156, true);
        test::ListSearch list;
        list.walkable.assign(156, true);
        ai.InitMapSize(13, 12);
        std::vector<int> tiles;
        for (int i = 0; i < 156; ++i) {
            const bool tile = occupied(rng);
            plain.empty[i] = !tile;
            list.walkable[i] = !tile;
            ai.SetMoveAble(i / 12, i % 12, !tile);
            if (tile) tiles.push_back(i);
        }
        if (tiles.size() < 2) continue;
        std::uniform_int_distribution<size_t> pick(0, tiles.size() - 1);
        for (int pair = 0; pair < 8; ++pair) {
            const int a = tiles[pick(rng)];
            const int b = tiles[pick(rng)];
            if (a == b) continue;
            const int sr = a / 12, sc = a % 12, er = b / 12, ec = b % 12;
            const bool expected = plain.Joinable(sr, sc, er, ec);
            auto path = ai.FindPath(sr, sc, er, ec);
            ASSERT_EQ(path.has_value(), expected)
                << "board " << board << " " << sr << "," << sc << " -> " << er << "," << ec;
            auto reference = list.FindPath(sr, sc, er, ec);
            ASSERT_EQ(path.has_value(), reference.has_value());
            if (path) {
                ASSERT_EQ(*path, *reference) << "board " << board;
                ExpectValidPath(*path, plain, sr, sc, er, ec);
                ++joinable;
            } else {
                ++refused;
            }
            EXPECT_FALSE(ai.IsMoveAble(sr, sc));
            EXPECT_FALSE(ai.IsMoveAble(er, ec));
        }
    }
    EXPECT_GT(joinable, 1000);
    EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace volix
