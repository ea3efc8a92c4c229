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
#include "ui/Widget.h"
#include "ui/Window.h"

namespace volix::engine {
class GameObject;
}

namespace volix::ui {

class UIRoot;
class InputField;
class BoxCollider;

// The tap area of an object in its own space: its collider's size, else its widget's rectangle,
// else the union of the widgets below it (a row whose root draws nothing).
LocalRect HitRect(const engine::GameObject& object);

// One per engine ("@UISystem", kept across scenes): steps the tweens, lays out and draws every
// widget tree, and routes taps and typed text to widgets.
class UISystem : public engine::Component {
public:
    static UISystem& Ins();
    UISystem();
    ~UISystem() override;

    TweenRunner& Tweens() { return tweens_; }
    // Every window made so far, and the ones shown.
    WindowStack& Windows() { return windows_; }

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
    // A screen point where a tap reaches the target through the hit test: one of a 5 by 5 grid
    // over the visible part of its tap area, off its centre and another one each call. False,
    // with why, when none does or less than half the grid does ("covered by PATH", "mostly
    // covered by PATH (5 of 25 points reach it)", "off screen", "collider off", "no tap area", …).
    bool TapPoint(const engine::GameObject& target, engine::Vector2& at, std::string& why);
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
    // A dropped-down list that goes at the next press outside `inside`, or once `inside` is
    // hidden: `away` runs once. One at a time; a newer one replaces it, `ClearTapAway` drops it.
    void SetTapAway(engine::GameObject& inside, std::function<void()> away);
    void ClearTapAway(const engine::GameObject& inside);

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
        // A shown modal window's backdrop: the whole screen.
        bool backdrop = false;
        bool clipped = false;
        ScreenRect clip;
    };
    struct Visit;
    // Every widget tree, collecting what to draw or (when not drawing) the tap areas.
    void WalkRoots(Visit& state, bool draw);
    void Walk(engine::GameObject& object, Visit& state, bool draw);
    void CollectHits(std::vector<Hit>& hits);
    bool Contains(const Hit& hit, float x, float y) const;
    engine::GameObject* HitIn(const std::vector<Hit>& hits, float x, float y) const;
    const UIRoot* RootOf(const engine::GameObject& object) const;

    TweenRunner tweens_;
    WindowStack windows_;
    Renderer* renderer_ = nullptr;
    bool suppressHits_ = false;
    // Which reaching grid point TapPoint hands out next.
    unsigned spot_ = 0;
    DrawList drawList_;
    // Kept from frame to frame so that a frame's walk allocates nothing once warmed up.
    std::unique_ptr<Visit> scratch_;

    engine::Handle<engine::GameObject> pressed_;
    engine::Handle<engine::GameObject> dragTarget_;
    engine::Vector2 pressAt_{}, lastAt_{};
    bool dragging_ = false;
    engine::Handle<engine::Component> focused_;
    engine::Handle<engine::GameObject> tapAwayInside_;
    std::function<void()> tapAway_;
    void RunTapAway();
};

}  // namespace volix::ui
