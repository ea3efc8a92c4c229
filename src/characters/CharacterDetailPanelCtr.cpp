/*
 * Fills the detail view of one character from its owned row and its reference row, and turns its
 * buttons into events. Init takes both rows from a list item and RenewDetailPanel replaces them
 * after a change; either one then redraws everything in UpdateCharacterDetailPanel. The buttons
 * share CoPressThenPost, which posts with this panel as sender, so a listener can read the
 * character from it.
 */
#include "characters/CharacterDetailPanelCtr.h"

#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "core/Message.h"
#include "engine/Handle.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Find.h"

namespace volix {

using engine::GameObject;
namespace W = CharacterWidgets;

namespace {
constexpr ui::Color kGrey = ui::Color::Bytes(128, 128, 128, 255);
}

void CharacterDetailPanelCtr::OnCreate() {
    // Click closures hold a handle instead of this, so a click that arrives after the panel is
    // destroyed does nothing.
    engine::Handle<CharacterDetailPanelCtr> handle(this);
    W::BindClick(ui::FindObject(&GetGameObject(), "CloseButton"), [handle](GameObject& go) {
        if (handle) handle->ClickCloseButton(go);
    });
}

void CharacterDetailPanelCtr::Init(const CharacterInoItemCtr& item) {
    characterAtlas = item.CharacterAtlas;
    CharacterInfo = item.CharacterInfo;
    refCharacterInfo = item.RefCharacterInfo;
    UpdateCharacterDetailPanel();
}

// Called after a level-up or exchange with the changed row. The atlas stays as Init set it, and
// the old reference row is kept when the table is not loaded or has no entry for the character.
void CharacterDetailPanelCtr::RenewDetailPanel(const p_character_info& row) {
    CharacterInfo = row;
    if (auto refs = GameDataManager::Ins().RefCharacterNorm) {
        for (const r_character_norm& ref : *refs)
            if (ref._character_id() == row._character_id()) refCharacterInfo = ref;
    }
    UpdateCharacterDetailPanel();
}

void CharacterDetailPanelCtr::UpdateCharacterDetailPanel() {
    // Before the first Init or renewal there is no character to draw, and the optional must not be
    // read.
    if (!CharacterInfo) return;
    const p_character_info& row = *CharacterInfo;
    GameObject& self = GetGameObject();
    const Message& m = Message::Ins();
    const int grade = refCharacterInfo._character_grade();
    W::SetSprite(&self, "Panel/InnerPanel/CharacterImage/CharacterGrade", "", std::to_string(grade));
    W::SetSprite(&self, "Panel/InnerPanel/CharacterImage", "", W::CHARACTER_FRAME + std::to_string(grade));
    W::SetAlpha(&self, "Panel/InnerPanel/CharacterImage/SelectRibbon", row._is_select() == 1 ? 1.0f : 0.0f);
    W::SetText(&self, "Panel/InnerPanel/CharacterName/Label", refCharacterInfo._character_name());
    W::SetSprite(&self, "Panel/InnerPanel/CharacterImage/CharacterSprite", characterAtlas,
                 std::to_string(refCharacterInfo._character_id()), true);
    W::SetText(&self, "Panel/InnerPanel/CharacterImage/CharacterLevel",
               m.CHARACTER_LEVEL + std::to_string(row._character_level()));
    // Held pieces come first, in a colour of their own, then the number needed: none held of 5
    // needed reads 0/5. Zero is written out here instead of going through TwoDigits.
    const int pieces = row._piece_count();
    W::SetText(&self, "Panel/InnerPanel/CurrentCharacterPieceCnt/CountLabel",
               "[3bff4d]" + (pieces == 0 ? std::string("0") : CharacterRules::TwoDigits(pieces)) + "[-]/" +
                   std::to_string(row._need_piece()));

    // Gives the reference below an empty list to bind to while the skill table is not loaded;
    // being static, it lives long enough.
    static const std::vector<r_character_skill> kNone;
    auto skillList = GameDataManager::Ins().RefCharacterSkill;
    const std::vector<r_character_skill>& skills = skillList ? *skillList : kNone;
    const int level = row._character_level();
    // The option ids go in as five main options followed by three sub options, and the callback
    // builds the text for each. An id without a skill row gets an empty name.
    W::FillStatRows(self,
                    {row._character_option1(), row._character_option2(), row._character_option3(),
                     row._character_option4(), row._character_option5(), row._sub_option1(),
                     row._sub_option2(), row._sub_option3()},
                    skills, [&](const r_character_skill* skill, int id) {
                        const std::string name = skill != nullptr ? skill->_skill_name() : "";
                        return "[604f42]" + name + "[-][ff8a00]" +
                               CharacterRules::SkillValueText(skills, id, level) + "[-]\n";
                    });

    engine::Handle<CharacterDetailPanelCtr> handle(this);
    GameObject* equip = ui::FindObject(&self, "SetCharacterButton");
    // Level 0 means that the character is owned only as pieces and not made yet, so it cannot be
    // equipped.
    const bool made = level >= 1;
    W::SetColor(equip, "", made ? ui::Color::White() : kGrey);
    W::SetCollider(equip, made);
    // Binding nullptr takes away the handler of the character drawn before, which would otherwise
    // stay on the button.
    W::BindClick(equip, made ? std::function<void(GameObject&)>([handle](GameObject& go) {
                     if (handle) handle->ClickCharacterSelectButton(go);
                 })
                             : nullptr);
    GameObject* create = ui::FindObject(&self, "CreateButton");
    // Only pieces are checked here. Gold is checked when the step is planned, so a lit button can
    // still end in a message about missing gold.
    const bool enough = pieces >= row._need_piece();
    W::SetColor(create, "", enough ? ui::Color::White() : kGrey);
    W::SetAlpha(create, "Label", enough ? 1.0f : 0.5f);
    W::BindClick(create, enough ? std::function<void(GameObject&)>([handle](GameObject& go) {
                     if (handle) handle->MakeCharacter(go);
                 })
                                : nullptr);
    // The cap exchange is named by its reward, as the exchange pays it.
    std::string label = m.CHARACTER_LEVEL_UP;
    // Below the top level the button offers a level-up. At the top level with a gold reward it
    // carries the gold text, with any other reward the character text.
    if (level >= CharacterRules::kMaxLevel)
        label =
            row._max_level_reward() == CharacterRules::kRewardGold ? m.MAKE_CHARACTER_GOLD : m.MAKE_CHARACTER;
    W::SetText(&self, "CreateButton/Label", label);
}

void CharacterDetailPanelCtr::ClickCloseButton(GameObject& go) {
    StartRoutine(CoPressThenPost(&go, false, EVENT_TYPE::CLOSE_CHARACTER_DETAIL));
}

void CharacterDetailPanelCtr::ClickCharacterSelectButton(GameObject& go) {
    StartRoutine(CoPressThenPost(&go, true, EVENT_TYPE::CLICK_CHARACTER_SELECT));
}

void CharacterDetailPanelCtr::MakeCharacter(GameObject& go) {
    StartRoutine(CoPressThenPost(&go, true, EVENT_TYPE::CHARACTER_MAKE_BY_PIECE));
}

engine::Routine CharacterDetailPanelCtr::CoPressThenPost(GameObject* go, bool squash, EVENT_TYPE type) {
    // The press effect is awaited first, so the event goes out when the button has finished
    // moving. For the make event CharacterInfoCtr casts the sender back to this panel, so it must
    // stay this.
    engine::Routine press = EffectManager::Ins().ClickButton(go, squash);
    co_await std::move(press);
    EventManager::Ins().PostNotification(type, this);
}

}  // namespace volix
