/*
 * Shows the whole character table as a grid of cells, with the characters the player has made
 * drawn in full, and beside it the buffs that the number of made characters brings. The cells are
 * created once and later only refilled: a change of order sorts a copy of the table and gives cell
 * i its entry i. playerCharacterInfo drives the cells, the count label and both buff views, so it
 * must be taken again before they are redrawn. The panel's popup opens and closes together with
 * events shared with the rest of the program.
 */
#include "collections/NormalCollectionCtr.h"

#include <algorithm>

#include "collections/CollectionRules.h"
#include "collections/CollectionWidgets.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
namespace R = CollectionRules;
namespace W = CollectionWidgets;

namespace {

constexpr int kOrderSound = 8200001;

// Built on each call, so the texts are those Message holds at that moment.
UnitTexts Units() {
    const Message& m = Message::Ins();
    return {m.STORE_COUNT, m.MAIL_HOUR, m.MAIL_SECOND};
}

}  // namespace

// --- A cell ---

void NormalCollectionItemCtr::OnCreate() {
    Handle<NormalCollectionItemCtr> me(this);
    // The click routine runs on the cell itself, so the handle is tested first in case the cell is
    // gone.
    W::BindClick(&GetGameObject(), [me](GameObject&) {
        if (me) me->StartRoutine(me->Click());
    });
}

// Can be called again with another character, which is how the grid is reordered: the cell stays
// in its place and its contents change.
void NormalCollectionItemCtr::Init(const r_character_norm& character,
                                   const std::vector<p_character_info>& players) {
    characterInfo = character;
    playerCharacterInfo = players;
    ItemUpdate();
}

void NormalCollectionItemCtr::ItemUpdate() {
    // Cleared before the search, or a refilled cell would keep the player data of the character it
    // showed before.
    playerCharacter.reset();
    for (const p_character_info& p : playerCharacterInfo)
        if (p._character_id() == characterInfo._character_id()) playerCharacter = p;
    // A player row alone is not enough: one with level 0 counts as not owned, and the cell is
    // drawn with the empty box.
    isHaveChar = playerCharacter && playerCharacter->_character_level() != 0;
    const CollectionLinks& links = CollectionLinksInstalled();
    GameObject& self = GetGameObject();
    const int id = characterInfo._character_id();
    const std::string grade = std::to_string(characterInfo._character_grade());
    if (isHaveChar) {
        W::SetSprite(&self, "CharacterSprite", links.CharacterAtlas(id), std::to_string(id), 1);
        W::SetSprite(&self, "", "", CHARACTER_FRAME + grade);
    } else {
        // Picture and atlas both use 0 in place of the character's id, so an unowned character is
        // not revealed. Its grade is still shown below.
        W::SetSprite(&self, "CharacterSprite", links.CharacterAtlas(0), "0", 1);
        W::SetSprite(&self, "", "", "collection_box_non");
    }
    W::SetSprite(&self, "CharacterGrade", "", grade);
}

// Reports the character and whether it is owned once the press effect has ended. The link is
// tested before the call because it may not be set.
engine::Routine NormalCollectionItemCtr::Click() {
    engine::Routine press = EffectManager::Ins().ClickButton(&GetGameObject(), true);
    co_await std::move(press);
    if (CollectionLinksInstalled().openCharacterInfo)
        CollectionLinksInstalled().openCharacterInfo(characterInfo._character_id(), isHaveChar);
}

// --- A buff row ---

void NormalCollectionBuffItemCtr::Init(const r_buff& row, bool highlighted) {
    targetBuff = row;
    GameObject& self = GetGameObject();
    const std::string value = R::BuffValueText(row._calculation_type(), row._buff_value(), Units());
    if (highlighted)
        W::SetText(&self, "Label", "[FF8A00FF]" + row._buff_name() + "[-][FF8A00FF]" + value + "[-]");
    else
        W::SetText(&self, "Label", "[3f625c]" + row._buff_name() + "[-][ff8a00]" + value + "[-]");
    // The badge follows the skill type of the first skill of the buff's kind.
    int skillType = 0;
    if (const auto& skills = GameDataManager::Ins().RefCharacterSkill) {
        for (const r_character_skill& skill : *skills) {
            if (skill._skill_kind() != row._buff_kind()) continue;
            skillType = skill._skill_type();
            // The first match decides, so the sequence of the skill table matters if several
            // skills share a kind.
            break;
        }
    }
    // Type 1 gives the bonus badge and type 2 the play badge. For another type, or when no skill
    // matches and the 0 from above remains, the badge is left as the prefab has it.
    if (skillType != 1 && skillType != 2) return;
    const Message& m = Message::Ins();
    const bool bonus = skillType == 1;
    W::SetSprite(&self, "BonusBG", "", bonus ? "bonus_icon" : "play_icon");
    W::SetText(&self, "BonusBG/Label", bonus ? m.OPTION_BONUS : m.OPTION_PLAY);
    if (GameObject* go = W::At(&self, "BonusBG/Label"))
        if (auto* label = go->Get<ui::Label>()) label->SetOutline(bonus ? bonusColor : playColor);
}

// --- The panel ---

GameObject* NormalCollectionCtr::Child(std::string_view path) const {
    return ui::FindObject(&GetGameObject(), path);
}

// Binds the buttons and makes one empty cell for each character in the table. The cells get their
// contents later, from UpdateNormalCollectionPanel.
void NormalCollectionCtr::OnCreate() {
    Handle<NormalCollectionCtr> me(this);
    if (GameObject* order = Child("CollectionListPanel/OrderList"))
        ui::EventListener::Get(*order).onClick.Add([me](GameObject&) {
            if (me) me->OrderButtonSFX();
        });
    W::BindClick(Child("RewardInfo/BuffBox/NextBuff"), [me](GameObject& b) {
        if (me) me->StartRoutine(me->ClickNextBuff(Handle<GameObject>(&b)));
    });
    W::BindClick(Child("BuffInfoPopup/Panel/Confirm"), [me](GameObject& b) {
        if (me) me->StartRoutine(me->ClickBuffConfirm(Handle<GameObject>(&b)));
    });
    W::BindClick(Child("RewardInfo/RewardBox/RewardButton"), [me](GameObject& b) {
        if (me) me->StartRoutine(me->ClickRewardButton(Handle<GameObject>(&b)));
    });
    if (GameObject* go = Child("RewardInfo/RewardBox/RewardSprite"))
        if (auto* sprite = go->Get<ui::Sprite>())
            sprite->SetAtlas(CollectionLinksInstalled().CurrencyAtlas());

    GameDataManager& data = GameDataManager::Ins();
    // The table is copied once, here. If it is not loaded at this point, no cells are made.
    if (data.RefCharacterNorm) refCharacterNorm = *data.RefCharacterNorm;
    GameObject* grid = Child("CollectionListPanel/ScrollView/Grid");
    W::DestroyChildren(grid);
    charItemList.clear();
    // Stops at the first cell that cannot be made, so charItemList can be shorter than the table;
    // the loop that fills the cells checks both lengths.
    for (std::size_t i = 0; grid != nullptr && i < refCharacterNorm.size(); ++i) {
        GameObject* cell = W::AddRow("PF_NormalCollectionItem", grid);
        if (cell == nullptr) break;
        charItemList.emplace_back(&cell->Add<NormalCollectionItemCtr>());
    }
}

void NormalCollectionCtr::OnStart() {
    StartRoutine(StartUp());
}

// Waits a frame before it fills the panel for the first time, then hides it. The order list's
// change handler is added only after the first fill, so the setting of the first order cannot
// trigger it.
engine::Routine NormalCollectionCtr::StartUp() {
    EventManager::Ins().AddListener(EVENT_TYPE::GET_NEW_CHARACTER, OnEvent::Of(*this));
    EventManager::Ins().AddListener(EVENT_TYPE::BUTTON1_POPUP_CLOSE, OnEvent::Of(*this));
    co_await engine::NextFrame();
    TakeMadeCharacters();
    InitNormalCollection();
    W::RepositionGrid(Child("CollectionListPanel/ScrollView/Grid"), true,
                      Child("CollectionListPanel/ScrollView"));
    Handle<NormalCollectionCtr> me(this);
    if (auto* order = ui::Find<ui::PopupList>(&GetGameObject(), "CollectionListPanel/OrderList"))
        order->onChange.Add([me](const std::string&) {
            if (me) me->OrderListPopupChange();
        });
    GetGameObject().SetActive(false);
}

// Renews the only copy of the made characters. It redraws nothing, so the callers follow it with
// InitNormalCollection.
void NormalCollectionCtr::TakeMadeCharacters() {
    GameDataManager& data = GameDataManager::Ins();
    playerCharacterInfo = data.PlayerCharacterInfoList ? R::Made(*data.PlayerCharacterInfoList)
                                                       : std::vector<p_character_info>{};
}

// Selects the first order in silence and redraws through OrderListPopupChange. The flag is set
// first because that method reads it to decide on the sound.
void NormalCollectionCtr::InitNormalCollection() {
    isFirstOrder = true;
    if (auto* order = ui::Find<ui::PopupList>(&GetGameObject(), "CollectionListPanel/OrderList")) {
        if (!order->Items().empty()) order->SetValue(order->Items().front(), false);
    }
    OrderListPopupChange();
}

void NormalCollectionCtr::OrderListPopupChange() {
    if (!isFirstOrder) StartRoutine(SoundManager::Instance().PlaySFX(kOrderSound));
    if (auto* order = ui::Find<ui::PopupList>(&GetGameObject(), "CollectionListPanel/OrderList")) {
        const auto& items = order->Items();
        const auto it = std::find(items.begin(), items.end(), order->Value());
        // The label follows only the first two items, which are the two directions of the grade
        // order. The panel is redrawn in either case.
        if (it != items.end() && it - items.begin() < 2) W::SetText(&order->GetGameObject(), "Label", *it);
    }
    UpdateNormalCollectionPanel();
}

void NormalCollectionCtr::OrderButtonSFX() {
    // Set by the player's click on the order list, so that the change which follows it is heard.
    isFirstOrder = false;
    if (GameObject* button = Child("CollectionListPanel/OrderList/Button"))
        StartRoutine(EffectManager::Ins().ClickButton(button, true));
}

// Redraws buffs, count and cells from the copies held here. Call TakeMadeCharacters first if the
// player's characters may have changed.
void NormalCollectionCtr::UpdateNormalCollectionPanel() {
    SetBuffInfo();
    W::SetText(Child("CollectionListPanel/CurrentCharacterCnt"), "CountLabel",
               R::MadeCountText(static_cast<int>(playerCharacterInfo.size()),
                                static_cast<int>(refCharacterNorm.size()), Message::Ins().DIVIDE));
    bool highFirst = true;
    if (auto* order = ui::Find<ui::PopupList>(&GetGameObject(), "CollectionListPanel/OrderList"))
        highFirst = order->Items().empty() || order->Value() == order->Items().front();
    // Sorting starts from the table again each time, so characters of equal grade keep the table's
    // sequence whatever order was shown before. Grades 1, 3, 2 become 3, 2, 1 with the high grades
    // first.
    characterInfoList = refCharacterNorm;
    std::stable_sort(characterInfoList.begin(), characterInfoList.end(),
                     [highFirst](const r_character_norm& a, const r_character_norm& b) {
                         return highFirst ? a._character_grade() > b._character_grade()
                                          : a._character_grade() < b._character_grade();
                     });
    for (std::size_t i = 0; i < charItemList.size() && i < characterInfoList.size(); ++i)
        if (charItemList[i]) charItemList[i]->Init(characterInfoList[i], playerCharacterInfo);
    W::RepositionGrid(Child("CollectionListPanel/ScrollView/Grid"), true,
                      Child("CollectionListPanel/ScrollView"));
}

void NormalCollectionCtr::SetBuffInfo() {
    GameDataManager& data = GameDataManager::Ins();
    // Runs before RefBuff is read, so the copy below holds whatever state the check leaves.
    data.BuffLevelCheck();
    const std::vector<r_buff> rows = data.RefBuff ? *data.RefBuff : std::vector<r_buff>{};
    const R::BuffView view = R::ViewBuffs(rows, static_cast<int>(playerCharacterInfo.size()));
    std::vector<std::pair<r_buff, bool>> box;
    // Rows in the side box are not highlighted; FillGrid takes pairs because the popup's
    // next-level view does use the flag.
    for (const r_buff& r : view.box) box.emplace_back(r, false);
    FillGrid(Child("RewardInfo/BuffBox/ScrollView/Grid"), box);
}

// Replaces the whole contents of a buff grid. The old rows are destroyed first, so calling it
// again does not add to them, and an empty list leaves an empty grid.
void NormalCollectionCtr::FillGrid(GameObject* grid, const std::vector<std::pair<r_buff, bool>>& rows) {
    if (grid == nullptr) return;
    W::DestroyChildren(grid);
    for (const auto& [row, highlighted] : rows) {
        GameObject* go = W::AddRow("PF_EquipCharacterBonus", grid);
        if (go == nullptr) break;
        go->Add<NormalCollectionBuffItemCtr>().Init(row, highlighted);
    }
    W::RepositionGrid(grid, false, nullptr);
}

// Fills the popup's current and next halves, and the count beside the side box. ClickNextBuff only
// shows the popup, so this has to have run after the last change in the number of made characters.
void NormalCollectionCtr::SetBuffPopup2() {
    GameDataManager& data = GameDataManager::Ins();
    const std::vector<r_buff> rows = data.RefBuff ? *data.RefBuff : std::vector<r_buff>{};
    const R::BuffView view = R::ViewBuffs(rows, static_cast<int>(playerCharacterInfo.size()));
    const Message& m = Message::Ins();
    W::SetText(Child("BuffInfoPopup/Panel/InfoPanel/PreBuff"), "CountBg/CountLabel", view.countText);
    W::SetText(Child("RewardInfo/BuffBox/CountBg"), "CountLabel", view.countText);
    W::SetText(Child("BuffInfoPopup/Panel/InfoPanel/PreBuff"), "BuffLevel", m.BUFF_CURRENT);
    W::SetText(Child("BuffInfoPopup/Panel/InfoPanel/NextBuff"), "BuffLevel", m.BUFF_NEXT);
    std::vector<std::pair<r_buff, bool>> current;
    for (const r_buff& r : view.current) current.emplace_back(r, false);
    FillGrid(Child("BuffInfoPopup/Panel/InfoPanel/PreBuff/ScrollView/Grid"), current);
    GameObject* next = Child("BuffInfoPopup/Panel/InfoPanel/NextBuff");
    GameObject* nextScroll = W::At(next, "ScrollView");
    // At the last step there is no next buff: the list is made invisible and the notice takes its
    // place. The other branch sets both alphas the opposite way, so a panel that has been in one
    // state can return to the other.
    if (!view.hasNext) {
        W::SetPanelAlpha(nextScroll, 0);
        W::SetAlpha(next, "UpdateSoon", 1);
        return;
    }
    W::SetText(next, "CountBg/CountLabel", view.nextCountText);
    W::SetPanelAlpha(nextScroll, 1);
    W::SetAlpha(next, "UpdateSoon", 0);
    // The rows in view.next already come with their highlight flags, so they are passed on as they
    // are.
    FillGrid(W::At(next, "ScrollView/Grid"), view.next);
}

// Brings the whole panel up to date. The characters are taken first because the cells, the count
// and both buff views depend on them; the order goes back to the first item and the scroll to its
// start.
void NormalCollectionCtr::UpdateListInfo() {
    TakeMadeCharacters();
    InitNormalCollection();
    if (auto* scroll = ui::Find<ui::ScrollView>(&GetGameObject(), "CollectionListPanel/ScrollView"))
        scroll->ResetPosition();
    SetBuffPopup2();
}

engine::Routine NormalCollectionCtr::ClickNextBuff(Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    EventManager& events = EventManager::Ins();
    // StartUp registered for the close event already. It is removed and added afresh before the
    // popup is announced and shown, so the panel is listening by the time the popup can be closed.
    events.RemoveEvent(EVENT_TYPE::BUTTON1_POPUP_CLOSE);
    events.AddListener(EVENT_TYPE::BUTTON1_POPUP_CLOSE, OnEvent::Of(*this));
    events.PostNotification(EVENT_TYPE::BUTTON1_POPUP_OPEN, this);
    W::SetActive(&GetGameObject(), "BuffInfoPopup", true);
}

engine::Routine NormalCollectionCtr::ClickBuffConfirm(Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    // Hidden before the close event is posted: OnEvent tests whether the popup is still active,
    // finds that it is not, and so does not start the closing effect as well.
    W::SetActive(&GetGameObject(), "BuffInfoPopup", false);
    EventManager::Ins().PostNotification(EVENT_TYPE::BUTTON1_POPUP_CLOSE, this);
}

// Only announces the press. The claim itself is not handled in this class.
engine::Routine NormalCollectionCtr::ClickRewardButton(Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_NORMAL_COLLECTION, this);
}

void NormalCollectionCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    if (type == EVENT_TYPE::BUTTON1_POPUP_CLOSE) {
        if (GameObject* popup = Child("BuffInfoPopup"))
            if (popup->ActiveSelf()) StartRoutine(EffectManager::Ins().CloseWindow(popup, nullptr));
        return;
    }
    if (type == EVENT_TYPE::GET_NEW_CHARACTER) {
        // The loading sign is switched on before the rebuild and off after it, so the two events
        // must stay paired around UpdateListInfo.
        EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
        UpdateListInfo();
        EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    }
}

}  // namespace volix
