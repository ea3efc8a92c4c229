/*
 * Gives the travel screens access to the lists of GameDataManager, with a shared empty list in
 * place of one that is null.
 */
#include "world/WorldData.h"

#include "server/GameDataManager.h"

namespace volix {

const std::vector<r_stage_info>& RefStages() {
    static const std::vector<r_stage_info> none;
    const auto& list = GameDataManager::Ins().RefStageInfoList;
    return list ? *list : none;
}

const std::vector<p_stage_info>& PlayerStages() {
    static const std::vector<p_stage_info> none;
    const auto& list = GameDataManager::Ins().PlayerStageInfoList;
    return list ? *list : none;
}

WorldProgress ProgressNow() {
    return WorldProgress(RefStages(), PlayerStages());
}

// Searches the list in order and returns the first match. The pointer leads into the manager's own
// list, so it must not outlive that list.
const r_character_norm* CharacterOfPiece(int pieceId) {
    if (pieceId == 0) return nullptr;
    if (const auto& list = GameDataManager::Ins().RefCharacterNorm)
        for (const r_character_norm& row : *list)
            if (row._piece_id() == pieceId) return &row;
    return nullptr;
}

}  // namespace volix
