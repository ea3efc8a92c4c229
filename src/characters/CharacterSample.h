#pragma once

#include <string>

#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"

namespace volix {

class GameDataManager;

// A player row for a reference character, as the piece grant makes it (no slot, not new).
p_character_info OwnedRowFor(const r_character_norm& ref, int level, int pieces, int needPiece);

// The sample the character showcase draws: the character, skill, piece, buff and currency
// tables of the content sources, and a player past the tutorials with twelve characters of
// every state (main, two subs, made, pieces only, at the cap). False with the reason when the
// sources cannot be read.
bool LoadCharacterSample(GameDataManager& data, std::string& error);

}  // namespace volix
