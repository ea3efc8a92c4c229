#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace volix::ui {

// The code point of a picture text: one emoji, optionally followed by the emoji presentation
// selector (U+FE0F). Zero when the text is anything else.
char32_t PictureCodePoint(std::string_view utf8);

// Colour pictures from Debian's emoji font. The font holds bitmaps of one size, so each picture is
// rendered once at that size and scaled from there; every scaled size is kept too.
class Pictures {
public:
    // The picture scaled to fit a box of `w` by `h` pixels, keeping its shape; the surface belongs
    // to the cache and lives until `Trim` or `Clear`. None when the font or the picture is missing
    // (logged once each).
    static SDL_Surface* Get(std::string_view picture, int w, int h);
    static bool Available();
    static const std::string& Path();
    // How many pictures were rendered from the font so far.
    static size_t GlyphRenders();
    // Drops the least recently used scaled pictures beyond `keep`. Call between frames.
    static void Trim(size_t keep);
    static void Clear();
};

}  // namespace volix::ui
