#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ui/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace volix::ui {

// Draws with SDL2's renderer, either into a window or into an offscreen surface (software).
class SdlRenderer final : public Renderer {
public:
    static std::unique_ptr<SdlRenderer> Offscreen(int width, int height, std::string& error);
    static std::unique_ptr<SdlRenderer> Window(const std::string& title, int width, int height,
                                               std::string& error);
    ~SdlRenderer() override;

    int Width() const override;
    int Height() const override;
    void Draw(const DrawList& list) override;
    bool SavePng(const std::string& path, std::string& error) override;

    SDL_Window* NativeWindow() const { return window_; }
    // The colour of a drawn pixel of an offscreen target as 0xRRGGBB (0 for a window).
    uint32_t PixelAt(int x, int y) const;
    size_t CachedTextures() const { return cache_.size(); }

private:
    SdlRenderer() = default;
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        long long lastUsed = 0;
    };
    const Cached* SpriteTexture(const SpriteLook& look, int w, int h);
    const Cached* TextTexture(const DrawItem& item);
    const Cached* Store(std::string key, SDL_Surface* surface);
    void DrawSpriteItem(const DrawItem& item);
    void DrawTextItem(const DrawItem& item);
    void DrawBoxItem(const DrawItem& item);
    void Evict();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen target
    bool ownsVideo_ = false;
    std::map<std::string, Cached> cache_;
    long long frame_ = 0;
};

}  // namespace volix::ui
