/*
 * Gives game code static access to the current engine's clock. Getters go through State and narrow
 * its doubles to float, apart from the frame count; setters write to the engine directly and do
 * nothing when there is none.
 */
#include "engine/Time.h"

#include <algorithm>

#include "engine/Engine.h"

namespace volix::engine {
namespace {

const TimeState& State() {
    // Without an engine, getters read these defaults: time scale 1, fixed step 0.02, the rest of
    // what they report 0.
    static const TimeState idle;
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->GetTime() : idle;
}

}  // namespace

float Time::DeltaTime() {
    return static_cast<float>(State().deltaTime);
}
float Time::UnscaledDeltaTime() {
    return static_cast<float>(State().unscaledDeltaTime);
}
float Time::TimeScale() {
    return static_cast<float>(State().timeScale);
}
float Time::ScaledTime() {
    return static_cast<float>(State().time);
}
float Time::UnscaledTime() {
    return static_cast<float>(State().unscaledTime);
}
float Time::RealtimeSinceStartup() {
    return static_cast<float>(State().realtimeSinceStartup);
}
std::int64_t Time::FrameCount() {
    return State().frameCount;
}
float Time::FixedDeltaTime() {
    return static_cast<float>(State().fixedDeltaTime);
}

void Time::SetTimeScale(float scale) {
    // A negative scale is stored as 0, which stops scaled time.
    if (Engine* engine = Engine::Current()) engine->GetTime().timeScale = std::max(0.0f, scale);
}

void Time::SetFixedDeltaTime(float seconds) {
    // Zero and negative steps are ignored, keeping the previous one.
    if (Engine* engine = Engine::Current(); engine != nullptr && seconds > 0)
        engine->GetTime().fixedDeltaTime = seconds;
}

}  // namespace volix::engine
