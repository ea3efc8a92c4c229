/*
 * Works out what skipping the draw walkthrough costs and gives, putting the changes both into one
 * SQL script and into the rows in memory, so that the two agree. The price is worked out first,
 * then the draw mission and the character follow, and the player's own fields are set last. The
 * script holds finished amounts rather than increments, so the rows passed in must be current when
 * the call is made.
 */
#include "tutorial/TutorialDrawGrants.h"

#include <algorithm>

#include "engine/Log.h"
#include "server/ShardGrant.h"

namespace volix {

namespace {

const r_character_norm* NormOf(const std::vector<r_character_norm>* norms, int id) {
    if (norms == nullptr) return nullptr;
    for (const r_character_norm& row : *norms)
        if (row._character_id() == id) return &row;
    return nullptr;
}

// A missing list or an unlisted grade and level both give 0, which the new character row then
// takes as its need.
int NeedPieceOf(const std::vector<r_need_piece>* needs, int grade, int level) {
    if (needs == nullptr) return 0;
    for (const r_need_piece& row : *needs)
        if (row._character_grade() == grade && row._character_level() == level) return row._need_piece();
    return 0;
}

}  // namespace

std::string ApplySkipGrants(SkipGrantRows rows, const SkipGrantRefs& refs) {
    p_info& player = rows.player;
    // A balance below the price leaves none rather than a debt.
    const int gem = std::max(0, player._gem() - kSkipGemCost);
    std::string script =
        "UPDATE p_info SET tutorial = 3, is_first_gacha = 1, gem = " + std::to_string(gem) + ";\n";

    for (p_mission_progress& mission : rows.missions) {
        if (mission._mission_id() != kDrawMissionId) continue;
        const int a = mission._current_amount() + 1;
        // With a condition of 3, an amount of 1 becomes 2 and stays open; an amount of 2 or 3 is
        // stored as 3 with new_get set, so the count never passes the condition.
        if (a < mission._condition_amount()) {
            script += "UPDATE p_mission_progress SET current_amount = " + std::to_string(a) +
                      " WHERE mission_id = " + std::to_string(kDrawMissionId) + ";\n";
            mission._current_amount(a);
        } else {
            script += "UPDATE p_mission_progress SET current_amount = " +
                      std::to_string(mission._condition_amount()) + ", new_get = 1" +
                      " WHERE mission_id = " + std::to_string(kDrawMissionId) + ";\n";
            mission._current_amount(mission._condition_amount());
            mission._new_get(1);
        }
        break;
    }

    auto owned = std::find_if(rows.characters.begin(), rows.characters.end(), [](const p_character_info& c) {
        return c._character_id() == kTutorialCharacterId;
    });
    if (owned != rows.characters.end()) {
        // An owned character with 5 pieces ends at 65, in the script and in the row alike.
        script += "UPDATE p_character_info SET piece_count = " +
                  std::to_string(owned->_piece_count() + kTutorialPieces) +
                  " WHERE character_id = " + std::to_string(kTutorialCharacterId) + ";\n";
        owned->_piece_count(owned->_piece_count() + kTutorialPieces);
    } else if (const r_character_norm* norm = NormOf(refs.norms, kTutorialCharacterId)) {
        // Made at once: level 1, no pieces, in no slot, new.
        p_character_info made = NewCharacterRow(
            *norm, NeedPieceOf(refs.needPieces, norm->_character_grade(), 1), 1, 0, player._player_uid());
        made._new_get(1);
        script += InsertCharacterLine(made);
        script += "UPDATE p_newcheck SET character_new = 1;\n";
        // The script sets the mark even when no such row is held in memory.
        if (rows.newcheck != nullptr) rows.newcheck->_character_new(1);
        rows.characters.push_back(std::move(made));
    } else {
        engine::LogWarning("tutorial: no reference row of the tutorial character; the skip grants none");
    }

    player._tutorial(3);
    player._is_first_gacha(1);
    player._gem(gem);
    return script;
}

}  // namespace volix
