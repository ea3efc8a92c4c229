#include "play/StageFinishCtr.h"

namespace volix {

void StageFinishCtr::InitForWorldRank(int, int, float, int, const r_stage_info&) {}
engine::Routine StageFinishCtr::ShowClearRank() {
    co_return;
}
engine::Routine StageFinishCtr::RankScoreEffect() {
    co_return;
}

}  // namespace volix
