#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "ui/Controls.h"
#include "ui/Widget.h"

namespace volix::ui {

class Panel;

// Drags the content of a clipping panel, with momentum, a spring back inside the window, a
// spring to any position, and centring on a child. Lives on the panel's object.
class ScrollView : public UiComponent {
public:
    enum class Movement { Horizontal, Vertical, Free };

    std::string_view Kind() const override { return "scrollView"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    Movement movement = Movement::Vertical;
    bool restrictWithinPanel = true;
    float momentumAmount = 1;  // 0 stops as soon as the drag ends
    float springStrength = 13;

    Event<> onDragFinished;
    Event<> onSpringFinished;
    // The content has come to rest after a drag or a spring: the glide ran out and any spring
    // back (or spring asked for) has arrived. Once per rest; a new press starts over.
    Event<> onStoppedMoving;

    // Moves the content by an amount in the parent's units (along the allowed axes).
    void MoveRelative(engine::Vector2 delta);
    // Puts the content's top (or left) edge at the window's top (or left) edge, at once.
    void ResetPosition();
    // Springs to a local position of this object; `done` runs when it gets there.
    void SpringTo(engine::Vector3 localPosition, float strength = 8, std::function<void()> done = {});
    // Springs so that the child's centre sits at the window's centre.
    void CenterOn(const engine::GameObject& child, float strength = 8);
    // Ends a glide or a spring where the content is now, without a rest event.
    void Stop();
    // Springs back inside the window when the content has left it; false when it is inside.
    bool RestrictWithinBounds(bool instant = false);
    bool IsSpringing() const { return springing_; }
    bool IsDragging() const { return dragging_; }
    engine::Vector2 Velocity() const { return velocity_; }

    // The content's bounds and the window, both in this object's space.
    LocalRect ContentBounds() const;
    LocalRect Window() const;

    // From the UI system's pointer routing. While switched off (SetEnabled(false)) a press starts
    // no drag and a drag moves nothing; a drag under way still ends with its release.
    void Press(bool pressed);
    void Drag(engine::Vector2 delta);

    void OnUpdate() override;

private:
    engine::Vector2 Allowed(engine::Vector2 d) const;
    engine::Vector2 ConstrainOffset() const;
    // One frame of momentum after a release; a spring back takes over past an edge.
    void Glide(float dt);
    Panel* GetPanel() const;

    bool dragging_ = false;
    engine::Vector2 frameDrag_{0, 0};
    engine::Vector2 velocity_{0, 0};
    bool springing_ = false;
    bool settling_ = false;  // moving on its own since a release or a spring; ends in onStoppedMoving
    engine::Vector3 springTarget_{};
    float springPower_ = 8;
    std::function<void()> springDone_;
};

}  // namespace volix::ui
