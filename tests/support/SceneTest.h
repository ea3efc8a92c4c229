#pragma once

#include <string>
#include <string_view>

#include "engine/GameObject.h"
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
    // Presses the back key for one frame.
    void PressBack();
    // Draws the next frame offscreen at 540 by 960 and saves it as PNG; false with the reason.
    bool Screenshot(const std::string& file, std::string& error);
};

}  // namespace volix::test
