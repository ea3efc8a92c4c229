#pragma once

#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"

namespace volix {

inline constexpr int kTutorialCharacterId = 1113001;
inline constexpr int kTutorialPieces = 60;
inline constexpr int kSkipGemCost = 20;
inline constexpr int kDrawMissionId = 6401016;

// The player's rows the skip of the draw walkthrough changes in memory.
struct SkipGrantRows {
    p_info& player;
    std::vector<p_character_info>& characters;
    std::vector<p_mission_progress>& missions;
    p_newcheck* newcheck = nullptr;
};

// The reference rows it reads.
struct SkipGrantRefs {
    const std::vector<r_character_norm>* norms = nullptr;
    const std::vector<r_need_piece>* needPieces = nullptr;
};

// Charges the skip, counts the draw mission and grants the tutorial character (pieces when
// owned, else made at level 1): changes the rows in memory and returns the save script.
std::string ApplySkipGrants(SkipGrantRows rows, const SkipGrantRefs& refs);

}  // namespace volix
