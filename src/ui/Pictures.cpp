/*
 * Turns an emoji text into an image that fits a pixel box. Pictures::Get checks the text and looks
 * for a ready scaled surface; failing that, it takes the glyph rendered at the font's own size,
 * cropped to what is drawn, and resamples it. Both stages sit in one process-wide cache, which
 * also owns the font and opens it on first need. A running use count serves as the clock for
 * dropping old entries.
 */
#include "ui/Pictures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace volix::ui {

namespace {

// The one bitmap size the colour emoji font holds.
constexpr int kNativeSize = 109;
constexpr size_t kNativeKept = 256;

struct Weight {
    int index;
    float weight;
};

// Source taps for each target pixel along one axis: a box over the covered source pixels when
// shrinking, a linear blend of the two nearest when growing.
std::vector<std::vector<Weight>> AxisWeights(int from, int to) {
    std::vector<std::vector<Weight>> out(to);
    float step = float(from) / float(to);
    for (int i = 0; i < to; ++i) {
        if (step >= 1) {
            // A share is the covered length over step, so the shares of a target pixel add up to
            // 1. From 3 to 2 pixels step is 1.5, and the first target pixel takes 0.67 of source
            // pixel 0 and 0.33 of pixel 1.
            float a = i * step, b = (i + 1) * step;
            for (int j = int(std::floor(a)); j < int(std::ceil(b)) && j < from; ++j) {
                float w = std::min(b, float(j + 1)) - std::max(a, float(j));
                if (w > 0) out[i].push_back({j, w / step});
            }
        } else {
            // Pixel centres lie at half positions, hence both 0.5 terms. From 2 to 4 pixels,
            // target 1 gives c = 0.25, so 0.75 of pixel 0 and 0.25 of pixel 1. Target 0 gives c =
            // -0.25, and clamping puts both taps on pixel 0.
            float c = (i + 0.5f) * step - 0.5f;
            int j = int(std::floor(c));
            float t = c - j;
            out[i].push_back({std::clamp(j, 0, from - 1), 1 - t});
            out[i].push_back({std::clamp(j + 1, 0, from - 1), t});
        }
    }
    return out;
}

// Scales an ARGB8888 surface, blending in premultiplied alpha so edges keep their colour.
SDL_Surface* Scale(SDL_Surface* src, int w, int h) {
    // Works in two passes, first across and then down, so a pixel needs the taps of one axis at a
    // time. The caller owns the result.
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    int sw = src->w, sh = src->h;
    std::vector<std::array<float, 4>> pre(size_t(sw) * sh);
    SDL_LockSurface(src);
    for (int y = 0; y < sh; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                            size_t(y) * src->pitch);
        for (int x = 0; x < sw; ++x) {
            uint32_t p = row[x];
            float a = (p >> 24) / 255.0f;
            // Colour times alpha lets clear pixels add no colour: opaque red averaged with clear
            // white gives red at half alpha, where plain averaging would give pink.
            pre[size_t(y) * sw + x] = {((p >> 16) & 0xFF) / 255.0f * a, ((p >> 8) & 0xFF) / 255.0f * a,
                                       (p & 0xFF) / 255.0f * a, a};
        }
    }
    SDL_UnlockSurface(src);
    auto wx = AxisWeights(sw, w), wy = AxisWeights(sh, h);
    std::vector<std::array<float, 4>> across(size_t(w) * sh);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < w; ++x) {
            std::array<float, 4> sum{};
            for (const Weight& t : wx[x]) {
                for (int k = 0; k < 4; ++k) sum[k] += pre[size_t(y) * sw + t.index][k] * t.weight;
            }
            across[size_t(y) * w + x] = sum;
        }
    }
    SDL_LockSurface(dst);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + size_t(y) * dst->pitch);
        for (int x = 0; x < w; ++x) {
            std::array<float, 4> sum{};
            for (const Weight& t : wy[y]) {
                for (int k = 0; k < 4; ++k) sum[k] += across[size_t(t.index) * w + x][k] * t.weight;
            }
            // Dividing by alpha returns to the straight form the surface stores. A fully clear
            // pixel has nothing to divide by and becomes zero.
            float a = std::clamp(sum[3], 0.0f, 1.0f);
            auto byte = [&](float v) {
                return uint32_t(std::lround(std::clamp(a > 0 ? v / a : 0, 0.0f, 1.0f) * 255));
            };
            row[x] = (uint32_t(std::lround(a * 255)) << 24) | (byte(sum[0]) << 16) | (byte(sum[1]) << 8) |
                     byte(sum[2]);
        }
    }
    SDL_UnlockSurface(dst);
    return dst;
}

// The glyph's drawn pixels without the line's empty margins, so pictures centre on what shows.
SDL_Surface* CropToInk(SDL_Surface* s) {
    SDL_LockSurface(s);
    // The box starts inside out, so x1 stays below x0 when no pixel counts, and the result is
    // null.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] >> 24) < 8) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    SDL_UnlockSurface(s);
    if (x1 < x0) return nullptr;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, x1 - x0 + 1, y1 - y0 + 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Rect r{x0, y0, out->w, out->h};
    // Copies alpha unchanged; blending onto the empty surface would darken half-clear edges.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, &r, out, nullptr);
    return out;
}

struct PictureCache {
    struct Entry {
        SDL_Surface* surface = nullptr;
        long long lastUsed = 0;
    };
    TTF_Font* font = nullptr;
    bool fontTried = false;
    bool initDone = false;
    std::string path;
    std::map<char32_t, Entry> native;  // null surface: the font lacks it
    std::map<std::string, Entry, std::less<>> scaled;
    std::set<char32_t> missingLogged;
    long long uses = 0;
    size_t renders = 0;

    ~PictureCache() { Close(); }
    // Also run by the destructor. The font is closed before TTF_Quit, which must pair with a
    // successful TTF_Init. Resetting fontTried lets a later call open the font again.
    void Close() {
        for (auto& [k, e] : scaled) SDL_FreeSurface(e.surface);
        for (auto& [k, e] : native) SDL_FreeSurface(e.surface);
        scaled.clear();
        native.clear();
        missingLogged.clear();
        if (font) TTF_CloseFont(font);
        font = nullptr;
        if (initDone) TTF_Quit();
        initDone = false;
        fontTried = false;
    }

    TTF_Font* Font() {
        // One attempt until Close, so a missing font is logged once and not searched for at each
        // picture.
        if (fontTried) return font;
        fontTried = true;
        initDone = TTF_Init() == 0;
        if (initDone) font = TTF_OpenFont(Pictures::Path().c_str(), kNativeSize);
        if (!font) {
            engine::LogError("ui: pictures: cannot open the emoji font " + Pictures::Path() + ": " +
                             TTF_GetError() + "; sprites show their glyph or box instead");
        }
        return font;
    }

    // Returns the cropped picture, which the cache keeps owning. A glyph the font lacks is stored
    // as a null entry and not tried again while that entry stays; a missing font stores nothing.
    SDL_Surface* Native(char32_t cp, std::string_view text) {
        if (auto it = native.find(cp); it != native.end()) {
            it->second.lastUsed = ++uses;
            return it->second.surface;
        }
        TTF_Font* f = Font();
        if (!f) return nullptr;
        SDL_Surface* picture = nullptr;
        if (TTF_GlyphIsProvided32(f, cp)) {
            ++renders;
            if (SDL_Surface* g = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255})) {
                if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_ARGB8888, 0)) {
                    picture = CropToInk(argb);
                    SDL_FreeSurface(argb);
                }
                SDL_FreeSurface(g);
            }
        }
        // missingLogged outlasts dropped entries, so a picture that is looked up anew does not
        // repeat its message.
        if (!picture && missingLogged.insert(cp).second)
            engine::LogError("ui: pictures: the emoji font has no picture \"" + std::string(text) + "\"");
        // Room is made before the insert, so the new entry cannot be the one dropped.
        if (native.size() >= kNativeKept) Drop(native);
        native[cp] = Entry{picture, ++uses};
        return picture;
    }

    // Scans for the lowest use count. The map must not be empty, and pointers to the dropped
    // surface are dead afterwards.
    template <class Map>
    void Drop(Map& map) {
        auto oldest = map.begin();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        }
        SDL_FreeSurface(oldest->second.surface);
        map.erase(oldest);
    }
};

PictureCache& Cache() {
    static PictureCache cache;
    return cache;
}

}  // namespace

char32_t PictureCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    size_t n = 0;
    char32_t cp = 0;
    if (!engine::NextCodePoint(s, n, cp)) return 0;
    // Anything left besides the selector rejects the text, so a joined sequence of several emoji
    // gives 0.
    std::string_view rest = s.substr(n);
    // U+FE0F asks for the colour form, which is the only form the font has.
    if (!rest.empty() && rest != "\xEF\xB8\x8F") return 0;
    // Plain letters and digits are glyphs, not pictures.
    if (cp < 0xA9 || cp > 0x10FFFF) return 0;
    return cp;
}

SDL_Surface* Pictures::Get(std::string_view picture, int w, int h) {
    if (w < 1 || h < 1) return nullptr;
    char32_t cp = PictureCodePoint(picture);
    if (cp == 0) return nullptr;
    PictureCache& c = Cache();
    // The key holds the requested box, not the final size, so a hit needs no look at the native
    // picture.
    std::string key = std::string(picture) + "\x1f" + std::to_string(w) + "x" + std::to_string(h);
    if (auto it = c.scaled.find(key); it != c.scaled.end()) {
        it->second.lastUsed = ++c.uses;
        return it->second.surface;
    }
    SDL_Surface* native = c.Native(cp, picture);
    if (!native) return nullptr;
    // The tighter axis decides: a 100 by 50 picture in a 40 by 40 box gets min(0.4, 0.8) = 0.4 and
    // becomes 40 by 20. Very thin pictures keep at least one pixel.
    float k = std::min(float(w) / native->w, float(h) / native->h);
    int sw = std::max(1, int(std::lround(native->w * k))), sh = std::max(1, int(std::lround(native->h * k)));
    SDL_Surface* scaled = Scale(native, sw, sh);
    if (!scaled) return nullptr;
    c.scaled[key] = PictureCache::Entry{scaled, ++c.uses};
    return scaled;
}

bool Pictures::Available() {
    return Cache().Font() != nullptr;
}

const std::string& Pictures::Path() {
    PictureCache& c = Cache();
    // The environment variable goes before the default place, and the choice is kept until Clear.
    if (c.path.empty()) {
        const char* env = std::getenv("VOLIX_EMOJI_FONT");
        c.path = env ? env : "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    }
    return c.path;
}

size_t Pictures::GlyphRenders() {
    return Cache().renders;
}

// Unscaled pictures stay, so a trimmed size can usually be made again without rendering the glyph.
void Pictures::Trim(size_t keep) {
    PictureCache& c = Cache();
    while (c.scaled.size() > keep) c.Drop(c.scaled);
}

// Surfaces handed out earlier are dead after this. Forgetting the path makes the next use read the
// environment again, while the GlyphRenders count goes on.
void Pictures::Clear() {
    PictureCache& c = Cache();
    c.Close();
    c.path.clear();
}

}  // namespace volix::ui
