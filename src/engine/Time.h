#pragma once

#include <cstdint>

namespace volix::engine {

// Frame time of one engine. Scaled time stops while the time scale is 0; unscaled and real time
// run on. Headless runs feed fixed frame lengths, so everything here is deterministic.
struct TimeState {
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // unscaled seconds since start
    double realtimeSinceStartup = 0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;  // one long hitch does not become a huge step
    double fixedAccumulator = 0;
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
};

// The running engine's time, for game code.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float ScaledTime();
    static float UnscaledTime();
    static float RealtimeSinceStartup();
    static std::int64_t FrameCount();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
};

}  // namespace volix::engine
