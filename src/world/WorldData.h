#pragma once

#include <vector>

#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefStageRows.h"
#include "world/WorldProgress.h"

namespace volix {

// The data manager's lists the travel screens read, empty while not loaded.
const std::vector<r_stage_info>& RefStages();
const std::vector<p_stage_info>& PlayerStages();
// The progress rules over those two lists as they are now.
WorldProgress ProgressNow();
// The reference character whose piece this is, or null (also for piece 0).
const r_character_norm* CharacterOfPiece(int pieceId);

}  // namespace volix
