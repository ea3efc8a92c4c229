/*
 * Shows the player's made characters as rows, each with the reward of its next level claim, and
 * runs the claim when a row's button is pressed. The list copies the player's data and hands it to
 * the rows, which work out their own level, reward, button state and sort numbers. A press travels
 * upward as CLICK_LEVEL_COLLECTION with the row as sender; the list checks it, starts the claim
 * and refreshes the rows at the end. A change of order travels downward: the rows take new sort
 * numbers first, then the list rearranges the grid. isReceiving holds off a second claim while one
 * is running.
 */
#include "collections/LevelCollectionCtr.h"

#include <algorithm>

#include "collections/CollectionClaim.h"
#include "collections/CollectionRules.h"
#include "collections/CollectionWidgets.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
namespace R = CollectionRules;
namespace W = CollectionWidgets;

namespace {

constexpr int kOrderSound = 8200001;
constexpr const char* kGrid = "LevelListPanel/Scrollview/Grid";
constexpr const char* kScroll = "LevelListPanel/Scrollview";
constexpr const char* kOrderList = "LevelListPanel/OrderList";

}  // namespace

// --- A row ---

void LevelCollectionItemCtr::OnCreate() {
    // Init may call this before the engine does, so the flag makes the second call do nothing;
    // otherwise the button would be bound twice.
    if (setUp_) return;
    setUp_ = true;
    GameObject& self = GetGameObject();
    goGetRewardButton = Handle<GameObject>(ui::FindObject(&self, "GetRewardButton"));
    // The callback holds a handle, not a raw pointer, so a click that comes after the row is gone
    // is dropped by the test on me.
    Handle<LevelCollectionItemCtr> me(this);
    W::BindClick(goGetRewardButton.Get(), [me](GameObject& b) {
        if (!me) return;
        // The collider goes off before the press effect starts, so a second tap cannot start
        // another routine. When the list turns the claim down it calls ItemUpdate, which sets the
        // button's state again.
        W::SetCollider(&b, false);
        me->StartRoutine(me->ClickRewardButton(Handle<GameObject>(&b)));
    });
    if (GameObject* icon = ui::FindObject(&self, "ItemSprite"))
        if (auto* sprite = icon->Get<ui::Sprite>())
            sprite->SetAtlas(CollectionLinksInstalled().CurrencyAtlas());
    GameDataManager& data = GameDataManager::Ins();
    // Keeps just the level rewards, so Init searches a short list. With no reward table the list
    // is empty and ItemUpdate shows the row as locked.
    rcr = data.RefCollectionReward ? R::OfType(*data.RefCollectionReward, R::kLevel) : R::Refs{};
}

// Registers for the four order events. Until this has run, the row hears of a new order only
// through the direct call in OrderListPopupChange.
void LevelCollectionItemCtr::OnStart() {
    for (EVENT_TYPE e :
         {EVENT_TYPE::LEVEL_COLLECTION_ORDER_LEVEL, EVENT_TYPE::LEVEL_COLLECTION_ORDER_LEVEL_ASCEND,
          EVENT_TYPE::LEVEL_COLLECTION_ORDER_GRADE, EVENT_TYPE::LEVEL_COLLECTION_ORDER_GRADE_ASCEND})
        EventManager::Ins().AddListener(e, OnEvent::Of(*this));
}

void LevelCollectionItemCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    switch (type) {
        case EVENT_TYPE::LEVEL_COLLECTION_ORDER_LEVEL:
            SetObjNameToCharacterLevel();
            break;
        case EVENT_TYPE::LEVEL_COLLECTION_ORDER_LEVEL_ASCEND:
            SetObjNameToCharacterLevelAscend();
            break;
        case EVENT_TYPE::LEVEL_COLLECTION_ORDER_GRADE:
            SetObjNameToCharacterGrade();
            break;
        case EVENT_TYPE::LEVEL_COLLECTION_ORDER_GRADE_ASCEND:
            SetObjNameToCharacterGradeAscend();
            break;
        default:
            break;
    }
}

// Fills or refills the row for one character. The two inputs are stored first because the claim
// count is read from playerCollectionInfo, and the reward is chosen before ItemUpdate draws it.
// The row ends up with the sort numbers for the plain level order, so a caller that wants another
// order kept has to apply it again afterwards, as CoRewardFinish does.
void LevelCollectionItemCtr::Init(const p_character_info& aCharacterInfo,
                                  const std::vector<p_collection_info>& aCollectionInfo) {
    // Without the set-up rcr would still be empty and no reward could be found for the row.
    if (!setUp_) OnCreate();
    characterInfo = aCharacterInfo;
    playerCollectionInfo = aCollectionInfo;
    collectionReward = R::LevelReward(rcr, characterInfo._character_grade(),
                                      ReturnCharacterLevel(characterInfo._character_id()));
    ItemUpdate();
    SetObjNameToCharacterLevel();
}

// Counts the claims already made for this character and turns the count into the next level to
// claim. It also stores the result in characterLevel, which the sort numbers are built from.
int LevelCollectionItemCtr::ReturnCharacterLevel(int aCharacter_id) {
    characterLevel = R::NextLevel(R::LevelClaimCount(playerCollectionInfo, aCharacter_id));
    return characterLevel;
}

// Redraws the row from what Init stored and asks the server data for nothing new, so the list can
// also call it to put a button back after a refused or failed claim. It does not choose the reward
// again: after new claims arrive, Init has to run.
void LevelCollectionItemCtr::ItemUpdate() {
    GameObject& self = GetGameObject();
    const Message& m = Message::Ins();
    const int id = characterInfo._character_id();
    const std::string grade = std::to_string(characterInfo._character_grade());
    W::SetSprite(&self, "Character/Sprite", CollectionLinksInstalled().CharacterAtlas(id), std::to_string(id),
                 0.8f);
    W::SetSprite(&self, "", "", LEVEL_FRAME + grade);
    W::SetSprite(&self, "Character/CharacterGrade", "", grade);
    const int claims = R::LevelClaimCount(playerCollectionInfo, id);
    characterLevel = R::NextLevel(claims);
    W::SetText(&self, "Character/LevelLabel", m.CHARACTER_LEVEL + std::to_string(characterLevel));
    GameObject* button = goGetRewardButton.Get();
    W::SetText(button, "Label", m.COLLECTION_REWARD_BUTTON);
    // Hidden first, so that a reused row does not keep the mark of an earlier claim; the Claimed
    // case below shows it again.
    W::SetAlpha(&self, "ItemGetSprite", 0);
    if (!collectionReward) {
        // No reward row for this grade and level: the row stays locked and empty.
        engine::LogWarning("collection: no level reward for grade " + grade + " at level " +
                           std::to_string(characterLevel));
        W::SetText(&self, "ItemCnt", "");
        W::SetSprite(&self, "ItemSprite", "", "");
        // Cleared along with the visible parts, so the row does not carry the reward of the
        // character or level it showed before.
        popupReward = popup_reward(0, 0);
        W::ButtonLocked(button);
        return;
    }
    W::SetText(&self, "ItemCnt", m.COUNT + std::to_string(collectionReward->_reward1_amount()));
    W::SetSprite(&self, "ItemSprite", "", std::to_string(collectionReward->_reward1_id()), 0.8f);
    popupReward = popup_reward(collectionReward->_reward1_id(), collectionReward->_reward1_amount());
    // Two different numbers meet here: the claims made so far, and the level the character itself
    // has reached. The label above shows the level that comes from the claims, not the character's
    // own.
    switch (R::LevelState(claims, characterInfo._character_level())) {
        case R::SlotState::Open:
            W::ButtonClaimable(button);
            break;
        case R::SlotState::Locked:
            W::ButtonLocked(button);
            break;
        case R::SlotState::Claimed:
            W::ButtonClaimed(button, m.COLLECTION_COMPLETE);
            W::SetAlpha(&self, "ItemGetSprite", 1);
            break;
    }
}

// Works out the sort numbers for one order and writes them to both sortPair_ and the object's
// name, so the two agree. ArrangeRows compares sortPair_ and not the name. It reads
// characterLevel, so that must be up to date before the call.
void LevelCollectionItemCtr::Rename(int order) {
    sortPair_ =
        R::LevelSortPair(static_cast<R::LevelOrder>(order), characterLevel, characterInfo._character_grade());
    GetGameObject().SetName(R::LevelSortName(sortPair_));
}

void LevelCollectionItemCtr::SetObjNameToCharacterLevel() {
    Rename(static_cast<int>(R::LevelOrder::Level));
}
void LevelCollectionItemCtr::SetObjNameToCharacterLevelAscend() {
    Rename(static_cast<int>(R::LevelOrder::LevelAscend));
}
void LevelCollectionItemCtr::SetObjNameToCharacterGrade() {
    Rename(static_cast<int>(R::LevelOrder::Grade));
}
void LevelCollectionItemCtr::SetObjNameToCharacterGradeAscend() {
    Rename(static_cast<int>(R::LevelOrder::GradeAscend));
}

// Posts the click only after the press effect has finished. The row passes itself as sender, and
// the list's OnEvent depends on that to know which reward is wanted.
engine::Routine LevelCollectionItemCtr::ClickRewardButton(Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_LEVEL_COLLECTION, this);
}

// --- The list ---

void LevelCollectionCtr::TakeRows() {
    GameDataManager& data = GameDataManager::Ins();
    playerCharacterInfo =
        data.PlayerCharacterInfoList ? R::Made(*data.PlayerCharacterInfoList) : R::Characters{};
    playerCollectionInfo =
        data.PlayerCollectionInfoList ? R::ClaimsOf(*data.PlayerCollectionInfoList, R::kLevel) : R::Claims{};
}

void LevelCollectionCtr::OnCreate() {
    Handle<LevelCollectionCtr> me(this);
    if (auto* order = ui::Find<ui::PopupList>(&GetGameObject(), kOrderList)) {
        order->onChange.Add([me](const std::string&) {
            if (me) me->OrderListPopupChange();
        });
        ui::EventListener::Get(order->GetGameObject()).onClick.Add([me](GameObject&) {
            if (me) me->OrderButtonSFX();
        });
    }
}

// Starts each showing of the panel with fresh data, the first order in the list and the scroll at
// its start. It does not call Init on the rows; that is left to UpdateLevelCollectionPanel.
void LevelCollectionCtr::OnActivate() {
    TakeRows();
    InitLevelCollection();
    if (auto* scroll = ui::Find<ui::ScrollView>(&GetGameObject(), kScroll)) scroll->ResetPosition();
}

// Goes back to the first order without a sound: isFirstOrder is set before OrderListPopupChange
// reads it. That call is made directly, so the order is applied even when the value was already
// the first item.
void LevelCollectionCtr::InitLevelCollection() {
    auto* order = ui::Find<ui::PopupList>(&GetGameObject(), kOrderList);
    if (order == nullptr) return;
    isFirstOrder = true;
    if (!order->Items().empty()) order->SetValue(order->Items().front(), false);
    OrderListPopupChange();
}

void LevelCollectionCtr::OnStart() {
    StartRoutine(StartUp());
}

// Makes one row under the grid and appends its handle to levelItemList. Returns null, with the
// list unchanged, when the row object could not be made. The caller still has to call Init, as the
// row has no character yet.
LevelCollectionItemCtr* LevelCollectionCtr::AddRow() {
    GameObject* row = W::AddRow("PF_LevelCollectionItem", ui::FindObject(&GetGameObject(), kGrid));
    if (row == nullptr) return nullptr;
    auto& item = row->Add<LevelCollectionItemCtr>();
    item.levelCollectionCtr = Handle<LevelCollectionCtr>(this);
    levelItemList.emplace_back(&item);
    return &item;
}

// Builds the rows from scratch: the old grid children go first and both handle lists are cleared
// with them, so no handle to a destroyed row stays behind. The click and refresh events are
// registered only once the rows are in place.
engine::Routine LevelCollectionCtr::StartUp() {
    GameDataManager& data = GameDataManager::Ins();
    // Set even when the table is missing, as an empty list. From here on
    // UpdateLevelCollectionPanel no longer returns early.
    refCharacterNorm = data.RefCharacterNorm ? *data.RefCharacterNorm : std::vector<r_character_norm>{};
    W::DestroyChildren(ui::FindObject(&GetGameObject(), kGrid));
    levelItemList.clear();
    getLevelCollectionRewardButtonList.clear();
    TakeRows();
    for (const p_character_info& c : playerCharacterInfo) {
        LevelCollectionItemCtr* item = AddRow();
        if (item == nullptr) break;
        item->Init(c, playerCollectionInfo);
        getLevelCollectionRewardButtonList.push_back(item->goGetRewardButton);
    }
    UpdateLevelCollectionPanel();
    ArrangeRows();
    EventManager::Ins().AddListener(EVENT_TYPE::CLICK_LEVEL_COLLECTION, OnEvent::Of(*this));
    EventManager::Ins().AddListener(EVENT_TYPE::REFRESH_LEVEL_COLLECTION, OnEvent::Of(*this));
    // The panel stays active for one more frame before it hides itself, because rows made in this
    // frame register for the order events only later.
    co_await engine::NextFrame();
    GetGameObject().SetActive(false);
}

void LevelCollectionCtr::UpdateLevelCollectionPanel() {
    TakeRows();
    // Empty until StartUp has run. Returning here keeps an early refresh from adding rows that
    // StartUp would then destroy.
    if (!refCharacterNorm) return;
    W::SetText(&GetGameObject(), "LevelListPanel/CurrentCharacterCnt/CountLabel",
               R::MadeCountText(static_cast<int>(playerCharacterInfo.size()),
                                static_cast<int>(refCharacterNorm->size()), Message::Ins().DIVIDE));
    for (std::size_t i = 0; i < playerCharacterInfo.size(); ++i) {
        // Row i shows character i. With 3 rows and 4 characters, i = 3 finds no row, AddRow
        // appends one, and index 3 is then valid. If a row cannot be made the loop has to stop, or
        // the next line would read past the end.
        if (i >= levelItemList.size() && AddRow() == nullptr) break;
        if (levelItemList[i]) levelItemList[i]->Init(playerCharacterInfo[i], playerCollectionInfo);
    }
}

// Turns the chosen text into an order by its position in the popup's items, so the items must
// stand in the same sequence as kEvents: the third item, index 2, gives
// LEVEL_COLLECTION_ORDER_GRADE. The rows get the order before ArrangeRows compares them.
void LevelCollectionCtr::OrderListPopupChange() {
    if (!isFirstOrder) StartRoutine(SoundManager::Instance().PlaySFX(kOrderSound));
    auto* order = ui::Find<ui::PopupList>(&GetGameObject(), kOrderList);
    if (order != nullptr) {
        const auto& items = order->Items();
        const auto it = std::find(items.begin(), items.end(), order->Value());
        static constexpr EVENT_TYPE kEvents[4] = {
            EVENT_TYPE::LEVEL_COLLECTION_ORDER_LEVEL, EVENT_TYPE::LEVEL_COLLECTION_ORDER_LEVEL_ASCEND,
            EVENT_TYPE::LEVEL_COLLECTION_ORDER_GRADE, EVENT_TYPE::LEVEL_COLLECTION_ORDER_GRADE_ASCEND};
        // Keeps the index inside the four events. A value that is not among the items changes
        // neither the label nor the rows' sort numbers.
        if (it != items.end() && it - items.begin() < 4) {
            W::SetText(&order->GetGameObject(), "Label", *it);
            const EVENT_TYPE event = kEvents[static_cast<std::size_t>(it - items.begin())];
            // Rows made this frame have not registered yet; they take the order straight away.
            for (const Handle<LevelCollectionItemCtr>& row : levelItemList)
                if (row) row->OnEvent(event, this, NoEventParams());
            // A row that has registered may get the order twice, which does no harm: Rename works
            // from the row's own fields and gives the same result again.
            EventManager::Ins().PostNotification(event, this);
        }
    }
    ArrangeRows();
}

void LevelCollectionCtr::ArrangeRows() {
    GameObject* grid = ui::FindObject(&GetGameObject(), kGrid);
    if (grid == nullptr) return;
    std::vector<LevelCollectionItemCtr*> rows;
    // Reads the rows from the grid and not from levelItemList, so that rows with equal numbers
    // keep the sequence they have on screen.
    for (std::size_t i = 0; i < grid->ChildCount(); ++i)
        if (auto* item = grid->Child(i)->Get<LevelCollectionItemCtr>()) rows.push_back(item);
    // Pairs compare by the first number and then by the second, so (1, 9) comes before (2, 3), and
    // (2, 3) before (2, 4).
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LevelCollectionItemCtr* a, const LevelCollectionItemCtr* b) {
                         return a->SortPair() < b->SortPair();
                     });
    // Goes upward from 0: a row still to be placed sits behind those already placed, so moving it
    // forward leaves them where they are.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->GetGameObject().SetSiblingIndex(i);
    W::RepositionGrid(grid, true, ui::FindObject(&GetGameObject(), kScroll));
}

void LevelCollectionCtr::OrderButtonSFX() {
    // The player has now touched the order list, so the changes that follow play the order sound,
    // until InitLevelCollection makes it silent again.
    isFirstOrder = false;
    if (GameObject* button = ui::FindObject(&GetGameObject(), "LevelListPanel/OrderList/Button"))
        StartRoutine(EffectManager::Ins().ClickButton(button, true));
}

// Handles a refresh at once, or takes a row's click through the checks that lead to a claim. A
// click that goes no further redraws its row, since the row switched off its own button when it
// was pressed.
void LevelCollectionCtr::OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams&) {
    if (type == EVENT_TYPE::REFRESH_LEVEL_COLLECTION) {
        CoRefreshLevelCollection();
        return;
    }
    if (type != EVENT_TYPE::CLICK_LEVEL_COLLECTION) return;
    auto* row = dynamic_cast<LevelCollectionItemCtr*>(sender);
    if (row == nullptr) return;
    // The claim can outlast the row, so the callbacks keep a handle and test it before they
    // redraw.
    Handle<LevelCollectionItemCtr> item(row);
    auto reapply = [item] {
        if (item) item->ItemUpdate();
    };
    if (PopUpManager::Instance().GetPopupObject() != nullptr || isReceiving) {
        reapply();
        return;
    }
    // From here each way out has to clear the flag: the two early returns below, steps.failed, and
    // CoRewardFinish after success. If one missed it, later clicks would be refused.
    isReceiving = true;
    GameDataManager& data = GameDataManager::Ins();
    if (!row->collectionReward) {
        isReceiving = false;
        reapply();
        return;
    }
    R::ClaimRequest request{R::kLevel, *row->collectionReward, 0, row->characterInfo._character_id()};
    // An empty list with a name, so the call below can refer to it when the player's characters
    // are not there.
    const R::Characters none;
    // BeginCollectionClaim is reached only when the progress test has passed, as the second half
    // of the condition is skipped otherwise.
    if (!R::ProgressReached(request, {},
                            data.PlayerCharacterInfoList ? *data.PlayerCharacterInfoList : none) ||
        !BeginCollectionClaim(request)) {
        isReceiving = false;
        reapply();
        return;
    }
    // Copied now, because a refresh calls Init on the row and replaces its reward with that of the
    // next level, while the popup must show the one claimed.
    popupReward = row->popupReward;
    Handle<LevelCollectionCtr> me(this);
    ClaimSteps steps;
    // The panel may be gone when the claim ends; the empty step then takes the place of its finish
    // routine.
    steps.finish = [me]() -> engine::Routine { return me ? me->CoRewardFinish() : NoCollectionStep(); };
    steps.failed = [me, reapply] {
        if (me) me->isReceiving = false;
        reapply();
    };
    StartRoutine(RunCollectionClaim(*this, request, std::move(steps)));
}

// Runs to its end before it returns, in spite of its prefix. CoRewardFinish needs this, because it
// applies the order to the refreshed rows straight afterwards.
void LevelCollectionCtr::CoRefreshLevelCollection() {
    TakeRows();
    UpdateLevelCollectionPanel();
}

void LevelCollectionCtr::RefreshLevelCollection(GameObject*) {
    CoRefreshLevelCollection();
}

void LevelCollectionCtr::RewardFinish() {
    StartRoutine(CoRewardFinish());
}

// Ends a successful claim. The refresh puts the rows back on the plain level order, so
// OrderListPopupChange has to follow it to restore the order the player chose. isReceiving is
// cleared last, when the rows already show the new claims.
engine::Routine LevelCollectionCtr::CoRewardFinish() {
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
    ShowCollectionRewardPopup(popupReward);
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    CoRefreshLevelCollection();
    OrderListPopupChange();
    isReceiving = false;
    co_return;
}

// Switches only the colliders of the recorded buttons. Their look and the state of the claims stay
// as they are.
void LevelCollectionCtr::LevelCollectionRewardButtonOnOff(bool on) {
    for (const Handle<GameObject>& button : getLevelCollectionRewardButtonList)
        W::SetCollider(button.Get(), on);
}

}  // namespace volix
