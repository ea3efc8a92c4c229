#pragma once

namespace volix::engine {
class GameObject;
}

namespace volix {

class GameManager;
class r_stage_info;

// The continue offer and the result panel, attached to their scene objects when the scene starts.
void AttachResultPanels(GameManager& manager, engine::GameObject* uiRoot);
// The back key goes to the result panel first, then to the continue offer; true when one took it.
bool ResultPanelTakesBack(GameManager& manager);
bool ContinueTakesBack(GameManager& manager);

// The board's hand-offs to the offer and the result panel.
void ShowContinueOffer(GameManager& manager);
void ShowClearResult(GameManager& manager, int score, int bonusScore, int stars, float clearTime,
                     const r_stage_info& stage);
void ShowFailResult(GameManager& manager, const r_stage_info& stage);
void ShowWorldRankResult(GameManager& manager, int score, int bonusScore, float clearTime, int newRank,
                         const r_stage_info& stage);

}  // namespace volix
