#pragma once

#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "support/EngineTest.h"

namespace volix::test {

// A headless engine set up as the program sets itself up (the game's services installed, its
// scenes registered, the 1080 by 1920 screen), to load a scene and use it as a player would.
// Paths start at a scene's root object ("UI Root/AnchorTop/LabelTime"); the forms with a root
// take a path below that object.
class SceneTest : public EngineTest {
protected:
    SceneTest();

    engine::GameObject* At(std::string_view path);
    engine::GameObject* At(engine::GameObject* root, std::string_view path);
    // The label's text, or "<no label at PATH>" so a failed comparison names the path.
    std::string LabelText(std::string_view path);
    std::string LabelText(engine::GameObject* root, std::string_view path);
    // Active in the hierarchy; false when nothing is at the path.
    bool IsActive(std::string_view path);
    // Drags from the middle of the active object at the path by a distance in screen pixels (the
    // 1080 by 1920 screen, y down), as the window hands a mouse drag to the widgets: a press, a
    // move each frame over `frames` frames, a release. False when nothing is at the path or the
    // press lands on something else (a popup over it). The scroll view under the press moves;
    // the steps after the release are the caller's.
    bool Drag(std::string_view path, engine::Vector2 delta, int frames = 8);
    // Presses the back key for one frame.
    void PressBack();
    // Draws the next frame offscreen at 540 by 960 and saves it as PNG; false with the reason.
    bool Screenshot(const std::string& file, std::string& error);
};

}  // namespace volix::test
