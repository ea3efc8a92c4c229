#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/PlayCounters.h"
#include "board/TileManager.h"

namespace volix {
namespace {

using test::BoardTest;

// Two rows of face tiles, every neighbour pair joinable.
const std::vector<std::vector<int>> kFaceRows = {
    {},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Taps the first listed pair of face tiles.
void TakeFacePair(TileManager& board, const std::function<void(int, int)>& tap) {
    for (const auto& pair : board.guidePosition) {
        TileInfo* a = board.At(pair.row, pair.col);
        TileInfo* b = board.At(pair.row2, pair.col2);
        if (a == nullptr || b == nullptr || !a->touchArea || !b->touchArea) continue;
        board.UnSelectedTile();
        tap(pair.row, pair.col);
        tap(pair.row2, pair.col2);
        return;
    }
    FAIL() << "no pair listed";
}

TEST_F(BoardTest, ComboRewardsByStep) {
    struct Case {
        int combo;
        int missionCombo;  // added to the combo mission
        bool eraser;       // a free eraser is armed
        bool addTime;      // a seven-combo time bonus is pending
        bool badge;        // the added-time badge shows
        bool hintOff;      // the eraser hint is hidden and the fever stopped
    };
    const Case cases[] = {
        {5, 1, true, false, false, false}, {6, 0, false, false, false, true},
        {7, 0, false, true, true, false},  {10, 0, true, false, false, false},
        {14, 0, false, true, true, false}, {35, 0, true, false, true, false},
        {70, 0, true, false, true, false}, {8, 0, false, false, false, true},
    };
    StartStage(Map(kFaceRows), 30);
    HoldClock();
    TakeFacePair(*board, [this](int r, int c) { Tap(r, c); });  // the badge sits on the last pair
    StepSeconds(2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        board->beakItem = false;
        board->isItemBonus = false;
        board->isAddtime = false;
        const int mission = board->missionCombo, badges = board->addTimeBadges;
        const int bonusEvents = CountEvents(EVENT_TYPE::USE_ITEM_BEAK_BONUS);
        const int hintOffs = services.hintOffs, feverStops = services.feverStops;
        board->comboCount = c.combo;
        board->ComboEffecter(c.combo);
        StepFrames(5);
        EXPECT_EQ(board->missionCombo - mission, c.missionCombo);
        EXPECT_EQ(board->beakItem, c.eraser);
        EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_BONUS) - bonusEvents, c.eraser ? 1 : 0);
        EXPECT_EQ(board->isAddtime, c.addTime);
        EXPECT_EQ(board->addTimeBadges - badges, c.badge ? 1 : 0);
        EXPECT_EQ(services.hintOffs - hintOffs, c.hintOff ? 1 : 0);
        EXPECT_EQ(services.feverStops - feverStops, c.hintOff ? 1 : 0);
    }
}

TEST_F(BoardTest, NoFreeEraserAtTheFifthStepOnceNothingBreakableIsLeft) {
    StartStage(Map(kFaceRows), 30);
    HoldClock();
    board->isItemBreakable = false;
    board->comboCount = 5;
    board->ComboEffecter(5);
    EXPECT_FALSE(board->beakItem);
    EXPECT_FALSE(board->isItemBonus) << "the next pair still counts";
    EXPECT_EQ(board->missionCombo, 1);
}

TEST_F(BoardTest, SecondPairWithinTheWindowChainsAndAfterItStartsAgain) {
    StartStage(Map(kFaceRows), 30);
    HoldClock();
    auto tap = [this](int r, int c) { Tap(r, c); };
    TakeFacePair(*board, tap);
    EXPECT_EQ(board->comboCount, 1);
    // A tap is taken in the frame's update, ahead of that frame's routines: 83 frames on, it lands
    // in the frame 1.4 s after the first pair, before the window's 15th step.
    StepFrames(83);
    TakeFacePair(*board, tap);
    EXPECT_EQ(board->comboCount, 2);
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), PlayCounters::SFX_2COMBO), 1);
    StepSeconds(1.6);
    EXPECT_EQ(board->comboCount, 0) << "the window ran out";
    TakeFacePair(*board, tap);
    EXPECT_EQ(board->comboCount, 1);
    EXPECT_EQ(board->maxComboInThisGame, 2);
    // 84 frames on, the 15th step has taken the window below 0 but the chain's end comes a step
    // later: a pair in between starts a new chain rather than counting nothing.
    StepFrames(84);
    EXPECT_LT(board->comboTime, 0.0f);
    TakeFacePair(*board, tap);
    EXPECT_EQ(board->comboCount, 1);
    StepSeconds(0.5);
    TakeFacePair(*board, tap);
    EXPECT_EQ(board->comboCount, 2);
}

TEST_F(BoardTest, EraserBetweenTwoTouchPairsKeepsTheChain) {
    StartStage(Map(kFaceRows), 30);
    HoldClock();
    auto tap = [this](int r, int c) { Tap(r, c); };
    TakeFacePair(*board, tap);
    StepSeconds(0.5);
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    ASSERT_TRUE(board->beakItem);
    const float remain = board->m_nRemainCount;
    Tap(3, 11);
    StepFrames(3);
    EXPECT_EQ(board->m_nRemainCount, remain - 2) << "the eraser took a pair";
    EXPECT_EQ(board->comboCount, 1) << "a removal by an item counts nothing";
    StepSeconds(5.0);
    EXPECT_EQ(board->comboCount, 1) << "nor does the window run out meanwhile";
    TakeFacePair(*board, tap);
    EXPECT_EQ(board->comboCount, 2);
    EXPECT_EQ(board->maxComboInThisGame, 2);
}

// Seven quick touch pairs, the fifth's free eraser used in between: the seventh is the last pair,
// so its time bonus is still pending when the clear counts the stars.
TEST_F(BoardTest, SeventhComboOnTheLastPairAddsItsTimeBeforeTheStars) {
    // Eight pairs on the board; 58.5 s is the line for three stars.
    StartStage(Map({{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {0, 0, 0, 0}}), 30, 60.0f, 58.5f, 20.0f);
    auto tap = [this](int r, int c) { Tap(r, c); };
    for (int i = 0; i < 5; ++i) {
        TakeFacePair(*board, tap);
        StepSeconds(0.3);
    }
    ASSERT_TRUE(board->beakItem) << "the fifth step armed the eraser";
    TileInfo* target = nullptr;
    for (int r = 0; r < 13 && target == nullptr; ++r)
        for (int c = 0; c < 12 && target == nullptr; ++c) target = board->At(r, c);
    Tap(target->m_nRow, target->m_nCol);
    StepFrames(3);
    TakeFacePair(*board, tap);
    EXPECT_EQ(board->comboCount, 6);
    StepSeconds(0.3);
    // Run the clock below the three-star line, then take the last pair within the same frame.
    for (int i = 0; i < 600 && board->timeFloat > 58.4f; ++i) StepFrames(1);
    ASSERT_EQ(board->m_nRemainCount, 2.0f);
    const float before = board->timeFloat;
    ASSERT_LT(before, 58.5f);
    ASSERT_GT(board->comboTime, 0.0f);
    TakeFacePair(*board, tap);
    EXPECT_EQ(board->comboCount, 7);
    EXPECT_TRUE(Over());
    StepSeconds(2.0);
    ASSERT_EQ(services.clears.size(), 1u);
    EXPECT_FLOAT_EQ(services.clears[0].time, std::min(before + 2.0f, 60.0f));
    EXPECT_EQ(services.clears[0].stars, 3) << "the bonus counts before the stars";
    EXPECT_FALSE(board->isAddtime);
}

}  // namespace
}  // namespace volix
