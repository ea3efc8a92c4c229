/*
 * Opens font faces through SDL_ttf on demand and decides which face draws each letter. One
 * process-wide cache holds the open fonts, the answers about which face has which letter, and the
 * letters no face has. Text is first cut into runs by face; a width is then the sum of the runs,
 * each measured in its own font. The first request for a font starts the library, and closing the
 * cache ends it in a way that lets a later request start it again. Fonts handed out belong to the
 * cache, so they are invalid once it is trimmed or closed.
 */
#include "ui/Fonts.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace volix::ui {

namespace {

// Faces for the letters the main one lacks, from Debian's fonts-dejavu-core and fonts-tlwg-loma-ttf.
constexpr const char* kFallbackPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/tlwg/Loma.ttf",
};
// Face 0 is the main font; face n above 0 is entry n - 1 of the fallback list.
constexpr int kFaces = 1 + int(std::size(kFallbackPaths));
// Metrics come from one reference size and scale linearly, so layout does not depend on zoom.
constexpr int kRef = 64;

// The path, the failure flags and the unprovided letters outlive Close; fonts and glyph answers do
// not.
struct FontCache {
    struct Open {
        TTF_Font* font = nullptr;
        long long lastUsed = 0;
    };
    std::map<std::array<int, 3>, Open> open;  // face, size, outline
    long long uses = 0;
    // Keeps a failed start from being retried and logged at every request; Close clears it.
    bool initTried = false;
    bool ready = false;
    // Set when a face fails to open. It also stops further attempts for that face at sizes not yet
    // open.
    std::array<bool, kFaces> missingLogged{};
    std::string path;
    // Which faces have a code point, a bit per face.
    std::unordered_map<char32_t, unsigned> provided;
    std::set<char32_t> unprovided;

    ~FontCache() { Close(); }
    void Close() {
        // The fonts have to be closed before TTF_Quit, which shuts down the library they depend
        // on.
        for (auto& [key, entry] : open) TTF_CloseFont(entry.font);
        open.clear();
        provided.clear();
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
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a Hangul syllable of
    // three bytes counts once.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The code point at `at`, and how many bytes it takes; a broken byte reads as itself.
char32_t Decode(std::string_view s, size_t at, size_t& length) {
    size_t next = at;
    char32_t cp = 0;
    if (!engine::NextCodePoint(s, next, cp)) cp = static_cast<unsigned char>(s[at]);
    length = next - at;
    return cp;
}

// Blanks, joiners and marks that sit on the letter before them: they stay in its face.
bool Clings(char32_t cp) {
    return cp <= 0x20 || cp == 0xA0 || (cp >= 0x300 && cp < 0x370) || cp == 0xE31 ||
           (cp >= 0xE34 && cp <= 0xE3A) || (cp >= 0xE47 && cp <= 0xE4E) || (cp >= 0x1AB0 && cp < 0x1B00) ||
           (cp >= 0x1DC0 && cp < 0x1E00) || (cp >= 0x200B && cp <= 0x200D) || (cp >= 0x20D0 && cp < 0x2100) ||
           (cp >= 0xFE00 && cp < 0xFE10) || (cp >= 0xFE20 && cp < 0xFE30);
}

const char* FacePath(int face) {
    return face == 0 ? Fonts::Path().c_str() : kFallbackPaths[face - 1];
}

// Bit n is set when face n has the letter, so a letter found only in face 1 gives 2, and 0 means
// no face has it. The first question about a letter may open every face at the reference size;
// after that the answer comes from the cache until Close.
unsigned ProvidedBy(char32_t cp) {
    FontCache& c = Cache();
    if (auto it = c.provided.find(cp); it != c.provided.end()) return it->second;
    unsigned bits = 0;
    for (int face = 0; face < kFaces; ++face) {
        TTF_Font* font = Fonts::Get(kRef, 0, face);
        if (font && TTF_GlyphIsProvided32(font, Uint32(cp))) bits |= 1u << face;
    }
    // Controls are never drawn, so none of them counts as missing.
    if (cp < 0x20) bits |= 1u;
    c.provided.emplace(cp, bits);
    return bits;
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

int Fonts::FaceCount() {
    return kFaces;
}

// The cache keeps ownership of the result, so callers must not close it. The size is clamped
// before the key is made, so requests for 600 and 512 pixels share one font.
_TTF_Font* Fonts::Get(int pixelSize, int outline, int face) {
    FontCache& c = Cache();
    if (!c.initTried) {
        c.initTried = true;
        c.ready = TTF_Init() == 0;  // counted, so it pairs with the quit below
        if (!c.ready) engine::LogError(std::string("ui: text: ") + TTF_GetError());
    }
    if (!c.ready || face < 0 || face >= kFaces) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 512);
    const std::array<int, 3> key{face, pixelSize, outline};
    if (auto it = c.open.find(key); it != c.open.end()) {
        // A running counter serves as the time of use; Trim only needs the order.
        it->second.lastUsed = ++c.uses;
        return it->second.font;
    }
    // Tested after the lookup, so sizes already open keep working even if the face failed to open
    // at another size.
    if (c.missingLogged[size_t(face)]) return nullptr;
    TTF_Font* font = TTF_OpenFont(FacePath(face), pixelSize);
    if (!font) {
        engine::LogError(std::string("ui: text: cannot open font ") + FacePath(face) + ": " + TTF_GetError());
        c.missingLogged[size_t(face)] = true;
        return nullptr;
    }
    // The outline is a setting of the font object itself. That is why it is part of the key: a
    // shared font would give plain text the outline too.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    c.open.emplace(key, FontCache::Open{font, ++c.uses});
    return font;
}

bool Fonts::Available() {
    return Get(16) != nullptr;
}

// The runs are views into the given text, which must outlive them. For "ab", a letter only face 1
// has, a blank and "c", the runs are "ab" in face 0, the letter with its blank in face 1 if that
// face has a blank, and "c" in face 0.
std::vector<FaceRun> Fonts::Faces(std::string_view text) {
    std::vector<FaceRun> runs;
    size_t start = 0;
    int current = -1;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        const char32_t cp = Decode(text, at, length);
        const unsigned bits = ProvidedBy(cp);
        int face = current;
        // A blank or mark skips the choice only while the current face can draw it; otherwise it
        // is assigned like a letter.
        if (current < 0 || !Clings(cp) || (bits & (1u << current)) == 0) {
            face = 0;
            if (bits == 0) {
                Cache().unprovided.insert(cp);
            } else {
                while ((bits & (1u << face)) == 0) ++face;
            }
            // A blank or mark no face has stays where it is rather than cutting the run.
            if (bits == 0 && current >= 0 && Clings(cp)) face = current;
        }
        // The value -1 means no run has begun, so the first letter opens one without pushing an
        // empty run.
        if (face != current) {
            if (current >= 0) runs.push_back({text.substr(start, at - start), current});
            start = at;
            current = face;
        }
        at += length;
    }
    if (current >= 0) runs.push_back({text.substr(start), current});
    return runs;
}

// Returns -1 when a run has no usable font or cannot be measured, which Measure takes as the sign
// to estimate.
int Fonts::Advance(std::string_view text, int pixelSize) {
    int width = 0;
    std::string s;
    for (const FaceRun& run : Faces(text)) {
        TTF_Font* font = Get(pixelSize, 0, run.face);
        if (!font) font = Get(pixelSize);
        if (!font) return -1;
        // SDL_ttf wants a terminated string, and a view into the middle of a text is not one.
        s.assign(run.text);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return -1;
        width += w;
    }
    return width;
}

float Fonts::Measure(std::string_view text, float pixelSize) {
    if (text.empty()) return 0;
    // A text 128 pixels wide at the reference size of 64 measures 40 at size 20. Without a font,
    // ten letters at size 20 are taken as 110.
    if (int w = Advance(text, kRef); w >= 0) return w * pixelSize / kRef;
    return Utf8Length(text) * pixelSize * 0.55f;
}

int Fonts::BaselineShift(int face, int pixelSize) {
    TTF_Font* main = Get(pixelSize);
    TTF_Font* font = Get(pixelSize, 0, face);
    if (!main || !font || face == 0) return 0;
    // The ascent is the distance from the top of a line to its baseline. With 30 for the main face
    // and 26 for this one, the result is 4: moved down that far, the two baselines are level.
    return TTF_FontAscent(main) - TTF_FontAscent(font);
}

int Fonts::Overhang(int face, int pixelSize) {
    TTF_Font* main = Get(pixelSize);
    TTF_Font* font = Get(pixelSize, 0, face);
    if (!main || !font || face == 0) return 0;
    // Descents are negative.
    return std::max(
        {0, TTF_FontAscent(font) - TTF_FontAscent(main), TTF_FontDescent(main) - TTF_FontDescent(font)});
}

float Fonts::LineHeight(float pixelSize) {
    if (TTF_Font* font = Get(kRef)) return TTF_FontHeight(font) * pixelSize / kRef;
    return pixelSize * 1.2f;
}

std::set<char32_t> Fonts::Unprovided() {
    return Cache().unprovided;
}

// Letters seen again later are recorded again, because Faces adds them on each pass even when the
// glyph answer is cached.
void Fonts::ForgetUnprovided() {
    Cache().unprovided.clear();
}

void Fonts::CloseAll() {
    Cache().Close();
}

// Each round closes the font with the lowest use count. The library stays started even with `keep`
// at 0.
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
