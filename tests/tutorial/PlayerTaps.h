#pragma once

// Taps as a player makes them, by screen point, for the tests over the real scenes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Input.h"
#include "support/EngineTest.h"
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

// A player's tap on the object: by screen point, at a spot spread over its tap area, through
// the hit test; waits up to 1 s of frames for it to become reachable (a fade-in, a touch guard).
inline void PlayerTap(engine::GameObject* target) {
    ASSERT_NE(target, nullptr);
    engine::Engine& engine = target->GetEngine();
    engine::Input& input = engine.GetInput();
    engine::Handle<engine::GameObject> held(target);
    bool tapped = false;
    for (int i = 0; !tapped && held && i <= 60; ++i) {
        tapped = input.Tap(*held.Get());
        if (!tapped && i < 60) StepFrames(engine, 1);
    }
    EXPECT_TRUE(tapped) << (held ? input.LastTapFailure() : std::string("the target went"));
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
    engine.GetInput().Tap(*target);
}

}  // namespace volix::test
