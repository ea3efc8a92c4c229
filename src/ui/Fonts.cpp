#include "ui/Fonts.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "engine/Log.h"

namespace volix::ui {

namespace {

struct FontCache {
    struct Open {
        TTF_Font* font = nullptr;
        long long lastUsed = 0;
    };
    std::map<std::pair<int, int>, Open> open;
    long long uses = 0;
    bool initTried = false;
    bool ready = false;
    bool missingLogged = false;
    std::string path;

    ~FontCache() { Close(); }
    void Close() {
        for (auto& [key, entry] : open) TTF_CloseFont(entry.font);
        open.clear();
        if (ready) TTF_Quit();
        ready = false;
        initTried = false;
    }
};

FontCache& Cache() {
    static FontCache cache;
    return cache;
}

int Utf8Length(std::string_view text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

const std::string& Fonts::Path() {
    FontCache& c = Cache();
    if (c.path.empty()) {
        const char* env = std::getenv("VOLIX_FONT");
        c.path = env ? env : "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    }
    return c.path;
}

_TTF_Font* Fonts::Get(int pixelSize, int outline) {
    FontCache& c = Cache();
    if (!c.initTried) {
        c.initTried = true;
        c.ready = TTF_Init() == 0;  // counted, so it pairs with the quit below
        if (!c.ready) engine::LogError(std::string("ui: text: ") + TTF_GetError());
    }
    if (!c.ready) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 512);
    auto key = std::make_pair(pixelSize, outline);
    if (auto it = c.open.find(key); it != c.open.end()) {
        it->second.lastUsed = ++c.uses;
        return it->second.font;
    }
    TTF_Font* font = TTF_OpenFont(Path().c_str(), pixelSize);
    if (!font) {
        if (!c.missingLogged)
            engine::LogError("ui: text: cannot open font " + Path() + ": " + TTF_GetError());
        c.missingLogged = true;
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    c.open.emplace(key, FontCache::Open{font, ++c.uses});
    return font;
}

bool Fonts::Available() {
    return Get(16) != nullptr;
}

float Fonts::Measure(std::string_view text, float pixelSize) {
    if (text.empty()) return 0;
    // Metrics come from one reference size and scale linearly, so layout does not depend on zoom.
    constexpr int kRef = 64;
    float scale = pixelSize / kRef;
    if (TTF_Font* font = Get(kRef)) {
        int w = 0, h = 0;
        std::string s(text);
        if (TTF_SizeUTF8(font, s.c_str(), &w, &h) == 0) return w * scale;
    }
    return Utf8Length(text) * pixelSize * 0.55f;
}

float Fonts::LineHeight(float pixelSize) {
    constexpr int kRef = 64;
    if (TTF_Font* font = Get(kRef)) return TTF_FontHeight(font) * pixelSize / kRef;
    return pixelSize * 1.2f;
}

void Fonts::CloseAll() {
    Cache().Close();
}

void Fonts::Trim(size_t keep) {
    FontCache& c = Cache();
    while (c.open.size() > keep) {
        auto oldest = c.open.begin();
        for (auto it = c.open.begin(); it != c.open.end(); ++it) {
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        }
        TTF_CloseFont(oldest->second.font);
        c.open.erase(oldest);
    }
}

size_t Fonts::OpenCount() {
    return Cache().open.size();
}

}  // namespace volix::ui
