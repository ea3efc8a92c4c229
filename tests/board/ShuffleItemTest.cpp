/*
 * Follows a shuffle from the button press to its end event, and covers the presses that must not
 * start one. Two entry points are used: onBtnShuffle2 is the item button, which consumes an item
 * and counts the use, while onBtnShuffle starts a shuffle without that bookkeeping. Progress is
 * read from isNowShuffle, from the closed state of the tiles and from the number of end events.
 * The deal at the stage start posts the same end event, so the tests let it pass first and count
 * from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"

namespace volix {
namespace {

using test::BoardTest;

// Three pairs of face tiles in one row.
const std::vector<std::vector<int>> kFaces = {{}, {0, 0, -1, 0, 0, -1, 0, 0}};

class ShuffleTest : public BoardTest {
protected:
    int ShuffleEnds() const { return CountEvents(EVENT_TYPE::USE_ITEM_SHUFFLE_END); }
    // True while at least one tile is face down; the tests use it to see when a running shuffle
    // closes and reopens the board.
    bool AnyClosed() const {
        for (TileInfo* t : board->AllTiles())
            if (t->isClose) return true;
        return false;
    }
};

TEST_F(ShuffleTest, DealPostsItsEndEventAFixedTimeAfterTheClockStarts) {
    StartStage(Map(kFaces));
    EXPECT_EQ(ShuffleEnds(), 0);
    // The two steps bracket the event: none has come after 0.85 s, and exactly one after 0.95 s.
    StepSeconds(0.85);
    EXPECT_EQ(ShuffleEnds(), 0);
    StepSeconds(0.1);
    EXPECT_EQ(ShuffleEnds(), 1);
}

TEST_F(ShuffleTest, PlayShufflePostsItsEndEventAfterTheTilesOpen) {
    StartStage(Map(kFaces));
    HoldClock();
    StepSeconds(1.0);
    ASSERT_EQ(ShuffleEnds(), 1);
    board->onBtnShuffle2();
    ASSERT_TRUE(board->isNowShuffle);
    ASSERT_TRUE(AnyClosed());
    int frames = 0;
    // Steps one frame at a time to catch the first frame with no closed tile, because the times
    // below count from there. The cap of 600 frames makes a shuffle that never opens fail instead
    // of hanging.
    while (AnyClosed() && frames < 600) {
        StepFrames(1);
        ++frames;
    }
    ASSERT_FALSE(AnyClosed()) << "the tiles began to open";
    // The event is due 0.5 + 0.9 = 1.4 s after the opening, so it must be absent at 1.35 s and
    // present at 1.45 s.
    StepSeconds(1.35);
    EXPECT_EQ(ShuffleEnds(), 1);
    StepSeconds(0.1);
    EXPECT_EQ(ShuffleEnds(), 2) << "0.5 s after the opening plus 0.9 s";
}

TEST_F(ShuffleTest, ShuffleForAnItemBonusPostsNoEndEvent) {
    StartStage(Map(kFaces));
    HoldClock();
    StepSeconds(1.0);
    board->isItemBonus = true;
    board->onBtnShuffle();
    StepSeconds(4.0);
    EXPECT_FALSE(board->isNowShuffle);
    // The 1 is the event of the deal; the bonus shuffle ran to its end and added none.
    EXPECT_EQ(ShuffleEnds(), 1);
}

TEST_F(ShuffleTest, ShuffleStartedWhilePausedWaitsForThePauseToEnd) {
    StartStage(Map(kFaces));
    HoldClock();
    StepSeconds(1.0);
    // A request made during a pause is kept, not dropped: 2 s later nothing has closed, yet two
    // frames after the pause ends the shuffle is running without a second press.
    board->isNowPause = true;
    board->onBtnShuffle();
    StepSeconds(2.0);
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_FALSE(AnyClosed());
    board->isNowPause = false;
    StepFrames(2);
    EXPECT_TRUE(board->isNowShuffle);
    EXPECT_TRUE(AnyClosed());
    StepSeconds(3.0);
    EXPECT_FALSE(board->isNowShuffle);
}

TEST_F(ShuffleTest, ShuffleWithNothingToMoveGoesStraightToTheListing) {
    // Keys take part in no shuffle.
    StartStage(Map({{}, {500, -1, 500}}));
    HoldClock();
    board->onBtnShuffle();
    EXPECT_FALSE(AnyClosed());
    // With no tile to move, the closing and opening are skipped, and a few frames are enough to
    // list the available pairs again.
    StepFrames(3);
    EXPECT_FALSE(board->isNowShuffle) << "the listing found the key pair";
    EXPECT_EQ(board->guidePosition.size(), 1u);
    EXPECT_FALSE(AnyClosed());
}

TEST_F(ShuffleTest, FourthShuffleItemShowsTheLimitPopupAndConsumesNothing) {
    StartStage(Map(kFaces));
    HoldClock();
    // Waits for each shuffle to finish, so the fourth press is refused for the limit of three uses
    // and not because a shuffle is still running.
    for (int use = 0; use < 3; ++use) {
        board->onBtnShuffle2();
        StepSeconds(3.0);
        ASSERT_FALSE(board->isNowShuffle);
    }
    ASSERT_EQ(services.usedItems.size(), 3u);
    board->onBtnShuffle2();
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_EQ(services.usedItems.size(), 3u);
    EXPECT_EQ(board->used_shuffle_item_count, 3);
    ASSERT_EQ(services.popups.size(), 1u);
    EXPECT_EQ(services.popups[0], "ITEM_COUNT_POPUP");
}

// A shuffle item press that cannot act plays only the button sound.
struct RefusedCase {
    // Used as the test name suffix, so GoogleTest needs it to be unique and without spaces.
    const char* name;
    std::function<void(test::FakeBoardServices&, TileManager&)> set;
};

class RefusedShuffleTest : public ShuffleTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedShuffleTest, PressPlaysTheButtonSoundOnly) {
    StartStage(Map(kFaces));
    HoldClock();
    StepSeconds(1.0);
    // The condition is set once the stage has started and the deal has ended, so it changes a
    // board that could otherwise shuffle.
    GetParam().set(services, *board);
    services.sounds.clear();
    board->onBtnShuffle2();
    StepFrames(2);
    EXPECT_EQ(services.sounds, std::vector<int>{TileManager::SFX_TOUCH_BUTTON});
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_FALSE(AnyClosed());
    EXPECT_TRUE(services.usedItems.empty());
    EXPECT_EQ(board->used_shuffle_item_count, 0);
    EXPECT_TRUE(services.popups.empty());
}

INSTANTIATE_TEST_SUITE_P(
    NoItemsGameOverNothingLeft, RefusedShuffleTest,
    ::testing::Values(RefusedCase{"NoItems", [](test::FakeBoardServices& s,
                                                TileManager&) { s.itemCounts[ITEM_TYPE::SHUFFLE] = 0; }},
                      RefusedCase{"GameOver",
                                  [](test::FakeBoardServices&, TileManager&) {
                                      // The play state lives in the GameData singleton, so this
                                      // entry leaves both of its arguments alone.
                                      GameData::GetInstance().playState = GameState::PLAY_STATE::GAME_OVER;
                                  }},
                      RefusedCase{"NothingLeft",
                                  [](test::FakeBoardServices&, TileManager& b) { b.m_nRemainCount = 0; }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace volix
