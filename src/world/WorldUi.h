#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "ui/Color.h"
#include "ui/WidgetSteps.h"

namespace volix::ui {
class Atlas;
class Sprite;
class Label;
}  // namespace volix::ui

namespace volix {

class WorldLinks;

// Small widget chores the travel screens share.
namespace world_ui {

inline constexpr int kTouchSound = 8200001;

// A tap on the object calls `onTap`, but only while its collider (when it has one) is on: taps
// of the window land on colliders, and the tests' clicks should honour the same switch.
void BindTap(engine::GameObject* go, std::function<void(engine::GameObject&)> onTap);
void UnbindTap(engine::GameObject* go);
using ui::WidgetSteps::SetCollider;
bool ColliderOn(const engine::GameObject* go);

using ui::WidgetSteps::SetActive;
using ui::WidgetSteps::SetText;
// Atlas (when given) and sprite name; a null sprite is skipped.
void SetSprite(ui::Sprite* sprite, const ui::Atlas* atlas, const std::string& name);
void SetTint(ui::Sprite* sprite, const ui::Color& color);
// The widget's alpha on the object (sprite or label), or the object's panel's.
void SetAlpha(engine::GameObject* go, float alpha);
void SetPanelAlpha(engine::GameObject* go, float alpha);
float PanelAlpha(const engine::GameObject* go);
void SetScale(engine::GameObject* go, float scale);

// "[3bff4d]" earned "[-]" "/" possible.
std::string StarText(const std::string& earned, const std::string& possible);

// The links the controller was given, else the do-nothing ones.
WorldLinks& LinksOr(const std::shared_ptr<WorldLinks>& links);

}  // namespace world_ui
}  // namespace volix
