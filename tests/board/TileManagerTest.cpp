/*
 * Plays whole stages on a board of 13 rows and 12 columns: each test lays out a map of tile codes,
 * starts the stage, taps cells or lets time pass, then checks the board's counters, the tiles at
 * their cells and what the services recorded. StartStage comes first, since it builds the tiles
 * that the later calls work on. Board work that takes time, such as shuffles, germ jumps and the
 * delayed clear, moves on while a test steps frames or seconds. Tests that are not about time hold
 * the clock, which keeps the stage time at its start value.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

using test::BoardTest;

// Every kind but germs and bowls: the stage is won when no removable tile is left.
const std::vector<std::vector<int>> kMixedStage = {
    {}, {0, 0, 200, 200, 300, 300, 1000, 1000, 0, 0, -1, -1},
    {}, {100, -1, 500, -1, 500, -1, 400, -1, 101, -1, -1, -1},
    {}, {600, -1, 600, -1, 601, -1, 601, -1, 800, -1, 800, -1},
};

TEST_F(BoardTest, MixedStagePlaysToAClearWithHandComputedScore) {
    services.options = {{101, 10.0f}};
    services.pointAdd = true;
    StartStage(Map(kMixedStage), 3, 60.0f, 30.0f, 15.0f);
    // Ten tiles of the first filled row, two keys, four letters and two bombs make 18; the stone,
    // the lock and the 101 tile do not count. The breakable count also leaves out keys and
    // letters: 18 - 2 - 4 = 12.
    EXPECT_EQ(board->m_nRemainCount, 18.0f);
    EXPECT_EQ(board->m_nBreakableCount, 12.0f);
    EXPECT_TRUE(board->goWallActive);
    HoldClock();
    const int pairs = PlayToEnd();
    EXPECT_GE(pairs, 8);
    ASSERT_TRUE(board->result.cleared);
    EXPECT_EQ(board->m_nRemainCount, 0.0f);
    EXPECT_EQ(board->At(3, 6), nullptr) << "the lock opened with its key";
    EXPECT_NE(board->At(3, 0), nullptr) << "the stone stays";
    ASSERT_EQ(services.clears.size(), 1u);
    const auto& clear = services.clears[0];
    EXPECT_EQ(clear.stars, 3);
    EXPECT_FLOAT_EQ(clear.time, 60.0f);
    // 5^(60/60) * 100000 * 1.5^(1/156) = 501301.2 in single precision; / 100 = 5013.
    EXPECT_EQ(clear.score, 5013);
    // 15 % (option 10 and booster 5): 5013 * 0.15 = 751.95, rounded to 752.
    EXPECT_EQ(clear.bonus, 5765);
    EXPECT_FLOAT_EQ(board->bonus_rate, 15.0f);
    ASSERT_EQ(services.finishes.size(), 1u);
    EXPECT_EQ(services.finishes[0].score, 5765);
    EXPECT_EQ(services.finishes[0].stageId, 1001);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// Two germ pairs of code 900 (each counted three times by the score's cell count) and faces.
const std::vector<std::vector<int>> kGermStage = {
    {},
    {},
    {-1, 0, -1, 0, -1, -1, -1, 0, -1, 0, -1, -1},
    {},
    {-1, -1, 900, -1, -1, -1, -1, -1, 900, -1, -1, -1},
    {},
    {},
    {-1, -1, 901, -1, -1, -1, -1, -1, 901, -1, -1, -1},
};

TEST_F(BoardTest, GermStageIsWonWhenEveryGermHasDied) {
    StartStage(Map(kGermStage), 3, 90.0f, 30.0f, 15.0f);
    ASSERT_EQ(board->germTileList.size(), 4u);
    // The list holds the 900 pair at 0 and 1 and the 901 pair at 2 and 3; the jump tests rely on 0
    // and 1 being partners.
    EXPECT_EQ(board->germTileList[0]->m_nType, 900);
    EXPECT_EQ(board->germTileList[2]->m_nType, 901);
    EXPECT_EQ(board->germTileList[0]->m_nHealth, 3);
    HoldClock();
    PlayToEnd();
    ASSERT_TRUE(board->result.cleared);
    for (TileInfo* germ : board->germTileList) EXPECT_LE(germ->m_nHealth, 0);
    // A dead germ stays on show until its fade is over, so the views are checked only after more
    // time.
    StepSeconds(1.5);
    for (TileInfo* germ : board->germTileList) EXPECT_FALSE(germ->IsShown());
    ASSERT_EQ(services.clears.size(), 1u);
    // N = 156 + 2 * 2 (codes 900) + 2 * 2 (codes 901) = 164; q = 90 / 90.
    // 5 * 100000 * 1.5^(1/164) = 501236.6 in single precision; / 100 = 5012.
    EXPECT_EQ(services.clears[0].score, 5012);
    EXPECT_EQ(services.clears[0].bonus, 5012);
    EXPECT_EQ(services.clears[0].stars, 3);
}

TEST_F(BoardTest, MatchedGermsJumpToDifferentInnerQuadrantsAndDieAtTheThirdHit) {
    StartStage(Map(kGermStage));
    HoldClock();
    TileInfo* a = board->germTileList[0];
    TileInfo* b = board->germTileList[1];
    for (int hit = 1; hit <= 3; ++hit) {
        // The cells are read from the germs in every round, because a survivor stands somewhere
        // else after its jump.
        Tap(a->m_nRow, a->m_nCol);
        Tap(b->m_nRow, b->m_nCol);
        // The damage and the shuffle flag are there right after the second tap; the jump itself
        // needs the second that follows.
        EXPECT_EQ(a->m_nHealth, 3 - hit);
        EXPECT_TRUE(board->isNowShuffle);
        StepSeconds(1.0);
        EXPECT_FALSE(board->isNowShuffle);
        if (hit < 3) {
            // Gives each quadrant a number from 1 to 4: 1 or 2 for the upper or lower half, plus 2
            // on the right. Row 8, column 3 gives 2, and row 2, column 7 gives 3.
            const int qa = (a->m_nRow < 6 ? 1 : 2) + (a->m_nCol < 6 ? 0 : 2);
            const int qb = (b->m_nRow < 6 ? 1 : 2) + (b->m_nCol < 6 ? 0 : 2);
            EXPECT_NE(qa, qb);
            for (TileInfo* g : {a, b}) {
                // A jump has to land within rows 1 to 11 and columns 1 to 10, off the outer ring.
                // The board's cell, the germ's own row and column and the object's name must all
                // move together, since later lookups go by cell.
                EXPECT_GE(g->m_nRow, 1);
                EXPECT_LE(g->m_nRow, 11);
                EXPECT_GE(g->m_nCol, 1);
                EXPECT_LE(g->m_nCol, 10);
                EXPECT_EQ(board->At(g->m_nRow, g->m_nCol), g);
                EXPECT_EQ(g->GetGameObject().Name(),
                          std::to_string(g->m_nRow) + "-" + std::to_string(g->m_nCol));
            }
            // Four faces and four germs make 8; the count drops to 6 only when the third hit kills
            // the pair.
            EXPECT_EQ(board->m_nRemainCount, 8.0f) << "a hit germ is not removed";
        }
    }
    EXPECT_EQ(board->m_nRemainCount, 6.0f);
    StepSeconds(1.5);
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
}

TEST_F(BoardTest, JumpingGermsShrinkAwayAndPopBackWithAnOvershoot) {
    StartStage(Map(kGermStage));
    HoldClock();
    TileInfo* a = board->germTileList[0];
    TileInfo* b = board->germTileList[1];
    Tap(a->m_nRow, a->m_nCol);
    Tap(b->m_nRow, b->m_nCol);
    // After the 0.2 s pause the survivors shrink to nothing over 0.1 s, move, then grow back.
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(a->GetGameObject().LocalScale().x, 1.0f);
    // Each start value would fail its check below, so only a frame that was really seen can pass
    // it: smallest must fall from 1 to 0 and peak must rise from 0 past 1.
    float smallest = 1.0f, peak = 0.0f;
    // Stepping single frames catches the short extremes, since the 0.1 s shrink lasts about six of
    // them; the limit of 60 keeps a jump that does not end from hanging the test.
    for (int frame = 0; frame < 60 && board->isNowShuffle; ++frame) {
        StepFrames(1);
        smallest = std::min(smallest, b->GetGameObject().LocalScale().x);
        peak = std::max(peak, a->GetGameObject().LocalScale().x);
    }
    EXPECT_FLOAT_EQ(smallest, 0.0f);
    EXPECT_FALSE(board->isNowShuffle) << "the jump ends with the first germ's grow";
    EXPECT_GT(peak, 1.0f) << "back ease-out overshoots";
    EXPECT_FLOAT_EQ(a->GetGameObject().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(b->GetGameObject().LocalScale().x, 1.0f);
}

TEST_F(BoardTest, GermJumpEndsOnAFullBoard) {
    // Every inner cell holds a stone: the drawn quadrants have no free cell.
    std::vector<std::vector<int>> rows(13, std::vector<int>(12, 100));
    // Only the top and bottom rows are opened, and jumps draw from the inner rows, so the free
    // cells here are no help.
    rows[0] = std::vector<int>(12, -1);
    rows[12] = std::vector<int>(12, -1);
    rows[0][0] = 0;
    rows[0][1] = 0;
    rows[12][0] = 900;
    rows[12][1] = 900;
    StartStage(Map(rows));
    HoldClock();
    Tap(12, 0);
    Tap(12, 1);
    // A search for a free cell without a limit would never return from this step.
    StepSeconds(2.0);
    EXPECT_FALSE(board->isNowShuffle);
    TileInfo* a = board->germTileList[0];
    TileInfo* b = board->germTileList[1];
    // Wherever the germs ended up, each must still be the tile its cell names, and they may not
    // share a cell.
    EXPECT_EQ(board->At(a->m_nRow, a->m_nCol), a);
    EXPECT_EQ(board->At(b->m_nRow, b->m_nCol), b);
    EXPECT_FALSE(a->m_nRow == b->m_nRow && a->m_nCol == b->m_nCol);
}

TEST_F(BoardTest, BowlStageIsWonWhenTheBowlsAreGone) {
    StartStage(Map({{}, {0, 0, 0, 0, -1, 700, 700}}));
    HoldClock();
    Tap(1, 5);
    Tap(1, 6);
    // Three frames are enough for the board to count as over, but the clear itself comes later.
    StepFrames(3);
    EXPECT_TRUE(Over());
    EXPECT_FALSE(board->result.cleared) << "the clear waits for the combo effect to end";
    StepSeconds(1.6);
    EXPECT_TRUE(board->result.cleared);
    // Four faces are still there: losing the bowls is enough to win.
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
}

TEST_F(BoardTest, BuildCountsViewsNamesAndPlacesThem) {
    std::vector<std::vector<int>> rows = {
        {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {500, 500, 800, 800, 900, 900, 100, 100}};
    rows.resize(4);
    rows[3] = {-1, -1, -1, -1, -1, 0};
    StartStage(Map(rows));
    // Ten faces, two keys, two bombs, two germs and the single face make 17; the stones do not
    // count. Without the keys and germs 13 are breakable.
    EXPECT_EQ(board->m_nRemainCount, 17.0f);
    EXPECT_EQ(board->m_nBreakableCount, 13.0f);
    EXPECT_EQ(board->m_LabelRemainCount, "17");
    EXPECT_FALSE(board->goWallActive);
    EXPECT_EQ(board->bombTileList.size(), 2u);
    TileInfo* view = board->At(3, 5);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetGameObject().Name(), "3-5");
    // Columns are 89 apart from -541 and rows 124 apart down from 755: -541 + 5 * 89 = -96 and 755
    // - 3 * 124 = 383.
    EXPECT_FLOAT_EQ(view->GetGameObject().LocalPosition().x, -96.0f);
    EXPECT_FLOAT_EQ(view->GetGameObject().LocalPosition().y, 383.0f);
    EXPECT_EQ(board->At(0, 0), nullptr);
    EXPECT_EQ(board->At(2, 6)->m_bRemovable, false);
    EXPECT_EQ(board->At(2, 2)->timerText, "20");
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

TEST_F(BoardTest, TimeOutOffersContinueThenRevivalThenFail) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}), 3, 5.0f, 3.0f, 1.5f);
    StepSeconds(4.8);
    EXPECT_FALSE(Over());
    StepSeconds(0.5);
    EXPECT_TRUE(Over());
    EXPECT_FLOAT_EQ(board->starOn[0], 0.0f);
    EXPECT_EQ(board->m_LabelTimeCount, "0");
    // The last pair lights up for 1.2 s, then the tiles close and the continue shows.
    ASSERT_FALSE(board->m_HintTileList.empty());
    EXPECT_EQ(board->m_HintTileList[0]->tileState, TileInfo::TILE_STATE::HINT);
    StepSeconds(1.3);
    EXPECT_TRUE(board->m_HintTileList.empty());
    EXPECT_EQ(services.continues, 1);
    EXPECT_EQ(services.sounds.back(), TileManager::SFX_TIMEOVER);
    EXPECT_TRUE(board->At(1, 0)->isClose);

    // The player pays: the revival panel, then its confirm and the ready banner.
    board->isRevival = true;
    board->ShowGetRevivalPopup();
    EXPECT_EQ(board->revivalPopupAlpha, 1.0f);
    // This puts up the ready banner with a callback to run at its end. Until the test runs that
    // callback the board stays over, which the five frames show.
    board->TimerForRevival();
    ASSERT_TRUE(services.readyBanner);
    StepFrames(5);
    EXPECT_TRUE(Over()) << "play resumes only when the banner has ended";
    services.readyBanner();
    StepFrames(2);
    EXPECT_FALSE(Over());
    EXPECT_FLOAT_EQ(board->revivalFloat, 20.0f);
    // All three stars light up again, since 20 s lie above the three-star limit of 3.
    EXPECT_EQ(board->starOn[0] + board->starOn[1] + board->starOn[2], 3.0f);
    StepSeconds(20.2);
    EXPECT_TRUE(Over());
    EXPECT_EQ(board->revivalFloat, 0.0f);
    StepSeconds(1.3);
    EXPECT_EQ(services.continues, 2);

    // The player gives up.
    board->missionCombo = 2;
    board->LoadFailResult();
    StepFrames(2);
    EXPECT_EQ(services.fails, 1);
    ASSERT_FALSE(services.finishes.empty());
    EXPECT_EQ(services.finishes.back().time, 0.0f);
    EXPECT_EQ(services.finishes.back().revival, 1);
    EXPECT_EQ(services.missions.back(), std::make_pair(6401011, 2));
    EXPECT_TRUE(board->result.failed);
    EXPECT_FALSE(board->result.cleared);
}

TEST_F(BoardTest, RevivedClearTakesTheRevivalTime) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}), 3, 5.0f, 18.0f, 10.0f);
    // Covers the 5 s of the stage and the 1.2 s hint that follows before the revival is started.
    StepSeconds(6.5);
    board->isRevival = true;
    board->TimerForRevival();
    services.readyBanner();
    StepSeconds(1.0);
    // About 19 s of the revival left: three stars at a 3-to-2 time of 18.
    const auto pair = board->guidePosition.at(0);
    Tap(pair.row, pair.col);
    Tap(pair.row2, pair.col2);
    const auto pair2 = board->guidePosition.at(0);
    Tap(pair2.row, pair2.col);
    Tap(pair2.row2, pair2.col2);
    StepSeconds(2.0);
    ASSERT_EQ(services.clears.size(), 1u);
    // The stage's own 5 s could never reach the limit of 18, so three stars prove that the revival
    // time was used: 20 - 1 = 19.
    EXPECT_EQ(services.clears[0].stars, 3);
    EXPECT_NEAR(services.clears[0].time, 19.0f, 0.11f) << "the clock stopped at the clear";
    EXPECT_EQ(services.finishes[0].revival, 1);
}

TEST_F(BoardTest, BombsRunOutTogetherAndLeaveTheBoard) {
    // The 120 s of the stage outlast the bombs. The steps reach 0.15, 14.15, 16.15 and 21.15 s, so
    // the 20 s bombs have about 5.85 s left without the hurry pulse, 3.85 s with it, and are gone
    // at the end, while the 60 s pair is still there.
    StartStage(Map({{}, {800, -1, 800, -1, 0, 0, -1, 802, -1, 802}, {}, {0, 0}}), 3, 120.0f);
    EXPECT_EQ(board->At(1, 0)->timerText, "20");
    EXPECT_EQ(board->At(1, 7)->timerText, "60");
    StepSeconds(0.15);
    EXPECT_TRUE(board->At(1, 7)->IsShown()) << "no bomb runs out on the first tick";
    StepSeconds(14.0);
    EXPECT_FALSE(board->At(1, 0)->hurryPulse);
    StepSeconds(2.0);
    EXPECT_TRUE(board->At(1, 0)->hurryPulse);
    EXPECT_NE(board->At(1, 0), nullptr);
    StepSeconds(5.0);
    EXPECT_EQ(board->At(1, 0), nullptr);
    EXPECT_EQ(board->At(1, 2), nullptr);
    EXPECT_TRUE(board->goBombSmoke->GetGameObject().ActiveSelf());
    EXPECT_NE(board->At(1, 7), nullptr);
    EXPECT_EQ(board->m_nRemainCount, 6.0f);
    EXPECT_EQ(board->m_nBreakableCount, 6.0f);
}

TEST_F(BoardTest, MatchedKeysOpenTheirLocksOnePerFrame) {
    StartStage(Map({{}, {501, 501, -1, 401, -1, 401, -1, 400}, {}, {0, 0}}));
    HoldClock();
    Tap(1, 0);
    Tap(1, 1);
    EXPECT_EQ(board->m_nRemainCount, 2.0f);
    EXPECT_EQ(board->At(1, 3), nullptr) << "the first lock opens at once";
    EXPECT_NE(board->At(1, 5), nullptr);
    // The other 401 lock waits for the next frame, so the removal of several locks is spread out.
    StepFrames(1);
    EXPECT_EQ(board->At(1, 5), nullptr);
    StepFrames(3);
    EXPECT_NE(board->At(1, 7), nullptr) << "a lock of another kind stays";
    EXPECT_EQ(board->m_nRemainCount, 2.0f) << "locks are not counted";
}

// The map lists 604 first and has no 602 or 603: the order goes by code, not by place, and passes
// over missing codes, so 604 opens once the 601 pair is gone.
TEST_F(BoardTest, LettersComeInCodeOrderAndTheBombItemSkipsNone) {
    StartStage(Map({{}, {604, -1, 604, -1, 600, -1, 600, -1, 601, -1, 601}, {}, {0, 0, -1, 0, 0}}));
    HoldClock();
    EXPECT_TRUE(board->At(1, 4)->m_bRemovable);
    EXPECT_FALSE(board->At(1, 8)->m_bRemovable);
    // A letter whose turn has not come shows its picture with the _S ending.
    EXPECT_EQ(board->At(1, 8)->iconSprite, "601_S");
    // The bomb item on the 600 pair removes both tiles alone, then only the 601 pair turns up.
    board->ItemBombButtonClick();
    EXPECT_TRUE(board->bombItem);
    // One tap is enough: the partner goes with it, and this removal has to move the letters on
    // just as a match does.
    Tap(1, 4);
    StepSeconds(0.5);
    EXPECT_EQ(board->At(1, 4), nullptr);
    EXPECT_EQ(board->At(1, 6), nullptr);
    EXPECT_TRUE(board->At(1, 8)->m_bRemovable);
    EXPECT_FALSE(board->At(1, 0)->m_bRemovable);
    Tap(1, 8);
    Tap(1, 10);
    EXPECT_TRUE(board->At(1, 0)->m_bRemovable);
    EXPECT_EQ(services.bombItemCount, 10);
}

TEST_F(BoardTest, BombItemKillsGermsSoTheStageCanStillBeWon) {
    StartStage(Map({{}, {}, {-1, 900, -1, -1, 900}, {}, {0, 0}}));
    HoldClock();
    board->ItemBombButtonClick();
    // Both germs go with this one tap in spite of their three health points; a survivor would
    // leave the stage unwon.
    Tap(2, 1);
    StepSeconds(2.0);
    EXPECT_TRUE(board->result.cleared);
}

TEST_F(BoardTest, HintShowsTheFirstPairAndCostsNothingWithoutOne) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    board->ItemHintButtonClick(TileManager::ITEM_HINT_USE_TYPE::NORMAL);
    StepFrames(2);
    EXPECT_EQ(board->used_hint_item_count, 1);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_HINT), 1);
    ASSERT_EQ(board->m_HintTileList.size(), 2u);
    EXPECT_EQ(board->m_HintTileList[0]->tileState, TileInfo::TILE_STATE::HINT);
    EXPECT_FALSE(board->isNowPause);

    // Emptying the list by hand stands for a board without a joinable pair; a hint then changes no
    // counter and posts no event.
    board->guidePosition.clear();
    board->ItemHintButtonClick(TileManager::ITEM_HINT_USE_TYPE::NORMAL);
    EXPECT_EQ(board->used_hint_item_count, 1);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_HINT), 1);
    EXPECT_EQ(services.usedItems.size(), 0u);
}

TEST_F(BoardTest, FourthUseOfAnItemShowsTheLimitPopup) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    board->used_eraser_item_count = 3;
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    EXPECT_FALSE(board->beakItem);
    ASSERT_EQ(services.popups.size(), 1u);
    EXPECT_EQ(services.popups[0], "ITEM_COUNT_POPUP");
    // The popup stops engine time, and its confirm must start it again, or the stage would stand
    // still.
    EXPECT_EQ(GetEngine().GetTime().timeScale, 0.0);
    services.popupConfirm();
    EXPECT_EQ(GetEngine().GetTime().timeScale, 1.0);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITME_BEAK), 0);
}

TEST_F(BoardTest, EraserRemovesTheListedPairOfTheTappedTile) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}, {}, {100, 0, 100, -1, 0}}));
    HoldClock();
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    EXPECT_TRUE(board->beakItem);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITME_BEAK), 1);
    // The face is kept in a variable, because the tapped tile is gone when the tiles are counted
    // again.
    const int face = board->At(3, 1)->m_nNo;
    auto count = [&] {
        int n = 0;
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < 12; ++c) n += board->At(r, c) != nullptr && board->At(r, c)->m_nNo == face;
        return n;
    };
    const int before = count();
    ASSERT_GE(before, 2);
    Tap(3, 1);
    StepFrames(3);
    EXPECT_FALSE(board->beakItem);
    EXPECT_EQ(board->At(3, 1), nullptr);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_END), 1);
    EXPECT_EQ(count(), before - 2);
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
}

TEST_F(BoardTest, MultiEraserTakesOneToThreePairsByBreakableCount) {
    StartStage(Map({{}, {0, 0, 0, 0, 0, 0, 0, 0}}), 4);
    HoldClock();
    board->ItemBeak3ButtonClick();
    EXPECT_TRUE(board->isNowPause);
    StepSeconds(3.0);
    EXPECT_FALSE(board->isNowPause);
    // Eight breakable tiles get the full three pairs: 8 - 3 * 2 = 2.
    EXPECT_EQ(board->m_nBreakableCount, 2.0f);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK3_END), 1);
    EXPECT_EQ(board->used_bomb_item_count, 1);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

TEST_F(BoardTest, NoPairAndNothingToShuffleDoesNotHangAndTheClockEndsTheStage) {
    // Two walled-in keys: no pair, and keys never take part in a shuffle.
    StartStage(Map({{}, {100, 100, 100, 100, 100}, {100, 500, 100, 500, 100}, {100, 100, 100, 100, 100}}), 3,
               3.0f, 2.0f, 1.0f);
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_TRUE(board->guidePosition.empty());
    StepSeconds(3.5);
    EXPECT_TRUE(Over());
    StepSeconds(1.3);
    EXPECT_EQ(services.continues, 1);
}

TEST_F(BoardTest, DealThatCanNeverPairStartsTheStageAfterBoundedShuffles) {
    // Two face tiles walled apart: no arrangement joins them.
    StartStage(Map({{},
                    {100, 100, 100, -1, 100, 100, 100},
                    {100, 0, 100, -1, 100, 0, 100},
                    {100, 100, 100, -1, 100, 100, 100}}));
    // Shuffling stops at the limit even though no pair was found; without one the deal would go on
    // for ever.
    EXPECT_EQ(board->DealShuffleCount(), TileManager::kMaxDealShuffles);
    EXPECT_FALSE(board->gameStart);
    EXPECT_FALSE(board->At(2, 1)->isClose);
}

TEST_F(BoardTest, ThirdStuckListingInPlayHandsOutAFreeEraser) {
    // Faces that only join once the stones between them are gone are stuck in play.
    StartStage(Map({{},
                    {0, 0, -1, 0, 0},
                    {},
                    {100, 100, 100, 100, 100},
                    {100, 0, 100, 0, 100},
                    {100, 100, 100, 100, 100}}));
    HoldClock();
    // Clear the free pairs above, leaving the walled pair.
    PlayToEnd(2.0, 4);
    // Each round makes one stuck listing and gives its shuffles 2 s. The loop ends early once the
    // eraser is in hand, and the event count below makes sure it was given once.
    for (int i = 0; i < 3 && !board->beakItem; ++i) {
        board->CheckRemovableCount();
        StepSeconds(2.0);
    }
    EXPECT_TRUE(board->beakItem || CountEvents(EVENT_TYPE::USE_ITEM_BEAK_STUCK) > 0);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_STUCK), 1);
}

TEST_F(BoardTest, QuickPairsBuildACombo) {
    StartStage(Map({{}, {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}, {}, {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0}}),
               30);
    HoldClock();
    // Half a second between pairs keeps the combo alive, while the 1.6 s at the end let it run
    // out. Sixteen faces less five pairs leave six, so the stage is not won during the count.
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(board->guidePosition.empty());
        const auto pair = board->guidePosition.front();
        Tap(pair.row, pair.col);
        Tap(pair.row2, pair.col2);
        StepSeconds(0.5);
    }
    EXPECT_EQ(board->maxComboInThisGame, 5);
    EXPECT_NE(std::find(services.sounds.begin(), services.sounds.end(), 8200010), services.sounds.end());
    EXPECT_EQ(board->missionCombo, 1);
    EXPECT_TRUE(board->beakItem) << "the fifth step arms a free eraser";
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_BONUS), 1);
    StepSeconds(1.6);
    EXPECT_EQ(board->comboCount, 0);
}

TEST_F(BoardTest, FrozenIceIgnoresPressesButEachPressBringsTheThawNearer) {
    StartStage(Map({{}, {200, 200}}));
    HoldClock();
    TileInfo* ice = board->At(1, 0);
    ASSERT_NE(ice->m_TileIce, nullptr);
    EXPECT_FALSE(ice->m_bTouchable);
    const float before = ice->m_TileIce->m_fTime;
    // Each press adds about 1.5 s to the ice time, so four give 6 s, more than the 5 s freeze; the
    // thaw itself shows on the next frames.
    for (int i = 0; i < 4; ++i) board->PressCell(1, 0);
    EXPECT_EQ(board->m_SelectedTile, nullptr);
    EXPECT_GE(ice->m_TileIce->m_fTime - before, 5.9f);
    StepFrames(2);
    EXPECT_TRUE(ice->m_bTouchable);
    EXPECT_FALSE(ice->coverShown);
}

TEST_F(BoardTest, PlayShuffleMovesBombsWithTheirTimeAndLeavesGermsAndKeys) {
    StartStage(Map({{}, {0, 0, 0, 0, 800, 800, 500, 500, -1, 900, -1, 900}}), 2, 120.0f);
    StepSeconds(2.0);
    // Taken before the shuffle, from a bomb that has run for about 2 s. The list is read again
    // afterwards, because a shuffle can give the kinds to other views.
    const float timer = board->bombTileList[0]->m_fTimer;
    board->onBtnShuffle2();
    EXPECT_TRUE(board->isNowShuffle);
    EXPECT_EQ(services.usedItems.size(), 1u);
    StepSeconds(3.0);
    EXPECT_FALSE(board->isNowShuffle);
    ASSERT_EQ(board->bombTileList.size(), 2u);
    // The clock, and with it the bombs, holds while the shuffle runs.
    for (TileInfo* bomb : board->bombTileList) {
        EXPECT_EQ(bomb->m_nType, 800);
        EXPECT_FLOAT_EQ(bomb->m_fTimer, board->bombTileList[0]->m_fTimer);
        // The 3 s step includes the shuffle, when bomb time holds, so the loss must lie between 1
        // and 3 s.
        EXPECT_LT(timer - bomb->m_fTimer, 3.0f);
        EXPECT_GT(timer - bomb->m_fTimer, 1.0f);
    }
    EXPECT_EQ(board->At(1, 6)->m_nType, 500);
    EXPECT_EQ(board->At(1, 7)->m_nType, 500);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_SHUFFLE_END), 2);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

TEST_F(BoardTest, StageInfoPopupStopsTheClockAndACloseNeverStartsASecondOne) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}), 3, 60.0f);
    StepSeconds(1.0);
    board->PopupOnOff(true);
    const float held = board->timeFloat;
    StepSeconds(2.0);
    EXPECT_FLOAT_EQ(board->timeFloat, held);
    board->PopupOnOff(false);
    // Closed twice on purpose: if each close started a clock, the next 1.05 s would cost about 2
    // s, far outside the tolerance of 0.25.
    board->PopupOnOff(false);
    StepSeconds(1.05);
    EXPECT_NEAR(board->timeFloat, held - 1.0f, 0.25f) << "one clock, not two";
}

TEST_F(BoardTest, FocusLossChargesOnlyTimeTheFrameLoopDidNotRun) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}), 3, 60.0f);
    StepSeconds(2.0);
    board->OnAppFocus(false);
    StepSeconds(3.0);  // the desktop kept ticking: these seconds are already counted
    const float before = board->timeFloat;
    // Frames ran all through the absence, so nothing is left to charge.
    board->OnAppFocus(true);
    EXPECT_NEAR(board->timeFloat, before, 0.01f);
    // A platform that stopped the frame loop: the wall clock moved on by 30 s meanwhile.
    board->OnAppFocus(false);
    GetEngine().GetClock().SetFixed(GetEngine().GetClock().UtcNow() + std::chrono::seconds(30));
    const float before2 = board->timeFloat;
    board->OnAppFocus(true);
    EXPECT_LT(board->timeFloat, before2 - 28.0f);
    EXPECT_GT(board->timeFloat, before2 - 31.6f);
    board->OnAppFocus(true);
    EXPECT_LT(board->timeFloat, before2 - 28.0f) << "a second focus in a row charges nothing";
}

TEST_F(BoardTest, ReplayClearsBoostersAndHandsOverToThePlayScene) {
    services.pointAdd = true;
    StartStage(Map({{}, {0, 0}}));
    services.refStages.push_back(services.stage);
    StepFrames(2);
    // No frame runs between the post and the checks, so the event is handled at once.
    EventManager::Ins().PostNotification(EVENT_TYPE::RESULT_REPLAY_BUTTON, nullptr);
    EXPECT_FALSE(services.pointAdd);
    ASSERT_TRUE(services.retryRecord) << "the main scene reopens the stage from the retry record";
    board->ClickButtonClose();
    EXPECT_EQ(CountEvents(EVENT_TYPE::RESULT_EXIT_BUTTON), 1);
}

TEST_F(BoardTest, SkillActionsTakeTheirKindsWithoutCost) {
    StartStage(Map({{}, {300, 300, -1, 1000, 1000, -1, 800, 800}, {}, {0, 0, -1, 0, 0}}), 3, 120.0f);
    HoldClock();
    auto kindsLeft = [&](int code) {
        int n = 0;
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < 12; ++c) n += board->At(r, c) != nullptr && board->At(r, c)->m_nType == code;
        return n;
    };
    // Each action erases one tile of its kind with a partner of the same face.
    board->StartRoutine(board->DestroyQuestionTile());
    StepFrames(3);
    // The partner may be of another kind with the same face, so one 300 tile can be left. Ten
    // tiles less two make 8.
    EXPECT_LE(kindsLeft(300), 1);
    EXPECT_EQ(board->m_nRemainCount, 8.0f);
    board->StartRoutine(board->DestroyBombTile());
    StepFrames(3);
    EXPECT_EQ(kindsLeft(800), 0);
    EXPECT_EQ(board->m_nRemainCount, 6.0f);
    board->StartRoutine(board->DestroyBlindTile());
    StepFrames(3);
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
    board->StartRoutine(board->UseBeak3Item(TileManager::ITEM_BEAK_USE_TYPE::CHARACTER));
    StepSeconds(3.0);
    EXPECT_TRUE(engine::LogContains("beakCount: "));
    // Used as a character's skill, the eraser costs no item and posts no start event, but it still
    // posts its end.
    EXPECT_TRUE(services.usedItems.empty());
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITME_BEAK3), 0);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK3_END), 1);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

TEST_F(BoardTest, EffectsComeFromPoolsAndThePathLineSitsOnCellBorders) {
    StartStage(Map({{}, {0, -1, -1, -1, 0}, {}, {0, 0}}), 2);
    EXPECT_EQ(board->exploPoolList.size(), 10u);
    EXPECT_EQ(board->burstLineList[0].size(), 10u);
    EXPECT_EQ(board->burstLineList[1].size(), 10u);
    EXPECT_EQ(board->comboEffectList.size(), 3u);
    EXPECT_EQ(board->hammerPoolList.size(), 4u);
    HoldClock();
    board->CreateBurstLine({{1, 5, static_cast<int>(kDIRECTION::EAST)}, {1, 4, -1}});
    ASSERT_TRUE(board->burstLineList[0][0]->GetGameObject().ActiveSelf());
    const auto p = board->burstLineList[0][0]->GetGameObject().LocalPosition();
    // The centre of column 5 is -541 + 445 = -96; 44 less, about half the cell width of 89, puts
    // the line on the border to column 4.
    EXPECT_FLOAT_EQ(p.x, -541 + 5 * 89 - 44);
    EXPECT_FLOAT_EQ(p.y, 755 - 124);
    StepSeconds(0.5);
    EXPECT_FALSE(board->burstLineList[0][0]->GetGameObject().ActiveSelf());

    board->comboCount = 12;
    board->ComboEffecter(12);
    ComboEffect* shown = board->comboEffectList[0];
    EXPECT_TRUE(shown->textShown);
    ASSERT_EQ(shown->digits.size(), 2u);
    EXPECT_EQ(shown->digits[0].sprite, "combo_1");
    // The digits of 12 stand 40 apart, centred on -40.
    EXPECT_FLOAT_EQ(shown->digits[0].x, -60.0f);
    EXPECT_FLOAT_EQ(shown->digits[1].x, -20.0f);
    board->comboCount = 1;
    board->ComboEffecter(1);
    // The first effect is still on show, so the second call takes the next one in the pool.
    EXPECT_TRUE(board->comboEffectList[1]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(board->comboEffectList[1]->textShown) << "a combo of 1 shows nothing";
    StepSeconds(1.6);
    EXPECT_FALSE(shown->GetGameObject().ActiveSelf());
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// Every kind on one board; the germs die or the bowls go, whichever comes first, and the stage is won.
const std::vector<std::vector<int>> kEveryKind = {
    {},
    {0, 0, 200, 200, 300, 300, 1000, 1000, -1, 100, -1, 101},
    {},
    {500, -1, 500, -1, 400, -1, 600, -1, 600, -1, 800, 800},
    {},
    {},
    {-1, -1, 900, -1, -1, -1, -1, -1, -1, 900, -1, -1},
    {},
    {},
    {-1, 700, -1, -1, -1, -1, -1, -1, -1, -1, 700, -1},
};

TEST_F(BoardTest, EveryKindOnOneBoardPlaysToAClear) {
    StartStage(Map(kEveryKind), 3, 60.0f, 30.0f, 15.0f);
    HoldClock();
    PlayToEnd();
    ASSERT_TRUE(board->result.cleared);
    // Either group may run out first, depending on how the pairs are played, so the test accepts
    // both ways to win.
    const bool germsDead = board->germTileList[0]->m_nHealth <= 0 && board->germTileList[1]->m_nHealth <= 0;
    const bool bowlsGone = !board->bowlTileList[0]->IsShown() && !board->bowlTileList[1]->IsShown();
    EXPECT_TRUE(germsDead || bowlsGone);
    ASSERT_EQ(services.clears.size(), 1u);
    EXPECT_EQ(services.clears[0].stars, 3);
    // N = 156 + 2 * 2 for the two 900 germs: 5 * 100000 * 1.5^(1/160) = 501268.7; / 100 = 5012.
    EXPECT_EQ(services.clears[0].score, 5012);
    EXPECT_EQ(services.clears[0].bonus, 5012);
}

TEST_F(BoardTest, WorldRankClearReportsTheRawScore) {
    services.rankPlay = true;
    StartStage(Map({{}, {0, 0}}), 3, 60.0f);
    EXPECT_FALSE(board->goBarStarActive[0]);
    HoldClock();
    Tap(1, 0);
    Tap(1, 1);
    StepSeconds(2.0);
    ASSERT_TRUE(board->result.cleared);
    // N = 156: the raw 5 * 100000 * 1.5^(1/156), not divided by 100.
    EXPECT_EQ(board->result.clearScore, 501301);
    // The result is read from the board itself, as no clear or finish reaches the services in this
    // mode.
    EXPECT_TRUE(services.clears.empty());
    EXPECT_TRUE(services.finishes.empty()) << "world-rank play writes no stage result";
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// A small tile template that the test can look into. The nesting has to keep these names, since
// the widgets are found by paths such as NormalState/SpriteBurstTile/Timer.
constexpr const char* kTilePrefab = R"({
  "name": "PF_Tile",
  "children": [
    {"name": "NormalState", "children": [
      {"name": "Background", "sprite": {"sprite": "tile_bg"}},
      {"name": "SpriteBurstTile", "sprite": {"sprite": ""}, "children": [
        {"name": "Timer", "label": {"text": ""}},
        {"name": "HP", "sprite": {"sprite": "hp"}}]},
      {"name": "Obstacle", "sprite": {"sprite": ""}}]},
    {"name": "ReverseState", "children": [{"name": "Reverse", "sprite": {"sprite": "Tile_back_1"}}]}
  ]
})";

TEST_F(BoardTest, TileTemplateWidgetsFollowTheTileLook) {
    std::string error;
    // The template must be in place before StartStage builds the views from it.
    tilePrefab = ui::Prefab::Parse(kTilePrefab, "PF_Tile.json", error);
    ASSERT_TRUE(tilePrefab) << error;
    StartStage(Map({{}, {300, 300, 800, 800}}), 3, 120.0f);
    // The tile's fields reach the widgets during a frame, so one has to pass before they are
    // compared; the same holds after TileClose.
    StepFrames(1);
    TileInfo* question = board->At(1, 0);
    engine::GameObject& view = question->GetGameObject();
    EXPECT_EQ(view.Name(), "1-0");
    auto* icon = view.Find("NormalState/SpriteBurstTile")->Get<ui::Sprite>();
    ASSERT_NE(icon, nullptr);
    // The face is dealt, not known in advance, so the widget is compared with the field.
    EXPECT_EQ(icon->SpriteName(), question->iconSprite);
    EXPECT_TRUE(view.Find("NormalState/Obstacle")->ActiveSelf());
    EXPECT_EQ(view.Find("NormalState/Obstacle")->Get<ui::Sprite>()->SpriteName(), "300");
    auto* timer =
        board->At(1, 2)->GetGameObject().Find("NormalState/SpriteBurstTile/Timer")->Get<ui::Label>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Text(), board->At(1, 2)->timerText);
    question->TileClose(true);
    StepFrames(1);
    EXPECT_FALSE(view.Find("NormalState")->ActiveSelf());
    EXPECT_TRUE(view.Find("ReverseState")->ActiveSelf());
}

}  // namespace
}  // namespace volix
