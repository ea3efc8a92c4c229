#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"

namespace volix {
namespace {

using test::BoardTest;

// Four blind tiles on the top row (two faces), joinable through the empty row below, and a waiting
// letter pair that keeps the stage going once the blinds are gone.
const std::vector<std::vector<int>> kBlindRow = {{1000, -1, 1000, -1, 1000, -1, 1000}};
const std::vector<std::vector<int>> kBlindsAndLetters = {{1000, -1, 1000, -1, 1000, -1, 1000},
                                                         {},
                                                         {},
                                                         {},
                                                         {},
                                                         {},
                                                         {601, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 601}};

// Times are seconds since the frame in which the clock and the blind timer started.
class BlindTimerTest : public BoardTest {
protected:
    int frame_ = 0;

    void StartBlinds(const std::vector<std::vector<int>>& rows = kBlindRow, size_t blinds = 4,
                     float clearTime = 60.0f, bool holdClock = true) {
        StartStage(Map(rows), 3, clearTime);
        frame_ = 0;
        if (holdClock) {
            HoldClock();
            frame_ = 1;
        }
        ASSERT_EQ(board->blindTileList.size(), blinds);
    }
    void StepTo(double seconds) {
        const int target = static_cast<int>(std::lround(seconds * 60.0));
        ASSERT_GE(target, frame_) << "time runs forward";
        StepFrames(target - frame_);
        frame_ = target;
    }
    float Alpha(int index) const { return board->blindTileList[static_cast<size_t>(index)]->coverAlpha; }
    // The index of the one uncovered blind tile, with every other shown one fully covered; -1 otherwise.
    int Uncovered() const {
        int found = -1;
        for (int i = 0; i < static_cast<int>(board->blindTileList.size()); ++i) {
            if (!board->blindTileList[static_cast<size_t>(i)]->IsShown()) continue;
            if (Alpha(i) == 0.0f) {
                if (found >= 0) return -1;
                found = i;
            } else if (Alpha(i) != 1.0f) {
                return -1;
            }
        }
        return found;
    }
    int PartnerOf(int index) const {
        const TileInfo* tile = board->blindTileList[static_cast<size_t>(index)];
        for (int i = 0; i < static_cast<int>(board->blindTileList.size()); ++i)
            if (i != index && board->blindTileList[static_cast<size_t>(i)]->m_nNo == tile->m_nNo) return i;
        return -1;
    }
    void RemovePair(int a, int b) {
        TileInfo* first = board->blindTileList[static_cast<size_t>(a)];
        TileInfo* second = board->blindTileList[static_cast<size_t>(b)];
        Tap(first->m_nRow, first->m_nCol);
        Tap(second->m_nRow, second->m_nCol);
        ASSERT_FALSE(first->IsShown());
        ASSERT_FALSE(second->IsShown());
    }
};

TEST_F(BlindTimerTest, EachBlindTileShowsItsFaceInListOrderThenFadesBack) {
    StartBlinds();
    for (int turn = 0; turn < 6; ++turn) {
        const int tile = turn % 4;
        StepTo(turn + 0.5);
        EXPECT_EQ(Uncovered(), tile) << "turn " << turn;
        // The cover returns over 0.3 s from 0.7 s into the turn.
        StepTo(turn + 0.6);
        EXPECT_EQ(Alpha(tile), 0.0f);
        StepTo(turn + 0.85);
        EXPECT_GT(Alpha(tile), 0.2f) << "turn " << turn;
        EXPECT_LT(Alpha(tile), 0.8f) << "turn " << turn;
        // The next tile's cover lifts over 0.3 s as the turn passes.
        StepTo(turn + 1.15);
        EXPECT_EQ(Alpha(tile), 1.0f);
        EXPECT_GT(Alpha((tile + 1) % 4), 0.2f);
        EXPECT_LT(Alpha((tile + 1) % 4), 0.8f);
    }
}

TEST_F(BlindTimerTest, RemovedTilesAreSkippedAndTheLastOneTakesEveryTurn) {
    StartBlinds();
    // Tile 0 goes during its own turn: it is not covered again, and the next shown tile takes over
    // when the turn ends.
    StepTo(0.3);
    const int partner = PartnerOf(0);
    ASSERT_GT(partner, 0);
    RemovePair(0, partner);
    StepTo(0.9);
    EXPECT_EQ(Alpha(0), 0.0f) << "a removed tile is not covered";
    std::vector<int> left;
    for (int i = 1; i < 4; ++i)
        if (i != partner) left.push_back(i);
    StepTo(1.5);
    EXPECT_EQ(Uncovered(), left[0]);
    StepTo(2.5);
    EXPECT_EQ(Uncovered(), left[1]);
    StepTo(3.5);
    EXPECT_EQ(Uncovered(), left[0]) << "the removed pair has no turn";
}

TEST_F(BlindTimerTest, ALoneBlindTileTakesEveryTurn) {
    // Three blind tiles: one pair and a tile without a partner.
    StartBlinds({{1000, -1, 1000, -1, 1000}}, 3);
    StepTo(0.3);
    int lone = -1;
    for (int i = 0; i < 3; ++i)
        if (PartnerOf(i) < 0) lone = i;
    ASSERT_GE(lone, 0);
    std::vector<int> pair;
    for (int i = 0; i < 3; ++i)
        if (i != lone) pair.push_back(i);
    RemovePair(pair[0], pair[1]);
    for (int turn = 1; turn < 4; ++turn) {
        StepTo(turn + 0.5);
        EXPECT_EQ(Uncovered(), lone) << "turn " << turn;
        StepTo(turn + 0.85);
        EXPECT_GT(Alpha(lone), 0.0f) << "turn " << turn;
    }
    EXPECT_TRUE(board->BlindRoutine.IsRunning());
}

TEST_F(BlindTimerTest, HintedTileStaysUncoveredAndPassesItsTurns) {
    StartBlinds();
    StepTo(0.5);
    board->blindTileList[1]->SetHintState();
    // Tile 1's turn comes at 1.0 s and is passed on at the next tick: tile 2 opens at 1.1 s.
    StepTo(1.05);
    EXPECT_EQ(Alpha(2), 1.0f);
    StepTo(1.5);
    EXPECT_EQ(Alpha(1), 0.0f);
    EXPECT_EQ(Alpha(2), 0.0f);
    StepTo(2.0);
    EXPECT_GT(Alpha(2), 0.0f) << "tile 2 closes 0.7 s after its turn began at 1.1 s";
    StepTo(2.5);
    EXPECT_EQ(Alpha(3), 0.0f);
    StepTo(3.5);
    EXPECT_EQ(Alpha(0), 0.0f);
    StepTo(4.6);
    EXPECT_EQ(Alpha(1), 0.0f) << "a hinted tile is never covered";
    EXPECT_EQ(Alpha(2), 0.0f) << "tile 0 handed over at 4.1 s, tile 1 at 4.2 s";
}

// The turn stands still while the game is paused or the board is moving, and then finishes the
// time it had left rather than starting again.
class BlindTimerHoldTest : public BlindTimerTest,
                           public ::testing::WithParamInterface<bool TileManager::*> {};

TEST_P(BlindTimerHoldTest, TurnHoldsAndResumesWhereItStopped) {
    StartBlinds();
    StepTo(0.5);
    board->*GetParam() = true;
    StepTo(3.5);
    EXPECT_EQ(Uncovered(), 0);
    board->*GetParam() = false;
    StepTo(3.55);
    EXPECT_EQ(Uncovered(), 0);
    // 0.5 s of the turn remained: tile 1 opens at 4.0 s and is uncovered by 4.6 s.
    StepTo(4.6);
    EXPECT_EQ(Uncovered(), 1);
}

INSTANTIATE_TEST_SUITE_P(PauseAndShuffle, BlindTimerHoldTest,
                         ::testing::Values(&TileManager::isNowPause, &TileManager::isNowShuffle));

TEST_F(BlindTimerTest, GermJumpHoldsTheTurn) {
    std::vector<std::vector<int>> rows = kBlindRow;
    rows.resize(13);
    rows[12] = {900, 900};
    StartBlinds(rows);
    StepTo(0.2);
    TileInfo* a = board->germTileList.at(0);
    TileInfo* b = board->germTileList.at(1);
    Tap(a->m_nRow, a->m_nCol);
    Tap(b->m_nRow, b->m_nCol);
    ASSERT_TRUE(board->isNowShuffle);
    StepTo(0.85);
    EXPECT_EQ(Uncovered(), 0) << "without the hold the cover would be half back by now";
    StepTo(4.0);
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_NE(Uncovered(), 0) << "the turn went on after the jump";
}

TEST_F(BlindTimerTest, TimeOverStopsTheTimerAndARevivalRestartsItAtTheFirstTile) {
    StartBlinds(kBlindRow, 4, 3.5f, false);
    StepTo(3.7);
    ASSERT_TRUE(GameData::GetInstance().playState == GameState::PLAY_STATE::GAME_OVER);
    EXPECT_FALSE(board->BlindRoutine.IsRunning());
    EXPECT_EQ(board->blindIndex, 3) << "the time-over came in the fourth turn";
    std::vector<float> stopped;
    for (int i = 0; i < 4; ++i) stopped.push_back(Alpha(i));
    StepTo(5.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Alpha(i), stopped[static_cast<size_t>(i)]) << "no turn passes";

    // The time-over lit the last pair; hinted tiles pass their turns from now on.
    int firstUnhinted = -1;
    for (int i = 1; i < 4 && firstUnhinted < 0; ++i)
        if (!board->blindTileList[static_cast<size_t>(i)]->m_bIsHintNow) firstUnhinted = i;
    ASSERT_GT(firstUnhinted, 0);
    board->isRevival = true;
    board->TimerForRevival();
    ASSERT_TRUE(services.readyBanner);
    services.readyBanner();
    StepTo(5.05);
    EXPECT_TRUE(board->BlindRoutine.IsRunning());
    EXPECT_EQ(board->blindIndex, 0) << "the revival starts again from the first entry";
    StepTo(5.7);
    EXPECT_EQ(board->blindIndex, firstUnhinted);
    EXPECT_EQ(Alpha(firstUnhinted), 0.0f);
}

TEST_F(BlindTimerTest, TimerEndsWhenNoBlindTileIsLeftAndARevivalRunsOneTurn) {
    StartBlinds(kBlindsAndLetters, 4, 4.0f, false);
    StepTo(0.3);
    RemovePair(0, PartnerOf(0));
    std::vector<int> left;
    for (int i = 1; i < 4; ++i)
        if (board->blindTileList[static_cast<size_t>(i)]->IsShown()) left.push_back(i);
    ASSERT_EQ(left.size(), 2u);
    RemovePair(left[0], left[1]);
    EXPECT_FALSE(GameData::GetInstance().playState == GameState::PLAY_STATE::GAME_OVER)
        << "the letters keep the stage going";
    StepTo(0.9);
    EXPECT_TRUE(board->BlindRoutine.IsRunning());
    StepTo(1.1);
    EXPECT_FALSE(board->BlindRoutine.IsRunning()) << "it ends when the current turn passes";

    StepTo(4.3);
    ASSERT_TRUE(GameData::GetInstance().playState == GameState::PLAY_STATE::GAME_OVER);
    board->isRevival = true;
    board->TimerForRevival();
    services.readyBanner();
    StepTo(4.4);
    EXPECT_TRUE(board->BlindRoutine.IsRunning());
    StepTo(5.3);
    EXPECT_TRUE(board->BlindRoutine.IsRunning());
    StepTo(5.5);
    EXPECT_FALSE(board->BlindRoutine.IsRunning()) << "one turn of 1.0 s, then it ends again";
}

}  // namespace
}  // namespace volix
