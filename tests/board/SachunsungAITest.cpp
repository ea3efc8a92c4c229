/*
 * Checks the search that joins two tiles through empty cells, first on small hand-drawn boards and
 * then on seeded random ones. A test fills the map with InitMapSize and SetMoveAble, calls
 * FindPath, then reads the returned path, the expansion trace from ClosedNodes and the state of
 * the two end cells. Most tests go through the one shared instance, so each must lay out its whole
 * map before searching; the last test keeps its own object. The random tests mirror each map into
 * reference searches, and a cell changed on one side must be changed on the other.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "PathCheck.h"
#include "board/SachunsungAI.h"

namespace volix {
namespace {

// Plain int copies of the directions, so that expected Coords can be written beside the -1 that
// marks the start cell.
constexpr int N = static_cast<int>(kDIRECTION::NORTH);
constexpr int E = static_cast<int>(kDIRECTION::EAST);
constexpr int S = static_cast<int>(kDIRECTION::SOUTH);
constexpr int W = static_cast<int>(kDIRECTION::WEST);

// Board from 13 strings of 12 characters: '#' a tile, '.' an empty cell.
SachunsungAI& Board(const std::vector<const char*>& rows) {
    // Each call rewrites the same shared instance, so a reference kept from an earlier call sees
    // the new map too. All 156 cells are set, which leaves nothing over from the test before.
    // `rows` is indexed unchecked and needs 13 strings of at least 12 characters.
    SachunsungAI& ai = SachunsungAI::GetInstance();
    ai.InitMapSize(13, 12);
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 12; ++c) ai.SetMoveAble(r, c, rows[r][c] == '.');
    return ai;
}

// Only row 1, columns 2 to 8, is open, so two tiles in row 2 can meet only by way of the row
// above.
const std::vector<const char*> kWorkedExample = {
    "############", "##.......###", "############", "############", "############",
    "############", "############", "############", "############", "############",
    "############", "############", "############",
};

TEST(SachunsungAI, WorkedExampleGoesUpAcrossAndDown) {
    SachunsungAI& ai = Board(kWorkedExample);
    auto path = ai.FindPath(2, 3, 2, 7);
    ASSERT_TRUE(path);
    // Paths run from the target back to the start, and each direction is that of the step into the
    // cell: (2, 7) is entered from (1, 7) going south. The start has no such step and carries -1.
    std::vector<Coord> expected = {{2, 7, S}, {1, 7, E}, {1, 6, E}, {1, 5, E},
                                   {1, 4, E}, {1, 3, N}, {2, 3, -1}};
    EXPECT_EQ(*path, expected);
    std::vector<std::pair<int, int>> expanded;
    for (const Node& n : ai.ClosedNodes()) expanded.emplace_back(n.row, n.col);
    // The target (2, 7) is missing from the trace because the search ends on reaching it as a
    // neighbour of (1, 7), without expanding it.
    std::vector<std::pair<int, int>> order = {{2, 3}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}};
    EXPECT_EQ(expanded, order);
    // `turn` counts segments, not bends: going north is the first, east the second, and the final
    // step south would be the third.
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
    // Searches again without laying out the board anew, so the first search must have left its end
    // cells blocked.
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
    // Columns 0 to 9 inclusive make ten entries. The loop below stops before the last one, the
    // start, whose direction is -1 and not west.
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
    // The only way is east to (1, 2), south to (2, 2), east to (2, 3), then south through (3, 3)
    // to the target: four segments, one over the limit.
    EXPECT_FALSE(ai.FindPath(1, 0, 4, 3));
    EXPECT_FALSE(ai.IsMoveAble(1, 0));
    EXPECT_FALSE(ai.IsMoveAble(4, 3));
    EXPECT_TRUE(ai.IsMoveAble(1, 1));
    EXPECT_TRUE(ai.FindPath(1, 0, 2, 3));  // east, south, east: three segments

    // Top row full with the row below full too: no way round outside the board.
    SachunsungAI& full = Board(std::vector<const char*>(13, "############"));
    // `full` and `ai` name the same object, so the staircase is gone by now.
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
    // Fatal assertions need a function returning void, and a failure here leaves only this helper,
    // not the calling test.
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front().row, er);
    EXPECT_EQ(path.front().col, ec);
    EXPECT_EQ(path.back(), Coord(sr, sc, -1));
    int segments = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Coord& to = path[i];
        const Coord& from = path[i + 1];
        EXPECT_EQ(std::abs(to.row - from.row) + std::abs(to.col - from.col), 1);
        // A segment starts at the first entry and wherever the direction differs from the entry
        // before. The worked example reads S, E, E, E, E, N and so counts 3.
        if (i == 0 || to.dir != path[i - 1].dir) ++segments;
        // Index 0 is the target and the loop stops before the start, so just the cells between the
        // two tiles have to be empty.
        if (i > 0) {
            EXPECT_TRUE(board.Empty(to.row, to.col)) << to.row << "," << to.col;
        }
    }
    EXPECT_LE(segments, 3);
}

// Thousands of seeded random boards: the search joins a pair exactly when the plain check does, and
// returns the very path of the list-based search.
TEST(SachunsungAI, RandomBoardsAgreeWithPlainCheckAndListSearch) {
    // The seed fixes the generator's sequence, but the standard leaves the distributions'
    // algorithms open, so boards and counts can differ between standard libraries.
    std::mt19937 rng(20261227);
    SachunsungAI& ai = SachunsungAI::GetInstance();
    int joinable = 0, refused = 0;
    for (int board = 0; board < 3000; ++board) {
        // Density climbs from 0.2 to 0.95 over 16 boards and then repeats, mixing open boards with
        // nearly full ones.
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
            // Cells are numbered row by row: i = 29 is row 2, column 5. All three maps must get
            // the same value.
            ai.SetMoveAble(i / 12, i % 12, !tile);
            if (tile) tiles.push_back(i);
        }
        // With no tiles, size() - 1 would wrap round to a huge index; with one, both picks would
        // be the same cell.
        if (tiles.size() < 2) continue;
        std::uniform_int_distribution<size_t> pick(0, tiles.size() - 1);
        for (int pair = 0; pair < 8; ++pair) {
            const int a = tiles[pick(rng)];
            const int b = tiles[pick(rng)];
            if (a == b) continue;
            const int sr = a / 12, sc = a % 12, er = b / 12, ec = b % 12;
            const bool expected = plain.Joinable(sr, sc, er, ec);
            auto path = ai.FindPath(sr, sc, er, ec);
            // The plain check settles whether a path may exist; the list search below settles
            // which path it must be.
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
            // Both ends must read as blocked after success and refusal alike, since later pairs
            // are searched on this same map.
            EXPECT_FALSE(ai.IsMoveAble(sr, sc));
            EXPECT_FALSE(ai.IsMoveAble(er, ec));
        }
    }
    // Guards against a run that passes because nearly all pairs had the same outcome.
    EXPECT_GT(joinable, 1000);
    EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// Compares parent link, costs and turn count as well as position, so two searches that reach a
// cell by different routes do not count as equal.
bool SameNode(const Node& a, const Node& b) {
    return a.row == b.row && a.col == b.col && a.parent_row == b.parent_row && a.parent_col == b.parent_col &&
           a.parent_dir == b.parent_dir && a.f == b.f && a.g == b.g && a.h == b.h && a.dir == b.dir &&
           a.turn == b.turn;
}

// Seeded boards of several sizes and densities, with sparse ones where cells are reached many times and
// the node tables grow; between searches a few cells change, as they do in play. Paths, answers and the
// whole expansion trace must equal the list-based search's, so the pick order cannot drift.
TEST(SachunsungAI, MatchesTheListSearchNodeForNodeOnSeededBoards) {
    struct Size {
        int rows, cols, boards;
    };
    const Size sizes[] = {{13, 12, 1500}, {5, 7, 300}, {1, 9, 50}, {24, 30, 40}};
    std::mt19937 rng(7031);
    // A separate object, reused across all sizes, so InitMapSize has to cope with the map growing
    // and shrinking between boards.
    SachunsungAI ai;
    size_t nodesCompared = 0;
    int found = 0, refused = 0;
    for (const Size& size : sizes) {
        const int cells = size.rows * size.cols;
        for (int board = 0; board < size.boards; ++board) {
            std::bernoulli_distribution occupied(0.05 + 0.9 * (board % 10) / 9.0);
            std::vector<bool> walkable(cells);
            ai.InitMapSize(size.rows, size.cols);
            for (int i = 0; i < cells; ++i) {
                walkable[i] = !occupied(rng);
                ai.SetMoveAble(i / size.cols, i % size.cols, walkable[i]);
            }
            std::uniform_int_distribution<int> cell(0, cells - 1);
            for (int pair = 0; pair < 10; ++pair) {
                const int a = cell(rng), b = cell(rng);
                if (a == b) continue;
                // The two ends hold tiles.
                for (int t : {a, b}) {
                    // The drawn cells may be empty, so they are turned into tiles on both sides.
                    // Unless removed below they stay, and the board fills up a little from pair to
                    // pair.
                    walkable[t] = false;
                    ai.SetMoveAble(t / size.cols, t % size.cols, false);
                }
                const int sr = a / size.cols, sc = a % size.cols, er = b / size.cols, ec = b % size.cols;
                // Built afresh for each pair from the current cells, so its trace holds this
                // search alone.
                test::ListSearch ref{size.rows, size.cols, walkable, {}};
                const auto refPath = ref.FindPath(sr, sc, er, ec);
                const auto path = ai.FindPath(sr, sc, er, ec);
                // Copied now because the answer-only search further down runs on the same object.
                const std::vector<Node> closed = ai.ClosedNodes();
                ASSERT_EQ(path.has_value(), refPath.has_value())
                    << size.rows << "x" << size.cols << " board " << board << " " << sr << "," << sc << " -> "
                    << er << "," << ec;
                if (path) {
                    ASSERT_EQ(*path, *refPath) << "board " << board;
                    ++found;
                } else {
                    ++refused;
                }
                // Equal sizes must be established first, as the loop indexes both traces by the
                // same i.
                ASSERT_EQ(closed.size(), ref.closed.size()) << "board " << board;
                for (size_t i = 0; i < closed.size(); ++i)
                    ASSERT_TRUE(SameNode(closed[i], ref.closed[i])) << "board " << board << " node " << i;
                nodesCompared += closed.size();
                // With a null path argument, the search must still give the same yes or no.
                ASSERT_EQ(ai.FindPath(sr, sc, er, ec, nullptr), path.has_value());
                // A pair removed now and then frees its cells for the next searches.
                if (path && pair % 3 == 0)
                    for (int t : {a, b}) {
                        // Happens for pairs 0, 3, 6 and 9 when joined. Both maps are opened
                        // together, or the next comparison would run on different boards.
                        walkable[t] = true;
                        ai.SetMoveAble(t / size.cols, t % size.cols, true);
                    }
            }
        }
    }
    EXPECT_GT(found, 3000);
    EXPECT_GT(refused, 3000);
    EXPECT_GT(nodesCompared, 50000u);
}

}  // namespace
}  // namespace volix
