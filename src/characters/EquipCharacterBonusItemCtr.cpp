/*
 * Fills one summary row from an option kind and its summed value, taking the name, badge type and
 * unit from the first skill of that kind.
 */
#include "characters/EquipCharacterBonusItemCtr.h"

#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "ui/Find.h"

namespace volix {

namespace W = CharacterWidgets;

void EquipCharacterBonusItemCtr::Init(int option_kind, float value) {
    engine::GameObject& self = GetGameObject();
    auto skills = GameDataManager::Ins().RefCharacterSkill;
    const r_character_skill* skill =
        skills ? CharacterRules::FirstSkillOfKind(*skills, option_kind) : nullptr;
    if (skill == nullptr) {
        // Kept on screen with an empty value, so a content gap shows without breaking the list.
        engine::LogWarning("characters: no skill of kind " + std::to_string(option_kind) +
                           " for the bonus row");
        W::SetText(&self, "Label", "");
        return;
    }
    // With the flag off, a skill that is neither bonus nor play keeps the badge of the template.
    W::SetBadge(ui::FindObject(&self, "BonusBG"), skill->_skill_type(), false);
    // UnitNaming begins its text with a space, so no separator is added between name and value.
    W::SetText(&self, "Label",
               "[604f42]" + skill->_skill_name() + "[-][ff8a00]" +
                   CharacterRules::UnitNaming(skill->_calculation_type(), value) + "[-]");
}

}  // namespace volix
