/*
 * Turns pointer, key and text input into calls on Clickable components and into state that others
 * poll. A screen point goes through the registered hit test to an object; Press remembers that
 * object, and MoveTo and Release send their events to it rather than to whatever lies under the
 * pointer by then. The path overloads of Click and Tap find their object through the current
 * engine instead. EndFrame wipes the flags, keys and text, so it has to come after the frame's
 * readers.
 */
#include "engine/Input.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace volix::engine {

GameObject* Input::HitAt(Vector2 point) const {
    return hitTest_ ? hitTest_(point) : nullptr;
}

bool Input::Dispatch(GameObject* target, const std::function<void(Clickable&)>& event) {
    if (target == nullptr || !target->ActiveInHierarchy()) return false;
    // Handles are collected before the first call because a handler may destroy components or the
    // object itself; target is not touched again once events start.
    std::vector<Handle<Component>> receivers;
    for (std::size_t i = 0; i < target->ComponentCount(); ++i) {
        Component* c = target->ComponentAt(i);
        if (dynamic_cast<Clickable*>(c) != nullptr) receivers.emplace_back(c);
    }
    bool any = false;
    for (const auto& handle : receivers) {
        Component* c = handle.Get();
        // An earlier receiver may have destroyed or disabled this one, so the check is made just
        // before its call.
        if (c == nullptr || !c->IsActiveAndEnabled()) continue;
        any = true;
        Engine::Guarded("input event", [&] { event(*dynamic_cast<Clickable*>(c)); });
    }
    return any;
}

void Input::Press(Vector2 point) {
    down_ = true;
    position_ = point;
    pressedThisFrame_ = true;
    GameObject* target = HitAt(point);
    pressed_ = target;
    Dispatch(target, [](Clickable& c) { c.OnPress(true); });
}

void Input::MoveTo(Vector2 point) {
    const Vector2 delta = point - position_;
    position_ = point;
    if (down_ && (delta.x != 0 || delta.y != 0)) {
        Dispatch(pressed_.Get(), [delta](Clickable& c) { c.OnDrag(delta); });
    }
}

void Input::Release(Vector2 point) {
    if (!down_) return;
    // Sends the last stretch of movement as a drag, which MoveTo does only while down_ is still
    // set.
    MoveTo(point);
    down_ = false;
    releasedThisFrame_ = true;
    GameObject* target = pressed_.Get();
    pressed_.Reset();
    Dispatch(target, [](Clickable& c) { c.OnPress(false); });
    // A tap counts as a click only when it ends on the object it began on.
    if (target != nullptr && HitAt(point) == target) Dispatch(target, [](Clickable& c) { c.OnClick(); });
}

void Input::Click(Vector2 point) {
    Press(point);
    Release(point);
}

bool Input::Click(std::string_view path) {
    Engine* engine = Engine::Current();
    GameObject* target = engine != nullptr ? engine->FindObject(path) : nullptr;
    if (target == nullptr) {
        LogWarning("click: no active object at " + std::string(path));
        return false;
    }
    // A handler may destroy the object between steps; Get then gives null and Dispatch does
    // nothing.
    Handle<GameObject> alive(target);
    const bool any = Dispatch(target, [](Clickable& c) { c.OnPress(true); });
    Dispatch(alive.Get(), [](Clickable& c) { c.OnPress(false); });
    Dispatch(alive.Get(), [](Clickable& c) { c.OnClick(); });
    if (!any) LogWarning("click: nothing at " + std::string(path) + " takes clicks");
    return any;
}

bool Input::Tap(std::string_view path) {
    Engine* engine = Engine::Current();
    GameObject* target = engine != nullptr ? engine->FindObject(path) : nullptr;
    if (target == nullptr) {
        tapFailure_ = "no active object at " + std::string(path);
        return false;
    }
    return Tap(*target);
}

bool Input::Tap(GameObject& target) {
    tapFailure_.clear();
    if (!tapper_) {
        tapFailure_ = "no hit test to tap through";
        return false;
    }
    std::string why;
    if (!tapper_(target, why)) {
        tapFailure_ = target.Path() + ": " + why;
        return false;
    }
    return true;
}

void Input::PressKey(Key key) {
    // One bit per key: Back sets 1, Backspace 2 and Return 4, so a repeat within the frame changes
    // nothing.
    keys_ |= 1u << static_cast<unsigned>(key);
}

bool Input::KeyPressedThisFrame(Key key) const {
    return (keys_ & (1u << static_cast<unsigned>(key))) != 0;
}

void Input::TypeText(std::string_view utf8) {
    text_ += utf8;
}

void Input::EndFrame() {
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    keys_ = 0;
    text_.clear();
}

}  // namespace volix::engine
