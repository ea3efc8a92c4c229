/*
 * Null-tolerant helpers for changing widgets and binding taps, plus a fallback set of links.
 * Callers can pass the result of a failed lookup straight in: setters then do nothing, and getters
 * return a default. LinksOr lets a controller without links call through the shared fallback
 * instead of testing for null each time.
 */
#include "world/WorldUi.h"

#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"
#include "world/WorldLinks.h"

namespace volix {

WorldLinks& NoWorldLinks() {
    // One instance serves all callers and lives until the program ends, so the returned reference
    // stays valid.
    static WorldLinks none;
    return none;
}

namespace world_ui {

void BindTap(engine::GameObject* go, std::function<void(engine::GameObject&)> onTap) {
    if (go == nullptr) return;
    ui::EventListener::Get(*go).onClick = [onTap = std::move(onTap)](engine::GameObject& tapped) {
        // The collider is read at the moment of the tap, so switching it off later blocks taps
        // without unbinding.
        if (ColliderOn(&tapped) && onTap) onTap(tapped);
    };
}

void UnbindTap(engine::GameObject* go) {
    if (go == nullptr) return;
    if (ui::EventListener* listener = go->Get<ui::EventListener>()) listener->onClick.Clear();
}

bool ColliderOn(const engine::GameObject* go) {
    if (go == nullptr) return false;
    const ui::BoxCollider* collider = go->Get<ui::BoxCollider>();
    // An object without a collider counts as on.
    return collider == nullptr || collider->IsEnabled();
}

void SetSprite(ui::Sprite* sprite, const ui::Atlas* atlas, const std::string& name) {
    if (sprite == nullptr) return;
    if (atlas != nullptr) sprite->SetAtlas(atlas);
    sprite->SetSpriteName(name);
}

void SetTint(ui::Sprite* sprite, const ui::Color& color) {
    // Only the colour channels are taken; the sprite keeps its own alpha, whatever color.a says.
    if (sprite != nullptr) sprite->SetColor({color.r, color.g, color.b, sprite->GetColor().a});
}

void SetAlpha(engine::GameObject* go, float alpha) {
    if (go == nullptr) return;
    // The widget wins: on an object with both, the panel's alpha is left alone.
    if (ui::Widget* widget = go->Get<ui::Widget>())
        widget->SetAlpha(alpha);
    else if (ui::Panel* panel = go->Get<ui::Panel>())
        panel->SetAlpha(alpha);
}

void SetPanelAlpha(engine::GameObject* go, float alpha) {
    if (go == nullptr) return;
    if (ui::Panel* panel = go->Get<ui::Panel>()) panel->SetAlpha(alpha);
}

float PanelAlpha(const engine::GameObject* go) {
    const ui::Panel* panel = go != nullptr ? go->Get<ui::Panel>() : nullptr;
    return panel != nullptr ? panel->Alpha() : 1.0f;
}

void SetScale(engine::GameObject* go, float scale) {
    if (go != nullptr) go->SetLocalScale({scale, scale, 1});
}

std::string StarText(const std::string& earned, const std::string& possible) {
    return "[3bff4d]" + earned + "[-]/" + possible;
}

WorldLinks& LinksOr(const std::shared_ptr<WorldLinks>& links) {
    return links ? *links : NoWorldLinks();
}

}  // namespace world_ui
}  // namespace volix
