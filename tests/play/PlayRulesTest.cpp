/*
 * Checks the play rules that need no scene: price rounding, time and mission texts, the rolling
 * time limit and the parsing of start options. Each test feeds plain values to a function and
 * compares the result, apart from the roll, which is stepped like a frame loop until it stops.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Random.h"
#include "play/PlayRules.h"
#include "play/PlayScene.h"

namespace volix {
namespace {

TEST(PlayRules, UnitPriceIsTheReferencePricePlusATenthRoundedHalfToEven) {
    // The halves decide these cases: 5.5 and 27.5 go up to the even 6 and 28, while 16.5 and 38.5
    // go down to the even 16 and 38.
    const std::pair<int, int> cases[] = {{5, 6},     {15, 16}, {25, 28},  {35, 38},
                                         {100, 110}, {0, 0},   {300, 330}};
    for (auto [price, unit] : cases) EXPECT_EQ(PlayItemUnitPrice(price), unit) << price;
}

TEST(PlayRules, TimeTextCutsFractionsAndCarriesSeconds) {
    EXPECT_EQ(MissionTimeText(75.5f), "00:01:15");
    EXPECT_EQ(MissionTimeText(90.0f), "00:01:30");
    EXPECT_EQ(MissionTimeText(0.0f), "00:00:00");
    // 3725.9 is cut to 3725 seconds, which is 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(MissionTimeText(3725.9f), "01:02:05");
    // Seconds above 59 carry over: 1 minute and 75 seconds make 135 seconds, shown as 2:15.
    EXPECT_EQ(MissionTimeText(1, 75), "00:02:15");
}

TEST(PlayRules, MissionTextsByType) {
    EXPECT_EQ(ConvertMissionText(1), "패를 모두 제거해요!");
    EXPECT_EQ(ConvertMissionText(2), "그릇들을 모두 치워 주세요!");
    EXPECT_EQ(ConvertMissionText(3), "세균들을 모두 퇴치하세요!");
    EXPECT_EQ(ConvertMissionText(4), "");
    EXPECT_EQ(ConvertMissionText(0), "");
}

// The roll draws one-digit values, then two-digit seconds, for about a second of fixed steps,
// and ends on the raised limit.
TEST(PlayRules, TimeRollFlickersWithinItsDigitsAndEndsOnTheTarget) {
    for (float bonus : {70.0f, 65.0f, 100.0f}) {
        TimeRoll roll(bonus);
        // A fixed seed makes every run draw the same values.
        engine::Random random(7);
        int steps = 0;
        std::set<int> secondDigits;
        while (roll.Running()) {
            auto [m, s] = roll.Step(0.02f, [&](int lo, int hi) {
                EXPECT_LT(lo, hi);
                return random.Range(lo, hi);
            });
            EXPECT_GE(m, 1);
            EXPECT_LE(m, 8);
            EXPECT_GE(s, 1);
            EXPECT_LE(s, 98);
            secondDigits.insert(s >= 10 ? 2 : 1);
            ++steps;
        }
        // About one second of 0.02 s steps; the sum of float steps may need one more.
        EXPECT_GE(steps, 50) << bonus;
        EXPECT_LE(steps, 51) << bonus;
        // Compared as text, so the way the roll splits the limit into minutes and seconds does not
        // matter.
        EXPECT_EQ(MissionTimeText(roll.TargetMinutes(), roll.TargetSeconds()), MissionTimeText(bonus));
    }
}

TEST(PlayRules, PlayStageMustBeAPositiveWholeNumber) {
    std::string reason;
    EXPECT_EQ(ParsePlayStage("200110103", reason), 200110103);
    for (const char* bad : {"", "abc", "12x", "-5", "0", "1.5"}) {
        // Cleared for each input, so a message left by the previous one cannot satisfy the check
        // below.
        reason.clear();
        EXPECT_FALSE(ParsePlayStage(bad, reason).has_value()) << bad;
        EXPECT_NE(reason.find("play_stage"), std::string::npos);
    }
    EXPECT_TRUE(IsPlayShowName("booster"));
    EXPECT_TRUE(IsPlayShowName("worldrank"));
    EXPECT_FALSE(IsPlayShowName("result"));
}

}  // namespace
}  // namespace volix
