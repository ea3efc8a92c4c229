/*
 * Fills the widgets that several character panels have in common: badges, portraits, option
 * previews and stat rows. Widgets are found by path under the given root, and a path that is
 * absent is skipped, so panels with differing layouts can share the code. The preview and stat
 * rows look up each skill by id and pass its type to the badge step, with 0 for a missing skill.
 * The popups are refilled for one character after another, so a row that was hidden is also shown
 * again.
 */
#include "characters/CharacterWidgets.h"

#include "characters/CharacterRules.h"
#include "core/Message.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"

namespace volix::CharacterWidgets {

using engine::GameObject;

void SetSprite(const GameObject* root, std::string_view path, const std::string& atlas,
               const std::string& name, bool snap) {
    ui::Sprite* sprite = ui::WidgetSteps::SetSprite(root, path, atlas, name);
    // Sizing comes after the name is set, because it takes its measure from the sprite now shown.
    if (sprite != nullptr && snap) sprite->MakePixelPerfect();
}

void SetBadge(const GameObject* badge, int skillType, bool otherIsPlay) {
    if (badge == nullptr) return;
    const bool bonus = skillType == 1;
    // Type 1 stays a bonus whatever the flag says. Type 0 becomes play with the flag set; without
    // it the badge is left untouched.
    const bool play = skillType == 2 || (otherIsPlay && !bonus);
    if (!bonus && !play) return;
    const Message& m = Message::Ins();
    if (auto* sprite = badge->Get<ui::Sprite>()) sprite->SetSpriteName(bonus ? BONUS_ICON : PLAY_ICON);
    if (GameObject* go = ui::FindObject(badge, "Label")) {
        if (auto* label = go->Get<ui::Label>()) {
            label->SetText(bonus ? m.OPTION_BONUS : m.OPTION_PLAY);
            label->SetOutline(bonus ? bonusColor : playColor);
        }
    }
}

void FillCharacterPair(const GameObject& popup, const p_character_info& info, const std::string& atlas) {
    const std::string grade = std::to_string(info._character_grade());
    // Both pictures show the same character and grade; the difference between before and after is
    // in the option rows. Only the portrait takes the atlas and is sized to its sprite.
    for (const char* c : {"Character_1", "Character_2"}) {
        SetSprite(&popup, c, "", CHARACTER_FRAME + grade);
        SetSprite(&popup, std::string(c) + "/Sprite", atlas, std::to_string(info._character_id()), true);
        SetSprite(&popup, std::string(c) + "/CharacterGrade", "", grade);
    }
}

void FillOptionPreview(const GameObject& popup, const p_character_info& row, int level,
                       const std::vector<r_character_skill>& skills) {
    const int main[5] = {row._character_option1(), row._character_option2(), row._character_option3(),
                         row._character_option4(), row._character_option5()};
    const int sub[3] = {row._sub_option1(), row._sub_option2(), row._sub_option3()};
    auto fill = [&](const std::string& path, int id, bool arrow) {
        GameObject* option = ui::FindObject(&popup, path);
        if (option == nullptr) return;
        if (id == 0) {
            option->SetActive(false);
            return;
        }
        option->SetActive(true);
        const r_character_skill* skill = CharacterRules::FindSkill(skills, id);
        SetText(option, "Option_name", skill != nullptr ? skill->_skill_name() : "");
        // At level 0 the "Make" side shows the level 1 value. At level 3 the "LevelUp" side shows
        // the values of levels 3 and 4.
        SetActive(option, "LevelUp", level > 0);
        SetActive(option, "Make", level == 0);
        SetText(option, "LevelUp/Before_value", CharacterRules::SkillValueText(skills, id, level));
        const std::string after = CharacterRules::SkillValueText(skills, id, level + 1);
        SetText(option, "LevelUp/After_value", after);
        SetText(option, "Make/Label", after);
        SetBadge(ui::FindObject(option, "BonusBG"), skill != nullptr ? skill->_skill_type() : 0, true);
        if (arrow) SetActive(option, "LevelUp/Arrow", true);
    };
    // The first main option passes no arrow, so its arrow keeps the state the popup has.
    for (int i = 0; i < 5; ++i) fill("MainOption/Option_" + std::to_string(i + 1), main[i], i > 0);
    for (int i = 0; i < 3; ++i) fill("SubOption/Option_" + std::to_string(i + 1), sub[i], true);
}

void FillStatRows(const GameObject& root, const std::array<int, 8>& optionIds,
                  const std::vector<r_character_skill>& skills,
                  const std::function<std::string(const r_character_skill*, int optionId)>& text) {
    // Indexes 0 to 4 are the main rows and 5 to 7 the sub rows, so index 6 is the sub row
    // CharacterStat_1.
    for (int i = 0; i < 8; ++i) {
        const std::string path =
            i < 5 ? "Panel/InnerPanel/MainSlotOption/CharacterStat_" + std::to_string(i)
                  : "Panel/InnerPanel/SubSlotOption/CharacterStat_" + std::to_string(i - 5);
        GameObject* stat = ui::FindObject(&root, path);
        if (stat == nullptr) continue;
        const int id = optionIds[static_cast<std::size_t>(i)];
        // Empty rows turn transparent but stay active, and their old text remains until an id
        // comes back.
        if (i != 0 && id == 0) {
            SetAlpha(stat, "BonusBG", 0);
            SetAlpha(stat, "", 0);
            SetAlpha(stat, "BonusBG/Label", 0);
            continue;
        }
        if (i != 0) {
            SetAlpha(stat, "BonusBG", 1);
            SetAlpha(stat, "", 1);
            SetAlpha(stat, "BonusBG/Label", 1);
        }
        const r_character_skill* skill = CharacterRules::FindSkill(skills, id);
        SetBadge(ui::FindObject(stat, "BonusBG"), skill != nullptr ? skill->_skill_type() : 0, true);
        // The skill is null when the id is not in the table, as can happen for row 0 with an id of
        // 0, so the callback must accept null.
        SetText(stat, "", text(skill, id));
    }
}

}  // namespace volix::CharacterWidgets
