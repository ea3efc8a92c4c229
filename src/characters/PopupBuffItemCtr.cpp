/*
 * Fills one buff line by switching on one of six child objects, picked by the buff's state, and
 * writing its texts. Init stores the buff, turns its id and level into a value text through
 * GetBonusPercentage, and then walks the six children so that the one for the state stays visible.
 * Reference rows and the player's characters come from GameDataManager.
 */
#include "characters/PopupBuffItemCtr.h"

#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "ui/Find.h"

namespace volix {

namespace W = CharacterWidgets;

// Scans the buff rows for the first match on both id and level. The unit comes from targetBuff,
// not from the row found, so targetBuff must be set before the call.
std::string PopupBuffItemCtr::GetBonusPercentage(int buff_id, int buff_level) const {
    if (auto rows = GameDataManager::Ins().RefBuff) {
        for (const r_buff& row : *rows)
            if (row._buff_id() == buff_id && row._buff_level() == buff_level)
                return CharacterRules::UnitNaming(targetBuff._calculation_type(), row._buff_value());
    }
    engine::LogWarning("characters: no buff row " + std::to_string(buff_id) + " at level " +
                       std::to_string(buff_level));
    return "";
}

// Stores the buff first because GetBonusPercentage reads its calculation type. The third argument
// is ignored.
void PopupBuffItemCtr::Init(const r_buff& aBuff, BUFF_STATE aState, bool) {
    targetBuff = aBuff;
    engine::GameObject& self = GetGameObject();
    GameDataManager& data = GameDataManager::Ins();
    if (auto skills = data.RefCharacterSkill) {
        if (const r_character_skill* skill = CharacterRules::FirstSkillOfKind(*skills, aBuff._buff_kind()))
            W::SetBadge(ui::FindObject(&self, "BonusBG"), skill->_skill_type(), false);
    }
    const int made =
        data.PlayerCharacterInfoList ? CharacterRules::MadeCount(*data.PlayerCharacterInfoList) : 0;
    const int level = aBuff._buff_level();
    const std::string value = GetBonusPercentage(aBuff._buff_id(), level);
    const char* child = nullptr;
    switch (aState) {
        case BUFF_STATE::LEVEL_UP:
            child = "LevelUp";
            // Shows the step from the level below to the current one: at level 3 the left side is
            // the level 2 value and the right side the level 3 value.
            W::SetText(&self, "LevelUp/BeforeValue",
                       GetBonusPercentage(aBuff._buff_id(), level - 1) + " ▶ " + value);
            W::SetActive(&self, "LevelUp/Label", level == kMaxBuffLevel);
            break;
        case BUFF_STATE::MAX:
            child = "Max";
            W::SetText(&self, "Max/Value", value);
            break;
        case BUFF_STATE::NORMAL:
            child = "Normal";
            W::SetText(&self, "Normal/BeforeValue", value);
            break;
        case BUFF_STATE::NEW:
            child = "New";
            W::SetText(&self, "New/Value", value);
            break;
        case BUFF_STATE::LOCK:
            child = "Lock";
            W::SetText(&self, "Lock/Value", value);
            W::SetText(
                &self, "Lock/CharacterCount",
                CharacterRules::TwoDigits(made) + "/" + CharacterRules::TwoDigits(aBuff._buff_condition()));
            break;
        case BUFF_STATE::NEXT: {
            child = "NextNeed";
            W::SetText(&self, "NextNeed/Value", value);
            // Stays 0 when no row of this kind has the next level, or when the buff rows are not
            // loaded.
            int condition = 0;
            if (auto rows = data.RefBuff) {
                for (const r_buff& row : *rows)
                    if (row._buff_kind() == aBuff._buff_kind() && row._buff_level() == level + 1)
                        condition = row._buff_condition();
            }
            W::SetText(&self, "NextNeed/CharacterCount",
                       CharacterRules::TwoDigits(made) + "/" + CharacterRules::TwoDigits(condition));
            break;
        }
    }
    // Sets both the chosen child and the five others, so a line filled earlier with another state
    // does not keep its old child visible.
    for (const char* name : {"LevelUp", "Max", "Normal", "Lock", "New", "NextNeed"}) {
        const bool shown = child != nullptr && std::string(name) == child;
        W::SetActive(&self, name, shown);
        if (shown) W::SetText(&self, std::string(name) + "/Name", aBuff._buff_name());
    }
}

}  // namespace volix
