/*
 * Checks the timers and counters of play without a scene: the combo window, the bomb timers, the
 * stage clock with its star markers, and the revival countdown. Each test calls a step function in
 * a loop and notes the call on which something happens. The exact call numbers matter, because the
 * times are floats that shrink a little with each step and their rounding can move an event by
 * one.
 */
#include <gtest/gtest.h>

#include "board/PlayCounters.h"

namespace volix {
namespace {

using PlayCounters::ComboWindow;

// Steps until the window runs out, from a pair counted with the given limit.
int StepsUntilChainEnds(float limit) {
    ComboWindow window;
    window.comboTime = limit;
    window.CountPair(limit);
    // The step that ends the chain is not counted, so a result of 15 means that the sixteenth call
    // ended it.
    int steps = 0;
    while (!window.Step(limit)) ++steps;
    EXPECT_EQ(window.comboCount, 0);
    EXPECT_FLOAT_EQ(window.comboTime, limit);
    return steps;
}

TEST(PlayCounters, ComboWindowRunsOutOnTheSinglePrecisionStep) {
    EXPECT_EQ(StepsUntilChainEnds(1.5f), 15);
    // 5.0 gives 51 and 3.0 gives 31, one more than ten per second, while 1.5 gives exactly 15.
    // Another number type or order of subtraction could shift these.
    EXPECT_EQ(StepsUntilChainEnds(5.0f), 51);
    EXPECT_EQ(StepsUntilChainEnds(3.0f), 31);
}

TEST(PlayCounters, ComboCountsPlaySoundsAndKeepTheBest) {
    ComboWindow window;
    window.comboTime = 1.5f;
    std::vector<int> sounds;
    for (int i = 0; i < 8; ++i) sounds.push_back(window.CountPair(1.5f));
    // Sounds come with the second, fourth and eighth pair of a chain; 0 means no sound.
    EXPECT_EQ(sounds, (std::vector<int>{0, 8200010, 0, 8200011, 0, 0, 0, 8200012}));
    EXPECT_EQ(window.maxComboInThisGame, 8);
    while (!window.Step(1.5f)) {
    }
    // After the window ran out, the next pair starts a new chain at 1, while the best count stays
    // at 8.
    EXPECT_EQ(window.CountPair(1.5f), 0);
    EXPECT_EQ(window.comboCount, 1);
    EXPECT_EQ(window.maxComboInThisGame, 8);
}

struct BombCase {
    int code;
    const char* label;
    int hurryTick;
    int zeroTick;
};

TEST(PlayCounters, BombsHurryAndRunOutOnTheirTicks) {
    const BombCase cases[] = {
        {800, "20", 150, 200}, {801, "40", 351, 401}, {802, "60", 551, 601}, {803, "80", 751, 801}};
    for (const auto& c : cases) {
        float timer = PlayCounters::BombStartTime(c.code);
        // Cut to a whole number, the start time must equal the number on the label, such as 20 for
        // code 800.
        EXPECT_EQ(std::to_string(static_cast<int>(timer)), c.label);
        bool hurry = false;
        int hurryAt = 0, zeroAt = 0;
        for (int tick = 1; tick <= 1000 && zeroAt == 0; ++tick) {
            auto result = PlayCounters::BombTimerStep(timer, hurry);
            if (result.hurryStarted) {
                // Hurry may start once per bomb; a second report would find hurryAt already set
                // and fail.
                EXPECT_EQ(hurryAt, 0);
                hurryAt = tick;
            }
            if (result.exploded) zeroAt = tick;
        }
        EXPECT_EQ(hurryAt, c.hurryTick) << c.code;
        EXPECT_EQ(zeroAt, c.zeroTick) << c.code;
    }
}

PlayCounters::StageClock Clock60() {
    PlayCounters::StageClock clock;
    clock.timeLimit = clock.timeFloat = 60.0f;
    // Index 2 of the markers belongs to the 30 s threshold and index 1 to the 15 s one.
    clock.stage_3To2_time = 30.0f;
    clock.stage_2To1_time = 15.0f;
    return clock;
}

TEST(PlayCounters, ClockTicksHurryAtNinePointNineAndEndsAtZero) {
    auto clock = Clock60();
    auto first = clock.Step();
    EXPECT_FALSE(first.timeOver);
    EXPECT_FLOAT_EQ(clock.timeFloat, 59.9f);
    int hurryTick = 0, sixTick = 0, overTick = 0, star3Off = 0, star2Off = 0;
    // Starts at 2 because the first tick was taken above. The hurry and six-second ticks keep the
    // last report, so the exact numbers also show that neither is repeated before time runs out.
    for (int tick = 2; tick < 1000 && overTick == 0; ++tick) {
        auto result = clock.Step();
        if (result.startHurry) hurryTick = tick;
        if (result.startSixSeconds) sixTick = tick;
        if (result.timeOver) overTick = tick;
        if (star3Off == 0 && clock.markerOn[2] == 0.0f) star3Off = tick;
        if (star2Off == 0 && clock.markerOn[1] == 0.0f) star2Off = tick;
    }
    EXPECT_EQ(hurryTick, 501);
    EXPECT_EQ(sixTick, 541);
    EXPECT_EQ(overTick, 601);
    EXPECT_GT(star3Off, 290);
    EXPECT_LT(star3Off, 310);
    EXPECT_GT(star2Off, star3Off);
    EXPECT_EQ(clock.markerOn[0], 0.0f);
}

TEST(PlayCounters, TimeBonusNeverLiftsTheClockAboveItsLimit) {
    auto clock = Clock60();
    clock.timeFloat = 50.0f;
    clock.isAddtime = true;
    clock.Step();
    // The bonus adds 2 and the same step takes 0.1: 50 + 2 - 0.1 = 51.9. Below, 59 + 2 is first
    // cut to the limit of 60, which leaves 59.9.
    EXPECT_NEAR(clock.timeFloat, 51.9f, 1e-4);
    EXPECT_FALSE(clock.isAddtime);
    clock.timeFloat = 59.0f;
    clock.isAddtime = true;
    clock.Step();
    EXPECT_NEAR(clock.timeFloat, 59.9f, 1e-4);

    // 29 + 2 = 31 lies above the threshold of 30 again, so the dark marker is lit once more.
    clock.timeFloat = 29.0f;
    clock.markerOn[2] = 0.0f;
    clock.ApplyTimeBonus();
    EXPECT_EQ(clock.markerOn[2], 1.0f);
}

TEST(PlayCounters, RevivalCountdownRunsTwentySecondsAndRelightsMarkers) {
    float markers[3] = {0.0f, 0.0f, 0.0f};
    PlayCounters::RevivalClock::LightMarkers(20.0f, 18.0f, 10.0f, markers);
    EXPECT_EQ(markers[0] + markers[1] + markers[2], 3.0f);
    float markers2[3] = {0.0f, 0.0f, 0.0f};
    PlayCounters::RevivalClock::LightMarkers(20.0f, 30.0f, 15.0f, markers2);
    EXPECT_EQ(markers2[2], 0.0f);
    EXPECT_EQ(markers2[1], 1.0f);
    float revival = 20.0f;
    int ticks = 0;
    while (!PlayCounters::RevivalClock::Step(revival, 30.0f, 15.0f, markers2)) ++ticks;
    // The loop leaves out the finishing step, hence the + 1: 20 s in steps of 0.1 make 200. The
    // time ends at exactly 0, with no small remainder.
    EXPECT_EQ(ticks + 1, 200);
    EXPECT_EQ(revival, 0.0f);
    EXPECT_EQ(markers2[0], 0.0f);
}

}  // namespace
}  // namespace volix
