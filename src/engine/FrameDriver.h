#pragma once

#include <chrono>
#include <string>

namespace volix::engine {

class Engine;

// Runs the program's frames. The headless driver steps fixed 1/60 s frames; the window driver of
// the widget toolkit pumps the window's events into Input, ticks with real time and presents.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Before the first frame; false ends the program with the reason in `error`.
    virtual bool Open(Engine& engine, std::string& error) {
        (void)engine;
        (void)error;
        return true;
    }
    // One frame; false when the player closed the window.
    virtual bool RunFrame(Engine& engine) = 0;
    // After the last frame; false makes the program fail with the reason in `error`.
    virtual bool Close(Engine& engine, std::string& error) {
        (void)engine;
        (void)error;
        return true;
    }
};

// Fixed 1/60 s frames. Paced, it also waits out each frame's real length, so a run without a
// window does not spin the processor.
class HeadlessDriver : public FrameDriver {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    explicit HeadlessDriver(bool paced = false) : paced_(paced) {}
    bool RunFrame(Engine& engine) override;

private:
    bool paced_;
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace volix::engine
