/*
 * Puts the UI on screen through SDL, either in a window or offscreen for one saved picture.
 * Display owns the renderer, lends it to UISystem and, for a window, turns SDL events into UI and
 * engine input. The two frame drivers run the engine around it: one ticks by real time at about 60
 * frames a second, the other ticks up to a set number of frames and saves the picture on closing.
 * In both, Close detaches the display before freeing it, since UISystem is handed a raw pointer to
 * the renderer.
 */
#include "ui/Display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "ui/SdlRenderer.h"
#include "ui/UISystem.h"

namespace volix::ui {

std::unique_ptr<Display> Display::OpenWindow(int width, int height, std::string& error) {
    std::unique_ptr<Display> d(new Display());
    d->renderer_ = SdlRenderer::Window("Volix", width, height, error);
    if (!d->renderer_) return nullptr;
    // The game is laid out for a portrait screen; any other window shape shows all of it with bars.
    d->renderer_->KeepAspect(kDefaultWidth, kDefaultHeight);
    d->window_ = true;
    return d;
}

std::unique_ptr<Display> Display::OpenOffscreen(int width, int height, std::string& error) {
    std::unique_ptr<Display> d(new Display());
    d->renderer_ = SdlRenderer::Offscreen(width, height, error);
    if (!d->renderer_) return nullptr;
    return d;
}

void Display::Attach(bool everyFrame) {
    UISystem& ui = UISystem::Ins();
    // Without everyFrame UISystem gets the screen size, for layout, but no renderer to draw with.
    if (everyFrame) ui.SetRenderer(renderer_.get());
    ui.SetScreenSize(renderer_->Width(), renderer_->Height());
}

void Display::Detach() {
    UISystem& ui = UISystem::Ins();
    // Leaves a renderer attached since by another display in place.
    if (ui.GetRenderer() == renderer_.get()) ui.SetRenderer(nullptr);
}

bool Display::PumpEvents(engine::Engine& engine) {
    // Offscreen there are no events to read, and true lets the run go on.
    if (!window_) return true;
    if (!textInputStarted_) {
        // SDL reports typed characters as text events while text input is on; key events alone do
        // not carry them.
        SDL_StartTextInput();
        textInputStarted_ = true;
    }
    UISystem& ui = UISystem::Ins();
    // Mouse events come in window coordinates, which differ from the screen's when the window is
    // resized and shows bars.
    auto at = [this](int x, int y) {
        float sx = float(x), sy = float(y);
        renderer_->WindowToScreen(sx, sy);
        return std::pair{sx, sy};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.SendAppQuit();
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    auto [x, y] = at(e.button.x, e.button.y);
                    ui.Press(x, y);
                }
                break;
            case SDL_MOUSEMOTION: {
                auto [x, y] = at(e.motion.x, e.motion.y);
                ui.Move(x, y);
            } break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    auto [x, y] = at(e.button.x, e.button.y);
                    ui.Release(x, y);
                }
                break;
            case SDL_TEXTINPUT:
                // Typing goes to the engine's input and to the UI alike, as do Backspace and
                // Return below.
                engine.GetInput().TypeText(e.text.text);
                ui.TypeText(e.text.text);
                break;
            case SDL_KEYDOWN:
                // Escape is the phone's back key.
                if (e.key.keysym.sym == SDLK_ESCAPE) engine.GetInput().PressBack();
                // SDL repeats the key-down event while a key is held, so holding Backspace goes on
                // deleting.
                if (e.key.keysym.sym == SDLK_BACKSPACE) {
                    engine.GetInput().PressKey(engine::Key::Backspace);
                    ui.Backspace();
                }
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                    engine.GetInput().PressKey(engine::Key::Return);
                    ui.Submit();
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SendAppFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SendAppFocus(false);
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.SendAppPause(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine.SendAppPause(false);
                break;
            default:
                break;
        }
    }
    // Taken after the events, so a window resized in this pump has its new size before the frame
    // is laid out.
    ui.SetScreenSize(renderer_->Width(), renderer_->Height());
    return true;
}

bool Display::SaveScreenshot(const std::string& path, std::string& error) {
    UISystem& ui = UISystem::Ins();
    // Sizes, lays out and then builds the list, in that order, since the picture must reflect the
    // last tick's state at this size. The renderer is used directly and need not be attached.
    ui.SetScreenSize(renderer_->Width(), renderer_->Height());
    ui.Layout();
    renderer_->Draw(ui.BuildDrawList());
    return renderer_->SavePng(path, error);
}

namespace {

class WindowDriver final : public engine::FrameDriver {
public:
    explicit WindowDriver(std::function<void(std::chrono::steady_clock::time_point)> spareTime)
        : spareTime_(std::move(spareTime)) {}
    // The video start the display check made is kept for the window, not made a second time.
    ~WindowDriver() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    bool Open(engine::Engine& engine, std::string& error) override {
        (void)engine;
        display_ = Display::OpenWindow(Display::kDefaultWidth, Display::kDefaultHeight, error);
        if (!display_) return false;
        display_->Attach();
        // Without this the first frame's dt would count from the clock's epoch.
        last_ = std::chrono::steady_clock::now();
        return true;
    }
    bool RunFrame(engine::Engine& engine) override {
        if (!display_->PumpEvents(engine)) return false;
        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        engine.Tick(dt);
        // Without vertical sync the loop would spin; keep to about 60 frames a second.
        const auto next = now + std::chrono::microseconds(16'666);
        // The callback gets the moment by which it should be done. If tick and drawing took 10 ms,
        // about 6.7 ms remain; if the frame ran over, it is skipped and the sleep returns at once.
        if (spareTime_ && std::chrono::steady_clock::now() < next) spareTime_(next);
        std::this_thread::sleep_until(next);
        return true;
    }
    bool Close(engine::Engine& engine, std::string& error) override {
        (void)engine;
        (void)error;
        if (display_) display_->Detach();
        display_.reset();
        return true;
    }

private:
    std::function<void(std::chrono::steady_clock::time_point)> spareTime_;
    std::unique_ptr<Display> display_;
    std::chrono::steady_clock::time_point last_;
};

class ScreenshotDriver final : public engine::FrameDriver {
public:
    ScreenshotDriver(std::string path, long long frameLimit, std::function<void()> betweenFrames)
        : path_(std::move(path)), frameLimit_(frameLimit), betweenFrames_(std::move(betweenFrames)) {}
    bool Open(engine::Engine& engine, std::string& error) override {
        (void)engine;
        display_ = Display::OpenOffscreen(Display::kDefaultWidth, Display::kDefaultHeight, error);
        if (!display_) return false;
        // Nobody sees the frames before the saved one: the logic runs them, the drawing waits.
        display_->Attach(false);
        return true;
    }
    bool RunFrame(engine::Engine& engine) override {
        // Checked before the tick, so a limit of 0 runs no frame and Close still saves a picture.
        if (frames_ >= frameLimit_) return false;
        // A fixed step makes a given frame count stand for the same game time, however fast the
        // machine runs.
        engine.Tick(engine::HeadlessDriver::kFrameSeconds);
        ++frames_;
        if (betweenFrames_) betweenFrames_();
        return true;
    }
    bool Close(engine::Engine& engine, std::string& error) override {
        (void)engine;
        if (!display_) return true;
        const bool saved = display_->SaveScreenshot(path_, error);
        if (saved) engine::LogInfo("screenshot saved to " + path_);
        display_->Detach();
        display_.reset();
        return saved;
    }

private:
    std::string path_;
    long long frameLimit_;
    long long frames_ = 0;
    std::function<void()> betweenFrames_;
    std::unique_ptr<Display> display_;
};

}  // namespace

std::unique_ptr<engine::FrameDriver> MakeWindowDriver(
    std::function<void(std::chrono::steady_clock::time_point)> spareTime) {
    // No display (a server, a CI box): the program runs on without a window rather than failing.
    std::string why;
    // A null driver tells the caller to go on without a window. On success the video start passes
    // to WindowDriver, whose destructor releases it.
    if (!SdlRenderer::InitShownVideo(why)) {
        engine::LogWarning("no display, running without a window: " + why);
        return nullptr;
    }
    return std::make_unique<WindowDriver>(std::move(spareTime));
}

std::unique_ptr<engine::FrameDriver> MakeScreenshotDriver(std::string path, long long frameLimit,
                                                          std::function<void()> betweenFrames) {
    return std::make_unique<ScreenshotDriver>(std::move(path), frameLimit, std::move(betweenFrames));
}

}  // namespace volix::ui
