/*
 * Scrolls by moving the panel's own object and shifting its clip window and touch area back by the
 * same distance, so the content slides beneath a window that stays put. Press and Drag feed the
 * finger's movement in, and OnUpdate turns it into a velocity, then runs a spring or a glide after
 * the release. Both end in MoveRelative, and ConstrainOffset tells how far the content is from a
 * permitted place. The settling flag is raised by a release or a spring and lowered at rest, which
 * makes the rest event fire once.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "ui/Layout.h"

namespace volix::ui {

namespace {
// The order must follow the Movement enum, because the position in this list is cast to the enum
// value and back.
const std::initializer_list<std::string_view> kMovementNames = {"horizontal", "vertical", "free"};
// Offsets below this count as inside the window, and a spring this close to its target jumps onto
// it.
constexpr float kSnapDistance = 0.5f;
constexpr float kStopSpeed = 5;  // units per second
}  // namespace

Panel* ScrollView::GetPanel() const {
    return Get<Panel>();
}

engine::Vector2 ScrollView::Allowed(engine::Vector2 d) const {
    if (movement == Movement::Horizontal) d.y = 0;
    if (movement == Movement::Vertical) d.x = 0;
    return d;
}

void ScrollView::MoveRelative(engine::Vector2 delta) {
    delta = Allowed(delta);
    engine::GameObject& go = GetGameObject();
    engine::Vector3 p = go.LocalPosition();
    go.SetLocalPosition({p.x + delta.x, p.y + delta.y, p.z});
    // The window stays where it was on screen, and so does the touch area on this object: moving
    // it with the content would carry it out of the window, and no press there would scroll again.
    engine::Vector3 s = go.LocalScale();
    // The position is in the parent's units but the clip offset and collider centre are in this
    // object's, hence the division: at scale 2, a move of 10 shifts them by -5. A zero scale
    // divides by 1 instead.
    engine::Vector2 back{-delta.x / (s.x != 0 ? s.x : 1), -delta.y / (s.y != 0 ? s.y : 1)};
    if (Panel* panel = GetPanel()) {
        engine::Vector2 o = panel->ClipOffset();
        panel->SetClipOffset({o.x + back.x, o.y + back.y});
    }
    if (BoxCollider* area = Get<BoxCollider>()) {
        engine::Vector2 c = area->Center();
        area->SetCenter({c.x + back.x, c.y + back.y});
    }
}

LocalRect ScrollView::Window() const {
    if (const Panel* panel = GetPanel()) return panel->ClipRect();
    return {};
}

LocalRect ScrollView::ContentBounds() const {
    engine::GameObject& go = GetGameObject();
    LocalRect out;
    bool any = false;
    for (size_t i = 0; i < go.ChildCount(); ++i) {
        const engine::GameObject* c = go.Child(i);
        if (!c->ActiveSelf() || c->IsDestroying()) continue;
        LocalRect b = CalculateBounds(go, *c);
        // Children without any extent are skipped so that they do not stretch the bounds to where
        // they stand.
        if (b.Width() <= 0 && b.Height() <= 0) continue;
        if (!any) {
            out = b;
            any = true;
        } else {
            out = {std::min(out.x0, b.x0), std::min(out.y0, b.y0), std::max(out.x1, b.x1),
                   std::max(out.y1, b.y1)};
        }
    }
    return out;
}

// Returns the move that brings the content back, in the parent's units, or zero when it is in
// place or empty. Example: with a window from y 0 to 100 and content from -150 to 60, the content
// is taller but its top falls short, so the offset is 40, or 80 at scale 2.
engine::Vector2 ScrollView::ConstrainOffset() const {
    LocalRect c = ContentBounds();
    LocalRect w = Window();
    if (c.Width() <= 0 && c.Height() <= 0) return {0, 0};
    engine::Vector2 off{0, 0};
    // Content smaller than the window keeps to its top (or left) edge; larger content fills it.
    if (c.Width() <= w.Width()) {
        off.x = w.x0 - c.x0;
    } else if (c.x0 > w.x0) {
        off.x = w.x0 - c.x0;
    } else if (c.x1 < w.x1) {
        off.x = w.x1 - c.x1;
    }
    if (c.Height() <= w.Height()) {
        off.y = w.y1 - c.y1;
    } else if (c.y1 < w.y1) {
        off.y = w.y1 - c.y1;
    } else if (c.y0 > w.y0) {
        off.y = w.y0 - c.y0;
    }
    // The offset is in this object's space; the move happens in the parent's.
    engine::Vector3 s = GetGameObject().LocalScale();
    return Allowed({off.x * s.x, off.y * s.y});
}

bool ScrollView::RestrictWithinBounds(bool instant) {
    engine::Vector2 off = ConstrainOffset();
    if (std::abs(off.x) < kSnapDistance && std::abs(off.y) < kSnapDistance) return false;
    if (instant) {
        MoveRelative(off);
        return true;
    }
    engine::Vector3 p = GetGameObject().LocalPosition();
    SpringTo({p.x + off.x, p.y + off.y, p.z}, springStrength);
    return true;
}

// All motion is cancelled first, otherwise the next update would carry the content away again.
// Clearing the settling flag also means no rest event follows.
void ScrollView::ResetPosition() {
    springing_ = false;
    settling_ = false;
    velocity_ = {0, 0};
    LocalRect c = ContentBounds();
    LocalRect w = Window();
    engine::Vector3 s = GetGameObject().LocalScale();
    MoveRelative({(w.x0 - c.x0) * s.x, (w.y1 - c.y1) * s.y});
}

// Replaces the spring under way, if any; its callback is dropped without being run. The velocity
// is cleared so that no glide follows the arrival.
void ScrollView::SpringTo(engine::Vector3 localPosition, float strength, std::function<void()> done) {
    springing_ = true;
    settling_ = true;
    springTarget_ = localPosition;
    springPower_ = strength;
    springDone_ = std::move(done);
    velocity_ = {0, 0};
}

void ScrollView::CenterOn(const engine::GameObject& child, float strength) {
    engine::GameObject& go = GetGameObject();
    engine::Vector3 at = go.WorldToLocal(child.WorldPosition());
    engine::Vector2 mid = Window().Center();
    engine::Vector3 s = go.LocalScale();
    // The distance is measured in this object's space and scaled to the parent's, where the spring
    // target lives.
    engine::Vector2 d = Allowed({(mid.x - at.x) * s.x, (mid.y - at.y) * s.y});
    engine::Vector3 p = go.LocalPosition();
    SpringTo({p.x + d.x, p.y + d.y, p.z}, strength);
}

void ScrollView::Stop() {
    springing_ = false;
    settling_ = false;
    springDone_ = nullptr;
    velocity_ = {0, 0};
}

void ScrollView::Press(bool pressed) {
    if (pressed) {
        if (!IsEnabled()) return;
        dragging_ = true;
        // Catching moving content also withdraws the pending rest event, which then waits for the
        // next release to settle.
        springing_ = false;
        settling_ = false;
        velocity_ = {0, 0};
        frameDrag_ = {0, 0};
        return;
    }
    // A release whose press was refused while disabled ends here and raises no event.
    if (!dragging_) return;
    dragging_ = false;
    settling_ = true;
    velocity_ = velocity_ * momentumAmount;
    onDragFinished.Invoke();
    // With no momentum the velocity is zero and Glide would do nothing, so the spring back has to
    // start here.
    if (restrictWithinPanel && momentumAmount <= 0) RestrictWithinBounds();
}

void ScrollView::Drag(engine::Vector2 delta) {
    if (!IsEnabled()) return;
    delta = Allowed(delta);
    // Several drags may arrive between two updates; their sum becomes one velocity sample.
    frameDrag_ = frameDrag_ + delta;
    MoveRelative(delta);
}

void ScrollView::OnUpdate() {
    // Scrolling follows the finger, not the game clock, so it runs in real time.
    float dt = engine::Time::UnscaledDeltaTime();
    if (dt <= 0) return;
    engine::GameObject& go = GetGameObject();
    if (dragging_) {
        engine::Vector2 v = frameDrag_ * (1 / dt);
        // Averages the new sample with the old velocity: a steady 10 units per 0.02 s is 500 units
        // per second, giving 250 after one frame and 375 after two. A finger held still halves the
        // velocity each frame, so a pause before the release kills the throw.
        velocity_ = velocity_ * 0.5f + v * 0.5f;
        frameDrag_ = {0, 0};
        return;
    }
    if (springing_) {
        engine::Vector3 p = go.LocalPosition();
        // The exponential makes the approach independent of frame rate: strength 13 over 0.1 s
        // covers about 73% of the remaining distance, in one step or in two halves.
        float k = 1 - std::exp(-springPower_ * dt);
        engine::Vector3 next = p + (springTarget_ - p) * k;
        if ((springTarget_ - next).Length() < kSnapDistance) next = springTarget_;
        MoveRelative({next.x - p.x, next.y - p.y});
        if (next == springTarget_) {
            springing_ = false;
            // Taken out of the member before the call, because the callback may start another
            // spring that stores its own.
            std::function<void()> done = std::move(springDone_);
            springDone_ = nullptr;
            if (done) done();
            onSpringFinished.Invoke();
        }
    } else {
        Glide(dt);
    }
    // A handler above may have started another spring or a drag: the rest comes after that.
    if (settling_ && !dragging_ && !springing_ && velocity_.x == 0 && velocity_.y == 0) {
        settling_ = false;
        onStoppedMoving.Invoke();
    }
}

void ScrollView::Glide(float dt) {
    float speed = std::sqrt(velocity_.x * velocity_.x + velocity_.y * velocity_.y);
    if (speed > kStopSpeed) {
        MoveRelative(velocity_ * dt);
        // The speed decays by a factor of e nine times per second, so a release at 900 units per
        // second coasts roughly 100 units.
        velocity_ = velocity_ * std::exp(-9 * dt);
        if (restrictWithinPanel) {
            engine::Vector2 off = ConstrainOffset();
            // Past an edge the momentum gives way to the spring back.
            if (std::abs(off.x) >= kSnapDistance || std::abs(off.y) >= kSnapDistance) {
                velocity_ = {0, 0};
                RestrictWithinBounds();
            }
        }
    } else if (speed > 0) {
        // Exactly zero is what the rest check in OnUpdate tests for. If the content needs a spring
        // back, that spring postpones the rest event until it arrives.
        velocity_ = {0, 0};
        if (restrictWithinPanel) RestrictWithinBounds();
    }
}

void ScrollView::Read(PropReader& r) {
    r.Enum("movement", movement, kMovementNames);
    r.Bool("restrictWithinPanel", restrictWithinPanel);
    r.Float("momentumAmount", momentumAmount);
    r.Float("springStrength", springStrength);
}

void ScrollView::Write(nlohmann::json& j) const {
    j["movement"] = EnumName(movement, kMovementNames);
    j["restrictWithinPanel"] = restrictWithinPanel;
    j["momentumAmount"] = momentumAmount;
    j["springStrength"] = springStrength;
}

}  // namespace volix::ui
