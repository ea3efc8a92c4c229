#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/Color.h"

namespace volix::engine {
class GameObject;
}

namespace volix::test {

// What a player would call a broken layout in the shown window(s), from the frame as it is drawn
// now (the check builds the draw list itself):
// - a visible label's text reaches outside its own box or is cut by a clip its box is inside;
// - a visible label's text lies outside its window (the screen, or the popup's board when the
//   window dims what is under it);
// - two visible labels' text rectangles overlap;
// - a picture drawn after a label covers its text;
// - a walkthrough's arrow lies on a label of any window under it.
// Each root is checked on its own, against its own widgets; a popup inside it (the parent of a
// full-screen dim) is a window of its own, checked apart from what its dim covers. Pairs on the
// commented list of intended overlays in LayoutCheck.cpp pass. Every failure names the window and
// the widget(s), by their paths below the root given.
std::vector<std::string> CheckLayout(const engine::GameObject& windowRoot);

// Where a widget is drawn in the frame as it is now, in screen pixels, uncut by clips: a label's
// glyphs with their colour, a picture's box with its fill as tinted, and the square a picture's glyph
// takes. None when the widget draws nothing.
struct Square {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct DrawnWidget : Square {
    bool label = false;
    bool cut = false;  // a clip takes part of it away
    ui::Color color;
    std::optional<Square> glyph;
};
std::optional<DrawnWidget> Drawn(const engine::GameObject& widget);
std::vector<std::string> CheckLayout(const std::vector<const engine::GameObject*>& windowRoots);

}  // namespace volix::test
