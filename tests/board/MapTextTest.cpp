/*
 * Checks how a map text turns into a grid of 13 rows and 12 columns, and how faces are dealt to
 * its tiles. The tests build a list of 156 codes, write it out as text, run the conversion and
 * look at single cells or at the list of faces in reading order. A code's index i stands for row i
 * / 12 and column i % 12 throughout. Other tests cover the parsing of one code, the texts that
 * must fail and what the grid holds afterwards, the splitting into fields, and a tile count taken
 * straight from the text.
 */
#include <gtest/gtest.h>

#include "BoardTestMaps.h"
#include "board/MapText.h"
#include "core/MapFields.h"

namespace volix {
namespace {

using test::EmptyCodes;
using test::MakeMapText;

// Walks row by row, so list index 0 and 1 are the first dealt pair. Empty cells and tiles of type
// 100 are left out, because they take no face from the deal.
std::vector<int> FacesInReadingOrder(const TileGrid& grid) {
    std::vector<int> faces;
    for (const auto& row : grid)
        for (const auto& cell : row)
            if (cell && cell->m_nType != 100) faces.push_back(cell->m_nNo);
    return faces;
}

// A failed conversion is reported but does not stop the test, since a helper that returns a value
// cannot use ASSERT. The grid comes back even then, with whatever was converted.
TileGrid Convert(const std::vector<int>& codes, int bc, bool worldRank = false, bool easy = false) {
    TileGrid grid;
    auto result = MapText::Convert(MakeMapText(codes), bc, worldRank, easy, grid);
    EXPECT_TRUE(result.ok) << result.error;
    return grid;
}

TEST(MapText, HeaderLineIsIgnoredAndLineLengthsDoNotMatter) {
    std::vector<int> codes = EmptyCodes();
    codes[0] = 100;
    // Index 13 is row 1, column 1 and index 155 is row 12, column 11, the last cell, so a shifted
    // line break or a lost final code would show.
    codes[13] = 101;
    codes[155] = 500;
    TileGrid twelve = Convert(codes, 3);
    TileGrid grid;
    // A header made of numbers replaces the first seven characters of the generated text. If it
    // were read as codes, the count would exceed 156 and each later cell would move.
    auto result = MapText::Convert("1,2,3,0,0\n" + MakeMapText(codes, 7).substr(7), 3, false, false, grid);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.codeCount, 156);
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 12; ++c) {
            ASSERT_EQ(twelve[r][c].has_value(), grid[r][c].has_value()) << r << "," << c;
            if (grid[r][c]) {
                EXPECT_EQ(grid[r][c]->m_nType, twelve[r][c]->m_nType);
            }
        }
    ASSERT_TRUE(grid[0][0]);
    EXPECT_EQ(grid[0][0]->m_nType, 100);
    ASSERT_TRUE(grid[1][1]);
    EXPECT_EQ(grid[1][1]->m_nType, 101);
    ASSERT_TRUE(grid[12][11]);
    EXPECT_EQ(grid[12][11]->m_nRow, 12);
    EXPECT_EQ(grid[12][11]->m_nCol, 11);
}

// One deal: the first faceCells cells hold face codes, and expected lists the faces they must get
// in reading order.
struct DealCase {
    const char* name;
    int blockCount;
    bool worldRank;
    bool easy;
    int faceCells;
    std::vector<int> expected;
};

class FaceDeal : public ::testing::TestWithParam<DealCase> {};

TEST_P(FaceDeal, DealsConsecutivePairs) {
    const DealCase& c = GetParam();
    std::vector<int> codes = EmptyCodes();
    const int kinds[4] = {0, 200, 300, 1000};
    // The four face codes alternate, so each pair is made of two different codes. The deal must go
    // by position and not by code.
    for (int i = 0; i < c.faceCells; ++i) codes[i] = kinds[i % 4];
    codes[150] = 100;  // fixed tiles do not advance the deal
    auto faces = FacesInReadingOrder(Convert(codes, c.blockCount, c.worldRank, c.easy));
    // A list that came out too short is padded with zeros here. No expected list contains 0, so a
    // missing face still fails the comparison.
    faces.resize(c.expected.size());
    EXPECT_EQ(faces, c.expected);
}

std::vector<int> Pairs(std::initializer_list<int> faces) {
    std::vector<int> out;
    for (int f : faces) {
        out.push_back(f);
        out.push_back(f);
    }
    return out;
}

// Builds 37 pairs for 36 kinds, to show both wraps. Pair 0 is face 27 and pair 9 is 36; pair 10
// gives g = 37 and so face 1; pair 35 gives 62 - 36 = 26; pair 36 starts over at 27.
std::vector<int> Bc36() {
    std::vector<int> faces;
    for (int p = 0; p <= 36; ++p) {
        int g = p % 36 + 27;
        faces.push_back(g < 37 ? g : g - 36);
        faces.push_back(faces.back());
    }
    return faces;
}

// Faces start at 27 normally and at 1 with worldRank. With 3 blocks the fourth pair returns to the
// first face. The easy flag cuts 7 blocks down to 3 kinds, while easy with 1 block and a count of
// 0 both go on to a fourth face without wrapping.
INSTANTIATE_TEST_SUITE_P(
    MapText, FaceDeal,
    ::testing::Values(DealCase{"normal_bc3", 3, false, false, 8, Pairs({27, 28, 29, 27})},
                      DealCase{"worldrank_bc3", 3, true, false, 8, Pairs({1, 2, 3, 1})},
                      DealCase{"normal_bc36", 36, false, false, 74, Bc36()},
                      DealCase{"easy_bc7_deals_3", 7, false, true, 8, Pairs({27, 28, 29, 27})},
                      DealCase{"easy_bc1_deals_unreduced", 1, false, true, 8, Pairs({27, 28, 29, 30})},
                      DealCase{"bc0_each_pair_own_face", 0, true, false, 8, Pairs({1, 2, 3, 4})},
                      DealCase{"odd_count_last_alone", 3, false, false, 3, {27, 27, 28}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapText, CodeTableGivesKindsFacesAndRemovableFlags) {
    std::vector<int> codes = EmptyCodes();
    // The order matters to the loops below: indexes 0 to 3 are fixed tiles, 4 to 8 removable ones,
    // 9 to 11 codes that give no tile, and 12 a face code.
    const int table[] = {100, 101, 400, 403, 500, 604, 703, 802, 903, 5, 404, -1, 0};
    for (size_t i = 0; i < std::size(table); ++i) codes[i] = table[i];
    TileGrid grid = Convert(codes, 3);
    auto at = [&](int i) { return grid[i / 12][i % 12]; };
    for (int i : {0, 1, 2, 3}) {
        ASSERT_TRUE(at(i));
        EXPECT_FALSE(at(i)->m_bRemovable);
        EXPECT_EQ(at(i)->m_nNo, table[i]);
    }
    for (int i : {4, 5, 6, 7, 8}) {
        ASSERT_TRUE(at(i));
        EXPECT_TRUE(at(i)->m_bRemovable);
        EXPECT_EQ(at(i)->m_nNo, table[i]);
        EXPECT_FALSE(at(i)->m_bIsTutorial);
    }
    for (int i : {9, 10, 11}) EXPECT_FALSE(at(i)) << table[i];
    ASSERT_TRUE(at(12));
    // The first face of the deal, 27, is still free at index 12, so none of the twelve codes
    // before it used one up.
    EXPECT_EQ(at(12)->m_nNo, 27);
    EXPECT_TRUE(at(12)->m_bRemovable);
}

TEST(MapText, CodesWithBlanksAndCarriageReturnsParse) {
    int code = 0;
    EXPECT_TRUE(MapText::ParseCode(" 200", code));
    EXPECT_EQ(code, 200);
    EXPECT_TRUE(MapText::ParseCode("200\r", code));
    EXPECT_EQ(code, 200);
    EXPECT_TRUE(MapText::ParseCode("-1", code));
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(MapText::ParseCode("+7", code));
    EXPECT_EQ(code, 7);
    // The whole piece has to be a number: a blank inside, a fraction or a lone sign is refused,
    // and so is a value too large for a 32-bit int.
    for (const char* bad : {"", " ", "ab", "2 0", "1.5", "+", "-", "99999999999"})
        EXPECT_FALSE(MapText::ParseCode(bad, code)) << bad;
}

TEST(MapText, MalformedTextsStopWithAClearErrorAndKeepLaterCells) {
    TileGrid grid;
    Tile old;
    old.Init(5, 12, 11, 0, true, false);
    grid[12][11] = old;
    grid[0][5] = old;

    // 150 codes fill twelve rows and six cells of the last one (150 = 12 * 12 + 6), so the first
    // cell without a code is row 12, column 6.
    std::vector<int> codes(150, 0);
    auto shortResult = MapText::Convert(MakeMapText(codes), 3, false, false, grid);
    EXPECT_FALSE(shortResult.ok);
    EXPECT_EQ(shortResult.codeCount, 150);
    EXPECT_NE(shortResult.error.find("150 codes"), std::string::npos) << shortResult.error;
    EXPECT_NE(shortResult.error.find("row 12, column 6"), std::string::npos) << shortResult.error;
    ASSERT_TRUE(grid[12][11]);
    EXPECT_EQ(grid[12][11]->m_nNo, 5);  // not reached: keeps what it held

    TileGrid grid2;
    grid2[0][5] = old;
    std::string text = "h\n0,0,0,0,0,x1";
    // Five zeros, the bad piece and these 150 make 156, so the text is long enough and the bad
    // piece alone causes the failure.
    for (int i = 0; i < 150; ++i) text += ",0";
    auto badResult = MapText::Convert(text, 3, false, false, grid2);
    EXPECT_FALSE(badResult.ok);
    EXPECT_NE(badResult.error.find("\"x1\""), std::string::npos) << badResult.error;
    EXPECT_NE(badResult.error.find("row 0, column 5"), std::string::npos) << badResult.error;
    ASSERT_TRUE(grid2[0][4]);
    // Column 4 opens the third pair: 27, 27, 28, 28, 29.
    EXPECT_EQ(grid2[0][4]->m_nNo, 29);  // converted before the failure
    ASSERT_TRUE(grid2[0][5]);
    EXPECT_EQ(grid2[0][5]->m_nNo, 5);

    TileGrid grid3;
    auto noLines = MapText::Convert("just a header", 3, false, false, grid3);
    EXPECT_FALSE(noLines.ok);
    EXPECT_EQ(noLines.codeCount, 0);

    // An empty piece between two commas is an error at its own column, not a skipped cell.
    auto emptyPiece = MapText::Convert("h\n0,,0", 3, false, false, grid3);
    EXPECT_FALSE(emptyPiece.ok);
    EXPECT_NE(emptyPiece.error.find("column 1"), std::string::npos) << emptyPiece.error;
}

TEST(MapText, SerializeKeepsEmptyFieldsAndSkipsHeader) {
    auto fields = MapFields("1,2\n3,,4\n5,\n");
    // The two empty strings at the end have different sources: one follows the comma after 5, the
    // other follows the last line break.
    std::vector<std::string> expected = {"3", "", "4", "5", "", ""};
    EXPECT_EQ(fields, expected);
}

TEST(MapText, EraseEnableCountWeighsTwoGermKinds) {
    std::vector<int> codes(156, 0);
    codes[0] = codes[1] = 900;
    codes[2] = codes[3] = 902;
    // The four codes from 900 and 902 lift the count by 4, from 156 to 160. Using 901 in place of
    // 900 gives the same sum, and cells of -1 count as codes too.
    EXPECT_EQ(MapText::TileCountForEraseEnable(MakeMapText(codes)), 160);
    codes[0] = codes[1] = 901;
    EXPECT_EQ(MapText::TileCountForEraseEnable(MakeMapText(codes)), 160);
    std::vector<int> plain(156, -1);
    EXPECT_EQ(MapText::TileCountForEraseEnable(MakeMapText(plain)), 156);
    // Codes past the 156th count too; a trailing comma's empty piece does not.
    EXPECT_EQ(MapText::TileCountForEraseEnable(MakeMapText(plain) + ",100,"), 157);
}

}  // namespace
}  // namespace volix
