/*
 * Drives the game's scenes from tests: finds widgets by path, reads their labels, drags, presses
 * back and saves screenshots. The constructor sets a 1080 by 1920 screen and registers services
 * and scenes with the engine. Lookups go through At, which gives null for a missing object, and
 * the callers turn that into false or a placeholder text. Input goes through the UI or engine
 * input, with frames stepped so the game can react.
 */
#include "support/SceneTest.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "GameServices.h"
#include "engine/Input.h"
#include "ui/Controls.h"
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
    // For "A/B/C" this looks up "A" and then "B/C" below it; without a slash the whole path is the
    // root's name.
    engine::GameObject* root = GetEngine().FindObject(path.substr(0, slash));
    return slash == std::string_view::npos ? root : At(root, path.substr(slash + 1));
}

engine::GameObject* SceneTest::At(engine::GameObject* root, std::string_view path) {
    return root != nullptr ? root->Find(path) : nullptr;
}

namespace {
std::string TextOf(engine::GameObject* object, std::string_view path) {
    auto* label = object != nullptr ? object->Get<ui::Label>() : nullptr;
    // The placeholder carries the path, so a failed text comparison shows which label was missing.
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

bool SceneTest::Drag(std::string_view path, engine::Vector2 delta, int frames) {
    engine::GameObject* object = At(path);
    if (object == nullptr || !object->ActiveInHierarchy()) return false;
    ui::UISystem& ui = ui::UISystem::Ins();
    // The middle of the part of its touch area on screen when it has one, else its position.
    engine::Vector2 from = ui.WorldToScreen(*object, object->WorldPosition());
    if (const auto* area = object->Get<ui::BoxCollider>()) {
        const ui::LocalRect r = area->Rect();
        const engine::Vector2 a = ui.WorldToScreen(*object, object->LocalToWorld({r.x0, r.y0, 0}));
        const engine::Vector2 b = ui.WorldToScreen(*object, object->LocalToWorld({r.x1, r.y1, 0}));
        // Clamps both ends to the screen before averaging: a span from -200 to 400 on a width of
        // 1080 gives 200, not 100. Min and max accept the corners in either order.
        const auto mid = [](float p, float q, float size) {
            return (std::clamp(std::min(p, q), 0.0f, size) + std::clamp(std::max(p, q), 0.0f, size)) / 2;
        };
        from = {mid(a.x, b.x, float(ui.ScreenWidth())), mid(a.y, b.y, float(ui.ScreenHeight()))};
    }
    engine::GameObject* hit = ui.HitTest(from.x, from.y);
    // A hit on the object, its descendant or its ancestor counts; otherwise something else takes
    // the touch and nothing is pressed.
    if (hit == nullptr || !(hit == object || hit->IsChildOf(*object) || object->IsChildOf(*hit)))
        return false;
    frames = frames < 1 ? 1 : frames;
    ui.Press(from.x, from.y);
    // With delta.x 100 and 4 frames, the pointer moves to offsets 25, 50, 75 and 100, with one
    // frame stepped after each.
    for (int i = 1; i <= frames; ++i) {
        const float t = float(i) / float(frames);
        ui.Move(from.x + delta.x * t, from.y + delta.y * t);
        StepFrames(1);
    }
    ui.Release(from.x + delta.x, from.y + delta.y);
    return true;
}

void SceneTest::PressBack() {
    GetEngine().GetInput().PressBack();
    StepFrames(1);
}

bool SceneTest::Screenshot(const std::string& file, std::string& error) {
    // The final 0 keeps a driver already set in the environment.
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
