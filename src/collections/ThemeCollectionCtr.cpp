/*
 * Shows the theme sets as a list of rows and lets the player claim a set's reward. StartUp builds
 * the rows from the reference data, and each row draws itself from its own copies of the character
 * and claim lists. A press travels as an event: the row posts CLICK_THEMA_COLLECTION with itself
 * as sender, and the list's OnEvent checks the set and starts the claim. CoRewardFinish then shows
 * the reward, reads the claims again and refreshes the rows. StartUp does not read the claims
 * itself; it uses what TakeClaims last stored.
 */
#include "collections/ThemeCollectionCtr.h"

#include "collections/CollectionClaim.h"
#include "collections/CollectionRules.h"
#include "collections/CollectionWidgets.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Find.h"
#include "ui/ScrollView.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
namespace R = CollectionRules;
namespace W = CollectionWidgets;

// --- A set ---

void ThemeCollectionItemCtr::OnCreate() {
    goRewardGetButton = Handle<GameObject>(ui::FindObject(&GetGameObject(), "Reward/ItemGetButton"));
    // The callback holds a handle instead of a bare this, so a press that arrives after the row is
    // gone does nothing.
    Handle<ThemeCollectionItemCtr> me(this);
    W::BindClick(goRewardGetButton.Get(), [me](GameObject& b) {
        if (me) me->StartRoutine(me->ClickRewardButton(Handle<GameObject>(&b)));
    });
}

void ThemeCollectionItemCtr::Init(const r_collection_reward& set,
                                  const std::vector<p_collection_info>& claims) {
    rewardInfo = set;
    GameObject& self = GetGameObject();
    W::SetSprite(&self, "Reward/ItemSprite", CollectionLinksInstalled().CurrencyAtlas(),
                 std::to_string(set._reward1_id()), 0.7f);
    if (GameObject* icon = W::At(&self, "Reward/ItemSprite")) icon->SetLocalPosition({0, 45, 0});
    W::SetText(&self, "Reward/ItemCnt", Message::Ins().COUNT + std::to_string(set._reward1_amount()));
    // Kept on the row so that OnEvent can copy it when a claim starts.
    popupReward = popup_reward(set._reward1_id(), set._reward1_amount());
    W::SetText(&self, "Title", set._reward_name());
    const int members[4] = {set._thema_character_id1(), set._thema_character_id2(),
                            set._thema_character_id3(), set._thema_character_id4()};
    GameObject* grid = W::At(&self, "Grid");
    // Stops at four members or at the number of slots in the grid, whichever is smaller. An id of
    // 0 marks an unused place: with ids 11, 12, 0, 0 and four slots, the first two are shown and
    // the last two hidden.
    for (std::size_t i = 0; grid != nullptr && i < 4 && i < grid->ChildCount(); ++i) {
        GameObject* slot = grid->Child(i);
        if (members[i] == 0) {
            slot->SetActive(false);
            continue;
        }
        slot->SetActive(true);
        W::SetSprite(slot, "CharacterSprite", CollectionLinksInstalled().CharacterAtlas(members[i]),
                     std::to_string(members[i]), 1);
        if (GameObject* pic = W::At(slot, "CharacterSprite")) pic->SetLocalPosition({0, -130, 0});
    }
    // Must come last, because ItemUpdate reads the rewardInfo stored above.
    ItemUpdate(claims);
}

void ThemeCollectionItemCtr::ItemUpdate(const std::vector<p_collection_info>& claims) {
    playerCollectionInfo = claims;
    GameDataManager& data = GameDataManager::Ins();
    // A list that is not loaded counts as empty.
    playerCharacterInfo =
        data.PlayerCharacterInfoList ? *data.PlayerCharacterInfoList : std::vector<p_character_info>{};
    GameObject& self = GetGameObject();
    const int members[4] = {rewardInfo._thema_character_id1(), rewardInfo._thema_character_id2(),
                            rewardInfo._thema_character_id3(), rewardInfo._thema_character_id4()};
    GameObject* grid = W::At(&self, "Grid");
    for (std::size_t i = 0; grid != nullptr && i < 4 && i < grid->ChildCount(); ++i) {
        GameObject* slot = grid->Child(i);
        // Back to full strength first, since an earlier update may have dimmed this sprite to 0.6
        // while the character was not yet made.
        W::SetAlpha(slot, "CharacterSprite", 1);
        if (members[i] == 0) continue;
        if (R::IsMade(playerCharacterInfo, members[i]))
            W::SetAlpha(slot, "GetSprite", 1);
        else
            W::SetAlpha(slot, "CharacterSprite", 0.6f);
    }
    const R::SlotState state = R::ThemeState(rewardInfo, playerCharacterInfo, playerCollectionInfo);
    GameObject* button = goRewardGetButton.Get();
    // A claimed set returns early; otherwise the lines below would replace its label and hide the
    // mark on the reward.
    if (state == R::SlotState::Claimed) {
        W::ButtonClaimed(button, Message::Ins().COLLECTION_COMPLETE);
        W::SetAlpha(&self, "Reward/ItemGetSprite", 1);
        return;
    }
    W::SetText(button, "Label", Message::Ins().COLLECTION_REWARD_BUTTON);
    if (state == R::SlotState::Open)
        W::ButtonClaimable(button);
    else
        W::ButtonLocked(button);
    W::SetAlpha(&self, "Reward/ItemGetSprite", 0);
}

engine::Routine ThemeCollectionItemCtr::ClickRewardButton(Handle<GameObject> button) {
    // The event is posted only after the awaited press effect has finished.
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_THEMA_COLLECTION, this);
}

// --- The list ---

void ThemeCollectionCtr::TakeClaims() {
    GameDataManager& data = GameDataManager::Ins();
    playerCollectionInfo =
        data.PlayerCollectionInfoList ? R::ClaimsOf(*data.PlayerCollectionInfoList, R::kTheme) : R::Claims{};
}

void ThemeCollectionCtr::RefreshRows() {
    for (const Handle<ThemeCollectionItemCtr>& row : themeItemList)
        if (row) row->ItemUpdate(playerCollectionInfo);
}

// Claims are read before the rows are redrawn, because RefreshRows passes on whatever this object
// holds.
void ThemeCollectionCtr::OnActivate() {
    TakeClaims();
    RefreshRows();
    if (auto* scroll = ui::Find<ui::ScrollView>(&GetGameObject(), "ThemaListPanel/Scrollview"))
        scroll->ResetPosition();
}

void ThemeCollectionCtr::OnStart() {
    StartRoutine(StartUp());
}

engine::Routine ThemeCollectionCtr::StartUp() {
    GameDataManager& data = GameDataManager::Ins();
    refThemaCollectionRewardList =
        data.RefCollectionReward ? R::OfType(*data.RefCollectionReward, R::kTheme) : R::Refs{};
    GameObject* grid = ui::FindObject(&GetGameObject(), "ThemaListPanel/Scrollview/Grid");
    // The old grid children and their handles are dropped together, so themeItemList matches the
    // rows in the grid.
    W::DestroyChildren(grid);
    themeItemList.clear();
    for (const r_collection_reward& set : refThemaCollectionRewardList) {
        GameObject* row = W::AddRow("PF_ThemaCollectionItem", grid);
        if (row == nullptr) break;
        auto& item = row->Add<ThemeCollectionItemCtr>();
        item.Init(set, playerCollectionInfo);
        themeItemList.emplace_back(&item);
    }
    W::RepositionGrid(grid, true, ui::FindObject(&GetGameObject(), "ThemaListPanel/Scrollview"));
    EventManager::Ins().AddListener(EVENT_TYPE::CLICK_THEMA_COLLECTION, OnEvent::Of(*this));
    RefreshRows();
    // The object stays active until the next frame and then hides itself.
    co_await engine::NextFrame();
    GetGameObject().SetActive(false);
}

void ThemeCollectionCtr::OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams&) {
    if (type != EVENT_TYPE::CLICK_THEMA_COLLECTION) return;
    // The cast gives null for a null sender or another component type, and the event is then
    // ignored.
    auto* row = dynamic_cast<ThemeCollectionItemCtr*>(sender);
    if (row == nullptr) return;
    R::ClaimRequest request{R::kTheme, row->rewardInfo, 0, 0};
    GameDataManager& data = GameDataManager::Ins();
    // An empty list stands in when no characters are loaded. The progress test runs first, so
    // BeginCollectionClaim is not called for a set that fails it.
    const R::Characters none;
    // A press after the feedback but before the refresh finds the claim in flight or written.
    if (!R::ProgressReached(request, {},
                            data.PlayerCharacterInfoList ? *data.PlayerCharacterInfoList : none) ||
        !BeginCollectionClaim(request))
        return;
    // Copied now because CoRewardFinish reads it later, when the row may no longer exist.
    popupReward = row->popupReward;
    // The steps run after this method has returned, so they hold handles. If the list is gone,
    // finish yields NoCollectionStep; if either object is gone, failed does nothing.
    Handle<ThemeCollectionCtr> me(this);
    Handle<ThemeCollectionItemCtr> item(row);
    ClaimSteps steps;
    steps.finish = [me]() -> engine::Routine { return me ? me->CoRewardFinish() : NoCollectionStep(); };
    steps.failed = [me, item] {
        if (me && item) item->ItemUpdate(me->playerCollectionInfo);
    };
    StartRoutine(RunCollectionClaim(*this, request, std::move(steps)));
}

// Entry for callers that do not await; it starts the same coroutine a finished claim runs.
void ThemeCollectionCtr::RewardFinish() {
    StartRoutine(CoRewardFinish());
}

engine::Routine ThemeCollectionCtr::CoRewardFinish() {
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
    ShowCollectionRewardPopup(popupReward);
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    // The claims are read a frame after the notifications went out, and the rows are redrawn from
    // that fresh copy.
    co_await engine::NextFrame();
    TakeClaims();
    RefreshRows();
}

}  // namespace volix
