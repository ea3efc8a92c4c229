#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileKinds.h"
#include "board/TileManager.h"

// Whole stages played on a running clock: the clock is never held, so the time left at the clear,
// the stars and the scores come out of the play itself.

namespace volix {
namespace {

class PlayedStageTest : public test::BoardTest {
protected:
    // Taps the first listed pair whose tiles can be touched now and that `want` accepts.
    bool TakePair(const std::function<bool(const TileInfo&)>& want) {
        for (const auto& pair : board->guidePosition) {
            TileInfo* a = board->At(pair.row, pair.col);
            TileInfo* b = board->At(pair.row2, pair.col2);
            if (a == nullptr || b == nullptr || !a->m_bTouchable || !b->m_bTouchable || !a->touchArea ||
                !b->touchArea || !want(*a))
                continue;
            board->UnSelectedTile();
            Tap(pair.row, pair.col);
            Tap(pair.row2, pair.col2);
            return true;
        }
        return false;
    }
    bool TakeAnyPair() {
        return TakePair([](const TileInfo&) { return true; });
    }
    // Steps whole frames until the clock shows `seconds` or less.
    void RunClockTo(float seconds) {
        for (int i = 0; i < 60 * 120 && board->timeFloat > seconds && !Over(); ++i) StepFrames(1);
    }
    int Left(int code) const {
        int n = 0;
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < 12; ++c) n += board->At(r, c) != nullptr && board->At(r, c)->m_nType == code;
        return n;
    }
};

// Faces, a germ pair of code 900 and a bowl pair: the bowls going wins while the germs live.
const std::vector<std::vector<int>> kBowlsAndGerms = {
    {}, {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0},           {}, {-1, -1, 900, -1, -1, -1, -1, -1, 900},
    {}, {-1, 700, -1, -1, -1, -1, -1, -1, -1, -1, 700},
};

TEST_F(PlayedStageTest, BowlsAndGermsClearWithTwoStarsAndEveryBonus) {
    services.options = {{101, 10.0f}};
    services.pointAdd = true;
    services.madeCharacters = 4;
    services.buffs = {{101, 1, 3.0f, 2}, {101, 2, 4.0f, 4}, {101, 3, 6.0f, 6}};
    StartStage(Map(kBowlsAndGerms), 3, 60.0f, 30.0f, 15.0f);
    // The first hit: the germs stand in one row with nothing between them.
    TileInfo* germ = board->At(3, 2);
    Tap(3, 2);
    Tap(3, 8);
    EXPECT_EQ(germ->m_nHealth, 2);
    StepSeconds(1.0);
    // Two quick face pairs make the best combo 2.
    ASSERT_TRUE(TakePair([](const TileInfo& t) { return t.m_nType == 0; }));
    StepSeconds(0.5);
    ASSERT_TRUE(TakePair([](const TileInfo& t) { return t.m_nType == 0; }));
    EXPECT_EQ(board->maxComboInThisGame, 2);
    StepSeconds(2.0);
    ASSERT_TRUE(TakePair([](const TileInfo& t) { return t.m_nType == 0; }));
    StepSeconds(2.0);
    EXPECT_FALSE(Over());
    // 350 ticks of 0.1 off 60 in single precision leave 25.0004005 (the germ jump held the clock
    // for a while, which the ticks do not count).
    RunClockTo(25.05f);
    EXPECT_FLOAT_EQ(board->timeFloat, 25.0004005f);
    Tap(5, 1);
    Tap(5, 10);
    EXPECT_TRUE(Over()) << "the bowls going wins while the germs live";
    EXPECT_EQ(germ->m_nHealth, 2);
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(board->timeFloat, 25.0004005f) << "the clear stopped the clock";
    StepSeconds(1.0);
    ASSERT_EQ(services.clears.size(), 1u);
    const auto& clear = services.clears[0];
    // 15 <= 25.0004 < 30: two stars, and the time left is the clear time.
    EXPECT_EQ(clear.stars, 2);
    EXPECT_FLOAT_EQ(clear.time, 25.0004005f);
    // N = 156 + 2 * 2 for the two 900 germs = 160. In single precision: q = 25.0004005 / 60
    // = 0.416673332, 5^q = 1.95542943, 1.5^(2/160) = 1.00508118, s = 195542.943 * 1.00508118
    // = 196536.531, raw 196536; / 100 = 1965.
    EXPECT_EQ(clear.score, 1965);
    // 10 % (option 101) + 5 % (booster) + 4 % (4 made characters: the row of condition 4, the first
    // 4 / 2 rows, the higher level of kind 101) = 19 %: 19 * 0.01 * 1965 = 373.35, rounded 373.
    EXPECT_FLOAT_EQ(board->bonus_rate, 19.0f);
    EXPECT_EQ(clear.bonus, 2338);
    ASSERT_EQ(services.finishes.size(), 1u);
    EXPECT_EQ(services.finishes[0].score, 2338) << "the stage keeps the bonus score";
    EXPECT_EQ(services.finishes[0].stars, 2);
    EXPECT_EQ(services.finishes[0].revival, 0);
    EXPECT_EQ(std::count(services.missions.begin(), services.missions.end(), std::make_pair(6401014, 1)), 1)
        << "with a booster the item mission counts once, at the start";
}

// Every kind but germs and bowls, so only the last removable tile wins: letters, the key and its
// lock, blind, question and ice tiles and the bombs all have to go.
const std::vector<std::vector<int>> kEveryKindPlayedThrough = {
    {}, {0, 0, 200, 200, 300, 300, 1000, 1000, -1, 100, -1, 101},
    {}, {500, -1, 500, -1, 400, -1, 600, -1, 600, -1, 800, 800},
    {}, {601, -1, 601, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

TEST_F(PlayedStageTest, EveryKindPlayedThroughClearsWithOneStar) {
    StartStage(Map(kEveryKindPlayedThrough), 3, 60.0f, 30.0f, 15.0f);
    const int codes[] = {0, 200, 300, 400, 500, 600, 601, 800, 1000};
    // Bombs first, before their 20 s run out; then whatever the listing offers, 2 s apart.
    for (int step = 0; step < 200 && board->m_nRemainCount > 2; ++step) {
        if (board->beakItem || board->isNowShuffle) {
            StepFrames(5);
            continue;
        }
        if (!TakePair([](const TileInfo& t) { return TileKinds::IsBomb(t.m_nType); }) && !TakeAnyPair()) {
            StepFrames(30);
            continue;
        }
        StepSeconds(2.0);
    }
    ASSERT_EQ(board->m_nRemainCount, 2.0f);
    EXPECT_FALSE(Over());
    // 480 ticks of 0.1 off 60 in single precision leave 12.000351.
    RunClockTo(12.05f);
    EXPECT_FLOAT_EQ(board->timeFloat, 12.000351f);
    for (int i = 0; i < 100 && !TakeAnyPair(); ++i) StepFrames(1);
    EXPECT_TRUE(Over());
    StepSeconds(2.0);
    for (int code : codes) EXPECT_EQ(Left(code), 0) << code;
    EXPECT_EQ(Left(100), 1);
    EXPECT_EQ(Left(101), 1);
    ASSERT_EQ(services.clears.size(), 1u);
    const auto& clear = services.clears[0];
    // 0 < 12.000351 < 15: one star.
    EXPECT_EQ(clear.stars, 1);
    EXPECT_FLOAT_EQ(clear.time, 12.000351f);
    // Pairs 2 s apart never chain: the best combo stays 1. N = 156. q = 12.000351 / 60 = 0.200005844,
    // 5^q = 1.37974262, 1.5^(1/156) = 1.00260246, s = 137974.262 * 1.00260246 = 138333.344;
    // raw 138333, / 100 = 1383. No option, booster or buff: the bonus is the score.
    EXPECT_EQ(board->maxComboInThisGame, 1);
    EXPECT_EQ(clear.score, 1383);
    EXPECT_EQ(clear.bonus, 1383);
    EXPECT_FLOAT_EQ(board->bonus_rate, 0.0f);
}

}  // namespace
}  // namespace volix
