/*
 * Gives tests a headless engine with a fixed start time, offset and random seed, and moves it on
 * in frames of equal length. Click and ClickNow both end in TapUntil, which alternates tap
 * attempts with single frames until one lands or the wait runs out. A restart replaces the engine
 * but keeps the data folder.
 */
#include "support/EngineTest.h"

#include <cmath>

#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Log.h"

namespace volix::test {

engine::Clock::TimePoint FixtureUtc() {
    using namespace std::chrono;
    return sys_days(year(2026) / January / 1);
}

engine::EngineOptions HeadlessOptions(const std::filesystem::path& dataDir) {
    engine::EngineOptions options;
    options.dataDir = dataDir;
    options.randomSeed = kFixtureSeed;
    options.fixedUtc = FixtureUtc();
    options.utcOffset = kFixtureUtcOffset;
    return options;
}

void StepFrames(engine::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrameSeconds);
}

void StepSeconds(engine::Engine& engine, double seconds) {
    // The small subtraction keeps a rounding error from adding a frame: 0.5 s stays 30 frames even
    // if the division gives slightly more than 30.
    StepFrames(engine, static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-6)));
}

EngineTest::EngineTest() {
    engine::ClearLogHistory();
    engine_ = std::make_unique<engine::Engine>(HeadlessOptions(dataDir_.Path()));
}

EngineTest::~EngineTest() {
    // Has nothing left to do after TearDown, but still ends the engine when a derived fixture
    // overrides TearDown without calling this one.
    engine_.reset();
}

void EngineTest::TearDown() {
    engine_.reset();
}

void EngineTest::LoadScene(const std::string& name) {
    engine_->LoadScene(name);
    StepFrames(1);
}

bool EngineTest::TapUntil(std::string_view path, engine::GameObject* target, double seconds) {
    engine::Input& input = engine_->GetInput();
    // A target given as an object may go while frames step.
    engine::Handle<engine::GameObject> held(target);
    // Taken before any frame runs, since the target may no longer exist when the failure text
    // needs its path.
    const std::string name = target != nullptr ? target->Path() : std::string(path);
    const int frames = static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-6));
    std::string first;
    // A wait of 1 s makes 61 attempts with 60 frames between them; a wait of 0 makes one attempt
    // and steps no frame.
    for (int i = 0;; ++i) {
        bool tapped = false;
        if (target == nullptr)
            tapped = input.Tap(path);
        else if (engine::GameObject* at = held.Get())
            tapped = input.Tap(*at);
        if (tapped) {
            clickFailure_.clear();
            return true;
        }
        if (i == 0) first = input.LastTapFailure();
        if (i >= frames) break;
        StepFrames(1);
    }
    clickFailure_ = input.LastTapFailure();
    if (clickFailure_.empty()) clickFailure_ = name + ": gone";
    // What stood in the way at first may differ from what does once the wait is over.
    if (!first.empty() && first != clickFailure_) clickFailure_ = first + "; after 1 s: " + clickFailure_;
    engine::LogWarning("tap failed: " + clickFailure_);
    return false;
}

bool EngineTest::Click(std::string_view path) {
    return TapUntil(path, nullptr, 1.0);
}

bool EngineTest::Click(engine::GameObject& target) {
    return TapUntil({}, &target, 1.0);
}

bool EngineTest::ClickNow(std::string_view path) {
    return TapUntil(path, nullptr, 0);
}

bool EngineTest::ClickNow(engine::GameObject& target) {
    return TapUntil({}, &target, 0);
}

bool EngineTest::InvokeClick(std::string_view path) {
    return engine_->GetInput().Click(path);
}

void EngineTest::RestartEngine() {
    // Assigning the new engine directly would build it while the old one was still alive on the
    // same folder.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(HeadlessOptions(dataDir_.Path()));
}

}  // namespace volix::test
