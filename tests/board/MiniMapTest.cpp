/*
 * Checks the small stage preview in two steps: reading cell strings into a grid with its mission,
 * wall flag and fault text, and then building the icons for a stage. The reading tests pass cell
 * strings straight to ReadMiniMap. The builder tests wrap the same cells in a full map text, call
 * Build several times on one builder, and check what it writes into the stage row and what its
 * tile pool and quest markers hold afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/MiniMap.h"
#include "board/TileInfo.h"
#include "engine/Engine.h"
#include "support/EngineTest.h"
#include "ui/Prefab.h"

namespace volix {
namespace {

constexpr int kCells = 13 * 12;

// A whole map of empty cells with the given codes at the start, in reading order.
std::vector<std::string> Map(const std::vector<std::string>& head) {
    // The head may have at most 156 entries, because the loop writes into a vector of that fixed
    // size without checking.
    std::vector<std::string> cells(kCells, "-1");
    for (std::size_t i = 0; i < head.size(); ++i) cells[i] = head[i];
    return cells;
}

// Collects just the dealt tiles, in reading order. The four types listed are the ones that take a
// face from the deal; for other tiles the number is simply their code.
std::vector<int> Faces(const MiniMapRead& read) {
    std::vector<int> faces;
    for (const auto& row : read.cells)
        for (const auto& cell : row)
            if (cell && cell->m_bRemovable &&
                (cell->m_nType == 0 || cell->m_nType == 200 || cell->m_nType == 300 || cell->m_nType == 1000))
                faces.push_back(cell->m_nNo);
    return faces;
}

int Tiles(const MiniMapRead& read) {
    int n = 0;
    // Adds each has_value() as 0 or 1, so tiles of every kind count, fixed ones included.
    for (const auto& row : read.cells)
        for (const auto& cell : row) n += cell.has_value();
    return n;
}

TEST(MiniMap, FacesPairInReadingOrderAndWrapAtTheBlockCount) {
    const MiniMapRead read = ReadMiniMap(Map({"0", "0", "200", "0", "300", "0", "1000", "0", "0", "0"}), 3);
    // Ten face codes make five pairs. With three blocks the fourth pair takes face 1 again and the
    // fifth takes 2; the empty cells after them add nothing.
    EXPECT_EQ(Faces(read), (std::vector<int>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2}));
    EXPECT_TRUE(read.fault.empty());
    // With a block count of 0 the second pair gets face 1 like the first, so a zero count must
    // neither divide by zero nor start a new face.
    EXPECT_EQ(ReadMiniMap(Map({"0", "0", "0"}), 0).cells[0][2]->m_nNo, 1);
}

TEST(MiniMap, TheLastBowlOrGermDecidesTheMission) {
    struct Case {
        std::vector<std::string> head;
        int mission;
    };
    // Mission 1 is the result when no code from the 700s or 900s appears. Otherwise the last such
    // code in reading order wins: 700, 701, 900 gives 3, while 900, 702 gives 2. Faces or empty
    // cells after it, as in the final case, do not reset the mission.
    const Case cases[] = {
        {{}, 1},
        {{"0", "0", "100"}, 1},
        {{"700", "701", "900"}, 3},
        {{"900", "702"}, 2},
        {{"703", "-1", "903", "0", "0"}, 3},
    };
    for (const Case& c : cases) {
        const MiniMapRead read = ReadMiniMap(Map(c.head), 4);
        EXPECT_EQ(read.mission, c.mission) << testing::PrintToString(c.head);
    }
    // A mission number beyond the 1 to 3 seen above converts to an empty text.
    EXPECT_EQ(ConvertMissionTypeToText(9), "");
}

TEST(MiniMap, CellKindsAndWalls) {
    // These eight codes land in row 0, so a code's place in the list is also its column.
    const MiniMapRead read = ReadMiniMap(Map({"100", "101", "401", "502", "604", "801", "5", "-1"}), 6);
    EXPECT_TRUE(read.walls);
    const auto& row = read.cells[0];
    EXPECT_FALSE(row[0]->m_bRemovable);
    EXPECT_EQ(row[1]->m_nType, 101);
    EXPECT_FALSE(row[2]->m_bRemovable);
    EXPECT_TRUE(row[3]->m_bRemovable);
    EXPECT_EQ(row[4]->m_nNo, 604);
    EXPECT_EQ(row[5]->m_nNo, 801);
    EXPECT_FALSE(row[6].has_value());  // an unknown code has no tile
    EXPECT_FALSE(row[7].has_value());
    EXPECT_FALSE(ReadMiniMap(Map({"0", "0"}), 6).walls);
    EXPECT_EQ(row[3]->m_nRow, 0);
    EXPECT_EQ(row[3]->m_nCol, 3);
}

TEST(MiniMap, ABadOrShortTextKeepsTheCellsReadBeforeTheFault) {
    // "0x" begins with a valid number but is refused as a whole. The two cells before it stay, and
    // the valid "0" after it is no longer read.
    std::vector<std::string> bad = Map({"0", "0", "0x", "0"});
    const MiniMapRead broken = ReadMiniMap(bad, 6);
    EXPECT_EQ(broken.cellsRead, 2);
    EXPECT_EQ(Tiles(broken), 2);
    EXPECT_FALSE(broken.fault.empty());

    // Thirty faces and one 903 make 31 of the 156 cells. The text ends early, which is a fault,
    // yet the mission is already 3 from the last cell.
    std::vector<std::string> shortText(30, "0");
    shortText.push_back("903");
    const MiniMapRead cut = ReadMiniMap(shortText, 6);
    EXPECT_EQ(cut.cellsRead, 31);
    EXPECT_EQ(Tiles(cut), 31);
    EXPECT_EQ(cut.mission, 3);  // the mission follows the cells that were read
    EXPECT_FALSE(cut.fault.empty());

    // A line's carriage return is not a fault.
    std::vector<std::string> crlf = Map({"0", "0\r"});
    EXPECT_TRUE(ReadMiniMap(crlf, 6).fault.empty());
}

TEST(MiniMap, CornersSitInTheLastRowAndColumn) {
    std::vector<std::string> cells(kCells, "-1");
    cells.front() = "0";
    // The last string has index 155 = 12 * 12 + 11, hence row 12 and column 11. Swapped row and
    // column sizes would put it elsewhere.
    cells.back() = "0";
    const MiniMapRead read = ReadMiniMap(cells, 2);
    ASSERT_TRUE(read.cells[12][11].has_value());
    EXPECT_EQ(read.cells[12][11]->m_nRow, 12);
    EXPECT_EQ(read.cells[12][11]->m_nCol, 11);
    EXPECT_EQ(Tiles(read), 2);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// A stage whose map text has the given codes first and empty cells after.
r_stage_info Stage(const std::vector<std::string>& head) {
    // The first line is a header that the reader skips; without it the first row of cells would be
    // lost.
    std::string text = "preview\n";
    const std::vector<std::string> cells = Map(head);
    for (int r = 0; r < 13; ++r) {
        // A comma goes before each cell but the first of its row, so no row ends in an empty
        // piece.
        for (int c = 0; c < 12; ++c) text += (c ? "," : "") + cells[static_cast<std::size_t>(r * 12 + c)];
        text += "\n";
    }
    r_stage_info stage;
    stage._map_info(text);
    stage._block_count(3);
    return stage;
}

class MiniMapBuilderTest : public test::EngineTest {
protected:
    // Wires up the builder by hand: a parent object, the marker template and a pool of twenty
    // tiles have to be in place before Build is called.
    MiniMapBuilderTest() {
        root = &GetEngine().CreateObject("Tile");
        builder.root = engine::Handle<engine::GameObject>(root);
        builder.markerTemplate = ui::Prefab::Load("PF_TileTarget");
        builder.MakePool(20);
    }
    // Counts the pool tiles now in use. Tiles left over from a larger stage stay in the list but
    // are inactive, so this can be less than the list's size.
    int Shown() {
        int n = 0;
        for (auto& view : builder.m_TileList) n += view && view->GetGameObject().ActiveSelf();
        return n;
    }
    engine::GameObject* root = nullptr;
    MiniMapBuilder builder;
    const MiniMapBuilder::Frames frames{"plain", "wall"};
};

TEST_F(MiniMapBuilderTest, OneIconPerLetterFaceAPoolThatGrowsAndOnlyThisBuildsIcons) {
    // 25 tiles are five more than the pool holds. Among them, 101 calls for the wall frame, 700
    // sets mission 2, and the letter codes test the quest icons.
    std::vector<std::string> head(25, "0");
    head[0] = "600";
    head[1] = "601";
    head[2] = "600";
    head[3] = "101";
    head[4] = "700";
    r_stage_info stage = Stage(head);
    const auto built = builder.Build(stage, "Tile_21003", frames);
    EXPECT_EQ(built.frame, "wall");
    EXPECT_EQ(stage._mission_type(), 2) << "the bowl's mission goes into the row";
    EXPECT_EQ(builder.m_TileList.size(), 25u) << "the pool grew past its first twenty";
    // Letters of one face (600, twice) share an icon; a letter of another kind (601) has none.
    EXPECT_EQ(builder.QuestTileNo, (std::vector<int>{600}));
    ASSERT_NE(root->Find("600"), nullptr);
    EXPECT_FLOAT_EQ(root->Find("600")->LocalPosition().x, 65);
    EXPECT_FLOAT_EQ(root->Find("600")->LocalPosition().y, 426);
    EXPECT_EQ(root->Find("601"), nullptr);
    ASSERT_NE(root->Find("0-3"), nullptr);
    // The tile of row 0, column 3 is found under the name "0-3".
    EXPECT_NEAR(root->Find("0-3")->LocalPosition().x, Constants::MiniMapX(3), 1e-4);

    // The same stage again: its icon once more, not a second one; a smaller one reuses the pool.
    builder.Build(stage, "Tile_21003", frames);
    StepFrames(1);
    EXPECT_EQ(builder.questMarkers.size(), 1u);
    EXPECT_EQ(builder.QuestTileNo, (std::vector<int>{600}));
    // Three tiles after 25: the pool keeps its size and 22 of its tiles are switched off. The
    // stage has no letters, so the icon from the earlier build must go as well.
    r_stage_info small = Stage({"0", "0", "900"});
    const auto plain = builder.Build(small, "Tile_21003", frames);
    EXPECT_EQ(plain.frame, "plain");
    EXPECT_EQ(small._mission_type(), 3);
    EXPECT_EQ(builder.m_TileList.size(), 25u);
    EXPECT_EQ(Shown(), 3);
    EXPECT_TRUE(builder.QuestTileNo.empty());
    EXPECT_TRUE(builder.questMarkers.empty());
}

}  // namespace
}  // namespace volix
