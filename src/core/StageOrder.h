#pragma once

#include <span>

#include "core/RefStageRows.h"

namespace volix {

// The continent of the weekly world-rank stages; they are never part of the road of play.
inline constexpr int kWorldRankContinentId = 20009;

// The stage that play unlocks after `stageId`: the reference row with the lowest id above it,
// world-rank stages left out. Null when no such row exists.
const r_stage_info* NextStage(std::span<const r_stage_info> refStages, int stageId);

}  // namespace volix
