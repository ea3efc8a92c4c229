#pragma once

// Windows: a `Window` marks the object of a screen window, an overlay or a popup (layouts carry
// it as "window": {"key", "layer", "modal", "closeButton", "onBackdrop"}). Every window
// registers with `UISystem::Ins().Windows()`, a `WindowStack`, when it is made, shown or not. A
// window is shown while its object is active in the hierarchy and its own panel's alpha is above
// 0; the stack hears every edge (activation, deactivation, destruction, the panel's alpha
// crossing 0), keeps the shown windows in stacking order (`Shown()`, bottom first; `Top()`), and
// tells its listeners (`AddListener`) after each change. On show a window's panel is raised above
// every shown window of its layer under the same parent panel (bases: screen 100, overlay 500,
// popup 700), so the newest window draws and takes taps above the one that opened it; popups
// also stack by sorting order, so a popup of one root opens above a popup of another. A shown
// modal window takes every tap that reaches none of its own controls (its backdrop): nothing
// beneath it hears the tap, and the window's `onBackdrop` handlers run; a window that is not
// modal lets such taps through. `Find<T>()` reaches the
// T on a registered window, shown or not; `CloseAll(layer)` hides every shown window of a layer.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Input.h"
#include "ui/Event.h"
#include "ui/Widget.h"

namespace volix::engine {
class GameObject;
}

namespace volix::ui {

class Panel;
class WindowStack;

enum class WindowLayer { Screen, Overlay, Popup };
inline const std::initializer_list<std::string_view> kWindowLayerNames = {"screen", "overlay", "popup"};
// The panel depth a layer's windows stack from.
int LayerBase(WindowLayer layer);
// Shown popups also stack by sorting order, across roots, from the first order above the
// opening story's dialogue (5), so a question asked during the story (a retry) is answered at
// once, up to the cap.
inline constexpr int kPopupSortingFirst = 6;
inline constexpr int kPopupSortingCap = 9;

class Window : public UiComponent, public engine::Clickable {
public:
    std::string_view Kind() const override { return "window"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    // The navigation name of the window ("OPEN_OPTION_LANG"); may be empty.
    const std::string& Key() const { return key_; }
    void SetKey(std::string key) { key_ = std::move(key); }
    WindowLayer Layer() const { return layer_; }
    // A shown window moves to the top of its new layer.
    void SetLayer(WindowLayer layer);
    bool Modal() const { return modal_; }
    void SetModal(bool modal) { modal_ = modal; }
    // A child path of the window's own close button (each leading "../" a parent up), empty when it
    // has none.
    const std::string& CloseButtonPath() const { return closeButton_; }
    void SetCloseButtonPath(std::string path) { closeButton_ = std::move(path); }
    engine::GameObject* CloseButton() const;
    // The event name the layout gives a backdrop tap (the shell posts it); empty for none.
    const std::string& BackdropEvent() const { return backdropEvent_; }
    void SetBackdropEvent(std::string event) { backdropEvent_ = std::move(event); }
    // Run on a tap on the backdrop (a tap over the window that reaches none of its controls).
    Event<Window&> onBackdrop;

    bool Shown() const { return shown_; }
    // The window's own panel (added when the window's object has none).
    Panel& OwnPanel();
    // Hides the window (deactivates its object).
    void Hide();

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnClick() override;
    void OnBuilt() override;

    // Asks again whether the window is shown (the panel calls it when its alpha crosses 0).
    void Refresh();

private:
    friend class WindowStack;
    void SetShown(bool shown);
    std::string key_;
    WindowLayer layer_ = WindowLayer::Screen;
    bool modal_ = true;
    std::string closeButton_;
    std::string backdropEvent_;
    bool shown_ = false;
    bool registered_ = false;
    long long showSeq_ = 0;
};

class WindowStack {
public:
    // Every registered window, shown or not, in registration order.
    std::vector<Window*> All() const;
    // Shown windows in stacking order, bottom first.
    std::vector<Window*> Shown() const;
    Window* Top() const;
    // The topmost shown window of a layer, or none.
    Window* Top(WindowLayer layer) const;
    // The first registered window whose object carries a T (shown or not).
    template <class T>
    T* Find() const {
        for (Window* w : All()) {
            if (T* t = w->GetGameObject().template Get<T>()) return t;
        }
        return nullptr;
    }
    // The registered window of that key, shown or not.
    Window* FindKey(std::string_view key) const;
    // Hides every shown window of the layer, topmost first.
    void CloseAll(WindowLayer layer);

    // Told after every change of the shown windows (a window shown or hidden).
    using Listener = std::function<void(Window& changed, bool shown)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);
    // Told when a backdrop with an event name is tapped; the shell posts the event.
    std::function<void(Window&, const std::string& event)> backdropEvent;

    void Register(Window& w);
    void Unregister(Window& w);
    void Changed(Window& w, bool shown);
    // Puts a shown window's panel above the shown windows of its layer under the same parent panel.
    void Raise(Window& w);

private:
    void RaiseAcrossRoots(Window& w);
    std::vector<engine::Handle<Window>> windows_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 0;
    long long showSeq_ = 0;
};

}  // namespace volix::ui
