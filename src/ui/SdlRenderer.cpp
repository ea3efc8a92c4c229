#include "ui/SdlRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <utility>
#include <vector>

#include "ui/Fonts.h"
#include "ui/Pictures.h"
#include "ui/TextLayout.h"

namespace volix::ui {

namespace {

constexpr size_t kCacheSoftLimit = 384;
constexpr long long kCacheMaxAge = 90;
constexpr size_t kFontsKept = 32;
// What a cover hides is not drawn, but its textures are made, this long a frame at most: when the
// cover goes (the loading overlay over a new scene's first frames) it shows without a long frame.
constexpr auto kHiddenTexturesPerFrame = std::chrono::milliseconds(4);
constexpr size_t kPicturesKept = 512;

SDL_Color ToSdl(const Color& c) {
    return {c.R8(), c.G8(), c.B8(), c.A8()};
}

SDL_Surface* NewSurface(int w, int h) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0);
    return s;
}

// Signed distance from p to a box of half extents (hx, hy) with rounded corners of radius r.
float RoundedBoxDistance(float px, float py, float hx, float hy, float r) {
    float qx = std::abs(px) - hx + r, qy = std::abs(py) - hy + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

uint32_t Blend(uint32_t dst, const Color& c, float coverage) {
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return dst;
    float da = ((dst >> 24) & 0xFF) / 255.0f;
    float dr = ((dst >> 16) & 0xFF) / 255.0f, dg = ((dst >> 8) & 0xFF) / 255.0f, db = (dst & 0xFF) / 255.0f;
    float oa = a + da * (1 - a);
    auto mix = [&](float s, float d) { return oa > 0 ? (s * a + d * da * (1 - a)) / oa : 0.0f; };
    Color out{mix(c.r, dr), mix(c.g, dg), mix(c.b, db), oa};
    return (uint32_t(out.A8()) << 24) | (uint32_t(out.R8()) << 16) | (uint32_t(out.G8()) << 8) | out.B8();
}

// Lays src over dst at (x, y), both ARGB8888 and not premultiplied. SDL's blend darkens the
// colour wherever the target is see-through, which made text on a clear texture thin and faint.
void Over(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? src
                         : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return;
    SDL_LockSurface(s);
    SDL_LockSurface(dst);
    const auto* sp = static_cast<const uint32_t*>(s->pixels);
    auto* dp = static_cast<uint32_t*>(dst->pixels);
    const int sPitch = s->pitch / 4, dPitch = dst->pitch / 4;
    for (int row = std::max(0, -y); row < s->h && y + row < dst->h; ++row) {
        for (int col = std::max(0, -x); col < s->w && x + col < dst->w; ++col) {
            const uint32_t a = sp[row * sPitch + col];
            const uint32_t sa = a >> 24;
            if (sa == 0) continue;
            uint32_t& b = dp[(y + row) * dPitch + x + col];
            const uint32_t da = b >> 24;
            if (sa == 255 || da == 0) {
                b = a;
                continue;
            }
            // Alphas in 0..255: out = sa + da (1 - sa); colours weighted by their alpha.
            const uint32_t db = da * (255 - sa) / 255, oa = sa + db;
            auto mix = [&](int shift) {
                return ((((a >> shift) & 0xFF) * sa + ((b >> shift) & 0xFF) * db) / oa) << shift;
            };
            b = (oa << 24) | mix(16) | mix(8) | mix(0);
        }
    }
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(s);
    if (s != src) SDL_FreeSurface(s);
}

// The corners that hold every see-through pixel: each quadrant's see-through pixels lie within a
// box of width x height at its own corner, so all the rest is solid and, drawn at full alpha, is
// copied without blending. 0 by 0 when every pixel is solid; -1 by -1 when the format is not known.
struct SeeThroughCorners {
    int width = -1, height = -1;
};
SeeThroughCorners CornersOf(SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return {};
    SDL_LockSurface(s);
    const auto* p = static_cast<const uint32_t*>(s->pixels);
    const int pitch = s->pitch / 4;
    SeeThroughCorners corners{0, 0};
    for (int y = 0; y < s->h; ++y) {
        const int fromEdgeY = std::min(y, s->h - 1 - y) + 1;
        for (int x = 0; x < s->w; ++x) {
            if ((p[y * pitch + x] >> 24) == 0xFF) continue;
            corners.width = std::max(corners.width, std::min(x, s->w - 1 - x) + 1);
            corners.height = std::max(corners.height, fromEdgeY);
        }
    }
    SDL_UnlockSurface(s);
    return corners;
}

// A colour laid over the rect of an ARGB8888 surface with the sums of SDL's blended fill: each byte
// of the target scaled by 255 - a and divided by 255, rounded down, plus the colour's byte times a
// over 255. Byte by byte in 16 bits and in runs of eight pixels, so that the compiler can make it
// vector code: several times faster than SDL's loop over a full-screen dim.
void BlendFill(SDL_Surface* s, const SDL_Rect& r, SDL_Color c) {
    const uint16_t inva = uint16_t(255 - c.a);
    // The colour's bytes in the pixels' own order.
    const uint32_t pixel = uint32_t(c.a) << 24 | (uint32_t(c.r) * c.a / 255) << 16 |
                           (uint32_t(c.g) * c.a / 255) << 8 | (uint32_t(c.b) * c.a / 255);
    uint8_t add[32];
    for (int i = 0; i < 32; i += 4) std::memcpy(add + i, &pixel, 4);
    auto blend = [&](uint8_t* q, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const uint16_t v = uint16_t(q[i] * inva);
            q[i] = uint8_t(uint8_t(uint16_t(v + (v >> 8) + 1) >> 8) + add[i & 31]);
        }
    };
    SDL_LockSurface(s);
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 4 * r.x;
        int x = 0;
        for (; x + 8 <= r.w; x += 8) blend(row + 4 * x, 32);
        blend(row + 4 * x, 4 * (r.w - x));
    }
    SDL_UnlockSurface(s);
}

// One pixel of a texture over the target, with the sums of SDL's blend of per-pixel alpha on this
// architecture: a see-through pixel leaves the target, a solid one replaces it, and between, each
// colour is s * a / 256 + d * (255 - a) / 256 and the alpha a + d * (255 - a) / 256, rounded down.
uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t inva = 255 - a;
    uint32_t out = (a + ((d >> 24) * inva >> 8)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        out |= ((((s >> shift) & 0xFF) * a >> 8) + (((d >> shift) & 0xFF) * inva >> 8)) << shift;
    }
    return out;
}

#if defined(__SSE2__)
constexpr bool kBlendsInVectors = true;
// BlendPixel four pixels at a time.
void BlendRow(const uint32_t* s, uint32_t* d, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i alphaMul = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    auto half = [&](__m128i src, __m128i dst) {
        // Two pixels in 16-bit lanes: the colours times a, the alpha times 256, over 256.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
        const __m128i mul = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), alphaMul);
        const __m128i over = _mm_srli_epi16(_mm_mullo_epi16(src, mul), 8);
        const __m128i under = _mm_srli_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(full, a)), 8);
        return _mm_add_epi16(over, under);
    };
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i alpha = _mm_srli_epi32(src, 24);
        const __m128i solid = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
        const __m128i clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
        const __m128i mixed =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero)),
                             half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero)));
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(solid, src), _mm_and_si128(clear, dst)),
                                         _mm_andnot_si128(_mm_or_si128(solid, clear), mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
    }
    for (; x < n; ++x) d[x] = BlendPixel(s[x], d[x]);
}
#else
// Elsewhere SDL's own blend may round otherwise; it keeps the textures.
constexpr bool kBlendsInVectors = false;
void BlendRow(const uint32_t* s, uint32_t* d, int n) {
    for (int x = 0; x < n; ++x) d[x] = BlendPixel(s[x], d[x]);
}
#endif

// A plain rectangle of one colour: drawn as a filled rectangle, no texture.
bool SolidLook(const SpriteLook& look) {
    return (look.borderWidth <= 0 || look.border.a <= 0) && look.radius <= 0 && look.glyph.empty() &&
           look.picture.empty();
}

constexpr std::size_t kNoCover = static_cast<std::size_t>(-1);

// The last item that fills the whole screen with one solid colour, or kNoCover: nothing drawn
// before it shows, and with one the clear is wasted too.
std::size_t LastCover(const DrawList& list, int w, int h) {
    std::size_t cover = kNoCover;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        const SpriteLook* look = item.sprite.look;
        if (item.kind != DrawItem::Kind::Sprite || !look || !SolidLook(*look) || item.clipped) continue;
        if (item.at.angle != 0 || item.sprite.fillAmount < 1 || (look->fill * item.color).a < 1) continue;
        if (item.at.cx - item.at.w / 2 <= 0 && item.at.cy - item.at.h / 2 <= 0 && item.at.cx + item.at.w / 2 >= w &&
            item.at.cy + item.at.h / 2 >= h)
            cover = i;
    }
    return cover;
}

void BlitCentered(SDL_Surface* src, SDL_Surface* dst, int cx, int cy) {
    Over(src, dst, cx - src->w / 2, cy - src->h / 2);
}

// One line of text, each stretch in the face that has its letters, on the main face's baseline; with
// an outline, the outline fonts' rings (each stretch still moves on by its plain width). `top` is how
// far the picture reaches above the main face's line, for letters of a taller face.
SDL_Surface* RenderLine(const std::string& text, int px, int outline, SDL_Color color, int& top) {
    top = 0;
    const std::vector<FaceRun> runs = Fonts::Faces(text);
    if (runs.size() == 1 && runs[0].face == 0) {
        TTF_Font* font = Fonts::Get(px, outline);
        return font ? TTF_RenderUTF8_Blended(font, text.c_str(), color) : nullptr;
    }
    TTF_Font* main = Fonts::Get(px);
    const int width = Fonts::Advance(text, px);
    if (!main || width <= 0) return nullptr;
    for (const FaceRun& run : runs) top = std::max(top, Fonts::Overhang(run.face, px));
    SDL_Surface* line = NewSurface(width + 2 * outline, TTF_FontHeight(main) + 2 * outline + 2 * top);
    if (!line) return nullptr;
    int x = 0;
    std::string piece;
    for (const FaceRun& run : runs) {
        piece.assign(run.text);
        TTF_Font* font = Fonts::Get(px, outline, run.face);
        if (!font) continue;
        if (SDL_Surface* g = TTF_RenderUTF8_Blended(font, piece.c_str(), color)) {
            Over(g, line, x, top + Fonts::BaselineShift(run.face, px));
            SDL_FreeSurface(g);
        }
        x += Fonts::Advance(piece, px);
    }
    return line;
}

// A convex polygon in the unit square (u right, v down), placed on screen.
void DrawPolygon(SDL_Renderer* r, SDL_Texture* tex, const Placement& at, const Color& color, bool flipX,
                 bool flipY, const std::vector<SDL_FPoint>& uv) {
    if (uv.size() < 3) return;
    float rad = -at.angle * std::numbers::pi_v<float> / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    SDL_Color col = ToSdl(color);
    std::vector<SDL_Vertex> verts;
    verts.reserve(uv.size());
    for (const SDL_FPoint& p : uv) {
        float lx = (p.x - 0.5f) * at.w, ly = (p.y - 0.5f) * at.h;
        SDL_Vertex v;
        v.position = {at.cx + lx * cs - ly * sn, at.cy + lx * sn + ly * cs};
        v.color = col;
        v.tex_coord = {flipX ? 1 - p.x : p.x, flipY ? 1 - p.y : p.y};
        verts.push_back(v);
    }
    std::vector<int> indices;
    for (size_t i = 1; i + 1 < verts.size(); ++i) indices.insert(indices.end(), {0, int(i), int(i + 1)});
    SDL_RenderGeometry(r, tex, verts.data(), int(verts.size()), indices.data(), int(indices.size()));
}

std::vector<SDL_FPoint> FillShape(const DrawSprite& s) {
    float f = std::clamp(s.fillAmount, 0.0f, 1.0f);
    if (f >= 1) return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (f <= 0) return {};
    switch (s.fill) {
        case FillDirection::Horizontal: {
            float a = s.invertFill ? 1 - f : 0, b = s.invertFill ? 1 : f;
            return {{a, 0}, {b, 0}, {b, 1}, {a, 1}};
        }
        case FillDirection::Vertical: {
            // Fills from the bottom up, or from the top down when inverted.
            float a = s.invertFill ? 0 : 1 - f, b = s.invertFill ? f : 1;
            return {{0, a}, {1, a}, {1, b}, {0, b}};
        }
        case FillDirection::Radial: {
            // Clockwise from twelve o'clock; the fan's edge points lie on the box.
            std::vector<SDL_FPoint> pts{{0.5f, 0.5f}};
            int steps = std::max(2, int(std::ceil(f * 72)));
            for (int i = 0; i <= steps; ++i) {
                float t = f * i / steps * 2 * std::numbers::pi_v<float>;
                float dx = std::sin(t), dy = -std::cos(t);
                if (s.invertFill) dx = -dx;
                float k = 0.5f / std::max(std::abs(dx), std::abs(dy));
                pts.push_back({0.5f + dx * k, 0.5f + dy * k});
            }
            return pts;
        }
    }
    return {};
}

}  // namespace

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::unique_ptr<SdlRenderer> SdlRenderer::Offscreen(int width, int height, std::string& error) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->surface_ = NewSurface(width, height);
    if (r->surface_) r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        error = std::string("offscreen renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    return r;
}

// SDL's video start on a display. When the display does not answer, SDL falls back to a driver
// that draws nowhere (offscreen or dummy), and a window there runs unseen: ask the display again,
// and fail with a reason if it never answers, unless such a driver was asked for by name.
bool SdlRenderer::InitShownVideo(std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("video: ") + SDL_GetError();
            return false;
        }
        const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
        const bool unseen = driver == "offscreen" || driver == "dummy";
        if (!unseen || (asked != nullptr && driver == asked)) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    error = "video: the display did not answer (SDL could only draw offscreen)";
    return false;
}

std::unique_ptr<SdlRenderer> SdlRenderer::Window(const std::string& title, int width, int height,
                                                 std::string& error) {
    if (!InitShownVideo(error)) return nullptr;
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->ownsVideo_ = true;
    r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (r->window_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (r->window_ && !r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer_) {
        error = std::string("window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    return r;
}

SdlRenderer::~SdlRenderer() {
    for (auto& [key, c] : cache_) {
        SDL_DestroyTexture(c.texture);
        if (c.pixels) SDL_FreeSurface(c.pixels);
    }
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlRenderer::Width() const {
    return Screen().w;
}

int SdlRenderer::Height() const {
    return Screen().h;
}

const SdlRenderer::Cached* SdlRenderer::Store(std::string key, std::string family, float size,
                                              SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    const SeeThroughCorners corners = CornersOf(surface);
    Cached c{tex, surface->w, surface->h, size, frame_, family, corners.width == 0};
    // Only worth the extra copies when the corners leave at least half the texture solid.
    if (corners.width > 0 && 2 * corners.width <= surface->w && 2 * corners.height <= surface->h &&
        8LL * corners.width * corners.height <= 1LL * surface->w * surface->h) {
        c.cornerW = corners.width;
        c.cornerH = corners.height;
    }
    if (surface_ && tex && surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        c.pixels = surface;
    } else {
        SDL_FreeSurface(surface);
    }
    if (!tex) return nullptr;
    ++texturesMade_;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Sprites and text shown a little off their made size (tweens, rounding) blend their texels.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    const Cached* stored = &(cache_[std::move(key)] = std::move(c));
    families_[family].push_back(stored);
    return stored;
}

const SdlRenderer::Cached* SdlRenderer::Find(const std::string& key, const std::string& family, float size) {
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // A family that missed in the frame before too is changing size; a first miss gets its texture.
    FamilyMiss& fm = familyMisses_[family];
    if (fm.last != frame_) {
        fm.changing = fm.last == frame_ - 1;
        fm.last = frame_;
    }
    auto f = families_.find(family);
    if (!fm.changing || f == families_.end() || f->second.empty()) return nullptr;
    auto m = missed_.find(key);
    if (m != missed_.end() && m->second == frame_ - 1) {
        missed_.erase(m);
        return nullptr;
    }
    missed_[key] = frame_;
    const Cached* nearest = nullptr;
    for (const Cached* c : f->second) {
        if (!nearest || std::abs(c->size - size) < std::abs(nearest->size - size)) nearest = c;
    }
    const_cast<Cached*>(nearest)->lastUsed = frame_;
    return nearest;
}

const SdlRenderer::Cached* SdlRenderer::SpriteTexture(const SpriteLook& look, int w, int h) {
    w = std::clamp(w, 1, 4096);
    h = std::clamp(h, 1, 4096);
    char buf[64];
    std::snprintf(buf, sizeof buf, "s\x1f%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&look)));
    std::string family = buf;
    std::snprintf(buf, sizeof buf, "\x1f%dx%d", w, h);
    std::string key = family + buf;
    if (const Cached* c = Find(key, family, float(w))) return c;
    SDL_Surface* s = NewSurface(w, h);
    if (!s) return nullptr;
    float k = std::min(float(w) / look.width, float(h) / look.height);
    float hx = w / 2.0f, hy = h / 2.0f;
    float radius = std::min(look.radius * k, std::min(hx, hy));
    float border = look.borderWidth * k;
    // The picture sits between the fill and the border, inside the border with a margin; with a glyph
    // as well it takes the upper part and the glyph the lower.
    float inset = border + 0.06f * std::min(w, h);
    int boxW = int(w - 2 * inset), boxH = int(h - 2 * inset);
    bool withGlyph = !look.glyph.empty();
    if (withGlyph) boxH = int(boxH * 0.62f);
    SDL_Surface* picture = look.picture.empty() ? nullptr : Pictures::Get(look.picture, boxW, boxH);
    SDL_LockSurface(s);
    auto* px = static_cast<uint32_t*>(s->pixels);
    int pitch = s->pitch / 4;
    const bool ringed = border > 0 && look.border.a > 0;
    // Every pixel starts clear, so its colour follows from its two coverages alone; most of a
    // panel shares them, and a big one made on a first draw would otherwise blend each pixel anew.
    float lastOuter = -1, lastInner = -1;
    uint32_t lastColour = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float d = RoundedBoxDistance(x + 0.5f - hx, y + 0.5f - hy, hx, hy, radius);
            float outer = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (outer <= 0) continue;
            // The border is a ring: a clear fill leaves a frame, not a block of border colour.
            float inner = ringed ? std::clamp(0.5f - (d + border), 0.0f, 1.0f) : 0.0f;
            if (outer != lastOuter || inner != lastInner) {
                uint32_t p = 0;
                if (ringed) {
                    float under = look.fill.a >= 0.999f ? outer : outer - inner;
                    if (!picture) p = Blend(p, look.border, under);
                    p = Blend(p, look.fill, inner);
                } else {
                    p = Blend(p, look.fill, outer);
                }
                lastOuter = outer;
                lastInner = inner;
                lastColour = p;
            }
            px[y * pitch + x] = lastColour;
        }
    }
    SDL_UnlockSurface(s);
    float glyphTop = 0;
    if (picture) {
        int top = withGlyph ? int(inset) + (boxH - picture->h) / 2 : (h - picture->h) / 2;
        SDL_Rect r{(w - picture->w) / 2, top, picture->w, picture->h};
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(picture, Uint8(std::lround(std::clamp(look.pictureAlpha, 0.0f, 1.0f) * 255)));
        SDL_BlitSurface(picture, nullptr, s, &r);
        SDL_SetSurfaceAlphaMod(picture, 255);
        glyphTop = inset + boxH;
        if (border > 0 && look.border.a > 0) {
            SDL_LockSurface(s);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    float d = RoundedBoxDistance(x + 0.5f - hx, y + 0.5f - hy, hx, hy, radius);
                    float ring =
                        std::clamp(0.5f - d, 0.0f, 1.0f) - std::clamp(0.5f - (d + border), 0.0f, 1.0f);
                    if (ring > 0) px[y * pitch + x] = Blend(px[y * pitch + x], look.border, ring);
                }
            }
            SDL_UnlockSurface(s);
        }
    }
    if (withGlyph) {
        float size = (look.glyphSize > 0 ? look.glyphSize : 0.55f * std::min(look.width, look.height)) * k;
        float textW = Fonts::Measure(look.glyph, size);
        if (textW > w * 0.9f) size *= w * 0.9f / textW;
        if (picture) size = std::min(size, (h - inset - glyphTop) * 0.95f);
        int top = 0;
        ++textRendered_;
        if (SDL_Surface* g = RenderLine(look.glyph, int(std::lround(size)), 0, ToSdl(look.glyphColor), top)) {
            int cy = picture ? int(glyphTop + (h - inset - glyphTop) / 2) : h / 2;
            BlitCentered(g, s, w / 2, cy);
            SDL_FreeSurface(g);
        }
    }
    return Store(std::move(key), std::move(family), float(w), s);
}

const SdlRenderer::Cached* SdlRenderer::TextTexture(const DrawItem& item, float& scale) {
    const DrawText& t = item.text;
    int px = std::clamp(int(std::lround(t.fontSize)), 4, 512);
    int outline = t.outline ? std::max(1, int(std::lround(t.outlineSize))) : 0;
    Color base{item.color.r, item.color.g, item.color.b, 1};
    // The family leaves out the sizes: a label zooming in a tween shows one texture scaled until its
    // size holds still. The wrap width counts in font sizes so that it scales with them.
    char buf[160];
    std::snprintf(
        buf, sizeof buf,
        "t\x1f%.1f\x1f%.0f\x1f%d\x1f%d%02x%02x%02x\x1f%d%02x%02x%02x\x1f%d%02x%02x%02x%02x%02x%02x\x1f",
        t.maxWidth / std::max(t.fontSize, 1.0f), t.spacingY / std::max(t.fontSize, 1.0f) * 100, int(t.align),
        int(t.colorTags), base.R8(), base.G8(), base.B8(), int(t.outline), t.outlineColor.R8(),
        t.outlineColor.G8(), t.outlineColor.B8(), int(t.gradient), t.gradientTop.R8(), t.gradientTop.G8(),
        t.gradientTop.B8(), t.gradientBottom.R8(), t.gradientBottom.G8(), t.gradientBottom.B8());
    std::string family = buf + t.text;
    std::snprintf(buf, sizeof buf, "\x1f%d\x1f%d\x1f%.0f\x1f%.0f", px, outline, t.maxWidth, t.spacingY);
    std::string key = family + buf;
    if (const Cached* c = Find(key, family, float(px))) {
        scale = float(px) / std::max(c->size, 1.0f);
        return c;
    }
    scale = 1;
    TTF_Font* font = Fonts::Get(px);
    if (!font) return nullptr;
    TextLayout layout = TextLayout::Build(t.text, base, float(px), t.maxWidth, t.spacingY, t.colorTags);
    int lineH = TTF_FontHeight(font);
    int step = lineH + int(std::lround(t.spacingY));
    std::vector<int> widths;
    int width = 0;
    // Room above and below for the letters of a taller face, alike on both sides so the text keeps
    // its centre.
    int pad = 0;
    for (const TextLine& line : layout.lines) {
        int lw = 0;
        for (const TextRun& run : line.runs) {
            lw += std::max(0, Fonts::Advance(run.text, px));
            for (const FaceRun& f : Fonts::Faces(run.text)) pad = std::max(pad, Fonts::Overhang(f.face, px));
        }
        widths.push_back(lw);
        width = std::max(width, lw);
    }
    int height = int(layout.lines.size()) * step - (layout.lines.empty() ? 0 : step - lineH) + 2 * pad;
    if (width == 0 || height == 0) return nullptr;
    SDL_Surface* out = NewSurface(width + 2 * outline, height + 2 * outline);
    SDL_Surface* fill = NewSurface(width + 2 * outline, height + 2 * outline);
    if (!out || !fill) {
        if (out) SDL_FreeSurface(out);
        if (fill) SDL_FreeSurface(fill);
        return nullptr;
    }
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        int x = outline;
        if (t.align == TextAlign::Center) x += (width - widths[i]) / 2;
        if (t.align == TextAlign::Right) x += width - widths[i];
        int y = outline + pad + int(i) * step;
        for (const TextRun& run : layout.lines[i].runs) {
            ++textRendered_;
            int top = 0;
            if (outline > 0) {
                if (SDL_Surface* o = RenderLine(run.text, px, outline, ToSdl(t.outlineColor), top)) {
                    Over(o, out, x - outline, y - outline - top);
                    SDL_FreeSurface(o);
                }
            }
            Color c =
                t.gradient && !run.tagged ? Color::White() : Color{run.color.r, run.color.g, run.color.b, 1};
            int advance = 0;
            if (SDL_Surface* g = RenderLine(run.text, px, 0, ToSdl(c), top)) {
                Over(g, fill, x, y - top);
                advance = std::max(0, Fonts::Advance(run.text, px));
                SDL_FreeSurface(g);
            }
            if (run.struck && advance > 0) {
                const int thickness = std::max(2, px / 14);
                SDL_Rect bar{x, y + lineH / 2 - thickness / 2, advance, thickness};
                SDL_FillRect(fill, &bar, SDL_MapRGBA(fill->format, c.R8(), c.G8(), c.B8(), 255));
            }
            x += advance;
        }
    }
    if (t.gradient) {
        // The gradient runs over each line's height, so every line shows it whole.
        SDL_LockSurface(fill);
        auto* p = static_cast<uint32_t*>(fill->pixels);
        int pitch = fill->pitch / 4;
        for (int y = 0; y < fill->h; ++y) {
            float f =
                std::clamp(float((y - outline - pad) % std::max(step, 1)) / std::max(lineH, 1), 0.0f, 1.0f);
            Color g = Lerp(t.gradientTop, t.gradientBottom, f) * base;
            for (int x = 0; x < fill->w; ++x) {
                uint32_t v = p[y * pitch + x];
                if ((v >> 24) == 0) continue;
                Color c{((v >> 16) & 0xFF) / 255.0f * g.r, ((v >> 8) & 0xFF) / 255.0f * g.g,
                        (v & 0xFF) / 255.0f * g.b, 1};
                p[y * pitch + x] =
                    (v & 0xFF000000u) | (uint32_t(c.R8()) << 16) | (uint32_t(c.G8()) << 8) | c.B8();
            }
        }
        SDL_UnlockSurface(fill);
    }
    Over(fill, out, 0, 0);
    SDL_FreeSurface(fill);
    return Store(std::move(key), std::move(family), float(px), out);
}

void SdlRenderer::DrawWhole(const Cached* texture, const Placement& at, const Color& color, bool flipX,
                            bool flipY) {
    SDL_Texture* tex = texture ? texture->texture : nullptr;
    if (allGeometry_) {
        DrawPolygon(renderer_, tex, at, color, flipX, flipY, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        return;
    }
    // Whole pixels, so that a texture made at its shown size is copied texel for texel: a size that
    // rounds to the texture's own is taken as it, or the copy would go through scaling.
    int x0 = int(std::lround(at.cx - at.w / 2)), y0 = int(std::lround(at.cy - at.h / 2));
    SDL_Rect dst{x0, y0, int(std::lround(at.cx + at.w / 2)) - x0, int(std::lround(at.cy + at.h / 2)) - y0};
    if (tex && std::lround(at.w) == texture->width && std::lround(at.h) == texture->height) {
        dst.w = texture->width;
        dst.h = texture->height;
    }
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_Color c = ToSdl(color);
    if (!tex) {
        if (at.angle != 0) {
            DrawPolygon(renderer_, nullptr, at, color, false, false, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
            return;
        }
        if (c.a != 255 && BlendOnTarget(dst, c)) return;
        SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &dst);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        Count(dst, c.a != 255);
        return;
    }
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    const bool blend = !(texture->opaque && c.a == 255 && at.angle == 0);
    const bool still = at.angle == 0 && !flipX && !flipY;
    const bool untinted = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    if (!wholeCopies_ && still && c.a == 255 && texture->cornerW > 0 && dst.w == texture->width &&
        dst.h == texture->height) {
        // A rounded panel: the solid cross is copied, only the four corners blended.
        const int w = dst.w, h = dst.h, cw = texture->cornerW, ch = texture->cornerH;
        auto part = [&](int x, int y, int pw, int ph, bool blended) {
            if (pw <= 0 || ph <= 0) return;
            const SDL_Rect src{x, y, pw, ph};
            const SDL_Rect to{dst.x + x, dst.y + y, pw, ph};
            if (blended && untinted && BlitOnTarget(texture, src, to)) return;
            SDL_SetTextureBlendMode(tex, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer_, tex, &src, &to);
            Count(to, blended);
        };
        part(0, ch, w, h - 2 * ch, false);
        part(cw, 0, w - 2 * cw, ch, false);
        part(cw, h - ch, w - 2 * cw, ch, false);
        for (const auto& [x, y] : {std::pair{0, 0}, {w - cw, 0}, {0, h - ch}, {w - cw, h - ch}})
            part(x, y, cw, ch, true);
        return;
    }
    SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (still && blend && untinted && !wholeCopies_ && dst.w == texture->width && dst.h == texture->height &&
        BlitOnTarget(texture, SDL_Rect{0, 0, dst.w, dst.h}, dst))
        return;
    if (still) {
        SDL_RenderCopy(renderer_, tex, nullptr, &dst);
        Count(dst, blend);
        return;
    }
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // SDL turns clockwise; our angles count counter-clockwise.
    SDL_RenderCopyEx(renderer_, tex, nullptr, &dst, -at.angle, nullptr, SDL_RendererFlip(flip));
}

bool SdlRenderer::OnTarget(const SDL_Rect& dst, SDL_Rect& shown) const {
    SDL_Rect viewport, clip;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_Rect bounds{0, 0, viewport.w, viewport.h};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_RenderGetClipRect(renderer_, &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return false;
    }
    if (!SDL_IntersectRect(&dst, &bounds, &shown)) return false;
    shown.x += viewport.x;
    shown.y += viewport.y;
    const SDL_Rect all{0, 0, surface_->w, surface_->h};
    return SDL_IntersectRect(&shown, &all, &shown);
}

bool SdlRenderer::BlendOnTarget(const SDL_Rect& dst, const SDL_Color& c) {
    // Only an offscreen target is a surface of ours; a window's renderer keeps its pixels.
    if (!surface_ || sdlBlends_ || surface_->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    SDL_Rect shown;
    if (OnTarget(dst, shown)) {
        SDL_RenderFlush(renderer_);  // what was drawn before goes under
        BlendFill(surface_, shown, c);
    }
    Count(dst, true);
    return true;
}

bool SdlRenderer::BlitOnTarget(const Cached* texture, const SDL_Rect& from, const SDL_Rect& to) {
    if (!kBlendsInVectors || !surface_ || sdlBlends_ || !texture->pixels || SDL_MUSTLOCK(texture->pixels) ||
        surface_->format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    SDL_Rect shown;
    if (OnTarget(to, shown)) {
        SDL_RenderFlush(renderer_);
        SDL_Rect viewport;
        SDL_RenderGetViewport(renderer_, &viewport);
        const SDL_Surface* src = texture->pixels;
        const int sx = from.x + shown.x - viewport.x - to.x, sy = from.y + shown.y - viewport.y - to.y;
        for (int row = 0; row < shown.h; ++row) {
            const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                              (sy + row) * src->pitch) +
                            sx;
            auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) +
                                                  (shown.y + row) * surface_->pitch) +
                      shown.x;
            BlendRow(s, d, shown.w);
        }
    }
    Count(to, true);
    return true;
}

void SdlRenderer::Count(const SDL_Rect& dst, bool blended) {
    SDL_Rect bounds{0, 0, 0, 0}, clip, shown;
    SDL_GetRendererOutputSize(renderer_, &bounds.w, &bounds.h);
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_RectEmpty(&clip)) SDL_IntersectRect(&bounds, &clip, &bounds);
    if (!SDL_IntersectRect(&dst, &bounds, &shown)) return;
    (blended ? pixels_.blended : pixels_.copied) += static_cast<long long>(shown.w) * shown.h;
}

bool SdlRenderer::SpriteUsesTexture(const DrawItem& item) const {
    const DrawSprite& s = item.sprite;
    if (!s.look || item.at.w < 0.5f || item.at.h < 0.5f || s.fillAmount <= 0) return false;
    return allGeometry_ || s.fillAmount < 1 || !SolidLook(*s.look);
}

void SdlRenderer::DrawSpriteItem(const DrawItem& item) {
    const DrawSprite& s = item.sprite;
    if (item.at.w < 0.5f || item.at.h < 0.5f) return;
    float f = std::clamp(s.fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (f >= 1 && !allGeometry_ && (!s.look || SolidLook(*s.look))) {
        // A clear fill (a full-screen tap catcher) would blend every pixel it covers to no effect.
        const Color color = s.look ? s.look->fill * item.color : item.color;
        if (color.A8() > 0) DrawWhole(nullptr, item.at, color, false, false);
        return;
    }
    const Cached* c = nullptr;
    if (SpriteUsesTexture(item)) c = SpriteTexture(*s.look, int(std::lround(item.at.w)), int(std::lround(item.at.h)));
    if (f >= 1) {
        DrawWhole(c, item.at, item.color, s.flipX, s.flipY);
        return;
    }
    // Partial and radial fills cut the quad, so they go through the triangles.
    DrawPolygon(renderer_, c ? c->texture : nullptr, item.at, item.color, s.flipX, s.flipY, FillShape(s));
}

void SdlRenderer::DrawTextItem(const DrawItem& item) {
    float scale = 1;
    const Cached* c = TextTexture(item, scale);
    if (!c) return;
    Placement at = item.at;
    float outline = item.text.outline ? std::max(1.0f, std::round(item.text.outlineSize)) : 0;
    float w = c->width * scale, h = c->height * scale;
    // Align the rendered text inside the label's box; rotation turns the box about its centre.
    float dx = 0;
    float boxW = item.at.w;
    if (item.text.align == TextAlign::Left) dx = (w - boxW) / 2 - outline;
    if (item.text.align == TextAlign::Right) dx = (boxW - w) / 2 + outline;
    float rad = -at.angle * std::numbers::pi_v<float> / 180.0f;
    at.cx += dx * std::cos(rad);
    at.cy += dx * std::sin(rad);
    at.w = w;
    at.h = h;
    DrawWhole(c, at, Color{1, 1, 1, item.color.a}, false, false);
}

void SdlRenderer::DrawBoxItem(const DrawItem& item) {
    DrawWhole(nullptr, item.at, item.color, false, false);
    if (!item.caption.empty()) {
        DrawItem label = item;
        label.kind = DrawItem::Kind::Text;
        label.color = Color{1, 1, 1, item.color.a};
        label.text = DrawText{};
        label.text.text = item.caption;
        label.text.colorTags = false;
        label.text.fontSize = std::clamp(std::min(item.at.w, item.at.h) * 0.3f, 10.0f, 48.0f);
        label.text.maxWidth = item.at.w;
        DrawTextItem(label);
    }
}

SdlRenderer::Rect SdlRenderer::Output() const {
    Rect r;
    SDL_GetRendererOutputSize(renderer_, &r.w, &r.h);
    return r;
}

SdlRenderer::Rect SdlRenderer::Screen() const {
    Rect out = Output();
    if (aspectW_ <= 0 || aspectH_ <= 0 || out.w <= 0 || out.h <= 0) return out;
    Rect r = out;
    // Wider than the aspect: bars left and right; taller: bars above and below.
    if (int64_t(out.w) * aspectH_ > int64_t(out.h) * aspectW_) {
        r.w = std::max(1, int(int64_t(out.h) * aspectW_ / aspectH_));
    } else {
        r.h = std::max(1, int(int64_t(out.w) * aspectH_ / aspectW_));
    }
    r.x = (out.w - r.w) / 2;
    r.y = (out.h - r.h) / 2;
    return r;
}

void SdlRenderer::KeepAspect(int width, int height) {
    aspectW_ = width;
    aspectH_ = height;
}

void SdlRenderer::WindowToScreen(float& x, float& y) const {
    // Mouse coordinates are in window points; the renderer may have more pixels (high DPI).
    Rect out = Output(), screen = Screen();
    int ww = out.w, wh = out.h;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    x = x * float(out.w) / std::max(ww, 1) - screen.x;
    y = y * float(out.h) / std::max(wh, 1) - screen.y;
}

void SdlRenderer::Draw(const DrawList& list) {
    ++frame_;
    Fonts::Trim(kFontsKept);
    Pictures::Trim(kPicturesKept);
    Rect screen = Screen();
    SDL_Rect viewport{screen.x, screen.y, screen.w, screen.h};
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    bool boxed = viewport.x != 0 || viewport.y != 0;
    if (boxed) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderSetViewport(renderer_, &viewport);
        SDL_SetRenderDrawColor(renderer_, list.background.R8(), list.background.G8(), list.background.B8(),
                               255);
        SDL_Rect all{0, 0, screen.w, screen.h};
        SDL_RenderFillRect(renderer_, &all);
    }
    const std::size_t cover = LastCover(list, screen.w, screen.h);
    if (!boxed && (allGeometry_ || cover == kNoCover)) {
        SDL_SetRenderDrawColor(renderer_, list.background.R8(), list.background.G8(), list.background.B8(),
                               255);
        SDL_RenderClear(renderer_);
    }
    bool clipped = false;
    const std::size_t first = cover == kNoCover ? 0 : cover;
    for (std::size_t i = first; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (item.color.a <= 0.002f) continue;
        if (item.clipped) {
            if (item.clip.w < 1 || item.clip.h < 1) continue;
            SDL_Rect r{int(std::floor(item.clip.x)), int(std::floor(item.clip.y)),
                       int(std::ceil(item.clip.w)), int(std::ceil(item.clip.h))};
            SDL_RenderSetClipRect(renderer_, &r);
            clipped = true;
        } else if (clipped) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            clipped = false;
        }
        switch (item.kind) {
            case DrawItem::Kind::Sprite:
                DrawSpriteItem(item);
                break;
            case DrawItem::Kind::Text:
                DrawTextItem(item);
                break;
            case DrawItem::Kind::Box:
                DrawBoxItem(item);
                break;
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderPresent(renderer_);
    lastPixels_ = pixels_;
    pixels_ = {};
    MakeHiddenTextures(list, first);
    Evict();
}

void SdlRenderer::MakeHiddenTextures(const DrawList& list, std::size_t end) {
    const auto until = std::chrono::steady_clock::now() + kHiddenTexturesPerFrame;
    for (std::size_t i = 0; i < end && std::chrono::steady_clock::now() < until; ++i) {
        const DrawItem& item = list.items[i];
        if (item.color.a <= 0.002f) continue;
        if (item.kind == DrawItem::Kind::Text) {
            float scale = 1;
            TextTexture(item, scale);
        } else if (item.kind == DrawItem::Kind::Sprite && SpriteUsesTexture(item)) {
            SpriteTexture(*item.sprite.look, int(std::lround(item.at.w)), int(std::lround(item.at.h)));
        }
    }
}

void SdlRenderer::Evict() {
    for (auto it = missed_.begin(); it != missed_.end();) {
        it = it->second < frame_ - 1 ? missed_.erase(it) : std::next(it);
    }
    for (auto it = familyMisses_.begin(); it != familyMisses_.end();) {
        it = it->second.last < frame_ - 1 ? familyMisses_.erase(it) : std::next(it);
    }
    if (cache_.size() <= kCacheSoftLimit) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > kCacheMaxAge || it->second.lastUsed < frame_ - 1) {
            SDL_DestroyTexture(it->second.texture);
            if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
            auto f = families_.find(it->second.family);
            if (f != families_.end()) {
                std::erase(f->second, &it->second);
                if (f->second.empty()) families_.erase(f);
            }
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

uint32_t SdlRenderer::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    SDL_LockSurface(surface_);
    uint32_t p = static_cast<const uint32_t*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
    SDL_UnlockSurface(surface_);
    return p & 0xFFFFFF;
}

bool SdlRenderer::SavePng(const std::string& path, std::string& error) {
    SDL_Surface* shot = surface_;
    SDL_Surface* read = nullptr;
    if (!shot) {
        int w = Width(), h = Height();
        read = NewSurface(w, h);
        if (!read || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, read->pixels,
                                          read->pitch) != 0) {
            error = std::string("screenshot: ") + SDL_GetError();
            if (read) SDL_FreeSurface(read);
            return false;
        }
        shot = read;
    }
    // The picture is opaque; drop the alpha the blending left in the target.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGB24, 0);
    int rc = opaque ? IMG_SavePNG(opaque, path.c_str()) : -1;
    if (rc != 0) error = "screenshot: cannot write " + path + ": " + IMG_GetError();
    if (opaque) SDL_FreeSurface(opaque);
    if (read) SDL_FreeSurface(read);
    return rc == 0;
}

}  // namespace volix::ui
