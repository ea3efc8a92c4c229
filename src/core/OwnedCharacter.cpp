/*
 * Builds a player's character row from a reference row, taking the player, level, piece count and
 * needed pieces from the caller and the other copied columns from the reference.
 */
#include "core/OwnedCharacter.h"

namespace volix {

p_character_info NewOwnedCharacter(const r_character_norm& ref, int playerUid, int level, int pieces,
                                   int needPiece) {
    // character_uid, character_image, the three is_select marks and new_get are not set below and
    // keep the defaults of a new row, so a caller that needs a uid has to set it.
    p_character_info row;
    row._player_uid(playerUid);
    row._character_id(ref._character_id());
    row._piece_id(ref._piece_id());
    row._need_piece(needPiece);
    row._character_level(level);
    row._character_name(ref._character_name());
    row._character_type(ref._character_type());
    row._character_grade(ref._character_grade());
    row._character_variation(ref._character_variation());
    row._character_option1(ref._character_option1());
    row._character_option2(ref._character_option2());
    row._character_option3(ref._character_option3());
    row._character_option4(ref._character_option4());
    row._character_option5(ref._character_option5());
    row._sub_option1(ref._sub_option1());
    row._sub_option2(ref._sub_option2());
    row._sub_option3(ref._sub_option3());
    row._max_level_reward(ref._max_level_reward());
    row._reward_amount(ref._reward_amount());
    row._theme_id(ref._theme_id());
    row._piece_count(pieces);
    return row;
}

}  // namespace volix
