/*
 * Finds an object by its path and changes one thing on it, so that callers need no null checks of
 * their own. The versions that take a root and a path resolve it through At, then look for the
 * component they need; the others start from a pointer or handle and skip the lookup. A step that
 * finds no target leaves everything as it was.
 */
#include "ui/WidgetSteps.h"

#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"

namespace volix::ui::WidgetSteps {

using engine::GameObject;

GameObject* At(const GameObject* root, std::string_view path) {
    if (root == nullptr) return nullptr;
    // The root arrives const but is handed back writable, as the steps below change the objects
    // they reach.
    if (path.empty()) return const_cast<GameObject*>(root);
    return FindObject(root, path);
}

void SetText(const GameObject* root, std::string_view path, const std::string& text) {
    if (GameObject* go = At(root, path))
        if (auto* label = go->Get<Label>()) label->SetText(text);
}

void SetText(Label* label, const std::string& text) {
    if (label != nullptr) label->SetText(text);
}

void SetText(const engine::Handle<Label>& label, const std::string& text) {
    SetText(label.Get(), text);
}

std::string TextOf(const GameObject* root, std::string_view path) {
    if (GameObject* go = At(root, path))
        if (auto* label = go->Get<Label>()) return label->Text();
    // A missing label and a label with no text give the same empty string, so a caller can't tell
    // them apart by this result.
    return {};
}

Sprite* SetSprite(const GameObject* root, std::string_view path, const std::string& atlas,
                  const std::string& name) {
    GameObject* go = At(root, path);
    Sprite* sprite = go != nullptr ? go->Get<Sprite>() : nullptr;
    if (sprite == nullptr) return nullptr;
    if (!atlas.empty()) sprite->SetAtlas(atlas);
    sprite->SetSpriteName(name);
    return sprite;
}

Sprite* SetSpriteSized(const GameObject* root, std::string_view path, const std::string& atlas,
                       const std::string& name) {
    Sprite* sprite = SetSprite(root, path, atlas, name);
    // Sizing comes last because it takes the natural size, which for a sprite is that of the
    // picture just set.
    if (sprite != nullptr) sprite->MakePixelPerfect();
    return sprite;
}

void SetAlpha(const GameObject* root, std::string_view path, float alpha) {
    if (GameObject* go = At(root, path))
        if (auto* widget = go->Get<Widget>()) widget->SetAlpha(alpha);
}

void SetColor(const GameObject* root, std::string_view path, const Color& color) {
    // Replaces the whole color, alpha included, so an alpha set earlier is lost.
    if (GameObject* go = At(root, path))
        if (auto* widget = go->Get<Widget>()) widget->SetColor(color);
}

void SetActive(const GameObject* root, std::string_view path, bool active) {
    if (GameObject* go = At(root, path)) go->SetActive(active);
}

void SetActive(GameObject* go, bool active) {
    if (go != nullptr) go->SetActive(active);
}

void SetActive(const engine::Handle<GameObject>& go, bool active) {
    SetActive(go.Get(), active);
}

void SetActive(const engine::Component* component, bool active) {
    // Switches the whole object that carries the component, and with it the other components
    // there.
    if (component != nullptr) component->GetGameObject().SetActive(active);
}

void SetCollider(GameObject* go, bool enabled) {
    if (go == nullptr) return;
    if (auto* collider = go->Get<BoxCollider>()) collider->SetEnabled(enabled);
}

namespace {

// The tap event of the object's button, else of its listener.
ClickEvent& TapEvent(GameObject& go) {
    // Binding and adding both choose their event here, so they meet on the same one. A button wins
    // even when the object has a listener too.
    if (auto* button = go.Get<Button>()) return button->onClick;
    return EventListener::Get(go).onClick;
}

}  // namespace

void BindClick(GameObject* go, std::function<void(GameObject&)> onClick) {
    if (go != nullptr) TapEvent(*go).Set(std::move(onClick));
}

void AddClick(GameObject* go, std::function<void(GameObject&)> onClick) {
    if (go != nullptr) TapEvent(*go).Add(std::move(onClick));
}

}  // namespace volix::ui::WidgetSteps
