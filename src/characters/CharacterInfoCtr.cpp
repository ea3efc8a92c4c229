/*
 * Drives the character window: the list with its order and filter, the three equipped slots, and
 * the making, levelling and exchanging of characters. Taps become events that come back through
 * OnEvent, where characterInfoState and selectSlotType decide what a tap means. CharacterRules
 * works out the result; the routines here save it first and change the player's rows in memory
 * only when the save went through. After that UpdateCharacterPanel redraws the window from those
 * rows, so the rows are the one source for what is shown.
 */
#include "characters/CharacterInfoCtr.h"

#include <algorithm>

#include "characters/CharacterDetailPanelCtr.h"
#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterLevelupPopupCtr.h"
#include "characters/CharacterLinks.h"
#include "characters/CharacterWidgets.h"
#include "characters/EquipCharacterBonusItemCtr.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Tweens.h"

namespace volix {

using CharacterRules::SlotAction;
using CharacterRules::SlotIds;
using engine::GameObject;
namespace W = CharacterWidgets;

namespace {

constexpr const char* kListGrid = "Panel/CharacterListPanel/ScrollView/Grid";
constexpr const char* kBonusGrid = "Panel/EquipCharacterBonus/ScrollView/Grid";
constexpr const char* kSlotGrid = "Panel/TopCharacterSlot/Grid/";
constexpr const char* kSlotOverlay = "Panel/HidePanel/TopCharacterListSprite";
constexpr const char* kListOverlay = "Panel/HidePanel/CharacterListSprite";
constexpr const char* kOrderList = "Panel/CharacterListPanel/OrderList";
constexpr const char* kConfirmPopup = "CharacterLevelUpConfirmPopup";
constexpr int kSfxGachaOpen = 8200003;
constexpr const char* kTutorialRow = "094219999";

// Matched by position with the entries of the order list in OrderListPopupChange, so the two must
// keep the same order.
const EVENT_TYPE kOrderEvents[6] = {
    EVENT_TYPE::CHARACTER_ORDER_LEVEL, EVENT_TYPE::CHARACTER_ORDER_LEVEL_ASCEND,
    EVENT_TYPE::CHARACTER_ORDER_GRADE, EVENT_TYPE::CHARACTER_ORDER_GRADE_ASCEND,
    EVENT_TYPE::CHARACTER_ORDER_PIECE, EVENT_TYPE::CHARACTER_ORDER_PIECE_ASCEND};

const std::vector<r_character_skill>& Skills() {
    // Callers get a reference in every case, so an empty list stands in while the table is not
    // loaded.
    static const std::vector<r_character_skill> kNone;
    auto& list = GameDataManager::Ins().RefCharacterSkill;
    return list ? *list : kNone;
}

std::vector<p_character_info>& OwnedList() {
    auto& list = GameDataManager::Ins().PlayerCharacterInfoList;
    // Creates the list on first use, so that callers can read and change it without a null test.
    if (!list) list = NewRowList<p_character_info>();
    return *list;
}

bool Tutorial3() {
    return Links().TutorialState() == EffectManager::kTUTORIAL_3;
}

void ShowMessage(const std::string& text) {
    PopUpManager::Instance().displayPopupMessage(text, nullptr);
}

}  // namespace

// --- Creation and opening ---

void CharacterInfoCtr::OnCreate() {
    GameObject& self = GetGameObject();
    // The closures below are kept by widgets and may be called late. Each tests its handle first,
    // so a destroyed window ignores the call.
    engine::Handle<CharacterInfoCtr> handle(this);
    // For handlers that are plain methods. Most of the others are routines and have to be started
    // with StartRoutine, so they are bound by hand.
    auto bind = [&](GameObject* go, auto member) {
        W::BindClick(go, [handle, member](GameObject& clicked) {
            if (handle) (handle.Get()->*member)(&clicked);
        });
    };
    W::SetActive(&self, "InfoPopUp", false);
    // The tap lands on the slot's background, but CoClickCharacter tells the slots apart by the
    // name of the slot object, so the parent is handed on.
    for (const char* slot : {"MainCharacterInfo", "Sub1CharacterInfo", "Sub2CharacterInfo"}) {
        W::BindClick(ui::FindObject(&self, std::string(kSlotGrid) + slot + "/Background"),
                     [handle](GameObject& frame) {
                         if (handle) handle->StartRoutine(handle->CoClickCharacter(frame.Parent()));
                     });
    }
    // A tap on one of the cover sprites gives up the choice of a slot.
    auto cancel = [handle](GameObject&) {
        if (handle) handle->InitState();
    };
    W::BindClick(ui::FindObject(&self, std::string(kSlotOverlay) + "/Sprite"), cancel);
    W::BindClick(ui::FindObject(&self, std::string(kSlotOverlay) + "/UpperSprite"), cancel);
    W::BindClick(ui::FindObject(&self, std::string(kListOverlay) + "/Sprite"), cancel);
    W::BindClick(ui::FindObject(&self, "Panel/CloseButton"), [handle](GameObject& b) {
        if (handle) handle->StartRoutine(handle->CoClose(&b));
    });
    W::BindClick(ui::FindObject(&self, "Panel/HelpButton"), [handle](GameObject& b) {
        if (handle) handle->StartRoutine(handle->CoHelpBtn(&b));
    });
    W::BindClick(ui::FindObject(&self, "InfoPopUp/PopCloseButton"), [handle](GameObject& b) {
        if (handle) handle->StartRoutine(handle->CoCloseHelpPopup(&b));
    });
    W::BindClick(ui::FindObject(&self, "GetCharacterPopup/ConfirmButton"), [handle](GameObject& b) {
        if (handle) handle->StartRoutine(handle->CoClickPopupConfirmButton(&b));
    });
    // Both buttons of the confirm popup do the same: they close it.
    for (const char* button :
         {"CharacterLevelUpConfirmPopup/CloseButton", "CharacterLevelUpConfirmPopup/ConfirmButton"}) {
        W::BindClick(ui::FindObject(&self, button), [handle](GameObject& b) {
            if (handle) handle->StartRoutine(handle->CoClickLevelupConfirmButton(&b));
        });
    }
    bind(ui::FindObject(&self, "CharacterLevelUpPopup/ConfirmButton"),
         &CharacterInfoCtr::CharacterLevelupButton);

    if (auto* toggle = ui::Find<ui::Toggle>(&self, "Panel/ShowCheck/Toggle")) {
        toggle->onChange.Set([handle](bool) {
            if (handle) handle->OnChangeToggle();
        });
    }
    if (auto* order = ui::Find<ui::PopupList>(&self, kOrderList)) {
        order->onChange.Set([handle](const std::string&) {
            if (handle) handle->OrderListPopupChange();
        });
        // Stays off until UpdateCharacterPanel has filled the rows and applied a first order.
        order->SetEnabled(false);
    }
    W::BindClick(ui::FindObject(&self, std::string(kOrderList) + "/Button"), [handle](GameObject& b) {
        if (handle) handle->StartRoutine(handle->CoOrderButton(&b));
    });

    if (auto* grid = ui::Find<ui::Grid>(&self, kListGrid)) {
        grid->sorting = ui::Sorting::Alphabetic;
        grid->repositionNow = true;
        engine::Handle<GameObject> scroll(ui::FindObject(&self, "Panel/CharacterListPanel/ScrollView"));
        // Every new layout scrolls the list back to its start, since the old position may not fit
        // the new contents.
        grid->onReposition.Set([scroll]() {
            if (GameObject* s = scroll.Get())
                if (auto* view = s->Get<ui::ScrollView>()) view->ResetPosition();
        });
    }
    if (GameObject* detail = ui::FindObject(&self, "Panel/CharacterDetailPanel"))
        characterDetailPanelCtr =
            engine::Handle<CharacterDetailPanelCtr>(&detail->Add<CharacterDetailPanelCtr>());
    if (GameObject* popup = ui::FindObject(&self, "CharacterLevelUpPopup"))
        levelUpPopupCtr = engine::Handle<CharacterLevelupPopupCtr>(&popup->Add<CharacterLevelupPopupCtr>());

    if (GameObject* grid = ui::FindObject(&self, kListGrid)) {
        // Rows already in the prefab are removed first. Then one row is made for each reference
        // character, in table order; UpdateCharacterPanel relies on that and fills row i from
        // entry i.
        ui::ClearRows(*grid);
        const int gui = GetEngine().NameToLayer("GUI");
        if (auto refs = GameDataManager::Ins().RefCharacterNorm) {
            for (std::size_t i = 0; i < refs->size(); ++i) {
                GameObject* row = ui::Instantiate("PF_CharacterInfoItem", grid);
                // If the prefab is missing there is no point in trying on. The row list stays
                // short, which later loops allow for by testing both sizes.
                if (row == nullptr) break;
                if (gui >= 0) row->SetLayer(gui);
                characterInoItemList.emplace_back(&row->Add<CharacterInoItemCtr>());
            }
        }
    }
}

void CharacterInfoCtr::OnStart() {
    // Guards against adding the listeners a second time, which would handle each event twice.
    if (registered_) return;
    registered_ = true;
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE type :
         {EVENT_TYPE::CLICK_CHARACTER_ITEM, EVENT_TYPE::CLICK_CHARACTER_TOP,
          EVENT_TYPE::CLICK_CHARACTER_SELECT, EVENT_TYPE::CLOSE_CHARACTER_DETAIL,
          EVENT_TYPE::CHARACTER_MAKE_BY_PIECE, EVENT_TYPE::OPEN_ASSEMBLE_POPUP,
          EVENT_TYPE::CLOSE_ASSEMBLE_POPUP, EVENT_TYPE::OPEN_LEVELUP_POPUP, EVENT_TYPE::CLOSE_LEVELUP_POPUP,
          EVENT_TYPE::CLICK_CHARACTER_CLEAR, EVENT_TYPE::CLOSE_HELP_POPUP})
        bus.AddListener(type, OnEvent::Of(*this));
    StartRoutine(FirstRun());
}

engine::Routine CharacterInfoCtr::FirstRun() {
    // Opened before its first run, or meanwhile (the scene skipped its first showing): the
    // window stays open for the player.
    const bool openedBefore = initCount_ > 0;
    Init();
    // In a plain first run the count goes from 0 to 1 and is still 1 a frame later, so the window
    // is hidden. If someone opens it during that frame the count is 2, and it stays open.
    const int opened = initCount_;
    co_await engine::NextFrame{};
    if (!openedBefore && initCount_ == opened) GetGameObject().SetActive(false);
}

void CharacterInfoCtr::Init() {
    ++initCount_;
    GameObject& self = GetGameObject();
    // While isFirst is set, the next item event updates the change button without opening the
    // detail panel.
    isFirst = true;
    if (auto* toggle = ui::Find<ui::Toggle>(&self, "Panel/ShowCheck/Toggle")) toggle->Set(false, false);
    isExists = false;
    // State and covers go back to plain browsing before the panel is drawn, so a slot choice left
    // open last time does not carry over.
    characterScrollViewMode = CHARACTER_SCROLL_VIEW_MODE::NORMAL;
    characterInfoState = SELECT_STATE::DETAIL;
    W::SetActive(&self, kSlotOverlay, false);
    W::SetActive(&self, kListOverlay, false);
    UpdateCharacterPanel(true);
    // The toggle only reports changes, so the filter is applied here for the off state.
    OnChangeToggle();
    if (GameObject* panel = ui::FindObject(&self, "Panel"))
        ui::ScaleFromTo(*panel, {0.7f, 0.7f, 1}, {1, 1, 1}, 0.3f);
}

void CharacterInfoCtr::UpdateCharacterPanel(bool listUpdate) {
    GameObject& self = GetGameObject();
    W::SetActive(&self, kSlotOverlay, false);
    W::SetActive(&self, kListOverlay, false);
    // The slots are drawn before the list. The rows then have to be filled before the order is
    // applied, because ordering makes sense only on current data.
    SetTopCharacterSlot();
    selectedCharacterInoItemCtr = {};
    GameDataManager& data = GameDataManager::Ins();
    if (auto refs = data.RefCharacterNorm) {
        // Bounded by both sizes, because the rows were created once while the table may have
        // changed its length or may hold more entries than rows could be made.
        for (std::size_t i = 0; i < characterInoItemList.size() && i < refs->size(); ++i) {
            if (CharacterInoItemCtr* row = characterInoItemList[i].Get())
                row->Init(Links().CharacterAtlas((*refs)[i]._character_id()), (*refs)[i]);
        }
    }
    characterScrollViewMode = CHARACTER_SCROLL_VIEW_MODE::NORMAL;
    // Silences the touch sound in OrderListPopupChange, as this order is applied by the program
    // and not by a tap.
    isFirstOrder = true;
    // In tutorial 3 the rows are left unsorted and the order list keeps its present state.
    if (!Tutorial3()) {
        if (auto* order = ui::Find<ui::PopupList>(&self, kOrderList)) {
            // A full update returns to the first order in the list. Otherwise the player's choice
            // stands and is simply applied to the new data.
            if (listUpdate && !order->Items().empty()) order->SetValue(order->Items().front(), false);
            OrderListPopupChange();
            order->SetEnabled(true);
        }
    }

    const Message& m = Message::Ins();
    // The value 1 marks the main character; null means that nobody is equipped there, and the box
    // then shows its empty texts.
    const p_character_info* main = nullptr;
    for (const p_character_info& row : OwnedList())
        if (row._is_select() == 1) main = &row;
    const std::string box = "Panel/TopCharacterInfo/";
    if (main != nullptr) {
        W::SetAlpha(&self, box + "CharacterImage/CharacterGrade", 1);
        W::SetSprite(&self, box + "CharacterImage/CharacterGrade", "",
                     std::to_string(main->_character_grade()));
        W::SetText(&self, box + "InfoBox/CharacterName/Label", main->_character_name());
        std::string stat;
        const int options[3] = {main->_character_option1(), main->_character_option2(),
                                main->_character_option3()};
        for (int i = 0; i < 3; ++i) {
            // An unused second or third option is drawn as a dash so that the three lines keep
            // their places. Ids 12, 0 and 7 give a skill, a dash and a skill. The first option is
            // written out even when it is 0.
            if (i > 0 && options[i] == 0) {
                stat += "- \n";
                continue;
            }
            const r_character_skill* skill = CharacterRules::FindSkill(Skills(), options[i]);
            stat += "[fff000]" + (skill != nullptr ? skill->_skill_name() : std::string()) +
                    CharacterRules::SkillValueText(Skills(), options[i], main->_character_level()) + "[-]\n";
        }
        W::SetText(&self, box + "InfoBox/CharacterStat", stat);
        W::SetText(&self, box + "CharacterImage/CharacterLevel",
                   m.CHARACTER_LEVEL + std::to_string(main->_character_level()));
        W::SetAlpha(&self, box + "CharacterImage/CharacterSprite", 1);
        W::SetSprite(&self, box + "CharacterImage/CharacterSprite",
                     Links().CharacterAtlas(main->_character_id()), std::to_string(main->_character_id()),
                     true);
    } else {
        W::SetAlpha(&self, box + "CharacterImage/CharacterGrade", 0);
        W::SetAlpha(&self, box + "CharacterImage/CharacterSprite", 0);
        W::SetText(&self, box + "InfoBox/CharacterName/Label", m.NONE_EQUIP_CHARACTER);
        W::SetText(&self, box + "InfoBox/CharacterStat", m.NO_CHARACTER_DETAIL);
        W::SetText(&self, box + "CharacterImage/CharacterLevel", "");
    }
    // The label sets the characters already made against all in the reference table, so owned
    // pieces alone do not count.
    const int total = data.RefCharacterNorm ? static_cast<int>(data.RefCharacterNorm->size()) : 0;
    W::SetText(&self, "Panel/CharacterListPanel/CurrentCharacterCnt/CountLabel",
               "[3bff4d]" + CharacterRules::TwoDigits(CharacterRules::MadeCount(OwnedList())) + "[-]/" +
                   std::to_string(total));
    Reposition();
    // After a make or exchange this redraw also starts the one-second delay that clears
    // isMakingFinished, so the flag has to be set before the panel is updated.
    if (isMakingFinished) delay_ = StartRoutine(DelayForMakingCharacter());
}

void CharacterInfoCtr::Reposition() {
    if (auto* grid = ui::Find<ui::Grid>(&GetGameObject(), kListGrid)) grid->Reposition();
}

void CharacterInfoCtr::InitState() {
    // Tutorial 3 leads through the choice of a slot, so a tap on a cover must not cancel it.
    // Refused choices come through here too and likewise leave the state alone during that lesson.
    if (Tutorial3()) return;
    W::SetActive(&GetGameObject(), kListOverlay, false);
    W::SetActive(&GetGameObject(), kSlotOverlay, false);
    characterInfoState = SELECT_STATE::DETAIL;
    selectSlotType = SLOT_TYPE::NONE;
}

void CharacterInfoCtr::AlertPlayerCharacterEmpty() {
    InitState();
    ShowMessage(Message::Ins().CHANGE_NO_CHARACTER_ALERT);
}

// --- Clicks ---

engine::Routine CharacterInfoCtr::CoClickCharacter(GameObject* slot) {
    engine::Routine press = EffectManager::Ins().ClickButton(slot, true);
    co_await std::move(press);
    // The slot comes from Parent(), which may give null, and its name is read below.
    if (slot == nullptr) co_return;
    const std::string& name = slot->Name();
    // The slot is known only by its object name, so renaming the object gives NONE here.
    const SLOT_TYPE type = name == "MainCharacterInfo"   ? SLOT_TYPE::MAIN
                           : name == "Sub1CharacterInfo" ? SLOT_TYPE::SUB_1
                           : name == "Sub2CharacterInfo" ? SLOT_TYPE::SUB_2
                                                         : SLOT_TYPE::NONE;
    // While browsing, a slot tap asks to empty that slot; after the equip button it names the slot
    // for the chosen character. In CLEAR a request is already under way and further taps do
    // nothing. State and slot are set before the event goes out, because its handler reads them.
    switch (characterInfoState) {
        case SELECT_STATE::DETAIL:
            characterInfoState = SELECT_STATE::CLEAR;
            selectSlotType = type;
            EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CHARACTER_CLEAR, this);
            break;
        case SELECT_STATE::CHANGE:
            selectSlotType = type;
            EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CHARACTER_TOP, this);
            break;
        case SELECT_STATE::CLEAR:
            break;
    }
}

engine::Routine CharacterInfoCtr::CoClose(GameObject* button) {
    EventManager& bus = EventManager::Ins();
    // Posted before the press effect, so that touches are held off while the button is still
    // moving.
    bus.PostNotification(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    engine::Routine press = EffectManager::Ins().ClickButton(button, false);
    co_await std::move(press);
    // Hidden at once, without a fade, so the window does not come back later with an old character
    // on view.
    W::SetActive(&GetGameObject(), "Panel/CharacterDetailPanel", false);
    // The link is a function that may be unset, hence the test before the call. If it reports an
    // open stage window, that one is told to return to its item and character view.
    if (Links().isStageInfo && Links().isStageInfo())
        bus.PostNotification(EVENT_TYPE::RETURN_TO_READY_ITEM_CHARACTER, this);
    bus.PostNotification(EVENT_TYPE::CLOSE_CHARACTER_INFO, this);
}

engine::Routine CharacterInfoCtr::CoHelpBtn(GameObject* button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button, false);
    co_await std::move(press);
    GameObject* help = ui::FindObject(&GetGameObject(), "InfoPopUp");
    if (help == nullptr) co_return;
    help->SetActive(true);
    if (help->ChildCount() > 0) {
        // Only the first child grows to its present scale; the root of the popup keeps its own.
        GameObject& first = *help->Child(0);
        ui::ScaleFromTo(first, {0.7f, 0.7f, 0}, first.LocalScale(), 0.3f);
    }
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_HELP_POPUP, this);
}

engine::Routine CharacterInfoCtr::CoCloseHelpPopup(GameObject* button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button, true);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_HELP_POPUP, this);
}

engine::Routine CharacterInfoCtr::CoOrderButton(GameObject* button) {
    // From here on a change of order comes from the player, so it gets the touch sound.
    isFirstOrder = false;
    engine::Routine press = EffectManager::Ins().ClickButton(button, false);
    co_await std::move(press);
    // The button folds an open list as well as opening it.
    if (auto* order = ui::Find<ui::PopupList>(&GetGameObject(), kOrderList)) order->OnClick();
}

// --- List order and filter ---

void CharacterInfoCtr::OrderListPopupChange() {
    if (!isFirstOrder) StartRoutine(SoundManager::Instance().PlaySFX(SoundManager::SFX_TOUCH_BUTTON));
    auto* order = ui::Find<ui::PopupList>(&GetGameObject(), kOrderList);
    if (order != nullptr) {
        const auto& items = order->Items();
        // The chosen text is looked up among the items and its position picks the event: a match
        // at index 2 posts CHARACTER_ORDER_GRADE. Stopping at 6 keeps the index inside
        // kOrderEvents when the list is longer.
        for (std::size_t i = 0; i < items.size() && i < 6; ++i) {
            if (items[i] != order->Value()) continue;
            W::SetText(&GetGameObject(), std::string(kOrderList) + "/Label", items[i]);
            EventManager::Ins().PostNotification(kOrderEvents[i], this);
            break;
        }
    }
    // Comes after the event, so that the layout follows the order just asked for.
    Reposition();
}

void CharacterInfoCtr::OnChangeToggle() {
    GameObject& self = GetGameObject();
    // Worked out anew on each call: it turns true when the filter is on and at least one row
    // passes. The label for an empty list shows only with the filter on, so an unfiltered list
    // never carries it.
    isExists = false;
    auto* toggle = ui::Find<ui::Toggle>(&self, "Panel/ShowCheck/Toggle");
    const bool on = toggle != nullptr && toggle->Value();
    for (auto& handle : characterInoItemList) {
        if (CharacterInoItemCtr* row = handle.Get()) {
            row->CreativeCharacterCheck(on);
            if (on && row->PassesFilter()) isExists = true;
        }
    }
    W::SetAlpha(&self, "Panel/CharacterListPanel/ProduceEmptyLabel", on && !isExists ? 1.0f : 0.0f);
    Reposition();
}

// --- Slots ---

const p_character_info* CharacterInfoCtr::Owned(int characterId) const {
    // The rules use id 0 for an empty slot, so it gives null without a search. Other ids may give
    // null too, and callers must test the result.
    return characterId == 0 ? nullptr : CharacterRules::FindOwned(OwnedList(), characterId);
}

// Returns null when no living row stands for the character. Handles are tested because a row
// object may have been destroyed.
CharacterInoItemCtr* CharacterInfoCtr::RowOf(int characterId) const {
    for (const auto& handle : characterInoItemList)
        if (CharacterInoItemCtr* row = handle.Get())
            if (row->RefCharacterInfo._character_id() == characterId) return row;
    return nullptr;
}

void CharacterInfoCtr::SetTopCharacterSlot() {
    GameObject& self = GetGameObject();
    W::SetActive(&self, kSlotOverlay, false);
    W::SetActive(&self, kListOverlay, false);
    // The slots are read from the owned rows each time and not from the pending ids, so a choice
    // that was not saved is never drawn.
    const SlotIds ids = CharacterRules::CurrentSlots(OwnedList());
    const Message& m = Message::Ins();
    auto draw = [&](const char* name, const p_character_info* row, bool sub) {
        const std::string slot = std::string(kSlotGrid) + name + "/";
        if (row != nullptr) {
            if (sub) {
                W::SetAlpha(&self, slot + "EmptyMessage", 0);
                W::SetAlpha(&self, slot + "CharacterGrade", 1);
                W::SetAlpha(&self, slot + "CharacterLevel", 1);
            }
            W::SetAlpha(&self, slot + "CharacterSprite", 1);
            W::SetSprite(&self, slot + "Background", "",
                         W::CHARACTER_FRAME + std::to_string(row->_character_grade()));
            W::SetSprite(&self, slot + "CharacterSprite", Links().CharacterAtlas(row->_character_id()),
                         std::to_string(row->_character_id()), true);
            W::SetSprite(&self, slot + "CharacterGrade", "", std::to_string(row->_character_grade()));
            W::SetText(&self, slot + "CharacterLevel",
                       m.CHARACTER_LEVEL + std::to_string(row->_character_level()));
            return;
        }
        // An empty slot; only a new player's main can be empty, and it is drawn like an empty sub.
        W::SetAlpha(&self, slot + "EmptyMessage", 1);
        W::SetAlpha(&self, slot + "CharacterSprite", 0);
        W::SetSprite(&self, slot + "Background", "", W::CHARACTER_EMPTY);
        W::SetSprite(&self, slot + "CharacterSprite", Links().CharacterAtlas(0), "0");
        W::SetAlpha(&self, slot + "CharacterGrade", 0);
        W::SetAlpha(&self, slot + "CharacterLevel", 0);
    };
    draw("MainCharacterInfo", Owned(ids.main), false);
    draw("Sub1CharacterInfo", Owned(ids.sub1), true);
    draw("Sub2CharacterInfo", Owned(ids.sub2), true);
    // The bonus list depends on the same three slots and is rebuilt whenever they are drawn.
    CalculateAllCharacterBonus();
}

void CharacterInfoCtr::CalculateAllCharacterBonus() {
    const SlotIds ids = CharacterRules::CurrentSlots(OwnedList());
    // An empty slot passes null, which leaves its character out of the sum of options.
    bonusList = CharacterRules::BuildOptionList(Skills(), Owned(ids.main), Owned(ids.sub1), Owned(ids.sub2));
    GameObject* grid = ui::FindObject(&GetGameObject(), kBonusGrid);
    if (grid == nullptr) return;
    // Runs from the last child down, so removing one does not shift those still to come, and with
    // no children the loop ends before the unsigned index can wrap. Each row is hidden before
    // Destroy, so it is out of sight even if it is removed a little later.
    for (std::size_t i = grid->ChildCount(); i-- > 0;) {
        grid->Child(i)->SetActive(false);
        engine::Destroy(grid->Child(i));
    }
    const int gui = GetEngine().NameToLayer("GUI");
    for (const optionClass& entry : bonusList) {
        GameObject* row = ui::Instantiate("PF_EquipCharacterBonus", grid);
        if (row == nullptr) break;
        if (gui >= 0) row->SetLayer(gui);
        row->Add<EquipCharacterBonusItemCtr>().Init(entry.option_type, entry.option_value);
    }
    if (auto* layout = grid->Get<ui::Grid>()) layout->repositionNow = true;
}

// Puts character x into the chosen slot. A tap in the list can hit a character that is not owned
// or not made, so it is checked; the detail panel needs no check, since its equip button works
// only from level 1. The pending ids are cleared first, so a refused tap leaves nothing to save.
void CharacterInfoCtr::Place(int x, bool listTap) {
    mainCharacterUid = sub1CharacterUid = sub2CharacterUid = 0;
    if (listTap) {
        const p_character_info* row = Owned(x);
        if (row == nullptr || row->_character_level() < 1) {
            AlertPlayerCharacterEmpty();
            return;
        }
    }
    Decide(CharacterRules::PlaceInSlot(selectSlotType, x, CharacterRules::CurrentSlots(OwnedList())));
}

void CharacterInfoCtr::Decide(const CharacterRules::SlotDecision& d) {
    const Message& m = Message::Ins();
    // Stored before the action runs, because the confirm popup answers later and
    // RequestCharacterSet then reads the ids from these members.
    mainCharacterUid = d.ids.main;
    sub1CharacterUid = d.ids.sub1;
    sub2CharacterUid = d.ids.sub2;
    engine::Handle<CharacterInfoCtr> handle(this);
    switch (d.action) {
        case SlotAction::REFUSE_ALREADY:
            // The state is reset before the message appears, so the player is back to browsing
            // when it is closed.
            InitState();
            ShowMessage(m.CHANGE_EQUIP_ALREADY);
            break;
        case SlotAction::REFUSE_MAIN_EMPTY:
            InitState();
            ShowMessage(m.CHANGE_CANNOT_MAIN_EMPTY);
            break;
        case SlotAction::CONFIRM:
            PopUpManager::Instance().PopUp_YesORNo(
                m.CHANGE_CHARACTER_SLOT,
                [handle](GameObject& b) {
                    if (handle) handle->RequestCharacterSet(&b);
                },
                [handle](GameObject&) {
                    if (handle) handle->InitState();
                },
                0);
            break;
        case SlotAction::SAVE:
            RequestCharacterSet(nullptr);
            break;
        case SlotAction::BACK_TO_DETAIL:
            // Leaves CLEAR again, the state set by the slot tap. Without this, further slot taps
            // would be ignored.
            characterInfoState = SELECT_STATE::DETAIL;
            break;
        case SlotAction::NOTHING:
            break;
    }
}

void CharacterInfoCtr::RequestCharacterSet(GameObject*) {
    // Copies the ids and hands them to the routine by value, so a later tap that clears the
    // members cannot change a save under way.
    const SlotIds ids{mainCharacterUid, sub1CharacterUid, sub2CharacterUid};
    // All zero means that no decision is pending, and saving it would empty all three slots.
    if (ids == SlotIds{}) return;
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    StartRoutine(CoRequestCharacterSet(ids));
}

engine::Routine CharacterInfoCtr::CoRequestCharacterSet(SlotIds ids) {
    saving_ = true;
    // Shared with the callback, so it stays valid for whichever of the two lives longer. The
    // routine can read it only after the save has been awaited.
    auto failed = std::make_shared<bool>(false);
    std::string wrapped = Common::EncryptString_AES(CharacterRules::SlotScript(ids)).text;
    engine::Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        std::move(wrapped), nullptr, [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    saving_ = false;
    if (*failed) {
        // Nothing was saved, so memory keeps the old slots too.
        engine::LogError("characters: slot save failed; slots kept");
        InitState();
    } else {
        // Only after the save: the rows in memory take the new slots, and the redraw below reads
        // them from there.
        CharacterRules::ApplySlots(OwnedList(), ids);
        SetTopCharacterSlot();
        characterInfoState = SELECT_STATE::DETAIL;
        selectSlotType = SLOT_TYPE::NONE;
        // Keeps the redraw from opening the detail panel on the next item event.
        isFirst = true;
        UpdateCharacterPanel(true);
        if (Links().setMyCharacter) Links().setMyCharacter();
    }
    // Reached on success and failure alike, so the loading light switched on by
    // RequestCharacterSet goes out either way, after half a second more.
    co_await engine::RealSeconds(0.5);
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
}

void CharacterInfoCtr::ClickDetailCharacterButton(CharacterInoItemCtr& row) {
    GameObject* detail = ui::FindObject(&GetGameObject(), "Panel/CharacterDetailPanel");
    if (detail == nullptr) return;
    // The panel is switched on first and filled afterwards. Init copies the rows, so the panel
    // keeps showing this character even if the list row is filled anew.
    detail->SetActive(true);
    if (CharacterDetailPanelCtr* panel = characterDetailPanelCtr.Get()) panel->Init(row);
}

// --- Events ---

void CharacterInfoCtr::OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams&) {
    GameObject& self = GetGameObject();
    switch (type) {
        case EVENT_TYPE::CLICK_CHARACTER_ITEM: {
            // A sender that is no list row, or no sender at all, gives null here. Both are
            // allowed, and the cases below test for it.
            auto* row = dynamic_cast<CharacterInoItemCtr*>(sender);
            selectedCharacterInoItemCtr = engine::Handle<CharacterInoItemCtr>(row);
            if (characterInfoState == SELECT_STATE::CHANGE) {
                // In tutorial 3 the event may come without a row; the lesson's row is then found
                // by its object name.
                if (row == nullptr && Tutorial3()) {
                    for (const auto& handle : characterInoItemList)
                        if (handle && handle->GetGameObject().Name() == kTutorialRow) row = handle.Get();
                }
                if (row == nullptr) break;
                const int id = row->RefCharacterInfo._character_id();
                // A character was tapped before a slot was named. Only one that is not made gets a
                // message; otherwise the tap changes nothing and the window goes on waiting for a
                // slot.
                if (selectSlotType == SLOT_TYPE::NONE) {
                    const p_character_info* owned = Owned(id);
                    if (owned == nullptr || owned->_character_level() < 1) AlertPlayerCharacterEmpty();
                    break;
                }
                Place(id, true);
                break;
            }
            // A tap in the list while a slot was being cleared drops that request and then counts
            // as plain browsing.
            if (characterInfoState == SELECT_STATE::CLEAR) InitState();
            if (row == nullptr) break;
            if (!isFirst) ClickDetailCharacterButton(*row);
            if (GameObject* change = ui::FindObject(&self, "Panel/Buttons/ChangeCharacterButton")) {
                // The change button is dead for a character that is not owned, not made yet, or
                // already the main one. A character in a sub slot can still be changed.
                const bool off = !row->CharacterInfo || row->CharacterInfo->_is_select() == 1 ||
                                 row->CharacterInfo->_character_level() < 1;
                W::SetColor(change, "", off ? ui::Color::Bytes(128, 128, 128) : ui::Color::White());
                W::SetCollider(change, !off);
            }
            isFirst = false;
            break;
        }
        case EVENT_TYPE::CLICK_CHARACTER_TOP: {
            // The character to place is the one the detail panel showed last. Closing the panel
            // does not clear its CharacterInfo, so it can still be read once the slot is tapped.
            CharacterDetailPanelCtr* detail = characterDetailPanelCtr.Get();
            if (detail != nullptr && detail->CharacterInfo)
                Place(detail->CharacterInfo->_character_id(), false);
            break;
        }
        case EVENT_TYPE::CLICK_CHARACTER_CLEAR:
            // The old pending ids go first; Decide then fills in what ClearSlot worked out from
            // the slots as they are now.
            mainCharacterUid = sub1CharacterUid = sub2CharacterUid = 0;
            Decide(CharacterRules::ClearSlot(selectSlotType, CharacterRules::CurrentSlots(OwnedList())));
            break;
        case EVENT_TYPE::CLICK_CHARACTER_SELECT:
            // First half of equipping from the detail panel: the panel closes, the slots are
            // brought forward, and the next slot tap finds CHANGE and posts CLICK_CHARACTER_TOP.
            characterInfoState = SELECT_STATE::CHANGE;
            EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_CHARACTER_DETAIL, this);
            W::SetActive(&self, kSlotOverlay, true);
            break;
        case EVENT_TYPE::CLOSE_CHARACTER_DETAIL:
            FadeOut("Panel/CharacterDetailPanel");
            break;
        case EVENT_TYPE::CHARACTER_MAKE_BY_PIECE: {
            // Set from the end of one make until a second after the redraw, so a quick second tap
            // does not open the popup again.
            if (isMakingFinished) break;
            auto* detail = dynamic_cast<CharacterDetailPanelCtr*>(sender);
            if (detail == nullptr || !detail->CharacterInfo) break;
            // The panel holds a copy that may be out of date, so the popup is filled from the row
            // in the owned list.
            const p_character_info* row = Owned(detail->CharacterInfo->_character_id());
            if (row == nullptr) break;
            popupCharacterInfo = row->_character_id();
            // Kept now because the reward popup at the end of an exchange needs it, long after
            // this event.
            maxLevelReward = popup_reward(row->_max_level_reward(), row->_reward_amount());
            if (CharacterLevelupPopupCtr* popup = levelUpPopupCtr.Get()) popup->CharacterSet(*row);
            if (Links().checkNewmark) Links().checkNewmark(5);
            break;
        }
        case EVENT_TYPE::CLOSE_ASSEMBLE_POPUP:
            FadeOut("GetCharacterPopup");
            break;
        case EVENT_TYPE::CLOSE_LEVELUP_POPUP:
            // The arrows belong to the last level-up and are hidden so that the next one does not
            // start with them.
            W::SetActive(&self, std::string(kConfirmPopup) + "/MainOption/Option_2/LevelUp/Arrow", false);
            W::SetActive(&self, std::string(kConfirmPopup) + "/MainOption/Option_3/LevelUp/Arrow", false);
            FadeOut("CharacterLevelUpPopup");
            FadeOut(kConfirmPopup);
            break;
        case EVENT_TYPE::CLOSE_HELP_POPUP:
            FadeOut("InfoPopUp");
            break;
        default:
            break;
    }
}

void CharacterInfoCtr::FadeOut(const std::string& path) {
    GameObject* go = ui::FindObject(&GetGameObject(), path);
    // A close event may name windows that are not open, as CLOSE_LEVELUP_POPUP does with its two.
    // These are skipped instead of playing a closing effect.
    if (go == nullptr || !go->ActiveSelf()) return;
    StartRoutine(EffectManager::Ins().CloseWindow(go, nullptr));
}

// --- Make, level-up and exchange ---

void CharacterInfoCtr::CharacterLevelupButton(GameObject* goButton) {
    StartRoutine(CoCharacterLevelupButton(goButton));
}

engine::Routine CharacterInfoCtr::CoCharacterLevelupButton(GameObject* goButton) {
    engine::Routine press = EffectManager::Ins().ClickButton(goButton, true);
    co_await std::move(press);
    GameDataManager& data = GameDataManager::Ins();
    // Mission progress is fetched before planning, because the gold mission's present amount goes
    // into the plan and is saved with it.
    engine::Routine missions = data.CoGet_Player_Mission_Progress(nullptr);
    co_await std::move(missions);
    // The tutorial can reach this button without the event that normally sets the character, so
    // its own character is filled in.
    if (Tutorial3() && popupCharacterInfo == 0) popupCharacterInfo = CharacterRules::kTutorialCharacter;
    const p_character_info* found = Owned(popupCharacterInfo);
    if (found == nullptr || !data.PlayerInfo) {
        engine::LogWarning("characters: no character to make or level");
        co_return;
    }
    // A copy, because the row itself changes after the save while StepCompleted still needs the
    // old level.
    const p_character_info before = *found;
    const p_mission_progress* mission = nullptr;
    if (data.PlayerMissionProgressList) {
        for (const p_mission_progress& row : *data.PlayerMissionProgressList)
            if (row._mission_id() == CharacterRules::kGoldMission) mission = &row;
    }
    // The owned row supplies the reward only as a fallback: when the reference table has the
    // character, its values win.
    int reward = before._max_level_reward();
    int amount = before._reward_amount();
    if (data.RefCharacterNorm) {
        for (const r_character_norm& ref : *data.RefCharacterNorm) {
            if (ref._character_id() != before._character_id()) continue;
            reward = ref._max_level_reward();
            amount = ref._reward_amount();
        }
    }
    static const std::vector<r_need_piece> kNoNeeds;
    // Works on the values given and brings back the new amounts along with the script that stores
    // them. Nothing is spent until that script is saved, so each refusal below can simply leave.
    const CharacterRules::StepPlan plan = CharacterRules::PlanStep(
        before, *data.PlayerInfo, data.RefNeedPiece ? *data.RefNeedPiece : kNoNeeds, reward, amount, mission);
    const Message& m = Message::Ins();
    switch (plan.result) {
        case CharacterRules::StepResult::SHORT_PIECES:
            isMakingFinished = true;
            ShowMessage(m.SHORTAGE_OF_PIECES);
            co_return;
        case CharacterRules::StepResult::SHORT_GOLD:
            isMakingFinished = true;
            ShowMessage(m.SHORTAGE_OF_GOLDS);
            co_return;
        // A gap in the piece table and not something the player can mend, so it is only logged.
        // The level logged is the one to be reached: a character at level 3 reports 4.
        case CharacterRules::StepResult::NO_PRICE:
            engine::LogError("characters: no piece row for grade " +
                             std::to_string(before._character_grade()) + " level " +
                             std::to_string(before._character_level() + 1) + "; nothing spent");
            co_return;
        case CharacterRules::StepResult::NO_REWARD:
            engine::LogError("characters: cap reward " + std::to_string(reward) +
                             " is not paid out; nothing spent");
            co_return;
        case CharacterRules::StepResult::OK:
            break;
    }
    // An exchange plays its sound before the save; a make or level-up plays it in StepCompleted,
    // after the save.
    if (plan.exchange) StartRoutine(SoundManager::Instance().PlaySFX(kSfxGachaOpen));

    saving_ = true;
    auto failed = std::make_shared<bool>(false);
    std::string wrapped = Common::EncryptString_AES(plan.script).text;
    engine::Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        std::move(wrapped), nullptr, [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    saving_ = false;
    if (*failed) {
        // The save kept nothing, and memory does not change either; the popup stays open.
        engine::LogError("characters: make or level-up not saved; nothing changed");
        co_return;
    }
    // Memory follows the save only once it is written.
    if (p_character_info* row = CharacterRules::FindOwned(OwnedList(), before._character_id())) {
        // The row was looked up again by id instead of using found, since the list may have
        // changed during the save.
        row->_piece_count(plan.pieceCount);
        // An exchange only uses up pieces. The character stays at its top level with the same
        // need, so both values are left alone.
        if (!plan.exchange) {
            row->_character_level(plan.level);
            row->_need_piece(plan.needPiece);
        }
    }
    data.PlayerInfo->_gold(plan.gold);
    data.PlayerInfo->_v_point(plan.vPoint);
    // The plan carries a mission amount only when the step moves the gold mission; otherwise the
    // progress rows stay as fetched.
    if (plan.missionCurrent && data.PlayerMissionProgressList) {
        for (p_mission_progress& row : *data.PlayerMissionProgressList)
            if (row._mission_id() == CharacterRules::kGoldMission) row._current_amount(*plan.missionCurrent);
    }
    StepCompleted(before, plan);
}

// Brings the window up to date after a saved step, with before holding the row as it was. An
// exchange closes the popup and shows the reward; a make or level-up opens the confirm popup with
// old and new values. Both set isMakingFinished before redrawing, so that the redraw starts the
// delay that clears it.
void CharacterInfoCtr::StepCompleted(const p_character_info& before, const CharacterRules::StepPlan& plan) {
    EventManager& bus = EventManager::Ins();
    const Message& m = Message::Ins();
    GameObject& self = GetGameObject();
    const int id = before._character_id();
    if (plan.exchange) {
        bus.PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
        isFirst = true;
        isMakingFinished = true;
        // Passing false keeps the player's order of the list. The detail panel is renewed
        // afterwards from the changed row, as it holds its own copy.
        UpdateCharacterPanel(false);
        if (const p_character_info* row = Owned(id))
            if (CharacterDetailPanelCtr* detail = characterDetailPanelCtr.Get())
                detail->RenewDetailPanel(*row);
        bus.PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
        bus.PostNotification(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
        bus.PostNotification(EVENT_TYPE::CLOSE_LEVELUP_POPUP, this);
        // Uses the reward remembered when the popup was opened, and picks the text to match it.
        const bool gold = maxLevelReward._reward_id() == CharacterRules::kRewardGold;
        PopUpManager::Instance().PopUp_RewarConfirm(
            m.POPUP_TITLE_GET_REWARD, gold ? m.CHARACTER_LEVEL_MAX_GOLD : m.CHARACTER_LEVEL_MAX,
            maxLevelReward, PopUpManager::POPUP_STATE::NORMAL, nullptr);
        return;
    }
    const int level = before._character_level();
    StartRoutine(SoundManager::Instance().PlaySFX(kSfxGachaOpen));
    bus.PostNotification(EVENT_TYPE::GET_NEW_CHARACTER, this);
    bus.PostNotification(EVENT_TYPE::REFRESH_LEVEL_COLLECTION, this);
    bus.PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    bus.PostNotification(EVENT_TYPE::LOADING_PLANNER_NEW, this);
    const std::string popup = kConfirmPopup;
    W::SetText(&self, popup + "/Background/Label", m.CHARACTER_TITLE_LEVEL_UP);
    // Level 0 before the step means that the character has just been made. Only then can a new
    // collection buff come up, which CoClickLevelupConfirmButton announces once the popup is
    // closed.
    if (level == 0) {
        isNewBuff = true;
        if (Links().themeCheckNew && Links().themeCheckNew(id)) {
            engine::Routine confirm = GameDataManager::Ins().CoCollectionNewConfirm(3, 1, nullptr);
            // Started on GameDataManager and not on this component, so the request is not tied to
            // the life of the window.
            GameDataManager::Ins().StartRoutine(std::move(confirm));
        }
    }
    isMakingFinished = true;
    FillLevelUpConfirm(before);
    bus.PostNotification(EVENT_TYPE::REFRESH_LEVEL_COLLECTION, this);
    bus.PostNotification(EVENT_TYPE::OPEN_LEVELUP_POPUP, this);
    if (Links().checkNewmark) Links().checkNewmark(5);
    isFirst = true;
    // Tutorial 3 skips the redraw, and with it the delay that would clear isMakingFinished.
    if (!Tutorial3()) UpdateCharacterPanel(false);
    popupCharacterInfo = id;
    if (const p_character_info* row = Owned(id))
        if (CharacterDetailPanelCtr* detail = characterDetailPanelCtr.Get()) detail->RenewDetailPanel(*row);
    // A made character may now pass the filter or drop out of it, so the filter and its empty
    // label are worked out again.
    OnChangeToggle();
}

// Takes the row from before the step, so the new level is level + 1: a character made from level 0
// shows 1. FillOptionPreview gets the old level, and the confirm popup is switched on before the
// request popup is closed.
void CharacterInfoCtr::FillLevelUpConfirm(const p_character_info& before) {
    GameObject& self = GetGameObject();
    const Message& m = Message::Ins();
    const std::string popup = kConfirmPopup;
    const int id = before._character_id();
    const int level = before._character_level();
    W::SetActive(&self, popup, true);
    if (CharacterLevelupPopupCtr* levelUp = levelUpPopupCtr.Get()) levelUp->ClosePopup();
    W::SetSprite(&self, popup + "/Character/Sprite", Links().CharacterAtlas(id), std::to_string(id), true);
    W::SetSprite(&self, popup + "/Character", "",
                 W::CHARACTER_FRAME + std::to_string(before._character_grade()));
    W::SetText(&self, popup + "/Character/Label", m.CHARACTER_LEVEL + std::to_string(level + 1));
    W::SetText(&self, popup + "/Character/Name/Label", before._character_name());
    W::SetSprite(&self, popup + "/Character/CharacterGrade", "", std::to_string(before._character_grade()));
    if (GameObject* confirm = ui::FindObject(&self, popup))
        W::FillOptionPreview(*confirm, before, level, Skills());
}

engine::Routine CharacterInfoCtr::CoClickLevelupConfirmButton(GameObject* goButton) {
    engine::Routine press = EffectManager::Ins().ClickButton(goButton, true);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_LEVELUP_POPUP, this);
    if (isNewBuff) {
        // Cleared before the popup is shown, so the buff is announced once even if the button is
        // tapped again.
        isNewBuff = false;
        PopUpManager::Instance().PopUp_CollectionBuffUp(nullptr);
    }
}

engine::Routine CharacterInfoCtr::CoClickPopupConfirmButton(GameObject* goButton) {
    engine::Routine press = EffectManager::Ins().ClickButton(goButton, true);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_ASSEMBLE_POPUP, this);
}

engine::Routine CharacterInfoCtr::DelayForMakingCharacter() {
    // Started by UpdateCharacterPanel; until the second is over, CHARACTER_MAKE_BY_PIECE is
    // ignored.
    co_await engine::RealSeconds(1.0);
    isMakingFinished = false;
}

}  // namespace volix
