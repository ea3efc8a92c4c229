#include "support/SceneTest.h"

#include <cstdlib>
#include <memory>

#include "GameServices.h"
#include "engine/Input.h"
#include "ui/Display.h"
#include "ui/Label.h"
#include "ui/UISystem.h"

namespace volix::test {

SceneTest::SceneTest() {
    ui::UISystem::Ins().SetScreenSize(1080, 1920);
    InstallGameServices(GetEngine());
    RegisterGameScenes(GetEngine());
}

engine::GameObject* SceneTest::At(std::string_view path) {
    // The scene's root by name, then the rest below it, inactive objects included.
    const std::size_t slash = path.find('/');
    engine::GameObject* root = GetEngine().FindObject(path.substr(0, slash));
    return slash == std::string_view::npos ? root : At(root, path.substr(slash + 1));
}

engine::GameObject* SceneTest::At(engine::GameObject* root, std::string_view path) {
    return root != nullptr ? root->Find(path) : nullptr;
}

namespace {
std::string TextOf(engine::GameObject* object, std::string_view path) {
    auto* label = object != nullptr ? object->Get<ui::Label>() : nullptr;
    return label != nullptr ? label->Text() : "<no label at " + std::string(path) + ">";
}
}  // namespace

std::string SceneTest::LabelText(std::string_view path) {
    return TextOf(At(path), path);
}

std::string SceneTest::LabelText(engine::GameObject* root, std::string_view path) {
    return TextOf(At(root, path), path);
}

bool SceneTest::IsActive(std::string_view path) {
    engine::GameObject* object = At(path);
    return object != nullptr && object->ActiveInHierarchy();
}

void SceneTest::PressBack() {
    GetEngine().GetInput().PressBack();
    StepFrames(1);
}

bool SceneTest::Screenshot(const std::string& file, std::string& error) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<ui::Display> display = ui::Display::OpenOffscreen(540, 960, error);
    if (display == nullptr) return false;
    display->Attach();
    StepFrames(1);
    const bool saved = display->SaveScreenshot(file, error);
    display->Detach();
    return saved;
}

}  // namespace volix::test
