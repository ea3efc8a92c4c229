#include "play/StageFinishCtr.h"

namespace volix {

void StageFinishCtr::OnCreate() {}
void StageFinishCtr::InitForClear(int, int, int, float, const r_stage_info&) {}
void StageFinishCtr::InitForFaile(const r_stage_info&) {}
void StageFinishCtr::ConvertPieceSprite(ui::Sprite*, int) {}
engine::Routine StageFinishCtr::ShowClear() {
    co_return;
}
engine::Routine StageFinishCtr::ClearAnimation() {
    co_return;
}
engine::Routine StageFinishCtr::ClearEffect() {
    co_return;
}
engine::Routine StageFinishCtr::EffectOn(int) {
    co_return;
}
engine::Routine StageFinishCtr::ScoreEffect() {
    co_return;
}
engine::Routine StageFinishCtr::RewardPanelEffect() {
    co_return;
}
engine::Routine StageFinishCtr::RequestClearAnimation() {
    co_return;
}
engine::Routine StageFinishCtr::CoRewardConfirmButtonClick(engine::Handle<engine::GameObject>) {
    co_return;
}
void StageFinishCtr::RewardConfirmButtonClick(engine::GameObject&) {}
bool StageFinishCtr::GetResultPanelOn() {
    return false;
}
bool StageFinishCtr::GetResultPanelOn2() const {
    return false;
}
void StageFinishCtr::TestEffect() {}
bool StageFinishCtr::IsRewardPanelOpen() const {
    return false;
}

}  // namespace volix
