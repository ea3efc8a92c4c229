#pragma once

#include <string>
#include <string_view>

struct _TTF_Font;

namespace volix::ui {

// The game's one typeface (Debian's Nanum Gothic, which covers Hangul), opened per pixel size.
class Fonts {
public:
    // The font at a pixel size (clamped to 4..512), or none when the font file is missing.
    static _TTF_Font* Get(int pixelSize, int outline = 0);
    // Width in pixels of UTF-8 text at a size; an estimate when there is no font.
    static float Measure(std::string_view text, float pixelSize);
    static float LineHeight(float pixelSize);
    static bool Available();
    static const std::string& Path();
    static void CloseAll();
    // Closes the least recently used sizes beyond `keep` (zooming text opens many sizes). Call
    // between frames, never while holding a font.
    static void Trim(size_t keep);
    static size_t OpenCount();
};

}  // namespace volix::ui
