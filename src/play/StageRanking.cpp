#include "play/StageFinishCtr.h"

namespace volix {

void StageFinishCtr::GetStageRanking(int, int, std::function<void(int)>) {}
engine::Routine StageFinishCtr::CoGetStageRanking(int, int, std::function<void(int)>) {
    co_return;
}
engine::Routine StageFinishCtr::CoRequestGetStageRanking() {
    co_return;
}
void StageFinishCtr::StageRankingUpdate() {}

}  // namespace volix
