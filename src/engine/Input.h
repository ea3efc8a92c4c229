#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/Handle.h"
#include "engine/Vector.h"

namespace volix::engine {

class GameObject;

// Implemented by components that take touches (buttons, tiles, scroll views). Events go to
// every active one on the object that was hit.
class Clickable {
public:
    virtual ~Clickable() = default;
    virtual void OnPress(bool pressed) { (void)pressed; }
    virtual void OnClick() {}
    virtual void OnDrag(Vector2 delta) { (void)delta; }
};

enum class Key { Back, Backspace, Return };

// Touch, keys and text. Points are in the screen space the widget toolkit hit-tests in; the
// toolkit registers the hit test. Per-frame flags (pressed this frame, text typed this frame)
// last until the end of the frame.
class Input {
public:
    // The topmost object that takes a touch at the point, or null.
    using HitTest = std::function<GameObject*(Vector2 point)>;
    void SetHitTest(HitTest hitTest) { hitTest_ = std::move(hitTest); }
    // Taps the object where a finger could reach it; false with the reason when no point does.
    using Tapper = std::function<bool(GameObject& target, std::string& why)>;
    void SetTapper(Tapper tapper) { tapper_ = std::move(tapper); }

    void Press(Vector2 point);
    void MoveTo(Vector2 point);
    void Release(Vector2 point);
    void Click(Vector2 point);
    // Presses and releases the active object at the path ("UI Root/AnchorTop/Button"), as a tap
    // on it would; false when there is none or nothing on it takes clicks.
    bool Click(std::string_view path);
    // Taps the object at the path (or the object) by screen point, through the same hit test as
    // a finger: false when no point of it can be reached (covered, off screen, no collider) or
    // nothing on it takes clicks; `LastTapFailure()` then says why.
    bool Tap(std::string_view path);
    bool Tap(GameObject& target);
    const std::string& LastTapFailure() const { return tapFailure_; }

    void PressKey(Key key);
    void PressBack() { PressKey(Key::Back); }
    void TypeText(std::string_view utf8);

    // Whether more than one finger may touch at once; the desktop has one pointer either way.
    void SetMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }
    bool MultiTouchEnabled() const { return multiTouch_; }

    bool IsPointerDown() const { return down_; }
    Vector2 PointerPosition() const { return position_; }
    bool PressedThisFrame() const { return pressedThisFrame_; }
    bool ReleasedThisFrame() const { return releasedThisFrame_; }
    bool KeyPressedThisFrame(Key key) const;
    bool BackPressedThisFrame() const { return KeyPressedThisFrame(Key::Back); }
    const std::string& TextThisFrame() const { return text_; }

    // Called by the engine at the end of each frame.
    void EndFrame();

private:
    GameObject* HitAt(Vector2 point) const;
    static bool Dispatch(GameObject* target, const std::function<void(Clickable&)>& event);

    HitTest hitTest_;
    Tapper tapper_;
    std::string tapFailure_;
    bool down_ = false;
    bool multiTouch_ = true;
    Vector2 position_{};
    Handle<GameObject> pressed_;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    unsigned keys_ = 0;
    std::string text_;
};

}  // namespace volix::engine
