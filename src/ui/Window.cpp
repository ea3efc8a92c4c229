/*
 * Tracks which windows are shown and puts the newest one in front of the others in its layer. A
 * window derives its state in Refresh from its registration, its object and its panel's alpha, and
 * SetShown passes only real changes on to the stack. There Changed numbers a newly shown window,
 * raises it and then tells the listeners. The stack holds handles that may go empty, so its
 * queries start from the windows still alive. A window has to be registered before its changes are
 * reported.
 */
#include "ui/Window.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "ui/Find.h"
#include "ui/UISystem.h"

namespace volix::ui {

namespace {

// Below this a panel draws nothing and takes no taps; the window counts as hidden.
constexpr float kShownAlpha = 0.001f;

const Panel* ParentPanel(const engine::GameObject& o) {
    // The search starts at the parent so that a window's own panel is never the answer. Raise
    // compares only windows with the same result here.
    const engine::GameObject* parent = o.Parent();
    return parent != nullptr ? parent->FindInParents<Panel>() : nullptr;
}

}  // namespace

int LayerBase(WindowLayer layer) {
    switch (layer) {
        case WindowLayer::Screen:
            return 100;
        case WindowLayer::Overlay:
            return 500;
        case WindowLayer::Popup:
            return 700;
    }
    return 100;
}

void Window::Read(PropReader& r) {
    r.String("key", key_);
    r.Enum("layer", layer_, kWindowLayerNames);
    r.Bool("modal", modal_);
    r.String("closeButton", closeButton_);
    r.String("onBackdrop", backdropEvent_);
}

void Window::Write(nlohmann::json& j) const {
    j["key"] = key_;
    j["layer"] = EnumName(layer_, kWindowLayerNames);
    j["modal"] = modal_;
    j["closeButton"] = closeButton_;
    j["onBackdrop"] = backdropEvent_;
}

engine::GameObject* Window::CloseButton() const {
    if (closeButton_.empty()) return nullptr;
    // Each "../" steps up a parent: a fold-out's catcher sits beside what it unfolds.
    const engine::GameObject* from = &GetGameObject();
    std::string_view path = closeButton_;
    // "../../Catcher" climbs two parents and then looks for "Catcher" from there. Running out of
    // parents ends the loop and gives null.
    while (path.starts_with("../") && from != nullptr) {
        from = from->Parent();
        path.remove_prefix(3);
    }
    return from != nullptr ? from->Find(std::string(path)) : nullptr;
}

Panel& Window::OwnPanel() {
    if (Panel* p = Get<Panel>()) return *p;
    return GetGameObject().Add<Panel>();
}

void Window::SetLayer(WindowLayer layer) {
    layer_ = layer;
    if (shown_) UISystem::Ins().Windows().Raise(*this);
}

// A window built shown was raised before its layout's layer was read.
void Window::OnBuilt() {
    if (shown_) UISystem::Ins().Windows().Raise(*this);
}

void Window::Hide() {
    GetGameObject().SetActive(false);
}

void Window::OnCreate() {
    // The order matters: the panel is there before a raise sets its depth, and SetShown reports to
    // the stack only once registered_ is true, so Refresh comes last.
    OwnPanel();
    UISystem::Ins().Windows().Register(*this);
    registered_ = true;
    Refresh();
}

void Window::OnActivate() {
    Refresh();
}

void Window::OnDeactivate() {
    SetShown(false);
}

void Window::OnDestroy() {
    // Hiding comes before unregistering, as SetShown stays silent towards the stack once
    // registered_ is false.
    SetShown(false);
    if (registered_) UISystem::Ins().Windows().Unregister(*this);
    registered_ = false;
}

void Window::OnClick() {
    onBackdrop.Invoke(*this);
    WindowStack& stack = UISystem::Ins().Windows();
    if (!backdropEvent_.empty() && stack.backdropEvent) stack.backdropEvent(*this, backdropEvent_);
}

void Window::Refresh() {
    const engine::GameObject& o = GetGameObject();
    // A window without a panel counts as opaque; an alpha of exactly 0.001 counts as hidden.
    const Panel* panel = Get<Panel>();
    SetShown(registered_ && IsActiveAndEnabled() && !o.IsDestroying() &&
             (panel == nullptr || panel->Alpha() > kShownAlpha));
}

void Window::SetShown(bool shown) {
    // Several callbacks may lead here for one change, and only the first gets past this line. The
    // flag is set before the stack is told, so listeners that ask Shown() see the new state.
    if (shown == shown_) return;
    shown_ = shown;
    if (registered_) UISystem::Ins().Windows().Changed(*this, shown);
}

std::vector<Window*> WindowStack::All() const {
    std::vector<Window*> all;
    for (const auto& h : windows_) {
        if (Window* w = h.Get()) all.push_back(w);
    }
    return all;
}

std::vector<Window*> WindowStack::Shown() const {
    std::vector<Window*> shown;
    for (Window* w : All()) {
        if (w->Shown()) shown.push_back(w);
    }
    // Layer first, then the order of showing, so the last entry is the front window that Top
    // returns.
    std::stable_sort(shown.begin(), shown.end(), [](const Window* a, const Window* b) {
        return std::tie(a->layer_, a->showSeq_) < std::tie(b->layer_, b->showSeq_);
    });
    return shown;
}

Window* WindowStack::Top() const {
    std::vector<Window*> shown = Shown();
    return shown.empty() ? nullptr : shown.back();
}

Window* WindowStack::Top(WindowLayer layer) const {
    Window* top = nullptr;
    for (Window* w : Shown()) {
        // Shown() runs from back to front, so the last match is the newest window of the layer.
        if (w->Layer() == layer) top = w;
    }
    return top;
}

Window* WindowStack::FindKey(std::string_view key) const {
    // Hidden windows count too. With duplicate keys the one registered first wins.
    for (Window* w : All()) {
        if (w->Key() == key) return w;
    }
    return nullptr;
}

void WindowStack::CloseAll(WindowLayer layer) {
    // Hiding a window runs listeners, which may hide or destroy others in the list. Handles and
    // the second Shown() check skip those. The newest window closes first.
    std::vector<engine::Handle<Window>> closing;
    for (Window* w : Shown()) {
        if (w->Layer() == layer) closing.emplace_back(w);
    }
    for (auto it = closing.rbegin(); it != closing.rend(); ++it) {
        if (Window* w = it->Get(); w && w->Shown()) w->Hide();
    }
}

int WindowStack::AddListener(Listener listener) {
    // Ids count up and are not reused, so an old id can't remove a later listener.
    listeners_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void WindowStack::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void WindowStack::Register(Window& w) {
    std::erase_if(windows_, [](const auto& h) { return !h; });
    windows_.emplace_back(&w);
}

void WindowStack::Unregister(Window& w) {
    std::erase_if(windows_, [&w](const auto& h) { return !h || h.Get() == &w; });
}

void WindowStack::Changed(Window& w, bool shown) {
    if (shown) {
        // Numbered and raised before the listeners run, so they find the window already in its new
        // place.
        w.showSeq_ = ++showSeq_;
        Raise(w);
    }
    engine::Handle<Window> alive(&w);
    // The copy lets a listener add or remove listeners during the loop; one removed meanwhile is
    // still called this time. The handle ends the loop if a listener destroys the window.
    auto copy = listeners_;
    for (const auto& [id, listener] : copy) {
        if (!alive) break;
        listener(w, shown);
    }
}

void WindowStack::Raise(Window& w) {
    if (w.Layer() == WindowLayer::Popup) RaiseAcrossRoots(w);
    const int base = LayerBase(w.Layer());
    const Panel* parent = ParentPanel(w.GetGameObject());
    // Only shown windows of the same layer and parent panel count. The first Screen window gets
    // depth 101; the next sees 101 - 100 = 1 and gets 102. Once both are hidden, the numbers start
    // at 101 again.
    int highest = 0;
    for (Window* other : All()) {
        if (other == &w || !other->Shown() || other->Layer() != w.Layer()) continue;
        if (ParentPanel(other->GetGameObject()) != parent) continue;
        if (const Panel* p = other->Get<Panel>()) highest = std::max(highest, p->Depth() - base);
    }
    w.OwnPanel().SetDepth(base + 1 + highest);
}

}  // namespace volix::ui

namespace volix::ui {

// Popups sit on roots of their own (the service popups) or inside the screen's root (the web
// view): the sorting order, compared before any panel depth, puts the newest above the others.
void WindowStack::RaiseAcrossRoots(Window& w) {
    // Starting one below the first value gives a lone popup exactly kPopupSortingFirst. Each newer
    // one goes one higher until the cap, which later popups then share.
    int highest = kPopupSortingFirst - 1;
    for (Window* other : All()) {
        if (other == &w || !other->Shown() || other->Layer() != WindowLayer::Popup) continue;
        if (const Panel* p = other->Get<Panel>()) highest = std::max(highest, p->SortingOrder());
    }
    w.OwnPanel().SetSortingOrder(std::min(highest + 1, kPopupSortingCap));
}

}  // namespace volix::ui
