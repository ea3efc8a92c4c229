#pragma once

// Taps as a player makes them, by screen point, for the tests over the real scenes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "ui/Controls.h"
#include "ui/UISystem.h"

namespace volix::test {

// The first object named `name` at or below `root`, inactive ones included.
inline engine::GameObject* Below(engine::GameObject* root, std::string_view name) {
    std::vector<engine::GameObject*> open;
    if (root != nullptr) open.push_back(root);
    while (!open.empty()) {
        engine::GameObject* at = open.back();
        open.pop_back();
        if (at->Name() == name) return at;
        for (std::size_t i = 0; i < at->ChildCount(); ++i) open.push_back(at->Child(i));
    }
    return nullptr;
}

// A tap on the middle of the object's collider (on its position without one).
inline void TapMiddle(engine::GameObject* target) {
    ASSERT_NE(target, nullptr);
    auto* collider = target->Get<ui::BoxCollider>();
    const engine::Vector2 c = collider != nullptr ? collider->Center() : engine::Vector2{};
    const engine::Vector2 at =
        ui::UISystem::Ins().WorldToScreen(*target, target->LocalToWorld({c.x, c.y, 0}));
    ui::UISystem::Ins().Click(at.x, at.y);
}

// A tap by screen point away from the middle of the object's tap area, at fractions of its half
// size (-1 to 1 across, up positive), through the hit test as a finger's; fails, naming the
// winner, when something else lies on top there.
inline testing::AssertionResult TapOffCentre(engine::GameObject* target, float fx, float fy) {
    auto* collider = target != nullptr ? target->Get<ui::BoxCollider>() : nullptr;
    if (collider == nullptr || !target->ActiveInHierarchy())
        return testing::AssertionFailure() << "no shown collider";
    const ui::LocalRect area = collider->Rect();
    const engine::Vector2 c = area.Center();
    ui::UISystem& input = ui::UISystem::Ins();
    const engine::Vector2 at = input.WorldToScreen(
        *target, target->LocalToWorld({c.x + area.Width() / 2 * fx, c.y + area.Height() / 2 * fy, 0}));
    engine::GameObject* hit = input.HitTest(at.x, at.y);
    if (hit != target)
        return testing::AssertionFailure() << target->Path() << " at " << at.x << "," << at.y << " is under "
                                           << (hit != nullptr ? hit->Path() : "nothing");
    input.Click(at.x, at.y);
    return testing::AssertionSuccess();
}

// One tap of the draw's result show, if it waits for one: a carrier card on screen, else the
// result's confirm.
inline void TapTheDrawShow(engine::Engine& engine) {
    engine::GameObject* root = engine.FindObject("UI Root");
    auto shown = [&](const std::string& path) {
        engine::GameObject* at = root != nullptr ? root->Find(path) : nullptr;
        return at != nullptr && at->ActiveInHierarchy() ? at : nullptr;
    };
    ui::UISystem& input = ui::UISystem::Ins();
    const std::string run = "Gacha/GachaRunPanel/";
    engine::GameObject* target = shown(run + "ResultPopup/ConfirmButton");
    for (int c = 1; target == nullptr && c <= 5; ++c) {
        engine::GameObject* card = shown(run + "CarrierList/GridPre/Carrier" + std::to_string(c));
        if (card == nullptr) continue;
        const engine::Vector2 at = input.WorldToScreen(*card, card->WorldPosition());
        if (at.x > 100 && at.x < input.ScreenWidth() - 100) target = card;
    }
    if (target == nullptr) return;
    const engine::Vector2 at = input.WorldToScreen(*target, target->WorldPosition());
    input.Click(at.x, at.y);
}

}  // namespace volix::test
