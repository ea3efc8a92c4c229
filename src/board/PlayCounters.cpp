/*
 * Runs the countdowns of a play session in steps of 0.1 and keeps the combo count and star markers
 * that depend on them. Nothing is played or shown here: the steps change numbers and flags, and
 * their return values tell the caller what has just begun or ended. The combo and stage clocks
 * keep their state between calls, while the bomb and revival steps work on variables the caller
 * owns.
 */
#include "board/PlayCounters.h"

#include <algorithm>

namespace volix::PlayCounters {

int ComboWindow::CountPair(float comboTimeLimit) {
    // At exactly 0 the window is already closed to pairs, though Step ends the chain only below 0.
    if (!(comboTime > 0.0f)) return 0;
    ++comboCount;
    comboTime = comboTimeLimit;
    if (maxComboInThisGame < comboCount) maxComboInThisGame = comboCount;
    if (comboCount == 2) return SFX_2COMBO;
    if (comboCount == 4) return SFX_4COMBO;
    if (comboCount == 8) return SFX_8COMBO;
    return 0;
}

bool ComboWindow::Step(float comboTimeLimit) {
    // Tested before the subtraction, so the step that crosses 0 still returns false: from 0.25 the
    // steps leave 0.15, 0.05 and -0.05, and the fourth call resets.
    if (comboTime < 0.0f) {
        comboTime = comboTimeLimit;
        comboCount = 0;
        return true;
    }
    comboTime -= 0.1f;
    return false;
}

float BombStartTime(int code) {
    switch (code) {
        case 800:
            return 20.0f;
        case 801:
            return 40.0f;
        case 802:
            return 60.0f;
        case 803:
            return 80.0f;
        default:
            return 0.0f;
    }
}

BombTick BombTimerStep(float& m_fTimer, bool& bHurry) {
    BombTick tick;
    m_fTimer -= 0.1f;
    if (!bHurry && m_fTimer <= 5.0f) {
        bHurry = true;
        tick.hurryStarted = true;
    }
    tick.exploded = m_fTimer <= 0.0f;
    return tick;
}

void StageClock::ApplyTimeBonus() {
    timeFloat = std::min(timeFloat + 2.0f, timeLimit);
    if (timeFloat > stage_3To2_time) {
        markerOn[2] = 1.0f;
    } else if (timeFloat > stage_2To1_time) {
        markerOn[1] = 1.0f;
    }
}

StageClock::Tick StageClock::Step() {
    Tick tick;
    // The bonus goes in before the countdown, so a clock at 0.05 with one pending runs on at about
    // 1.95 instead of ending.
    if (isAddtime) {
        isAddtime = false;
        ApplyTimeBonus();
    }
    timeFloat -= 0.1f;
    if (timeFloat <= stage_3To2_time) {
        markerOn[2] = 0.0f;
        // Nested because the lower threshold is expected not to exceed the upper one.
        if (timeFloat <= stage_2To1_time) markerOn[1] = 0.0f;
    }
    if (timeFloat <= 0.0f) {
        markerOn[0] = 0.0f;
        tick.timeOver = true;
        return tick;
    }
    if (!isNowHurryUp && timeFloat <= 10.0f) {
        isNowHurryUp = true;
        tick.startHurry = true;
    }
    if (!isNow6SecondReamin && timeFloat <= 6.0f) {
        isNow6SecondReamin = true;
        tick.startSixSeconds = true;
    }
    return tick;
}

void RevivalClock::LightMarkers(float revivalFloat, float T3, float T2, float markerOn[3]) {
    // Only lights markers; those above the reached band keep the value the caller left.
    if (revivalFloat > T3) {
        markerOn[0] = markerOn[1] = markerOn[2] = 1.0f;
    } else if (revivalFloat > T2) {
        markerOn[0] = markerOn[1] = 1.0f;
    } else if (revivalFloat > 0.0f) {
        markerOn[0] = 1.0f;
    }
}

bool RevivalClock::Step(float& revivalFloat, float T3, float T2, float markerOn[3]) {
    revivalFloat -= 0.1f;
    if (revivalFloat <= T3) markerOn[2] = 0.0f;
    if (revivalFloat <= T2) markerOn[1] = 0.0f;
    if (revivalFloat <= 0.0f) {
        markerOn[0] = 0.0f;
        revivalFloat = 0.0f;
        return true;
    }
    return false;
}

}  // namespace volix::PlayCounters
