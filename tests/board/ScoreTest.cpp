/*
 * Checks the scoring arithmetic against worked numbers: stars from the time left, the clear score,
 * the percentage bonus and the rounding beneath it. The functions are called directly on Score
 * without a board, so the tests share no state and can run in any order. ApplyBonus has two
 * results, the new score as its return value and the percent it used through the reference
 * argument, and the bonus tests look at one or both.
 */
#include <gtest/gtest.h>

#include "board/Score.h"

namespace volix {
namespace {

struct StarCase {
    float t, r;
    bool revival;
    int stars;
    float clearTime;
};

TEST(Score, StarsFollowTheFirstRuleThatHolds) {
    const float T3 = 30.0f, T2 = 15.0f;
    const StarCase cases[] = {
        {31.0f, 0.0f, false, 3, 31.0f}, {30.0f, 0.0f, false, 3, 30.0f}, {15.0f, 0.0f, false, 2, 15.0f},
        {14.9f, 0.0f, false, 1, 14.9f}, {0.0f, 0.0f, false, 0, 0.0f},   {-0.1f, 0.0f, false, 0, 0.0f},
        {0.0f, 12.0f, true, 1, 12.0f},  {0.0f, 16.0f, true, 2, 16.0f},
    };
    for (const auto& c : cases) {
        auto result = Score::Stars(c.t, c.r, c.revival, T3, T2);
        EXPECT_EQ(result.stars, c.stars) << c.t << " " << c.r;
        EXPECT_FLOAT_EQ(result.clearTime, c.clearTime) << c.t << " " << c.r;
    }
    // 19 is over the three-star line of 18, so a revived clear can still earn all three.
    auto revived = Score::Stars(19.0f, 19.0f, true, 18.0f, 10.0f);
    EXPECT_EQ(revived.stars, 3);
    EXPECT_FLOAT_EQ(revived.clearTime, 19.0f);
}

TEST(Score, ClearScoreIsSinglePrecisionAndTruncated) {
    // Values of 5^(t/limit) * 100000 * 1.5^(combo/N) worked out in single precision.
    EXPECT_EQ(Score::SetClearScore(30.0f, 60.0f, 1, 156), 224188);
    // With the full time left the power is 5^1, so 500000 * 1.5^(1/156) = 501301.2, cut to 501301.
    EXPECT_EQ(Score::SetClearScore(60.0f, 60.0f, 1, 156), 501301);
    EXPECT_EQ(Score::SetClearScore(31.0f, 60.0f, 1, 156), 230283);
    EXPECT_EQ(Score::SetClearScore(30.0f, 60.0f, 2, 156), 224772);
    EXPECT_EQ(Score::SetClearScore(12.0f, 60.0f, 3, 160), 139025);
    // Integer division drops the rest: 224188 / 100 is 2241, not 2242.
    EXPECT_EQ(Score::SetClearScore(30.0f, 60.0f, 1, 156) / 100, 2241);
}

TEST(Score, ClearScoreNeverDividesByZero) {
    // A limit of 0 counts as a time share of 0, hence the same score as no time left. A combo
    // divisor of 0 makes the combo factor 1, leaving the plain 100000. An enormous power stops at
    // the largest int instead of overflowing.
    EXPECT_EQ(Score::SetClearScore(30.0f, 0.0f, 1, 156), Score::SetClearScore(0.0f, 60.0f, 1, 156));
    EXPECT_EQ(Score::SetClearScore(0.0f, 60.0f, 5, 0), 100000);
    EXPECT_EQ(Score::SetClearScore(1e9f, 1.0f, 1, 156), 2147483647);
}

TEST(Score, BonusRoundsTheProductHalfToEvenBeforeAdding) {
    struct Case {
        int score;
        float option;
        int expected;
    };
    // 250 at 1 % gives 2.5, which rounds to the even 2, while 350 gives 3.5 and rounds to 4. 221
    // at 5 % gives 11.05, so 11 is added.
    const Case cases[] = {
        {221, 5.0f, 232}, {250, 1.0f, 252}, {350, 1.0f, 354}, {15, 10.0f, 17}, {500, 10.0f, 550}};
    for (const auto& c : cases) {
        Score::BonusInput input;
        input.scoreOptionPercent = c.option;
        // Starts at a value no case expects, so the check below fails unless ApplyBonus writes the
        // rate.
        float rate = -1.0f;
        EXPECT_EQ(Score::ApplyBonus(c.score, input, rate), c.expected) << c.score;
        EXPECT_FLOAT_EQ(rate, c.option);
    }
    Score::BonusInput booster;
    booster.pointAddBooster = true;
    float rate = 0.0f;
    // 5 % of 2241 is 112.05, rounded to 112 before it is added.
    EXPECT_EQ(Score::ApplyBonus(2241, booster, rate), 2241 + 112);
    EXPECT_FLOAT_EQ(rate, 5.0f);
    EXPECT_EQ(Score::ApplyBonus(0, booster, rate), 0);
}

TEST(Score, CollectionBuffTakesBestKind101AmongTheFirstHalfConditionRows) {
    // The columns are kind, level, percent and the made-character count the row stands for. A
    // lookup that ends on the row for count c considers the first c / 2 rows and takes the kind
    // 101 row with the highest level among them.
    std::vector<Score::BuffRow> buffs = {
        {101, 1, 1.0f, 2}, {101, 2, 2.0f, 4}, {101, 3, 3.0f, 6}, {102, 9, 50.0f, 8}, {101, 4, 4.0f, 10},
    };
    auto bonusRate = [&](int made) {
        Score::BonusInput input;
        input.madeCharacters = made;
        input.buffs = &buffs;
        float rate = 0.0f;
        Score::ApplyBonus(1000, input, rate);
        return rate;
    };
    EXPECT_FLOAT_EQ(bonusRate(1), 0.0f);
    EXPECT_FLOAT_EQ(bonusRate(2), 1.0f);  // c 2: first row
    EXPECT_FLOAT_EQ(bonusRate(5), 2.0f);  // no row for 5, R is the row for 4: first two rows
    EXPECT_FLOAT_EQ(bonusRate(6), 3.0f);
    EXPECT_FLOAT_EQ(bonusRate(7), 3.0f);
    EXPECT_FLOAT_EQ(bonusRate(9), 3.0f);   // row for 8: first four rows, the 102 row does not count
    EXPECT_FLOAT_EQ(bonusRate(12), 0.0f);  // no row for 12 or 11
    std::vector<Score::BuffRow> ties = {{101, 2, 1.0f, 2}, {101, 2, 7.0f, 4}};
    Score::BonusInput input;
    input.madeCharacters = 4;
    input.buffs = &ties;
    float rate = 0.0f;
    Score::ApplyBonus(100, input, rate);
    EXPECT_FLOAT_EQ(rate, 7.0f);  // equal levels: the later row
}

TEST(Score, RoundHalfEvenClampsToTheIntRange) {
    EXPECT_EQ(Score::RoundHalfEven(2.5), 2);
    EXPECT_EQ(Score::RoundHalfEven(3.5), 4);
    EXPECT_EQ(Score::RoundHalfEven(-2.5), -2);
    EXPECT_EQ(Score::RoundHalfEven(11.05), 11);
    EXPECT_EQ(Score::RoundHalfEven(1e20), 2147483647);
}

}  // namespace
}  // namespace volix
