/*
 * Checks the state a stage has right after its build and deal, plus the effects of boosters, the
 * pause cover and a running tutorial on it. Tests that need only the built board call BuildStage
 * and step a few frames, while those that depend on the finished deal call StartStage, which
 * returns once the clock runs. Expected values follow from the small maps written in each test, so
 * changing a map means recounting them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/SachunsungAI.h"
#include "board/TileManager.h"
#include "engine/GameObject.h"

namespace volix {
namespace {

using test::BoardTest;

// ---- boosters ----

struct BoosterCase {
    const char* name;
    bool test::FakeBoardServices::*flag;  // null: no booster
    // Expected comboTimeLimit in seconds: 5 with the easyCombo flag, 1.5 in the other cases.
    float comboLimit;
};

class BoosterMissionTest : public BoardTest, public ::testing::WithParamInterface<BoosterCase> {};

TEST_P(BoosterMissionTest, AnyBoosterAddsOneToTheBoosterMissionOnce) {
    // The flag is a pointer to member, so one test body can switch on whichever booster the case
    // names; it must be set before the stage is built.
    if (GetParam().flag != nullptr) services.*GetParam().flag = true;
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    StepSeconds(2.0);
    int progress = 0, entries = 0;
    // Sums the progress and counts the calls separately, since a total of 1 alone would not show
    // that the mission was reported in a single call.
    for (auto [mission, count] : services.missions)
        if (mission == 6401014) progress += count, ++entries;
    EXPECT_EQ(progress, GetParam().flag != nullptr ? 1 : 0);
    EXPECT_LE(entries, 1);
    EXPECT_FLOAT_EQ(board->comboTimeLimit, GetParam().comboLimit);
}

INSTANTIATE_TEST_SUITE_P(
    EachBooster, BoosterMissionTest,
    ::testing::Values(BoosterCase{"None", nullptr, 1.5f},
                      BoosterCase{"EasyCombo", &test::FakeBoardServices::easyCombo, 5.0f},
                      BoosterCase{"EasyMode", &test::FakeBoardServices::easyMode, 1.5f},
                      BoosterCase{"PointAdd", &test::FakeBoardServices::pointAdd, 1.5f},
                      BoosterCase{"TimeAdd", &test::FakeBoardServices::timeAdd, 1.5f}),
    [](const ::testing::TestParamInfo<BoosterCase>& info) { return std::string(info.param.name); });

// ---- pause cover ----

TEST_F(BoardTest, PauseCoverTurnsPlayableTilesDownAndLeavesTheFixedAndOrderedPiecesUp) {
    StartStage(Map({{},
                    {0, 0, 200, 200, 300, 300, 1000, 1000, 800, 800},
                    {},
                    {500, 500, 600, 600, 700, 700, 400, 100, 101}}));
    // With the clock stopped, the waits below use up none of the stage time.
    HoldClock();
    StepSeconds(1.0);
    board->PauseCloseTile();
    StepSeconds(0.5);
    // All ten tiles of row 1 must turn down, including the codes 200, 300, 1000 and 800 beside the
    // plain 0 tiles.
    for (int c = 0; c < 10; ++c) {
        TileInfo* t = board->At(1, c);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isClose) << "code " << t->m_nType;
        EXPECT_FALSE(t->normalStateShown) << "code " << t->m_nType;
    }
    // Row 3 holds the nine pieces that must stay face up during the pause.
    for (int c = 0; c < 9; ++c) {
        TileInfo* t = board->At(3, c);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isClose) << "code " << t->m_nType;
        EXPECT_TRUE(t->normalStateShown) << "code " << t->m_nType;
    }
    board->PauseOpenTile();
    StepSeconds(0.5);
    // Goes over both rows, so it also shows that opening leaves the pieces that were never covered
    // as they were.
    for (TileInfo* t : board->AllTiles()) {
        EXPECT_FALSE(t->isClose) << "code " << t->m_nType;
        EXPECT_TRUE(t->normalStateShown) << "code " << t->m_nType;
    }
}

// ---- tutorial ----

TEST_F(BoardTest, WhileATutorialRunsOnlyTheFirstFiveChildrenOfTheBoardRootKeepTheirState) {
    // Set before the build, so the tutorial is already running when the tiles are made.
    services.tutorialState = 1;
    BuildStage(Map({{}, {0, 0, -1, 0, 0, -1, 0, 0}}));
    StepFrames(5);
    engine::GameObject* root = board->m_RootMap;
    // Before the tile views come the wall background and the selection markers, all hidden.
    size_t firstView = 0;
    while (firstView < root->ChildCount() && root->Child(firstView)->Get<TileInfo>() == nullptr) ++firstView;
    // At least one tile view must fall within the first five children, or the check for active
    // views would pass without testing anything.
    ASSERT_LT(firstView, 5u);
    ASSERT_EQ(root->ChildCount(), firstView + 6) << "six tile views";
    for (size_t i = 0; i < firstView; ++i) EXPECT_FALSE(root->Child(i)->ActiveSelf()) << i;
    // With firstView at 3, for example, views 3 and 4 stay active and children 5 to 8 are hidden.
    for (size_t i = firstView; i < 5; ++i) EXPECT_TRUE(root->Child(i)->ActiveSelf()) << "view " << i;
    for (size_t i = 5; i < root->ChildCount(); ++i) EXPECT_FALSE(root->Child(i)->ActiveSelf()) << i;
}

// ---- board build ----

TEST_F(BoardTest, AllEmptyMapBuildsNothingAndLeavesEveryCellWalkable) {
    BuildStage(Map({}));
    StepFrames(5);
    EXPECT_TRUE(board->AllTiles().empty());
    EXPECT_EQ(board->m_nRemainCount, 0.0f);
    EXPECT_EQ(board->m_LabelRemainCount, "0");
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 12; ++c) {
            EXPECT_EQ(board->At(r, c), nullptr);
            // The path finder is a shared instance, so this also shows that the build reset its
            // cells for this board.
            EXPECT_TRUE(SachunsungAI::GetInstance().IsMoveAble(r, c)) << r << "-" << c;
        }
    const ItemOptionFlags& flags = services.flags;
    EXPECT_FALSE(flags.isAlphabet || flags.isBlind || flags.isQuestion || flags.isBomb || flags.isGerm);
    EXPECT_FALSE(board->goWallActive);
}

TEST_F(BoardTest, MixedBuildCountsTilesSetsFlagsAndGivesDepthsInReadingOrder) {
    // 10 face tiles, 2 keys, 2 bombs, 2 germs, 2 stones.
    BuildStage(Map({{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {500, 500, 800, 800, 900, -1, 900, 100, 100}}));
    StepFrames(3);
    ASSERT_EQ(board->AllTiles().size(), 18u);
    // 18 tiles less the 2 stones.
    EXPECT_EQ(board->m_nRemainCount, 16.0f);
    EXPECT_EQ(board->m_nBreakableCount, 12.0f);
    EXPECT_TRUE(services.flags.isBomb);
    EXPECT_TRUE(services.flags.isGerm);
    EXPECT_FALSE(services.flags.isBlind);
    int depth = 0;
    for (TileInfo* t : board->AllTiles()) {
        // Each tile takes a step of three depths, in the order AllTiles lists them.
        EXPECT_EQ(t->GetTileBackgroundDepth(), depth) << t->GetGameObject().Name();
        depth += 3;
    }
    // The loop leaves depth one step past the last tile: 18 tiles end at 17 * 3 = 51.
    EXPECT_EQ(depth - 3, 51);
}

TEST_F(BoardTest, LoneFaceTileKeepsItsFaceThroughTheDeal) {
    // The single 0 tile has no partner; the two 500 pieces are the only other tiles on the board.
    StartStage(Map({{}, {0}, {}, {500, -1, 500}}));
    TileInfo* lone = board->At(1, 0);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->m_nNo, 27) << "the first dealt face";
    EXPECT_EQ(lone->iconSprite, "27");
    EXPECT_FALSE(lone->isClose);
}

}  // namespace
}  // namespace volix
