/*
 * Plays the hurry warning. OnCreate finds the widgets and remembers where the bubble sits,
 * CoHurryEff moves the mascot, and LevelBubble straightens the bubble once the tilt is final and
 * before it is shown.
 */
#include "play/WarningCtr.h"

#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "ui/Find.h"
#include "ui/Tweens.h"

namespace volix {

void WarningCtr::OnCreate() {
    engine::GameObject& self = GetGameObject();
    goBG = ui::FindObject(&self, "BG");
    volix = ui::FindObject(&self, "Anchor/VX");
    if (engine::GameObject* mascot = volix.Get(); mascot != nullptr && mascot->ChildCount() > 0) {
        speechBubble = mascot->Child(0);
        // Kept from the untilted pose, since LevelBubble overwrites the bubble's position.
        bubbleOffset_ = speechBubble->LocalPosition();
    }
}

void WarningCtr::LevelBubble() {
    engine::GameObject* mascot = volix.Get();
    engine::GameObject* bubble = speechBubble.Get();
    if (mascot == nullptr || bubble == nullptr) return;
    // The bubble undoes the mascot's tilt, so its words read level where the untilted bubble sat.
    const float tilt = mascot->LocalRotation();
    // At a tilt of -60 degrees the offset (100, 0) turns by +60 to (50, 86.6). The mascot's own
    // rotation then brings it back to (100, 0).
    const float rad = -tilt * std::numbers::pi_v<float> / 180;
    const engine::Vector3 o = bubbleOffset_;
    bubble->SetLocalPosition(
        {o.x * std::cos(rad) - o.y * std::sin(rad), o.x * std::sin(rad) + o.y * std::cos(rad), o.z});
    bubble->SetLocalRotation(-tilt);
}

void WarningCtr::HurryEff() {
    StartRoutine(CoHurryEff());
}

engine::Routine WarningCtr::CoHurryEff() {
    if (engine::GameObject* bg = goBG.Get()) bg->SetActive(true);
    engine::GameObject* mascot = volix.Get();
    if (mascot == nullptr) co_return;
    // Our widgets have no anchors to release: the mascot's position is its own already.
    ui::TweenHandle move = ui::MoveBy(*mascot, {300, 0, 0}, 0.3f);
    ui::RotateBy(*mascot, -60, 0.3f);
    while (!move.IsDone()) co_await engine::NextFrame();
    LevelBubble();
    if (engine::GameObject* bubble = speechBubble.Get()) bubble->SetActive(true);
    co_await engine::Seconds(1);
    if (engine::GameObject* bubble = speechBubble.Get()) bubble->SetActive(false);
    // Looked up again, as the mascot may have gone during the second of waiting.
    if ((mascot = volix.Get()) == nullptr) co_return;
    ui::MoveBy(*mascot, {-300, 0, 0}, 0.3f);
    // Turns to an absolute 0, so no leftover tilt can add up over repeated warnings.
    ui::RotateTo(*mascot, 0, 0.3f);
}

}  // namespace volix
