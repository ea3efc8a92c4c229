#include "play/StageRankingItemCtr.h"

namespace volix {

void StageRankingItemCtr::Init(const b_stage_ranking&, bool, int, bool) {}
void StageRankingItemCtr::InitForObject() {}
void StageRankingItemCtr::SetRankingImage(int, ui::Sprite*, ui::Sprite*, ui::Label*, ui::Label*) {}
std::string StageRankingItemCtr::CharacterAtlasName(int) {
    return {};
}

}  // namespace volix
