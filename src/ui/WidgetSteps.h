#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "ui/Color.h"

namespace volix::engine {
class Component;
}

namespace volix::ui {
class Label;
class Sprite;
}

// Small widget steps that screen controllers share, each on the object at a path under a root (the
// root itself for an empty path); each does nothing for a missing object or widget.
namespace volix::ui::WidgetSteps {

engine::GameObject* At(const engine::GameObject* root, std::string_view path);
void SetText(const engine::GameObject* root, std::string_view path, const std::string& text);
void SetText(Label* label, const std::string& text);
void SetText(const engine::Handle<Label>& label, const std::string& text);
std::string TextOf(const engine::GameObject* root, std::string_view path);
// Atlas (kept when empty) and sprite name; the sprite, or null when there is none to set.
Sprite* SetSprite(const engine::GameObject* root, std::string_view path, const std::string& atlas,
                  const std::string& name);
// The same, then sized to the sprite.
Sprite* SetSpriteSized(const engine::GameObject* root, std::string_view path, const std::string& atlas,
                       const std::string& name);
void SetAlpha(const engine::GameObject* root, std::string_view path, float alpha);
void SetColor(const engine::GameObject* root, std::string_view path, const Color& color);
void SetActive(const engine::GameObject* root, std::string_view path, bool active);
void SetActive(engine::GameObject* go, bool active);
void SetActive(const engine::Handle<engine::GameObject>& go, bool active);
// The component's own object.
void SetActive(const engine::Component* component, bool active);
template <class T>
void SetActive(const engine::Handle<T>& component, bool active) {
    SetActive(static_cast<const engine::Component*>(component.Get()), active);
}
void SetCollider(engine::GameObject* go, bool enabled);
// Binds (replacing) the tap of the object's button, else of its listener; an empty call unbinds.
void BindClick(engine::GameObject* go, std::function<void(engine::GameObject&)> onClick);
// Adds a tap handler after the ones bound before, on the object's button, else its listener.
void AddClick(engine::GameObject* go, std::function<void(engine::GameObject&)> onClick);

}  // namespace volix::ui::WidgetSteps
