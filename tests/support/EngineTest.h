#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "support/TempDir.h"

namespace volix::test {

// The fixture's fixed moment: 2026-01-01 00:00:00 UTC, seen locally as 09:00 (UTC+9).
engine::Clock::TimePoint FixtureUtc();
constexpr std::chrono::minutes kFixtureUtcOffset{9 * 60};
constexpr std::uint32_t kFixtureSeed = 20260101;
constexpr double kFrameSeconds = 1.0 / 60.0;

// Options for a deterministic engine on the given data folder.
engine::EngineOptions HeadlessOptions(const std::filesystem::path& dataDir);

// Steps an engine by whole fixed frames.
void StepFrames(engine::Engine& engine, int frames);
// Enough 1/60 s frames to cover the given seconds (rounded up to whole frames).
void StepSeconds(engine::Engine& engine, double seconds);

// A headless engine with a temp data folder, a fixed clock and a seeded generator. Derived
// fixtures add to it (a local server, a scene). The log history is cleared at the start.
// Components and routines live until TearDown, after the test body: what they touch belongs in
// fixture members, not in the test body's locals.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;
    // Ends the engine before the derived fixture's members go, so callbacks can still use them.
    void TearDown() override;

    engine::Engine& GetEngine() { return *engine_; }
    const std::filesystem::path& DataDir() const { return dataDir_.Path(); }

    void StepFrames(int frames) { test::StepFrames(*engine_, frames); }
    void StepSeconds(double seconds) { test::StepSeconds(*engine_, seconds); }
    // Requests the scene and steps the one frame at whose end it is built.
    void LoadScene(const std::string& name);
    // Taps the object at the path as a player does: by screen point, through the window's hit
    // test, at a spot spread over its tap area. While no spot reaches it (a fade-in, a slide, a
    // touch guard, a list scrolling it into view) it steps frames, up to 1 s of game time. False,
    // with the reason logged and kept in LastClickFailure() (what took the tap), when none does.
    bool Click(std::string_view path);
    bool Click(engine::GameObject& target);
    // The same tap, this frame or not at all (timing tests).
    bool ClickNow(std::string_view path);
    bool ClickNow(engine::GameObject& target);
    // Calls the object's click handlers directly, covered or not: for handler unit tests only.
    bool InvokeClick(std::string_view path);
    const std::string& LastClickFailure() const { return clickFailure_; }
    // A new engine on the same data folder, as after a restart of the program.
    void RestartEngine();

private:
    bool TapUntil(std::string_view path, engine::GameObject* target, double seconds);

    TempDir dataDir_;
    std::string clickFailure_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace volix::test
