#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "core/Constants.h"

namespace volix {
namespace {

using test::BoardTest;

// Four free face tiles and two walled apart for good, so the board runs stuck once the free
// pairs are gone.
const std::vector<std::vector<int>> kFreeAndWalled = {{},
                                                      {0, 0, -1, 0, 0},
                                                      {},
                                                      {100, 100, 100, -1, 100, 100, 100},
                                                      {100, 0, 100, -1, 100, 0, 100},
                                                      {100, 100, 100, -1, 100, 100, 100}};

TEST_F(BoardTest, PairLabelShowsTheListedCountAndAStuckListingLeavesIt) {
    StartStage(Map(kFreeAndWalled));
    HoldClock();
    ASSERT_FALSE(board->guidePosition.empty());
    EXPECT_EQ(board->m_LabelRemovableCount, std::to_string(board->guidePosition.size()));
    bool sawStuck = false;
    for (int step = 0; step < 3 && !sawStuck; ++step) {
        ASSERT_FALSE(board->guidePosition.empty());
        const std::string before = board->m_LabelRemovableCount;
        const auto pair = board->guidePosition.front();
        Tap(pair.row, pair.col);
        Tap(pair.row2, pair.col2);
        if (board->guidePosition.empty()) {
            sawStuck = true;
            EXPECT_EQ(board->m_LabelRemovableCount, before);
            EXPECT_EQ(board->m_nShuffleCount, 1);
            EXPECT_TRUE(board->isNowShuffle) << "the first stuck listing asks for a shuffle";
        } else {
            EXPECT_EQ(board->m_LabelRemovableCount, std::to_string(board->guidePosition.size()));
        }
        StepSeconds(2.0);
    }
    EXPECT_TRUE(sawStuck);
}

// The idle guide waits 9990.5 s of scaled time from the latest listing; a fast time scale gets
// there in a few hundred frames.
class IdleGuideTest : public BoardTest {
protected:
    double scaled_ = 0;  // scaled seconds since the listing of the deal's end

    void RunScaled(double seconds) {
        GetEngine().GetTime().timeScale = 1000.0;
        const double perFrame = 1000.0 / 60.0;
        const int frames = static_cast<int>(seconds / perFrame);
        StepFrames(frames);
        scaled_ += frames * perFrame;
    }
    bool Hinted() const {
        const auto& pair = board->guidePosition.front();
        return board->At(pair.row, pair.col)->tileState == TileInfo::TILE_STATE::HINT &&
               board->At(pair.row2, pair.col2)->tileState == TileInfo::TILE_STATE::HINT;
    }
};

TEST_F(IdleGuideTest, GuideShowsTheFirstPairOnlyAfterTheDelayOfScaledTime) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    ASSERT_EQ(board->guidePosition.size(), 2u);
    RunScaled(6000.0);
    EXPECT_FALSE(board->isHint);

    // A paused game does not bring the guide nearer.
    GetEngine().GetTime().timeScale = 0.0;
    StepFrames(600);
    RunScaled(Constants::TILE_GUIDE_DELAY - 6000.0 - 40.0);
    EXPECT_FALSE(board->isHint);
    EXPECT_FALSE(Hinted());
    RunScaled(80.0);
    EXPECT_TRUE(board->isHint);
    EXPECT_TRUE(Hinted());
    EXPECT_EQ(board->tmeTile1, board->At(board->guidePosition[0].row, board->guidePosition[0].col));

    // The next listing stops the guide and puts the shown pair back at unit scale; the hint look stays.
    board->tmeTile1->GetGameObject().SetLocalScale({0.5f, 0.5f, 1});
    board->tmeTile2->GetGameObject().SetLocalScale({0.5f, 0.5f, 1});
    board->RestartGuideTile();
    EXPECT_FALSE(board->guideCoroutine.IsRunning());
    EXPECT_FLOAT_EQ(board->tmeTile1->GetGameObject().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(board->tmeTile2->GetGameObject().LocalScale().x, 1.0f);
    EXPECT_TRUE(Hinted());
}

TEST_F(IdleGuideTest, EveryListingRestartsTheWait) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    RunScaled(6000.0);
    board->CheckRemovableCount();
    RunScaled(Constants::TILE_GUIDE_DELAY - 40.0);
    EXPECT_FALSE(board->isHint) << "the wait began again at the listing";
    RunScaled(80.0);
    EXPECT_TRUE(Hinted());
}

// Win tests: a bowl stage is won when the bowls are gone, whatever else is left.
struct WinCase {
    const char* name;
    std::vector<std::vector<int>> rows;
};

class BowlWinTest : public BoardTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(BowlWinTest, LastBowlPairClearsTheStage) {
    StartStage(Map(GetParam().rows));
    HoldClock();
    ASSERT_EQ(board->bowlTileList.size(), 2u);
    Tap(1, 0);
    Tap(1, 2);
    StepSeconds(4.0);
    EXPECT_TRUE(board->result.cleared);
    EXPECT_GT(board->m_nRemainCount, 0.0f) << "other tiles were still on the board";
    EXPECT_EQ(services.clears.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    WithGermsOrFaces, BowlWinTest,
    ::testing::Values(WinCase{"LivingGerms", {{}, {700, -1, 700}, {}, {}, {-1, 900, -1, -1, -1, -1, 900}}},
                      WinCase{"FacesLeft", {{}, {700, -1, 700}, {}, {0, 0, -1, 0, 0}}}),
    [](const ::testing::TestParamInfo<WinCase>& info) { return std::string(info.param.name); });

TEST_F(BoardTest, DealHandsOutNoFreeEraserHoweverOftenItShuffles) {
    // Two face tiles walled apart: every deal listing is stuck.
    StartStage(Map({{},
                    {100, 100, 100, -1, 100, 100, 100},
                    {100, 0, 100, -1, 100, 0, 100},
                    {100, 100, 100, -1, 100, 100, 100}}));
    EXPECT_GE(board->DealShuffleCount(), 3);
    EXPECT_FALSE(board->beakItem);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_STUCK), 0);
    EXPECT_TRUE(services.usedItems.empty());
}

}  // namespace
}  // namespace volix
