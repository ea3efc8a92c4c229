#include "support/EngineTest.h"

#include <cmath>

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
    StepFrames(engine, static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-6)));
}

EngineTest::EngineTest() {
    engine::ClearLogHistory();
    engine_ = std::make_unique<engine::Engine>(HeadlessOptions(dataDir_.Path()));
}

EngineTest::~EngineTest() {
    engine_.reset();
}

void EngineTest::TearDown() {
    engine_.reset();
}

void EngineTest::LoadScene(const std::string& name) {
    engine_->LoadScene(name);
    StepFrames(1);
}

bool EngineTest::Click(std::string_view path) {
    return engine_->GetInput().Click(path);
}

void EngineTest::RestartEngine() {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(HeadlessOptions(dataDir_.Path()));
}

}  // namespace volix::test
