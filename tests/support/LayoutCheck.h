#pragma once

#include <string>
#include <vector>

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
std::vector<std::string> CheckLayout(const std::vector<const engine::GameObject*>& windowRoots);

}  // namespace volix::test
