/*
 * Builds the popups that show a reward, a won character card or a package of rewards. Both entry
 * points open a prefab, place it on the reward layer, fill its nodes by path from the tables in
 * the popup data, and wire the close button; they return false if no popup came up. Only the
 * single reward goes on to RewardEffect, an animation that starts from popupObject and
 * rewardCloneOrigin, so the popup must be filled and both must be set before it is started.
 * Missing rows are logged and leave the affected part of the prefab as it was.
 */
#include <algorithm>
#include <string>

#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"
#include "ui/WidgetSteps.h"

namespace volix {

namespace {

using engine::GameObject;
namespace W = ui::WidgetSteps;
using engine::Handle;
using engine::Vector3;

// A state without a template gives null, which PopUp_RewarConfirm turns into a logged refusal
// before it opens anything.
const char* RewardTemplate(PopUpManager::POPUP_STATE state) {
    switch (state) {
        case PopUpManager::POPUP_STATE::NORMAL:
            return "PF_PopupReward_Normal";
        case PopUpManager::POPUP_STATE::STARSHOP_ITEM:
            return "PF_PopupReward_StarShop";
        case PopUpManager::POPUP_STATE::STARSHOP_CHAR:
            return "PF_PopupReward_StarShop_Char";
        case PopUpManager::POPUP_STATE::COLLECTION:
            return "PF_PopupReward_Collection";
    }
    return nullptr;
}

// Read from Message at each call, so the units follow the texts loaded at that moment.
UnitTexts Units() {
    const Message& texts = Message::Ins();
    return {texts.STORE_COUNT, texts.MAIL_HOUR, texts.MAIL_SECOND};
}

}  // namespace

// The volix:: prefix is needed: inside the class the plain name finds this method, not the free
// function that does the work.
std::string PopUpManager::UnitNaming(int aCalculationType, int aOptionType, float aRate) {
    return volix::UnitNaming(aCalculationType, aOptionType, aRate, Units());
}

// Grades without a piece sprite, and objects that are null or carry no sprite, leave the picture
// as it is.
void PopUpManager::SetPieceBackground(int aGrade, GameObject* aSprite) {
    ui::Sprite* sprite = aSprite != nullptr ? aSprite->Get<ui::Sprite>() : nullptr;
    if (auto name = PieceSpriteName(aGrade); name && sprite != nullptr) sprite->SetSpriteName(*name);
}

// Uses the first row with this id and takes the level directly as the index into its values, so
// with values 0, 1.5, 3 level 2 gives 3. An unknown option or a level outside the array is logged
// and gives an empty string, which callers can append without a check.
std::string PopUpManager::GetBonusPercentage(int aOptionID, int aLevel) const {
    for (const r_character_skill& skill : List(&PopupData::RefCharacterSkill)) {
        if (skill._skill_id() != aOptionID) continue;
        const auto& values = skill._skill_value();
        if (aLevel < 0 || aLevel >= static_cast<int>(values.size())) {
            engine::LogError("popup: option " + std::to_string(aOptionID) + " has no value at level " +
                             std::to_string(aLevel));
            return "";
        }
        return UnitNaming(skill._calculation_type(), skill._skill_type(),
                          values[static_cast<std::size_t>(aLevel)]);
    }
    engine::LogError("popup: no option row " + std::to_string(aOptionID));
    return "";
}

// Falls back to the atlas "Character" when no hook is set.
std::string PopUpManager::CharacterAtlas(int characterId) const {
    return hooks.characterAtlas ? hooks.characterAtlas(characterId) : "Character";
}

// The template is checked before Open, so an unsupported state leaves no popup behind. After that
// the order matters: the content is filled first, then the frame is remembered, and the reveal
// starts last because it copies the filled frame.
bool PopUpManager::PopUp_RewarConfirm(const std::string& aTitle, const std::string& aPopupMessage,
                                      const popup_reward& reward, POPUP_STATE aState, PopupCallback aEvent) {
    const char* templ = RewardTemplate(aState);
    if (templ == nullptr) {
        engine::LogError("popup: no reward popup of kind " + std::to_string(static_cast<int>(aState)));
        return false;
    }
    GameObject* popup = Open(templ, "reward", &aEvent);
    if (popup == nullptr) return false;
    const Vector3 origin{0, 0, 0};
    Place(*popup, &origin, kRewardLayer);

    // The character card takes its texts from the player's own row, so aTitle and aPopupMessage
    // are not used in this case.
    if (aState == POPUP_STATE::STARSHOP_CHAR) {
        FillCharacterCard(*popup, reward._reward_id());
    } else {
        W::SetText(popup, "Panel/Label", aTitle);
        W::SetText(popup, "Panel/Background/Label", aPopupMessage);
        FillRewardFrame(*popup, reward);
    }
    // RewardEffect reads this handle when it begins and gives up if it is empty, so it has to be
    // set before the routine is started.
    rewardCloneOrigin = ui::Find<GameObject>(*popup, "Panel/Background/RewardBG");
    GameObject* go = ui::Find<GameObject>(*popup, "Panel/GoButton");
    buttonClose = go;
    WireClose(go, aEvent);
    RegisterEvent();
    reveal_ = StartRoutine(RewardEffect());
    return true;
}

// Clears refCurrency first so that the row of an earlier reward cannot remain. The row found is
// copied, which makes it independent of the table. A missing row is logged but does not stop the
// filling: the name is then empty, while the icon is still chosen by the kind of the id.
void PopUpManager::FillRewardFrame(GameObject& popup, const popup_reward& reward) {
    const int id = reward._reward_id();
    refCurrency = nullptr;
    for (const r_currency& row : List(&PopupData::RefCurrency)) {
        if (row._currency_id() == id) refCurrency = std::make_shared<r_currency>(row);
    }
    if (!refCurrency) engine::LogError("popup: no currency row for reward " + std::to_string(id));

    // The package popup uses the same normal prefab with these three switched the other way, so
    // each sets all of them explicitly.
    W::SetActive(&popup, "Panel/Background/RewardBG", true);
    W::SetActive(&popup, "Panel/Background/CostLabel", true);
    W::SetActive(&popup, "Panel/Background/Grid", false);

    ui::Sprite* icon = ui::Find<ui::Sprite>(popup, "Panel/Background/RewardBG/Icon");
    GameObject* piece = ui::Find<GameObject>(popup, "Panel/Background/RewardBG/PieceSprite");
    switch (ClassifyReward(id)) {
        case RewardKind::Currency:
            if (icon) icon->SetAtlas(hooks.currencyAtlas);
            if (icon) icon->SetSpriteName(std::to_string(id));
            if (piece) piece->SetActive(false);
            break;
        // A piece shows the character it belongs to: 1211003 in the showcase tables leads to
        // character 1111003, whose id names the icon and whose grade 4 picks the background.
        // Without such a character the icon stays as it was, and the cost label below is still
        // written.
        case RewardKind::Piece: {
            const r_character_norm* character = nullptr;
            for (const r_character_norm& row : List(&PopupData::RefCharacterNorm)) {
                if (row._piece_id() == id) character = &row;
            }
            if (character == nullptr) {
                engine::LogError("popup: no character for piece " + std::to_string(id));
                break;
            }
            if (icon) icon->SetAtlas(CharacterAtlas(character->_character_id()));
            if (icon) icon->SetSpriteName(std::to_string(character->_character_id()));
            if (piece) piece->SetActive(true);
            SetPieceBackground(character->_character_grade(), piece);
            break;
        }
        case RewardKind::Character:
            if (icon) icon->SetAtlas(CharacterAtlas(id));
            if (icon) icon->SetSpriteName(std::to_string(id));
            if (piece) piece->SetActive(false);
            break;
    }
    const std::string name = refCurrency ? refCurrency->_target_currency_name() : std::string();
    W::SetText(&popup, "Panel/Background/CostLabel",
               RewardCostText(id, name, reward._reward_amount(), Message::Ins().STORE_COUNT));
    if (icon != nullptr) {
        icon->MakePixelPerfect();
        // Ids up to 1999999, which include the character and piece ids of the showcase, are drawn
        // at 0.7 in width and height, with z kept. So 1211003 is shrunk, while 4110102 is shrunk
        // only if it equals kRewardShownByName.
        if (id == kRewardShownByName || id <= 1999999) {
            const Vector3 s = icon->GetGameObject().LocalScale();
            icon->GetGameObject().SetLocalScale({0.7f, 0.7f, s.z});
        }
    }
}

// Works from the characters the player owns, not from the reference table, because grade, level,
// name and options belong to the owned card. If the character is not in that list, this logs and
// leaves the prefab's contents untouched, so the list must already hold a newly won character.
void PopUpManager::FillCharacterCard(GameObject& popup, int characterId) {
    const p_character_info* owned = nullptr;
    for (const p_character_info& row : List(&PopupData::PlayerCharacterInfoList)) {
        if (row._character_id() == characterId) owned = &row;
    }
    if (owned == nullptr) {
        engine::LogError("popup: the player has no character " + std::to_string(characterId));
        return;
    }
    // The number is used twice: alone as the sprite name of the grade mark, and after
    // CHARACTER_FRAME as the name of the frame.
    const std::string grade = std::to_string(owned->_character_grade());
    if (ui::Sprite* icon = ui::Find<ui::Sprite>(popup, "Panel/Background/RewardBG/Icon")) {
        icon->SetAtlas(CharacterAtlas(characterId));
        icon->SetSpriteName(std::to_string(characterId));
        icon->MakePixelPerfect();
    }
    if (ui::Sprite* mark = ui::Find<ui::Sprite>(popup, "Panel/Background/RewardBG/CharacterGrade"))
        mark->SetSpriteName(grade);
    if (ui::Sprite* frame = ui::Find<ui::Sprite>(popup, "Panel/Background/RewardBG")) {
        frame->SetSpriteName(std::string(CHARACTER_FRAME) + grade);
    }
    W::SetText(&popup, "Panel/Background/RewardBG/Level",
               Message::Ins().CHARACTER_LEVEL + std::to_string(owned->_character_level()));
    W::SetText(&popup, "Panel/Background/RewardBG/Name/Label", owned->_character_name());

    const int mains[] = {owned->_character_option1(), owned->_character_option2(),
                         owned->_character_option3(), owned->_character_option4(),
                         owned->_character_option5()};
    const int subs[] = {owned->_sub_option1(), owned->_sub_option2(), owned->_sub_option3()};
    // Slots are numbered from 1 in the prefab. The first main slot is shown even when its option
    // is 0; the others appear only for a non-zero option. With options 301, 302, 0, 0, 0 the slots
    // Option_1 and Option_2 are shown and the other three hidden.
    for (int k = 0; k < 5; ++k) {
        GameObject* slot =
            ui::Find<GameObject>(popup, "Panel/Background/MainSlot/Option_" + std::to_string(k + 1));
        if (slot == nullptr) continue;
        const bool filled = k == 0 || mains[k] != 0;
        slot->SetActive(filled);
        if (filled) FillOptionSlot(*slot, mains[k], owned->_character_level());
    }
    // Unlike the main slots, no sub slot is shown without an option, so a card with none hides all
    // three.
    for (int k = 0; k < 3; ++k) {
        GameObject* slot =
            ui::Find<GameObject>(popup, "Panel/Background/SubSlot/Option_" + std::to_string(k + 1));
        if (slot == nullptr) continue;
        slot->SetActive(subs[k] != 0);
        if (subs[k] != 0) FillOptionSlot(*slot, subs[k], owned->_character_level());
    }
}

// Skill type 1 gets the bonus badge, label and outline; other types get the play ones. In the
// showcase tables 301 has type 1 and 302 has type 2, so they show one of each. An option without a
// row is logged and leaves the slot's contents unchanged.
void PopUpManager::FillOptionSlot(GameObject& slot, int optionId, int level) {
    const r_character_skill* skill = nullptr;
    for (const r_character_skill& row : List(&PopupData::RefCharacterSkill)) {
        if (row._skill_id() == optionId) skill = &row;
    }
    if (skill == nullptr) {
        engine::LogError("popup: no option row " + std::to_string(optionId));
        return;
    }
    const bool bonus = skill->_skill_type() == 1;
    if (ui::Sprite* badge = ui::Find<ui::Sprite>(slot, "BonusBG"))
        badge->SetSpriteName(bonus ? BONUS_ICON : PLAY_ICON);
    if (GameObject* badgeLabel = ui::Find<GameObject>(slot, "BonusBG/Label")) {
        if (ui::Label* label = badgeLabel->Get<ui::Label>()) {
            label->SetText(bonus ? Message::Ins().OPTION_BONUS : Message::Ins().OPTION_PLAY);
            label->SetOutline(bonus ? bonusColor : playColor);
        }
    }
    // GetBonusPercentage gives an empty string for a level without a value, and the slot then
    // shows the name alone.
    W::SetText(&slot, "Label", skill->_skill_name() + GetBonusPercentage(optionId, level));
}

// Runs in steps: the screen dims, a copy of the reward frame rises and grows, then the panel opens
// while the copy shrinks onto the real frame and vanishes. The popup may be closed during a wait,
// so its objects are kept as handles and tested again after each co_await; raw pointers taken
// earlier must not be used past one.
engine::Routine PopUpManager::RewardEffect() {
    const Handle<GameObject> popup = popupObject;
    const Handle<GameObject> origin = rewardCloneOrigin;
    if (!popup || !origin) co_return;
    GameObject* dimmer = ui::Find<GameObject>(*popup, "BackPanel/BlackBg");
    GameObject* panel = ui::Find<GameObject>(*popup, "Panel");
    if (dimmer == nullptr || panel == nullptr) co_return;
    const Handle<GameObject> dim(dimmer);
    const Handle<GameObject> body(panel);
    // Where the frame sits once the panel is open: the copy rises to there and then vanishes
    // over the real frame. Read before the panel shrinks, which pulls every child to its centre.
    const Vector3 framePlace = origin->WorldPosition();
    // The background starts transparent and the panel at zero size, ready for the tweens below to
    // bring them in.
    if (ui::Widget* w = dimmer->Get<ui::Widget>()) w->SetAlpha(0);
    panel->SetLocalScale({0, 0, 1});

    // The burst is decoration: if the prefab cannot be made, the handle stays empty and the steps
    // that use it are passed over.
    GameObject* burst = ui::Instantiate("PF_RewardEffect", popup.Get());
    Handle<GameObject> effect(burst);
    if (burst != nullptr) burst->SetLocalPosition({-15, -800, 0});

    // The rising copy of the reward frame: its pictures without the frame itself.
    std::string error;
    // Saving the live frame and reading it back gives a separate tree with the icon and texts
    // already filled in, so the copy can be moved and faded without touching the original.
    auto tree = ui::Prefab::FromJson(ui::SaveTree(*origin), "reward frame", error);
    if (!tree) co_return;
    // The copy hangs under the popup and not under the panel, whose zero scale would keep it
    // invisible during the rise.
    GameObject& clone = ui::Instantiate(*tree, popup.Get());
    const Handle<GameObject> copy(&clone);
    clone.SetLocalScale({0, 0, 1});
    clone.SetWorldPosition(framePlace);
    if (ui::Sprite* frame = clone.Get<ui::Sprite>()) frame->SetEnabled(false);

    ui::AlphaTo(*dimmer, 0.6f, 0.2f);
    // The dimming takes 0.2 s of this wait, so the screen rests dark for about 0.4 s before the
    // burst.
    co_await engine::Seconds(0.6);
    if (!popup || !copy) co_return;

    if (effect && effect->ChildCount() > 0) {
        if (auto* particles = effect->Child(0)->Get<ui::ParticleSystem>()) particles->Play();
    }
    StartRoutine(SoundManager::Instance().PlaySFX(SoundManager::SFX_GACHA_OPEN));
    // Setting the world position above fixed this local place, which is the end of the rise. The
    // start lies 150 lower: a place at y = 40 is reached from y = -110.
    const Vector3 place = copy->LocalPosition();
    ui::TweenHandle rise = ui::MoveFromTo(*copy, place - Vector3{0, 150, 0}, place, 0.5f);
    // Growing ends after 0.3 s and the rise after 0.5 s, so waiting for the rise covers both.
    ui::ScaleTo(*copy, {2, 2, 1}, 0.3f);
    co_await rise;
    if (!popup || !copy || !body) co_return;

    if (effect) ui::AlphaTo(*effect, 0, 0.5f);
    // BackOut overshoots full size a little before settling, which gives the panel its pop.
    ui::ScaleTo(*body, {1, 1, 1}, 0.3f).SetEase(ui::Ease::BackOut);
    // The copy reaches normal size in 0.2 s, before the panel is done at 0.3 s, and is then made
    // transparent, not destroyed. The callback holds a handle because the copy may be gone by the
    // time the tween completes.
    ui::ScaleTo(*copy, {1, 1, 1}, 0.2f).OnComplete([copy] {
        if (!copy) return;
        for (ui::Widget* w : copy->FindAllInChildren<ui::Widget>(true)) w->SetAlpha(0);
    });
}

// Reuses the normal reward prefab with the grid in place of the single frame. The message goes to
// the title label, and no reveal is started, so the panel appears at once at the prefab's size.
bool PopUpManager::PopUp_PackageConfirm(const std::string& aPopupMessage,
                                        const std::vector<popup_reward>& reward, PopupCallback aEvent) {
    GameObject* popup = Open("PF_PopupReward_Normal", "package", &aEvent);
    if (popup == nullptr) return false;
    const Vector3 origin{0, 0, 0};
    Place(*popup, &origin, kRewardLayer);
    W::SetText(popup, "Panel/Label", aPopupMessage);
    W::SetActive(popup, "Panel/Background/RewardBG", false);
    W::SetActive(popup, "Panel/Background/CostLabel", false);
    GameObject* gridObject = ui::Find<GameObject>(*popup, "Panel/Background/Grid");
    if (gridObject != nullptr) {
        gridObject->SetActive(true);
        // A negative result means that the layer name is unknown; the cells then keep the layer of
        // their prefab.
        const int guiLayer = GetEngine().NameToLayer("GUI");
        std::vector<GameObject*> cells;
        for (const popup_reward& r : reward) {
            GameObject* cell = ui::Instantiate("PF_RewardCell", gridObject);
            // Each cell comes from the same prefab, so after one failure the loop ends. Cells
            // already made stay and are laid out by their real number, not by the number of
            // rewards.
            if (cell == nullptr) break;
            if (guiLayer >= 0) cell->SetLayer(guiLayer);
            if (ui::Sprite* icon = ui::Find<ui::Sprite>(*cell, "Icon")) {
                // The id alone decides the atlas: 1111001 lies below 4000000 and uses a character
                // atlas, 4110103 uses the currency one.
                icon->SetAtlas(r._reward_id() < 4000000 ? CharacterAtlas(r._reward_id())
                                                        : hooks.currencyAtlas);
                icon->SetSpriteName(std::to_string(r._reward_id()));
                icon->MakePixelPerfect();
            }
            W::SetText(cell, "Label", std::to_string(r._reward_amount()));
            cells.push_back(cell);
        }
        ui::Grid* grid = gridObject->Get<ui::Grid>();
        // An empty list leaves the layout to the grid component. Otherwise the grid is disabled
        // first so that it does not move the cells again, and the list needs an entry for each
        // cell, since it is indexed alongside them; an entry without a value leaves that cell
        // where it was created.
        const auto positions = PackageCellPositions(static_cast<int>(cells.size()));
        if (positions.empty()) {
            if (grid) grid->repositionNow = true;
        } else {
            if (grid) grid->SetEnabled(false);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (positions[i]) cells[i]->SetLocalPosition(*positions[i]);
            }
        }
    }
    GameObject* go = ui::Find<GameObject>(*popup, "Panel/GoButton");
    buttonClose = go;
    WireClose(go, aEvent);
    RegisterEvent();
    return true;
}

}  // namespace volix
