#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/FrameDriver.h"
#include "ui/SdlRenderer.h"

namespace volix::engine {
class Engine;
}

namespace volix::ui {

// Where the game draws: a resizable window showing the virtual screen scaled to fit, or an
// offscreen surface for screenshots (no display needed).
class Display {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static std::unique_ptr<Display> OpenWindow(int width, int height, std::string& error);
    static std::unique_ptr<Display> OpenOffscreen(int width, int height, std::string& error);

    // The running engine's UI system lays out for this display's screen and, with `everyFrame`,
    // draws into it every frame from now on (else only when a screenshot is saved).
    void Attach(bool everyFrame = true);
    void Detach();
    // Window events to the engine's widgets: taps, drags, typed text, Escape as the back key,
    // resizing. False once the window was closed.
    bool PumpEvents(engine::Engine& engine);
    // Draws the current frame and saves it as PNG.
    bool SaveScreenshot(const std::string& path, std::string& error);

    SdlRenderer& GetRenderer() { return *renderer_; }
    bool IsWindow() const { return window_; }

private:
    std::unique_ptr<SdlRenderer> renderer_;
    bool window_ = false;
    bool textInputStarted_ = false;
};

// The volix program's window: the virtual screen scaled to fit, 540 by 960 to start with and
// resizable; ticks with real time. `spareTime`, when given, runs in what is left of each frame,
// with the time the next frame starts: the program moves transfers on there, so a request
// answered within the frame is seen by the next one instead of waiting out the frame's sleep
// for its next step.
std::unique_ptr<engine::FrameDriver> MakeWindowDriver(
    std::function<void(std::chrono::steady_clock::time_point)> spareTime = {});
// No window: fixed 1/60 s frames laid out for 540 by 960; the last frame is drawn offscreen and
// saved as PNG at the end of the run, which ends by itself after `frameLimit` frames. Works
// without a display. `betweenFrames` runs after each frame: the program lets transfers in flight
// arrive there, so a picture of a screen that waits on a server shows what a player would see.
std::unique_ptr<engine::FrameDriver> MakeScreenshotDriver(std::string path, long long frameLimit = 120,
                                                          std::function<void()> betweenFrames = {});

}  // namespace volix::ui
