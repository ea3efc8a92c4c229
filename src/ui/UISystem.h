#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Vector.h"
#include "ui/Renderer.h"
#include "ui/Tween.h"

namespace volix::engine {
class GameObject;
}

namespace volix::ui {

class UIRoot;
class InputField;
class BoxCollider;

// One per engine ("@UISystem", kept across scenes): steps the tweens, lays out and draws every
// widget tree, and routes taps and typed text to widgets.
class UISystem : public engine::Component {
public:
    static UISystem& Ins();
    UISystem();
    ~UISystem() override;

    TweenRunner& Tweens() { return tweens_; }

    // The screen the widget roots fit to, in pixels: the engine's screen (the window, the
    // screenshot, or the headless default).
    void SetScreenSize(int width, int height);
    int ScreenWidth() const;
    int ScreenHeight() const;

    // Draws every frame into this renderer when set; headless runs leave it empty.
    void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* GetRenderer() const { return renderer_; }

    // Anchors, grids, tables and label sizes, then the draw list. Runs every frame.
    void Layout();
    const DrawList& BuildDrawList();
    const DrawList& LastDrawList() const { return drawList_; }

    // World to screen pixels (y down) and back, through the root the object belongs to.
    engine::Vector2 WorldToScreen(const engine::GameObject& inTree, engine::Vector3 world) const;
    engine::Vector3 ScreenToWorld(const engine::GameObject& inTree, engine::Vector2 screen) const;

    // The object whose enabled collider is topmost under a screen point, or none. The engine's
    // Input asks this for every touch.
    engine::GameObject* HitTest(float x, float y);
    // Touches in screen pixels, through the engine's Input (which tells the objects' Clickable
    // components); a press that travels past the drag threshold drags the scroll view it is in
    // and is no click.
    void Press(float x, float y);
    void Move(float x, float y);
    void Release(float x, float y);
    void Click(float x, float y);
    // Delivers a click straight to the object (tests, tutorials); false when it takes no taps.
    bool ClickObject(engine::GameObject& target);
    engine::GameObject* PressedObject() const { return pressed_.Get(); }

    // Typed text for the focused input field.
    void Focus(InputField* field);
    InputField* Focused() const;
    void TypeText(std::string_view utf8);
    void Backspace();
    void Submit();

    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    // Pixels a press may travel before it becomes a drag instead of a click.
    static constexpr float kDragThreshold = 12;

private:
    struct Hit {
        engine::Handle<engine::GameObject> object;
        engine::Handle<BoxCollider> collider;
        long long panelKey = 0;
        int depth = 0;
        int sequence = 0;
        bool clipped = false;
        ScreenRect clip;
    };
    struct Visit;
    // Every widget tree, collecting what to draw or (when not drawing) the tap areas.
    void WalkRoots(Visit& state, bool draw);
    void Walk(engine::GameObject& object, Visit& state, bool draw);
    void CollectHits(std::vector<Hit>& hits);
    const UIRoot* RootOf(const engine::GameObject& object) const;

    TweenRunner tweens_;
    Renderer* renderer_ = nullptr;
    bool suppressHits_ = false;
    DrawList drawList_;
    // Kept from frame to frame so that a frame's walk allocates nothing once warmed up.
    std::unique_ptr<Visit> scratch_;

    engine::Handle<engine::GameObject> pressed_;
    engine::Handle<engine::GameObject> dragTarget_;
    engine::Vector2 pressAt_{}, lastAt_{};
    bool dragging_ = false;
    engine::Handle<engine::Component> focused_;
};

}  // namespace volix::ui
