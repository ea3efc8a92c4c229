/*
 * Joins the game manager to its two end-of-play panels. AttachResultPanels adds the controllers to
 * the scene objects and stores them in the manager; the Show and TakesBack functions later fetch
 * them from there. A layout without a panel leaves its handle empty: the back-key queries then
 * answer false, and a Show call logs an error and opens nothing.
 */
#include "play/PlayPanels.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "play/ContinueCtr.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "play/StageFinishCtr.h"
#include "ui/Find.h"

namespace volix {

ContinueCtr* GameManager::GetContinueCtr() const {
    // The handle holds a base type; the setter accepts only a ContinueCtr, which is what makes
    // this unchecked downcast valid.
    return static_cast<ContinueCtr*>(continueCtr_.Get());
}
void GameManager::SetContinueCtr(ContinueCtr* ctr) {
    continueCtr_ = ctr;
}
StageFinishCtr* GameManager::GetStageFinishCtr() const {
    return static_cast<StageFinishCtr*>(stageFinishCtr_.Get());
}
void GameManager::SetStageFinishCtr(StageFinishCtr* ctr) {
    stageFinishCtr_ = ctr;
}

void AttachResultPanels(GameManager& manager, engine::GameObject* uiRoot) {
    if (engine::GameObject* finish = ui::FindObject(uiRoot, "AnchorCenter/StageFinish"))
        manager.SetStageFinishCtr(&finish->Add<StageFinishCtr>());
    if (engine::GameObject* offer = ui::FindObject(uiRoot, "AnchorCenter/Continue")) {
        ContinueCtr& ctr = offer->Add<ContinueCtr>();
        // The hook is looked up at the moment of the call, not copied here, so one installed after
        // the scene started still works and an unset one does nothing.
        ctr.openGemStore = [] {
            if (PlayHooks::Ins().openGemStore) PlayHooks::Ins().openGemStore();
        };
        manager.SetContinueCtr(&ctr);
    }
}

// Only reads whether the panel is on; closing it or acting on the key is left to the caller.
bool ResultPanelTakesBack(GameManager& manager) {
    StageFinishCtr* finish = manager.GetStageFinishCtr();
    return finish != nullptr && finish->GetResultPanelOn();
}

bool ContinueTakesBack(GameManager& manager) {
    ContinueCtr* offer = manager.GetContinueCtr();
    return offer != nullptr && offer->GetPanelOn();
}

void ShowContinueOffer(GameManager& manager) {
    if (ContinueCtr* offer = manager.GetContinueCtr())
        offer->ShowContinue();
    else
        engine::LogError("play: time-out without a continue offer in the scene");
}

void ShowClearResult(GameManager& manager, int score, int bonusScore, int stars, float clearTime,
                     const r_stage_info& stage) {
    if (StageFinishCtr* finish = manager.GetStageFinishCtr())
        finish->InitForClear(score, bonusScore, stars, clearTime, stage);
    else
        engine::LogError("play: clear without a result panel in the scene");
}

void ShowFailResult(GameManager& manager, const r_stage_info& stage) {
    if (StageFinishCtr* finish = manager.GetStageFinishCtr())
        finish->InitForFaile(stage);
    else
        engine::LogError("play: fail without a result panel in the scene");
}

void ShowWorldRankResult(GameManager& manager, int score, int bonusScore, float clearTime, int newRank,
                         const r_stage_info& stage) {
    if (StageFinishCtr* finish = manager.GetStageFinishCtr())
        finish->InitForWorldRank(score, bonusScore, clearTime, newRank, stage);
    else
        engine::LogError("play: world-rank clear without a result panel in the scene");
}

}  // namespace volix
