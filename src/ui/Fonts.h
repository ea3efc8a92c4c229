#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace volix::ui {

// A stretch of text that one face draws.
struct FaceRun {
    std::string_view text;
    int face = 0;
};

// The game's typeface (Debian's Nanum Gothic, which covers Hangul), opened per pixel size, and the
// faces that draw what it lacks (Vietnamese letters, Thai), tried in order.
class Fonts {
public:
    // The font of a face at a pixel size (clamped to 4..512), or none when its file is missing.
    static _TTF_Font* Get(int pixelSize, int outline = 0, int face = 0);
    // The text cut where the face that has the letters changes: each letter goes to the first face
    // that has it, blanks and marks stay with the letter before them. A letter no face has stays
    // with the main face (it draws as a box) and is remembered in `Unprovided`.
    static std::vector<FaceRun> Faces(std::string_view text);
    // Width in pixels of UTF-8 text at a size, each stretch in its face; an estimate when there is
    // no font.
    static float Measure(std::string_view text, float pixelSize);
    // Width in pixels of text at a whole pixel size, as the renderer lays its stretches side by side.
    static int Advance(std::string_view text, int pixelSize);
    // How far a face's baseline lies below the main face's at a pixel size, and how many pixels its
    // letters may reach above or below the main face's line.
    static int BaselineShift(int face, int pixelSize);
    static int Overhang(int face, int pixelSize);
    static float LineHeight(float pixelSize);
    static bool Available();
    static const std::string& Path();
    static int FaceCount();
    // Code points that were measured or drawn and that no face has.
    static std::set<char32_t> Unprovided();
    static void ForgetUnprovided();
    static void CloseAll();
    // Closes the least recently used sizes beyond `keep` (zooming text opens many sizes). Call
    // between frames, never while holding a font.
    static void Trim(size_t keep);
    static size_t OpenCount();
};

}  // namespace volix::ui
