#pragma once

#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"

namespace volix {

// A player's row of a reference character: its columns copied, in no slot, not new.
p_character_info NewOwnedCharacter(const r_character_norm& ref, int playerUid, int level, int pieces,
                                   int needPiece);

}  // namespace volix
