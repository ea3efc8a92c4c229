#include "play/PlayPanels.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "play/GameManager.h"

namespace volix {

ContinueCtr* GameManager::GetContinueCtr() const {
    return nullptr;
}
void GameManager::SetContinueCtr(ContinueCtr*) {}
StageFinishCtr* GameManager::GetStageFinishCtr() const {
    return nullptr;
}
void GameManager::SetStageFinishCtr(StageFinishCtr*) {}

// The panels' controllers land beside this scene; until then the scene plays without them.
void AttachResultPanels(GameManager&, engine::GameObject*) {}

bool ResultPanelTakesBack(GameManager&) {
    return false;
}

bool ContinueTakesBack(GameManager&) {
    return false;
}

void ShowContinueOffer(GameManager&) {
    engine::LogWarning("play: no continue offer in this build");
}

void ShowClearResult(GameManager&, int, int, int, float, const r_stage_info&) {
    engine::LogWarning("play: no result panel in this build");
}

void ShowFailResult(GameManager&, const r_stage_info&) {
    engine::LogWarning("play: no result panel in this build");
}

void ShowWorldRankResult(GameManager&, int, int, float, int, const r_stage_info&) {
    engine::LogWarning("play: no result panel in this build");
}

}  // namespace volix
