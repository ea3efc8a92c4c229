/*
 * Checks how a stage's map text is cut into tile codes and how the loaded tiles are joined back
 * into text.
 */
#include <gtest/gtest.h>

#include "server/GameDataManager.h"
#include "support/EngineTest.h"

namespace volix {
namespace {

std::vector<std::string> Cut(const std::string& text) {
    r_stage_info stage;
    stage._map_info(text);
    return GameDataManager::SerializeMapData(stage);
}

TEST(SerializeMapDataTest, SkipsTheHeaderLineAndKeepsEveryCodeAsWritten) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Cut(""), V{});
    // Without a line break the whole text is the header, so no codes remain.
    EXPECT_EQ(Cut("13,12"), V{});
    EXPECT_EQ(Cut("head\n1,2\n3"), (V{"1", "2", "3"}));
    EXPECT_EQ(Cut("head\n1,,2"), (V{"1", "", "2"}));
    EXPECT_EQ(Cut("head\n1,2\n"), (V{"1", "2", ""}));
    // Only commas and '\n' separate, so the '\r' stays on the last code.
    EXPECT_EQ(Cut("head\r\n-1,100\r\n"), (V{"-1", "100\r", ""}));
}

TEST(SerializeMapDataTest, NeitherPadsNorCutsToTheBoard) {
    std::string text = "h";
    for (int row = 0; row < 14; ++row) text += "\n0,0,0,0,0,0,0,0,0,0,0,0";
    EXPECT_EQ(Cut(text).size(), 14u * 12u);
}

class MapInfoTest : public test::EngineTest {};

TEST_F(MapInfoTest, GetMapInfoJoinsTheTileNumbersInListOrder) {
    GameDataManager& m = GameDataManager::Ins();
    EXPECT_EQ(m.GetMapInfo(), "");
    // The third number differs from the last two (4 for 5), so joining the wrong field would show.
    for (int no : {5, 0, -1}) m.mapInfo.push_back(Tile_info{"m", 0, 9 - no, no, no});
    EXPECT_EQ(m.GetMapInfo(), "5,0,-1");
}

}  // namespace
}  // namespace volix
