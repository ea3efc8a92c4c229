#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Color;

namespace volix::ui {

// Draws with SDL2's renderer, either into a window or into an offscreen surface (software).
class SdlRenderer final : public Renderer {
public:
    static std::unique_ptr<SdlRenderer> Offscreen(int width, int height, std::string& error);
    // Starts SDL's video on a display that shows what is drawn; false with the reason when only
    // a driver that draws nowhere answers (unless SDL_VIDEODRIVER names it). The caller quits it.
    static bool InitShownVideo(std::string& error);
    static std::unique_ptr<SdlRenderer> Window(const std::string& title, int width, int height,
                                               std::string& error);
    ~SdlRenderer() override;

    // The screen the game draws on, in pixels: the whole target, or with a fixed aspect the
    // largest centred rectangle of it (bars fill the rest).
    int Width() const override;
    int Height() const override;
    void Draw(const DrawList& list) override;
    bool SavePng(const std::string& path, std::string& error) override;

    // Keeps the screen at this aspect inside a window of any shape (letterbox or pillarbox).
    void KeepAspect(int width, int height);
    // A point in window coordinates (as mouse events give them) to screen pixels.
    void WindowToScreen(float& x, float& y) const;

    SDL_Window* NativeWindow() const { return window_; }
    // The colour of a drawn pixel of an offscreen target as 0xRRGGBB (0 for a window).
    uint32_t PixelAt(int x, int y) const;
    size_t CachedTextures() const { return cache_.size(); }
    // Textures made and text runs rendered since the start, to check that a still frame costs none.
    long long TexturesMade() const { return texturesMade_; }
    long long TextRendered() const { return textRendered_; }
    // The old way, kept for the benchmark's comparison: every quad through the triangle rasterizer.
    void SetGeometryForEverything(bool on) { allGeometry_ = on; }
    // The way before it, kept for the same comparison: each texture in one copy, blended unless every
    // pixel of it is solid.
    void SetWholeTextureCopies(bool on) { wholeCopies_ = on; }
    // Every blend through SDL's own loops, kept for the same comparison: an offscreen target otherwise
    // takes translucent fills and untinted textures from faster loops of the same sums.
    void SetSdlBlends(bool on) { sdlBlends_ = on; }
    // Target pixels the last frame wrote, by how: blended over what was there, or copied and filled
    // outright (quads through the triangle rasterizer are not counted).
    struct PixelCounts {
        long long blended = 0;
        long long copied = 0;
    };
    PixelCounts LastFramePixels() const { return lastPixels_; }

private:
    SdlRenderer() = default;
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        float size = 0;  // what the texture was made for: a font size, or a sprite's width
        long long lastUsed = 0;
        std::string family;
        bool opaque = false;
        // See-through pixels only in corner boxes of this size (0 when not so or not worth it): the
        // cross between them is copied, the corners blended.
        int cornerW = 0, cornerH = 0;
        SDL_Surface* pixels = nullptr;  // kept for an offscreen target, which blends it in itself
    };
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // A texture at the exact size when there is one or the size held for a frame; while a size
    // changes every frame (a tween) the nearest one of the same family, to be scaled.
    const Cached* Find(const std::string& key, const std::string& family, float size);
    const Cached* SpriteTexture(const SpriteLook& look, int w, int h);
    const Cached* TextTexture(const DrawItem& item, float& scale);
    const Cached* Store(std::string key, std::string family, float size, SDL_Surface* surface);
    // Whether a sprite is drawn from a texture of its look, not as a plain fill or not at all.
    bool SpriteUsesTexture(const DrawItem& item) const;
    void DrawSpriteItem(const DrawItem& item);
    void DrawTextItem(const DrawItem& item);
    void DrawBoxItem(const DrawItem& item);
    void DrawWhole(const Cached* texture, const Placement& at, const Color& color, bool flipX, bool flipY);
    // A translucent colour over dst, written straight into an offscreen target; false when it must
    // go through SDL.
    bool BlendOnTarget(const SDL_Rect& dst, const SDL_Color& c);
    // A part of a texture laid over `to` (its own size) in an offscreen target, as SDL's blend would.
    bool BlitOnTarget(const Cached* texture, const SDL_Rect& from, const SDL_Rect& to);
    // dst in the target's own pixels once the clip and the viewport cut it; false when none is left.
    bool OnTarget(const SDL_Rect& dst, SDL_Rect& shown) const;
    void Count(const SDL_Rect& dst, bool blended);
    // The textures of the first `end` items, hidden under a cover, as far as a frame's share allows.
    void MakeHiddenTextures(const DrawList& list, std::size_t end);
    void Evict();
    Rect Output() const;
    Rect Screen() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen target
    bool ownsVideo_ = false;
    int aspectW_ = 0, aspectH_ = 0;
    bool allGeometry_ = false;
    bool wholeCopies_ = false;
    bool sdlBlends_ = false;
    std::unordered_map<std::string, Cached> cache_;
    std::unordered_map<std::string, std::vector<const Cached*>> families_;
    std::unordered_map<std::string, long long> missed_;  // key -> frame it was last put off
    struct FamilyMiss {
        long long last = -10;
        bool changing = false;
    };
    std::unordered_map<std::string, FamilyMiss> familyMisses_;
    PixelCounts pixels_, lastPixels_;
    long long frame_ = 0;
    long long texturesMade_ = 0;
    long long textRendered_ = 0;
};

}  // namespace volix::ui
