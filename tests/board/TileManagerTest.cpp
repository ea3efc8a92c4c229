#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/GameObject.h"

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
    EXPECT_EQ(board->germTileList[0]->m_nType, 900);
    EXPECT_EQ(board->germTileList[2]->m_nType, 901);
    EXPECT_EQ(board->germTileList[0]->m_nHealth, 3);
    HoldClock();
    PlayToEnd();
    ASSERT_TRUE(board->result.cleared);
    for (TileInfo* germ : board->germTileList) EXPECT_LE(germ->m_nHealth, 0);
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
        Tap(a->m_nRow, a->m_nCol);
        Tap(b->m_nRow, b->m_nCol);
        EXPECT_EQ(a->m_nHealth, 3 - hit);
        EXPECT_TRUE(board->isNowShuffle);
        StepSeconds(1.0);
        EXPECT_FALSE(board->isNowShuffle);
        if (hit < 3) {
            const int qa = (a->m_nRow < 6 ? 1 : 2) + (a->m_nCol < 6 ? 0 : 2);
            const int qb = (b->m_nRow < 6 ? 1 : 2) + (b->m_nCol < 6 ? 0 : 2);
            EXPECT_NE(qa, qb);
            for (TileInfo* g : {a, b}) {
                EXPECT_GE(g->m_nRow, 1);
                EXPECT_LE(g->m_nRow, 11);
                EXPECT_GE(g->m_nCol, 1);
                EXPECT_LE(g->m_nCol, 10);
                EXPECT_EQ(board->At(g->m_nRow, g->m_nCol), g);
                EXPECT_EQ(g->GetGameObject().Name(),
                          std::to_string(g->m_nRow) + "-" + std::to_string(g->m_nCol));
            }
            EXPECT_EQ(board->m_nRemainCount, 8.0f) << "a hit germ is not removed";
        }
    }
    EXPECT_EQ(board->m_nRemainCount, 6.0f);
    StepSeconds(1.5);
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
}

TEST_F(BoardTest, GermJumpEndsOnAFullBoard) {
    // Every inner cell holds a stone: the drawn quadrants have no free cell.
    std::vector<std::vector<int>> rows(13, std::vector<int>(12, 100));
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
    StepSeconds(2.0);
    EXPECT_FALSE(board->isNowShuffle);
    TileInfo* a = board->germTileList[0];
    TileInfo* b = board->germTileList[1];
    EXPECT_EQ(board->At(a->m_nRow, a->m_nCol), a);
    EXPECT_EQ(board->At(b->m_nRow, b->m_nCol), b);
    EXPECT_FALSE(a->m_nRow == b->m_nRow && a->m_nCol == b->m_nCol);
}

TEST_F(BoardTest, BowlStageIsWonWhenTheBowlsAreGone) {
    StartStage(Map({{}, {0, 0, 0, 0, -1, 700, 700}}));
    HoldClock();
    Tap(1, 5);
    Tap(1, 6);
    StepFrames(3);
    EXPECT_TRUE(board->result.cleared);
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
}

TEST_F(BoardTest, BuildCountsViewsNamesAndPlacesThem) {
    std::vector<std::vector<int>> rows = {
        {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {500, 500, 800, 800, 900, 900, 100, 100}};
    rows.resize(4);
    rows[3] = {-1, -1, -1, -1, -1, 0};
    StartStage(Map(rows));
    EXPECT_EQ(board->m_nRemainCount, 17.0f);
    EXPECT_EQ(board->m_nBreakableCount, 13.0f);
    EXPECT_EQ(board->m_LabelRemainCount, "17");
    EXPECT_FALSE(board->goWallActive);
    EXPECT_EQ(board->bombTileList.size(), 2u);
    TileInfo* view = board->At(3, 5);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetGameObject().Name(), "3-5");
    EXPECT_FLOAT_EQ(view->GetGameObject().LocalPosition().x, -96.0f);
    EXPECT_FLOAT_EQ(view->GetGameObject().LocalPosition().y, 383.0f);
    EXPECT_EQ(board->At(0, 0), nullptr);
    EXPECT_EQ(board->At(2, 6)->m_bRemovable, false);
    EXPECT_EQ(board->At(2, 2)->timerText, "20");
}

}  // namespace
}  // namespace volix
