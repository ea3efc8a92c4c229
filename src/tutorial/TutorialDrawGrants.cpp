#include "tutorial/TutorialDrawGrants.h"

#include <algorithm>

#include "core/SqlText.h"
#include "engine/Log.h"

namespace volix {

namespace {

const r_character_norm* NormOf(const std::vector<r_character_norm>* norms, int id) {
    if (norms == nullptr) return nullptr;
    for (const r_character_norm& row : *norms)
        if (row._character_id() == id) return &row;
    return nullptr;
}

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
        script += "UPDATE p_character_info SET piece_count = " +
                  std::to_string(owned->_piece_count() + kTutorialPieces) +
                  " WHERE character_id = " + std::to_string(kTutorialCharacterId) + ";\n";
        owned->_piece_count(owned->_piece_count() + kTutorialPieces);
    } else if (const r_character_norm* norm = NormOf(refs.norms, kTutorialCharacterId)) {
        p_character_info made;
        made._player_uid(player._player_uid());
        made._character_id(norm->_character_id());
        made._piece_id(norm->_piece_id());
        made._need_piece(NeedPieceOf(refs.needPieces, norm->_character_grade(), 1));
        made._character_level(1);
        made._character_name(norm->_character_name());
        made._character_type(norm->_character_type());
        made._character_grade(norm->_character_grade());
        made._character_variation(norm->_character_variation());
        made._character_option1(norm->_character_option1());
        made._character_option2(norm->_character_option2());
        made._character_option3(norm->_character_option3());
        made._character_option4(norm->_character_option4());
        made._character_option5(norm->_character_option5());
        made._sub_option1(norm->_sub_option1());
        made._sub_option2(norm->_sub_option2());
        made._sub_option3(norm->_sub_option3());
        made._max_level_reward(norm->_max_level_reward());
        made._reward_amount(norm->_reward_amount());
        made._theme_id(norm->_theme_id());
        made._new_get(1);
        auto n = [](int v) { return std::to_string(v) + ", "; };
        script +=
            "INSERT INTO p_character_info(player_uid, character_id, piece_id, need_piece, character_level, "
            "character_name, character_type, character_grade, character_variation, character_option1, "
            "character_option2, character_option3, character_option4, character_option5, sub_option1, "
            "sub_option2, sub_option3, character_image, max_level_reward, reward_amount, theme_id, "
            "piece_count, "
            "is_select, is_select_sub1, is_select_sub2, new_get) VALUES(" +
            n(made._player_uid()) + n(made._character_id()) + n(made._piece_id()) + n(made._need_piece()) +
            n(1) + SqlText(made._character_name()) + ", " + n(made._character_type()) +
            n(made._character_grade()) + n(made._character_variation()) + n(made._character_option1()) +
            n(made._character_option2()) + n(made._character_option3()) + n(made._character_option4()) +
            n(made._character_option5()) + n(made._sub_option1()) + n(made._sub_option2()) +
            n(made._sub_option3()) + "'', " + n(made._max_level_reward()) + n(made._reward_amount()) +
            n(made._theme_id()) + "0, 0, 0, 0, 1);\n";
        script += "UPDATE p_newcheck SET character_new = 1;\n";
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
