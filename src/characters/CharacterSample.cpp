/*
 * Fills the data manager for the offline character screens: content tables read from JSON in the
 * source tree, then a fixed player with a chosen set of character rows. The tables come first
 * because the rows are built from the character table by index and take their piece needs from the
 * need table. Reading stops at the first table that fails, and the player data is then left as it
 * was.
 */
#include "characters/CharacterSample.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "characters/CharacterRules.h"
#include "core/JsonRows.h"
#include "core/OwnedCharacter.h"
#include "server/GameDataManager.h"

namespace volix {

p_character_info OwnedRowFor(const r_character_norm& ref, int level, int pieces, int needPiece) {
    return NewOwnedCharacter(ref, 1, level, pieces, needPiece);
}

namespace {

template <class Row>
bool ReadTable(const char* file, RowList<Row>& target, std::string& error) {
    const std::filesystem::path path = std::filesystem::path(VOLIX_SOURCE_DIR) / "content/data" / file;
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text gives a discarded value instead of throwing out of the
    // load.
    const nlohmann::json array = nlohmann::json::parse(text.str(), nullptr, false);
    auto rows = RowsFromJsonArray<Row>(array, file, JsonRead::PresentKeys);
    if (!rows) {
        error = std::string(file) + ": unreadable rows";
        return false;
    }
    // Assigned only after the rows were read, so a failed read leaves the previous table in place.
    target = std::make_shared<std::vector<Row>>(std::move(rows).value());
    return true;
}

}  // namespace

bool LoadCharacterSample(GameDataManager& data, std::string& error) {
    if (!ReadTable("r_character_norm.json", data.RefCharacterNorm, error) ||
        !ReadTable("r_character_skill.json", data.RefCharacterSkill, error) ||
        !ReadTable("r_level_up_cost.json", data.RefNeedPiece, error) ||
        !ReadTable("r_buff.json", data.RefBuff, error) ||
        !ReadTable("r_currency.json", data.RefCurrency, error) ||
        !ReadTable("r_item_currency.json", data.RefItemCurrency, error))
        return false;
    auto player = std::make_shared<p_info>();
    player->_player_uid(1);
    player->_gold(25000);
    player->_gem(300);
    player->_star(40);
    player->_tutorial(9);
    data.PlayerInfo = player;
    auto owned = NewRowList<p_character_info>();
    const auto& refs = *data.RefCharacterNorm;
    const auto& needs = *data.RefNeedPiece;
    // Looks up the step after the given level: level 6 reads the row of level 7. A missing row
    // gives 0.
    auto need = [&](const r_character_norm& ref, int level) {
        const r_need_piece* row = CharacterRules::FindNeedPiece(needs, ref._character_grade(), level + 1);
        return row != nullptr ? row->_need_piece() : 0;
    };
    // (reference index, level, pieces): a mix of made, ready, short and capped characters.
    const int plan[][3] = {{0, 6, 3},    {1, 3, 9},   {2, 1, 0},  {6, 2, 30}, {10, 4, 2},  {12, 0, 12},
                           {15, 15, 80}, {18, 0, 60}, {20, 7, 5}, {24, 0, 4}, {26, 15, 3}, {28, 1, 1}};
    for (const auto& p : plan) {
        // A shorter content table just gives fewer sample characters.
        if (p[0] >= static_cast<int>(refs.size())) continue;
        const r_character_norm& ref = refs[static_cast<std::size_t>(p[0])];
        // A character at 15 has no next step among the levels, so 14 is passed and the row of
        // level 15 supplies its need.
        owned->push_back(OwnedRowFor(ref, p[1], p[2], need(ref, p[1] == 15 ? 14 : p[1])));
    }
    if (owned->size() >= 3) {
        (*owned)[0]._is_select(1);
        (*owned)[1]._is_select_sub1(1);
        (*owned)[3]._is_select_sub2(1);
    }
    data.PlayerCharacterInfoList = owned;
    data.PlayerMissionProgressList = NewRowList<p_mission_progress>();
    data.PlayerBuffItemInfoList = NewRowList<p_buff_item>();
    return true;
}

}  // namespace volix
