#pragma once

namespace volix::PlayCounters {

// Sound ids the combo count plays at 2, 4 and 8.
constexpr int SFX_2COMBO = 8200010;
constexpr int SFX_4COMBO = 8200011;
constexpr int SFX_8COMBO = 8200012;

// The combo window in single precision: a counted pair restarts it at the limit, every 0.1 s step
// takes 0.1 off, and the chain ends on the first step that finds it below 0.
struct ComboWindow {
    float comboTime = 1.5f;
    int comboCount = 0;
    int maxComboInThisGame = 1;

    // Counts one pair when the window is open; returns the combo sound to play, or 0.
    int CountPair(float comboTimeLimit);
    // One 0.1 s step; true when the chain ended (count and window reset).
    bool Step(float comboTimeLimit);
};

// Start value of a bomb's countdown by its code: 20 s, 40 s, 60 s and 80 s for 800 to 803.
float BombStartTime(int code);

struct BombTick {
    bool hurryStarted = false;  // the countdown has just reached 5 s or less
    bool exploded = false;      // the countdown is at or below 0
};
// One 0.1 s clock tick of a bomb.
BombTick BombTimerStep(float& m_fTimer, bool& bHurry);

// The stage clock of one stage, stepped once per 0.1 s tick.
struct StageClock {
    float timeFloat = 0.0f;
    float timeLimit = 0.0f;
    float stage_3To2_time = 0.0f;
    float stage_2To1_time = 0.0f;
    bool isAddtime = false;
    bool isNowHurryUp = false;
    bool isNow6SecondReamin = false;
    // Alpha of the "On" sprite of markers 1, 2 and 3 (one, two and three stars).
    float markerOn[3] = {1.0f, 1.0f, 1.0f};

    struct Tick {
        bool timeOver = false;
        bool startHurry = false;
        bool startSixSeconds = false;
    };
    Tick Step();
    // The seven-combo bonus: two seconds, never past the limit, relighting one marker.
    void ApplyTimeBonus();
};

// The revival countdown: starts at 20 s, ticks like the clock without hurry, bombs or bonus.
struct RevivalClock {
    static constexpr float revivalTime = 20.0f;
    // Relights markers for the revival time; returns the start value.
    static void LightMarkers(float revivalFloat, float T3, float T2, float markerOn[3]);
    // One tick; true when the revival time has run out (it is then 0).
    static bool Step(float& revivalFloat, float T3, float T2, float markerOn[3]);
};

}  // namespace volix::PlayCounters
