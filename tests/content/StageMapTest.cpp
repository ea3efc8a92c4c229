/*
 * Checks the path rule, the solver and the generator on small boards, then runs the built maps
 * through the loader, the solver and the game's pair search. A board is a flat array of tile
 * codes, row after row, with -1 for an empty cell. SolveBoard returns the pairs in the order it
 * removes them, and that order is replayed with the game's own search, so the two must agree on
 * what joins and on what a key pair frees.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ContentTestData.h"
#include "StageMap.h"
#include "board/MapText.h"
#include "board/SachunsungAI.h"

namespace volix::content {
namespace {

using nlohmann::json;

// With 12 columns, row 5 and column 3 give 5 * 12 + 3 = 63. Nothing checks the range: a column of
// 12 would land in the next row.
int Cell(int row, int col) {
    return row * kCols + col;
}

// The fill is needed because 0 is a tile code, so a zeroed board would be full of tiles and not
// empty.
BoardCodes Empty() {
    BoardCodes codes;
    codes.fill(-1);
    return codes;
}

// The two tiles to be joined count as blocked too, so CanJoin has to leave its own end cells out
// of the test.
std::array<bool, kCells> Blocked(const BoardCodes& codes) {
    std::array<bool, kCells> blocked{};
    for (int i = 0; i < kCells; ++i) blocked[i] = codes[i] != -1;
    return blocked;
}

// Each row needs the full kCols characters, since the test reads them by index. Rows not given
// stay empty and can be walked through, so a case that must be closed below ends in a row of '#'.
struct JoinCase {
    const char* name;
    std::vector<std::string> rows;  // 'a' and 'b' the pair, '#' a tile in the way, '.' empty
    bool joins;
    friend void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }
};

class CanJoinCases : public testing::TestWithParam<JoinCase> {};

TEST_P(CanJoinCases, CountsSegmentsAndStaysOnTheBoard) {
    BoardCodes codes = Empty();
    int a = -1, b = -1;
    const auto& rows = GetParam().rows;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < kCols; ++c) {
            char ch = rows[r][c];
            if (ch == '.') continue;
            codes[Cell(r, c)] = 0;
            if (ch == 'a') a = Cell(r, c);
            if (ch == 'b') b = Cell(r, c);
        }
    // Asked both ways, because a pair may be picked in either order and the answer must be the
    // same.
    EXPECT_EQ(CanJoin(Blocked(codes), a, b), GetParam().joins);
    EXPECT_EQ(CanJoin(Blocked(codes), b, a), GetParam().joins);
}

// In the wall case the path goes down column 0, along row 2 and up column 2: three segments, two
// bends. In the pocket case it must go down, right, up and right again, which is four segments and
// refused.
INSTANTIATE_TEST_SUITE_P(
    Paths, CanJoinCases,
    testing::Values(JoinCase{"Neighbours", {"ab.........."}, true},
                    JoinCase{"StraightLine", {"a.........b."}, true},
                    JoinCase{"BlockedLine", {"a....#....b.", "############"}, false},
                    JoinCase{"OneBend", {"a...........", "............", "....b......."}, true},
                    JoinCase{"TwoBendsAroundAWall", {"a#b.........", ".#..........", "............"}, true},
                    // Three bends are one too many: b sits in a pocket opening away from a.
                    JoinCase{"ThreeBendsRefused",
                             {"a#..........", ".#..b.......", ".#.###......", "...........#", "############"},
                             false},
                    // No ring of free cells around the board: two edge tiles walled in between.
                    JoinCase{"NoPathOffTheBoard", {"a#b#########", "############"}, false}),
    [](const testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

TEST(SolveBoard, KeyPairOpensItsLocksFirst) {
    BoardCodes codes = Empty();
    // A face pair in a corridor that a lock closes; the keys lie in the open.
    codes[Cell(5, 3)] = codes[Cell(5, 8)] = 0;
    // A lock answers to the key code 100 above it, so 401 opens with a pair of 501.
    codes[Cell(5, 5)] = 401;
    // Stones seal the corridor from above and below. They remain on the board at the end and do
    // not stop it from counting as solved.
    for (int c = 2; c <= 9; ++c) codes[Cell(4, c)] = codes[Cell(6, c)] = 100;
    codes[Cell(5, 2)] = codes[Cell(5, 9)] = 100;
    codes[Cell(1, 1)] = codes[Cell(1, 9)] = 501;
    auto result = SolveBoard(codes);
    ASSERT_TRUE(result.solved) << result.reason;
    // Two steps only, the keys and then the faces: the lock goes with the key pair and is no step
    // of its own. The size is asserted first because order[0] is read next.
    ASSERT_EQ(result.order.size(), 2u);
    EXPECT_EQ(codes[result.order[0].first], 501);
    codes[Cell(1, 9)] = 500;  // keys of two kinds never pair
    codes[Cell(2, 9)] = 500;
    codes[Cell(2, 1)] = 501;
    EXPECT_TRUE(SolveBoard(codes).solved);
    // With this key gone, one 501 is left beside two 500s, and it has no partner.
    codes[Cell(2, 1)] = -1;
    EXPECT_FALSE(SolveBoard(codes).solved);
}

TEST(SolveBoard, LettersGoInCodeOrder) {
    BoardCodes codes = Empty();
    // 601 blocks the line between the 600 pair, so 600 cannot go first; 601 first is not allowed.
    codes[Cell(3, 2)] = 600;
    codes[Cell(3, 6)] = 601;
    codes[Cell(3, 9)] = 600;
    codes[Cell(0, 6)] = 601;
    for (int c = 0; c < kCols; ++c) codes[Cell(2, c)] = codes[Cell(4, c)] = 100;
    // Opens column 6 from row 0 to row 3. The 601 pair could join through it, so only the letter
    // order keeps this board from being cleared.
    codes[Cell(2, 6)] = -1;
    codes[Cell(1, 6)] = -1;
    for (int c = 0; c < kCols; ++c)
        if (c != 6) codes[Cell(1, c)] = 100;
    EXPECT_FALSE(SolveBoard(codes).solved);
    std::swap(codes[Cell(3, 6)], codes[Cell(3, 9)]);  // now 600 600 601 … 601 in a line
    codes[Cell(3, 9)] = 601;
    codes[Cell(3, 6)] = 600;
    codes[Cell(3, 2)] = 600;
    // The 600 pair joins straight along row 3, from column 2 to 6. That frees (3, 6), and 601 can
    // then go down column 6 from (0, 6) and bend once to (3, 9).
    EXPECT_TRUE(SolveBoard(codes).solved);
}

// A lone tile has no partner. The reasons are compared as exact text, so rewording them in the
// solver means changing them here.
TEST(SolveBoard, OddCountsAreReportedWithoutSearching) {
    BoardCodes codes = Empty();
    codes[Cell(0, 0)] = 0;
    EXPECT_EQ(SolveBoard(codes).reason, "an odd number of face tiles");
    codes[Cell(0, 0)] = 702;
    EXPECT_EQ(SolveBoard(codes).reason, "code 702 appears an odd number of times");
}

TEST(GenerateBoard, LettersAlwaysRunFromSixHundred) {
    // The board's letter goal starts at 600; a run that skips it shows no goal at all.
    for (int letters = 2; letters <= 4; ++letters) {
        for (unsigned seed : {3u, 11u, 200110604u}) {
            StageRecipe recipe;
            recipe.seed = seed;
            recipe.pairs = 30;
            recipe.letters = letters;
            auto board = GenerateBoard(recipe);
            ASSERT_TRUE(board) << letters << " letters, seed " << seed;
            std::map<int, int> counts;
            for (int c : board->codes) ++counts[c];
            // With 3 letters, 600 to 602 must appear twice each and 603 and 604 not at all.
            // Reading an absent code from the map gives 0.
            for (int letter = 600; letter <= 604; ++letter)
                EXPECT_EQ(counts[letter], letter < 600 + letters ? 2 : 0)
                    << letter << " of " << letters << " letters, seed " << seed;
        }
    }
}

TEST(GenerateBoard, SameRecipeSameBoardAndEverySpecialPlaced) {
    StageRecipe recipe;
    recipe.seed = 77;
    recipe.pairs = 36;
    recipe.stones = 3;
    recipe.walls = 2;
    recipe.lockKinds = 2;
    recipe.letters = 5;
    recipe.bombPairs = 2;
    recipe.bowlPairs = 2;
    recipe.ice = 4;
    recipe.question = 4;
    recipe.blind = 4;
    auto first = GenerateBoard(recipe);
    auto second = GenerateBoard(recipe);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->codes, second->codes);
    std::map<int, int> counts;
    for (int c : first->codes) ++counts[c];
    EXPECT_EQ(counts[100], 3);
    EXPECT_EQ(counts[101], 2);
    for (int letter = 600; letter <= 604; ++letter) EXPECT_EQ(counts[letter], 2) << letter;
    EXPECT_EQ(counts[200], 4);
    EXPECT_EQ(counts[300], 4);
    EXPECT_EQ(counts[1000], 4);
    // The recipe says how many kinds of lock to place but not which, so the counts are summed over
    // the four codes. Two kinds give two locks and two keys each.
    int locks = 0, keys = 0;
    for (int c = 400; c <= 403; ++c) locks += counts[c];
    for (int c = 500; c <= 503; ++c) keys += counts[c];
    EXPECT_EQ(locks, 4);
    EXPECT_EQ(keys, 4);
    EXPECT_TRUE(SolveBoard(first->codes).solved);
    // Only the seed differs, so a board equal to the first would mean that the seed is not used.
    recipe.seed = 78;
    EXPECT_NE(GenerateBoard(recipe)->codes, first->codes);
}

// Replays a removal order with the game's own pair search on the board as the loader builds it.
::testing::AssertionResult ReplaysWithTheGamesSearch(const BoardCodes& codes,
                                                     const std::vector<std::pair<int, int>>& order) {
    SachunsungAI ai;
    ai.InitMapSize(kRows, kCols);
    BoardCodes board = codes;
    // Only empty cells can be walked through at the start; the tiles of a pair are still closed
    // when their path is asked for.
    for (int i = 0; i < kCells; ++i) ai.SetMoveAble(i / kCols, i % kCols, board[i] == -1);
    for (auto [a, b] : order) {
        if (!ai.FindPath(a / kCols, a % kCols, b / kCols, b % kCols, nullptr))
            return ::testing::AssertionFailure() << "no path for cells " << a << " and " << b;
        // Must be read before the loop below clears cell a.
        int code = board[a];
        std::vector<int> freed = {a, b};
        // A key pair frees more than itself. For 501 that is each lock 401 and any other 501 still
        // lying about. The cells a and b are left out here because they are already in the list.
        if (code >= 500 && code <= 503)
            for (int i = 0; i < kCells; ++i)
                if (board[i] == code - 100 || (board[i] == code && i != a && i != b)) freed.push_back(i);
        for (int i : freed) {
            board[i] = -1;
            ai.SetMoveAble(i / kCols, i % kCols, true);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(StageMaps, EveryMapLoadsAndClearsWithTheGamesSearch) {
    const json& doc = test::BuiltDocument();
    // An unreadable build gives a null document, and looking up a table in it would throw instead
    // of failing with a clear message.
    ASSERT_FALSE(doc.is_null());
    int maps = 0;
    for (const char* table : {"r_stage_info", "r_tutorial_stage_info"})
        for (const auto& row : doc[table]) {
            const std::string text = row["map_info"];
            TileGrid grid{};
            auto converted = MapText::Convert(text, row["block_count"], false, false, grid);
            ASSERT_TRUE(converted.ok) << converted.error;
            EXPECT_EQ(converted.codeCount, kCells);
            auto codes = ParseMapText(text);
            ASSERT_TRUE(codes);
            auto solved = SolveBoard(*codes);
            ASSERT_TRUE(solved.solved) << table << " " << row.dump().substr(0, 40) << ": " << solved.reason;
            EXPECT_TRUE(ReplaysWithTheGamesSearch(*codes, solved.order)) << row.dump().substr(0, 40);
            ++maps;
        }
    // Keeps the test from passing on empty or shortened tables, for which the loops would have
    // little or nothing to check.
    EXPECT_GE(maps, 300 + 1 + 9);
}

TEST(StageMaps, EveryTileKindAppearsAndDifficultyRises) {
    const json& doc = test::BuiltDocument();
    std::set<int> seen;
    std::map<int, double> tilesPerCountry, facesPerCountry;
    std::map<int, int> stagesPerCountry;
    for (const auto& row : doc["r_stage_info"]) {
        auto codes = ParseMapText(row["map_info"]);
        ASSERT_TRUE(codes);
        seen.insert(codes->begin(), codes->end());
        // Comes after the insert above, so the tiles of this continent count as seen but its
        // stages stay out of the averages.
        if (row["continent_id"] == 20009) continue;
        int country = row["country_id"];
        // The comparison adds 1 for each cell that is not empty.
        for (int c : *codes) tilesPerCountry[country] += c != -1;
        facesPerCountry[country] += row["block_count"].get<int>();
        ++stagesPerCountry[country];
        // Bowl and germ stages show their goal; no board mixes the two.
        bool bowls = false, germs = false;
        for (int c : *codes) {
            bowls |= c >= 700 && c <= 703;
            germs |= c >= 900 && c <= 903;
        }
        EXPECT_FALSE(bowls && germs) << row["stage_id"];
        EXPECT_EQ(row["mission_type"], bowls ? 2 : germs ? 3 : 1) << row["stage_id"];
    }
    for (int code : AllTileCodes()) EXPECT_TRUE(seen.count(code)) << code;
    double lastTiles = 0, lastFaces = 0;
    // The map runs in rising country id, so both averages must grow strictly with the id; two
    // equal neighbours fail as well.
    for (auto [country, tiles] : tilesPerCountry) {
        double avg = tiles / stagesPerCountry[country],
               faces = facesPerCountry[country] / stagesPerCountry[country];
        EXPECT_GT(avg, lastTiles) << country;
        EXPECT_GT(faces, lastFaces) << country;
        lastTiles = avg;
        lastFaces = faces;
    }
}

TEST(StageMaps, TutorialStagesTeachTheirPieces) {
    const json& doc = test::BuiltDocument();
    // Stage id to the first code of each tile group it must show. A group is taken as that code
    // and the four after it, so 400 is met by anything from 400 to 404.
    std::map<int, std::vector<int>> wanted = {
        {200110401, {400, 500}}, {200110406, {200, 300}}, {200110501, {700}},
        {200110601, {600}},      {200110606, {900}},      {200110701, {800}},
    };
    for (const auto& row : doc["r_stage_info"]) {
        auto it = wanted.find(row["stage_id"].get<int>());
        if (it == wanted.end()) continue;
        auto codes = ParseMapText(row["map_info"]);
        ASSERT_TRUE(codes);
        for (int base : it->second) {
            bool found = false;
            for (int c : *codes) found |= c >= base && c <= base + 4;
            EXPECT_TRUE(found) << row["stage_id"] << " lacks " << base;
        }
        // Found stages are struck off, so what is left at the end is a stage that the document
        // does not have.
        wanted.erase(it);
    }
    EXPECT_TRUE(wanted.empty());
}

}  // namespace
}  // namespace volix::content
