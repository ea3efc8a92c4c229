#include "ui/Display.h"

#include <SDL2/SDL.h>

#include "engine/Engine.h"
#include "ui/UISystem.h"

namespace volix::ui {

std::unique_ptr<Display> Display::OpenWindow(int width, int height, std::string& error) {
    std::unique_ptr<Display> d(new Display());
    d->renderer_ = SdlRenderer::Window("Volix", width, height, error);
    if (!d->renderer_) return nullptr;
    d->window_ = true;
    return d;
}

std::unique_ptr<Display> Display::OpenOffscreen(int width, int height, std::string& error) {
    std::unique_ptr<Display> d(new Display());
    d->renderer_ = SdlRenderer::Offscreen(width, height, error);
    if (!d->renderer_) return nullptr;
    return d;
}

void Display::Attach() {
    UISystem& ui = UISystem::Ins();
    ui.SetRenderer(renderer_.get());
    ui.SetScreenSize(renderer_->Width(), renderer_->Height());
}

void Display::Detach() {
    UISystem& ui = UISystem::Ins();
    if (ui.GetRenderer() == renderer_.get()) ui.SetRenderer(nullptr);
}

bool Display::PumpEvents(engine::Engine& engine) {
    if (!window_) return true;
    if (!textInputStarted_) {
        SDL_StartTextInput();
        textInputStarted_ = true;
    }
    UISystem& ui = UISystem::Ins();
    // Mouse coordinates are in window points; the renderer may have more pixels (high DPI).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(renderer_->NativeWindow(), &ww, &wh);
    float sx = float(renderer_->Width()) / std::max(ww, 1), sy = float(renderer_->Height()) / std::max(wh, 1);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.SendAppQuit();
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) ui.Press(e.button.x * sx, e.button.y * sy);
                break;
            case SDL_MOUSEMOTION:
                ui.Move(e.motion.x * sx, e.motion.y * sy);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) ui.Release(e.button.x * sx, e.button.y * sy);
                break;
            case SDL_TEXTINPUT:
                ui.TypeText(e.text.text);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKSPACE) ui.Backspace();
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) ui.Submit();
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
    ui.SetScreenSize(renderer_->Width(), renderer_->Height());
    return true;
}

bool Display::SaveScreenshot(const std::string& path, std::string& error) {
    UISystem& ui = UISystem::Ins();
    ui.SetScreenSize(renderer_->Width(), renderer_->Height());
    ui.Layout();
    renderer_->Draw(ui.BuildDrawList());
    return renderer_->SavePng(path, error);
}

}  // namespace volix::ui
