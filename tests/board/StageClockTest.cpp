/*
 * Checks the stage clock: its limit and star markers, the 0.1 s ticks that drive label and bar,
 * the warnings near the end, the time bonus, the bomb fuse, and the handling of time spent out of
 * focus. The clock is left running here, and the tests step frames until a label or flag shows the
 * wanted moment. Time away is simulated by moving the engine's fixed UTC clock 30 seconds ahead
 * between losing and regaining focus. Those tests state when such time must not be charged: while
 * paused, after the time-out and before the clock has started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/Log.h"

namespace volix {
namespace {

using test::BoardTest;

const std::vector<std::vector<int>> kTwoPairs = {{}, {0, 0, -1, 0, 0}};

struct LimitCase {
    float clearTime;
    // Adds 10 s to the limit: 60 becomes 70.
    bool timeAdd;
    float option209;  // 0: no option of kind 209
    float limit;
    float marker3x, marker2x;
    // Label after one tick of 0.1 s, with one decimal and a comma for thousands, so 1234.5 becomes
    // "1,234.4".
    const char* firstTick;
};

class ClockLimitTest : public BoardTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ClockLimitTest, LimitMarkersAndFirstTick) {
    const LimitCase& c = GetParam();
    services.timeAdd = c.timeAdd;
    // The option of kind 101 is there to be ignored: the limit is 60 + 10 + 5 = 75, and its 7 must
    // not be added.
    if (c.option209 != 0) services.options = {{101, 7.0f}, {209, c.option209}};
    StartStage(Map(kTwoPairs), 3, c.clearTime, 30.0f, 15.0f);
    EXPECT_FLOAT_EQ(board->timeLimit, c.limit);
    EXPECT_FLOAT_EQ(board->star_3To2_x, c.marker3x);
    EXPECT_FLOAT_EQ(board->star_2To1_x, c.marker2x);
    EXPECT_EQ(board->m_LabelTimeCount, "0.0") << "the label waits for the first tick";
    StepSeconds(0.1);
    EXPECT_EQ(board->m_LabelTimeCount, c.firstTick);
    // The bar shows the time left as a share of the extended limit, not of the stage's own clear
    // time.
    EXPECT_FLOAT_EQ(board->progressFill, board->timeFloat / c.limit);
}

// Markers: 30 * 550 / limit and 15 * 550 / limit + 6.
INSTANTIATE_TEST_SUITE_P(Stage, ClockLimitTest,
                         ::testing::Values(LimitCase{60, false, 0, 60, 275, 143.5f, "59.9"},
                                           LimitCase{60, true, 0, 70, 30 * 550 / 70.0f, 15 * 550 / 70.0f + 6,
                                                     "69.9"},
                                           LimitCase{60, true, 5, 75, 220, 116, "74.9"},
                                           LimitCase{1234.5f, false, 0, 1234.5f, 30 * 550 / 1234.5f,
                                                     15 * 550 / 1234.5f + 6, "1,234.4"}));

TEST_F(BoardTest, HurryAndSixSecondSoundStartOnceOnTheirTicks) {
    StartStage(Map(kTwoPairs), 3, 60.0f, 30.0f, 15.0f);
    auto runToLabel = [this](const std::string& label) {
        // The frame cap makes a label that never appears fail instead of looping for ever.
        for (int i = 0; i < 60 * 70 && board->m_LabelTimeCount != label; ++i) StepFrames(1);
        // ASSERT_EQ needs a function that returns void, and a failure leaves just this lambda; the
        // checks after the call still run.
        ASSERT_EQ(board->m_LabelTimeCount, label);
    };
    // 500 float steps of 0.1 off 60 leave a little over 10: the warning waits for "9.9".
    runToLabel("10.0");
    EXPECT_EQ(services.hurries, 0);
    runToLabel("9.9");
    EXPECT_EQ(services.hurries, 1);
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), TileManager::SFX_HURRYUP), 1);
    EXPECT_EQ(services.sixSecondStarts, 0);
    runToLabel("5.9");
    EXPECT_EQ(services.sixSecondStarts, 1);
    EXPECT_EQ(services.sixSecondSound, 8200005);
    // Runs almost to zero to show that neither warning repeats on a later tick.
    runToLabel("0.1");
    EXPECT_EQ(services.hurries, 1);
    EXPECT_EQ(services.sixSecondStarts, 1);
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), TileManager::SFX_HURRYUP), 1);
}

TEST_F(BoardTest, SevenComboBonusPaysTwoSecondsOnTheNextTickAndRelightsAMarker) {
    StartStage(Map(kTwoPairs), 3, 60.0f, 51.0f, 15.0f);
    for (int i = 0; i < 60 * 20 && board->m_LabelTimeCount != "50.0"; ++i) StepFrames(1);
    ASSERT_EQ(board->m_LabelTimeCount, "50.0");
    // At 50.0 the time is below the line of 51, so the third star is already dark.
    EXPECT_EQ(board->starOn[2], 0.0f) << "three stars went at 51";
    board->isAddtime = true;
    for (int i = 0; i < 12 && board->m_LabelTimeCount == "50.0"; ++i) StepFrames(1);
    // The next tick pays the bonus and still takes its own step: 50.0 + 2 - 0.1 = 51.9.
    EXPECT_EQ(board->m_LabelTimeCount, "51.9");
    // The tick clears the flag, so one bonus is paid once.
    EXPECT_FALSE(board->isAddtime);
    EXPECT_EQ(board->starOn[2], 1.0f) << "51.9 is above the three-star line again";
    // Near the limit the bonus stops at the limit: the tick shows 59.9.
    for (int i = 0; i < 60 && board->m_LabelTimeCount != "51.0"; ++i) StepFrames(1);
    // 59 + 2 would be 61, so the bonus is cut to the limit of 60 before the tick takes its 0.1.
    board->timeFloat = 59.0f;
    board->isAddtime = true;
    for (int i = 0; i < 12 && board->isAddtime; ++i) StepFrames(1);
    EXPECT_EQ(board->m_LabelTimeCount, "59.9");
}

TEST_F(BoardTest, HintedBombThatRunsOutEndsTheHintFirstAndSmokesForSixSeconds) {
    StartStage(Map({{}, {800, -1, 800, -1, 0, 0, -1, 0, 0}}), 3, 120.0f);
    // The cells are given column first: 0, 1 is the bomb at row 1, column 0.
    board->LastGuideTile({0, 1, 2, 1});
    ASSERT_EQ(board->At(1, 0)->tileState, TileInfo::TILE_STATE::HINT);
    // Whether the bomb was still on the board at each hint end.
    auto seen = std::make_shared<std::vector<bool>>();
    EventManager::Ins().AddListener(
        EVENT_TYPE::USE_ITEM_HINT_END,
        OnEvent(*board, [this, seen](EVENT_TYPE, engine::Component*, const EventParams&) {
            // Records the grid at the moment of the event, as a check after the step could not
            // tell which came first.
            seen->push_back(board->At(1, 0) != nullptr);
        }));
    const std::vector<bool>& bombOnBoard = *seen;
    auto smokeShown = [this] {
        return board->goBombSmoke && board->goBombSmoke->GetGameObject().ActiveSelf();
    };
    // The fuse lasts 20 s: the bomb is still there at 19.9 s and gone at 20.2 s.
    StepSeconds(19.9);
    EXPECT_NE(board->At(1, 0), nullptr);
    EXPECT_TRUE(bombOnBoard.empty());
    StepSeconds(0.3);
    EXPECT_EQ(board->At(1, 0), nullptr);
    EXPECT_EQ(board->At(1, 2), nullptr);
    ASSERT_FALSE(bombOnBoard.empty());
    EXPECT_TRUE(bombOnBoard.front()) << "the hint ends before the bomb leaves";
    EXPECT_FALSE(board->isHint);
    // Both bombs leave together and count as tiles, so 6 becomes 4 and the four faces remain.
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
    EXPECT_TRUE(smokeShown());
    // Now 25.8 s in, just short of six seconds after the bomb went; the next step passes that
    // mark.
    StepSeconds(5.6);
    EXPECT_TRUE(smokeShown());
    StepSeconds(0.5);
    EXPECT_FALSE(smokeShown());
}

TEST_F(BoardTest, FocusLostWhilePausedChargesNothing) {
    StartStage(Map(kTwoPairs), 3, 60.0f);
    StepSeconds(1.0);
    board->isNowPause = true;
    const float before = board->timeFloat;
    board->OnAppFocus(false);
    GetEngine().GetClock().SetFixed(GetEngine().GetClock().UtcNow() + std::chrono::seconds(30));
    board->OnAppFocus(true);
    board->isNowPause = false;
    EXPECT_FLOAT_EQ(board->timeFloat, before);
    StepSeconds(1.0);
    // One second of play may cost about 1 s. The slack of 0.5 covers the ticks, while a late
    // charge for the 30 s away would fail.
    EXPECT_GT(board->timeFloat, before - 1.5f);
}

TEST_F(BoardTest, FocusLostAfterTheTimeOutStartsNoSecondClock) {
    StartStage(Map(kTwoPairs), 3, 2.0f, 1.5f, 1.0f);
    StepSeconds(2.5);
    // Returning to focus must not start the clock again once the stage is over, or a second
    // time-out would offer another continue.
    ASSERT_TRUE(Over());
    board->OnAppFocus(false);
    GetEngine().GetClock().SetFixed(GetEngine().GetClock().UtcNow() + std::chrono::seconds(30));
    board->OnAppFocus(true);
    StepSeconds(3.0);
    EXPECT_EQ(services.continues, 1) << "one time-out, one continue offer";
}

TEST_F(BoardTest, FocusLostDuringTheDealChargesNothing) {
    // Keeps the ready banner open, so the stage stays in the deal until StartOn is called by hand
    // below.
    bannerEndsAtOnce = false;
    BuildStage(Map(kTwoPairs), 3, 60.0f);
    StepSeconds(1.0);
    EXPECT_FALSE(board->isTimerStart);
    board->OnAppFocus(false);
    GetEngine().GetClock().SetFixed(GetEngine().GetClock().UtcNow() + std::chrono::seconds(30));
    board->OnAppFocus(true);
    EXPECT_FALSE(board->TimeRoutine.IsRunning()) << "no clock before the deal has ended";
    board->StartOn();
    for (int i = 0; i < 600 && !board->isTimerStart; ++i) StepFrames(1);
    ASSERT_TRUE(board->isTimerStart);
    // The full 60 s are left when the clock starts, so neither the deal nor the 30 s away was
    // charged.
    EXPECT_FLOAT_EQ(board->timeFloat, 60.0f);
}

}  // namespace
}  // namespace volix
