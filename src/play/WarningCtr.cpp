#include "play/WarningCtr.h"

#include "engine/GameObject.h"
#include "ui/Find.h"
#include "ui/Tweens.h"

namespace volix {

void WarningCtr::OnCreate() {
    engine::GameObject& self = GetGameObject();
    goBG = ui::FindObject(&self, "BG");
    volix = ui::FindObject(&self, "Anchor/VX");
    if (engine::GameObject* mascot = volix.Get(); mascot != nullptr && mascot->ChildCount() > 0)
        speechBubble = mascot->Child(0);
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
    if (engine::GameObject* bubble = speechBubble.Get()) bubble->SetActive(true);
    co_await engine::Seconds(1);
    if (engine::GameObject* bubble = speechBubble.Get()) bubble->SetActive(false);
    if ((mascot = volix.Get()) == nullptr) co_return;
    ui::MoveBy(*mascot, {-300, 0, 0}, 0.3f);
    ui::RotateTo(*mascot, 0, 0.3f);
}

}  // namespace volix
