/*
 * Fills the list of countries with their three star milestones and carries a tap on a milestone
 * button through to a claimed reward. The list makes one row for a country reward and hands its
 * copy of the player's country claims to the rows, which work out the look of their slots from
 * stars and claims. A tapped row plays the press effect, stores the reward and posts the
 * milestone's event with itself as sender; the list catches that event, checks progress and runs
 * the claim. When the claim finishes, the list shows the reward popup, waits a frame and redraws
 * from fresh claims.
 */
#include "collections/CountryCollectionCtr.h"

#include "collections/CollectionClaim.h"
#include "collections/CollectionRules.h"
#include "collections/CollectionWidgets.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
namespace R = CollectionRules;
namespace W = CollectionWidgets;

namespace {

// The order of the children under the grid decides the milestone: child 0 is the first. A missing
// grid or too few children gives null instead of an out-of-range child.
GameObject* SlotRoot(const GameObject& row, int i) {
    GameObject* grid = ui::FindObject(&row, "RewardList/Grid");
    return grid != nullptr && static_cast<std::size_t>(i) < grid->ChildCount()
               ? grid->Child(static_cast<std::size_t>(i))
               : nullptr;
}

}  // namespace

// --- A country ---

void CountryCollectionItemCtr::OnCreate() {
    // The callbacks outlive this call, so they hold a handle and test it before they touch the
    // row.
    Handle<CountryCollectionItemCtr> me(this);
    const std::string atlas = CollectionLinksInstalled().CurrencyAtlas();
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = SlotRoot(GetGameObject(), i);
        goRewardButtons[static_cast<std::size_t>(i)] = Handle<GameObject>(W::At(slot, "GetButton"));
        // Init passes an empty atlas name for this icon, which keeps the atlas given here.
        if (GameObject* icon = W::At(slot, "Reward/Sprite"))
            if (auto* sprite = icon->Get<ui::Sprite>()) sprite->SetAtlas(atlas);
        W::BindClick(goRewardButtons[static_cast<std::size_t>(i)].Get(), [me, i](GameObject& b) {
            // Buttons are indexed from 0 but ClickGetCollection counts milestones from 1: i = 2
            // calls it with 3.
            if (me) me->StartRoutine(me->ClickGetCollection(i + 1, Handle<GameObject>(&b)));
        });
    }
}

// Sets only what stays fixed for a country. It has to run before the first ItemUpdate, which uses
// countryInfo to pick out the country's claims and count its stars.
void CountryCollectionItemCtr::Init(const r_collection_reward& country) {
    countryInfo = country;
    GameObject& self = GetGameObject();
    const Message& m = Message::Ins();
    const char* flag = nullptr;
    const std::string* name = nullptr;
    // The theme character id tells the country. An id outside these four leaves both pointers
    // null, and the row keeps the flag and name of its template.
    switch (country._thema_character_id1()) {
        case HONGKONG_THEMA_CHARACTER_ID:
            flag = FLAG_HONGKONG;
            name = &m.COUNTRY_NAME_HONGKONG;
            break;
        case KOREA_THEMA_CHARACTER_ID:
            flag = FLAG_KOREA;
            name = &m.COUNTRY_NAME_KOREA;
            break;
        case JAPAN_THEMA_CHARACTER_ID:
            flag = FLAG_JAPAN;
            name = &m.COUNTRY_NAME_JAPAN;
            break;
        case CHINA_THEMA_CHARACTER_ID:
            flag = FLAG_CHINA;
            name = &m.COUNTRY_NAME_CHINA;
            break;
        default:
            break;
    }
    // name is set in the same cases as flag, so testing flag alone covers the dereference below.
    if (flag != nullptr) {
        W::SetSprite(&self, "Flag", "", flag);
        W::SetText(&self, "CountryNameLabel", *name);
    }
    const int needs[3] = {country._reward1_need_count(), country._reward2_need_count(),
                          country._reward3_need_count()};
    const int ids[3] = {country._reward1_id(), country._reward2_id(), country._reward3_id()};
    const int amounts[3] = {country._reward1_amount(), country._reward2_amount(), country._reward3_amount()};
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = SlotRoot(self, i);
        W::SetText(slot, "Reward/Condition", std::to_string(needs[i]));
        // Reward sprites are named by the reward id as text: an id of 12 looks for the sprite
        // "12".
        W::SetSprite(slot, "Reward/Sprite", "", std::to_string(ids[i]), 0.7f);
        W::SetText(slot, "Reward/Label", std::to_string(amounts[i]));
    }
}

// Narrows the claims to this country, counts its stars and lets CountrySlots turn both into one
// state per slot. It may be repeated after a claim, since the claims are gathered anew on each
// call.
void CountryCollectionItemCtr::ItemUpdate(const std::vector<p_collection_info>& claims) {
    playerCollectionInfo.clear();
    for (const p_collection_info& c : claims)
        if (c._collection_id() == countryInfo._collection_id()) playerCollectionInfo.push_back(c);
    GameDataManager& data = GameDataManager::Ins();
    // Without a stage list the row is drawn as if the player had 0 stars.
    const int stars = data.PlayerStageInfoList
                          ? R::CountryStars(*data.PlayerStageInfoList, countryInfo._country_id(), false)
                          : 0;
    const auto states = R::CountrySlots(countryInfo, stars, playerCollectionInfo);
    for (int i = 0; i < 3; ++i) {
        GameObject* button = goRewardButtons[static_cast<std::size_t>(i)].Get();
        GameObject* slot = SlotRoot(GetGameObject(), i);
        switch (states[static_cast<std::size_t>(i)]) {
            case R::SlotState::Locked:
                W::ButtonLocked(button);
                break;
            case R::SlotState::Claimed:
                ChangeButtonState(i);
                break;
            case R::SlotState::Open:
                W::ButtonClaimable(button);
                break;
        }
        // ChangeButtonState turns the claimed mark on; the other two states turn it off here, so a
        // redrawn slot shows the mark only while it is claimed.
        if (states[static_cast<std::size_t>(i)] != R::SlotState::Claimed)
            W::SetActive(slot, "GetSprite", false);
    }
}

// slot counts from 0 here, unlike in ClickGetCollection.
void CountryCollectionItemCtr::ChangeButtonState(int slot) {
    W::ButtonClaimed(goRewardButtons[static_cast<std::size_t>(slot)].Get(),
                     Message::Ins().COLLECTION_COMPLETE);
    W::SetActive(SlotRoot(GetGameObject(), slot), "GetSprite", true);
}

// slot must be 1 to 3, since slot - 1 indexes three arrays: slot 2 reads ids[1] and posts
// CLICK_COUNTRY_COLLECTION_200.
engine::Routine CountryCollectionItemCtr::ClickGetCollection(int slot, Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    const int ids[3] = {countryInfo._reward1_id(), countryInfo._reward2_id(), countryInfo._reward3_id()};
    const int amounts[3] = {countryInfo._reward1_amount(), countryInfo._reward2_amount(),
                            countryInfo._reward3_amount()};
    popupReward = popup_reward(ids[slot - 1], amounts[slot - 1]);
    static constexpr EVENT_TYPE kEvents[3] = {EVENT_TYPE::CLICK_COUNTRY_COLLECTION_100,
                                              EVENT_TYPE::CLICK_COUNTRY_COLLECTION_200,
                                              EVENT_TYPE::CLICK_COUNTRY_COLLECTION_300};
    // popupReward has to be filled before this post, because the list's OnEvent reads it from the
    // sender.
    EventManager::Ins().PostNotification(kEvents[slot - 1], this);
}

// --- The list ---

void CountryCollectionCtr::TakeClaims() {
    // Keeps a copy of the country claims alone; with no claim list loaded the copy is empty and
    // nothing counts as claimed.
    GameDataManager& data = GameDataManager::Ins();
    playerCollectionInfo = data.PlayerCollectionInfoList
                               ? R::ClaimsOf(*data.PlayerCollectionInfoList, R::kCountry)
                               : R::Claims{};
}

void CountryCollectionCtr::OnCreate() {
    GameDataManager& data = GameDataManager::Ins();
    refCountryCollectionRewardList =
        data.RefCollectionReward ? R::OfType(*data.RefCollectionReward, R::kCountry) : R::Refs{};
    GameObject* grid = ui::FindObject(&GetGameObject(), "ThemaListPanel/Scrollview/Grid");
    // Clears whatever the scene holds under the grid. The old children are hidden at once but
    // destroyed only at the frame's end.
    W::DestroyChildren(grid);
    countryItemList.clear();
    for (const r_collection_reward& ref : refCountryCollectionRewardList) {
        GameObject* row = W::AddRow("PF_CountryCollectionItem", grid);
        // If the template can't be made, the list stops short; later code walks countryItemList,
        // not the reward list, so the two may differ in length.
        if (row == nullptr) break;
        auto& item = row->Add<CountryCollectionItemCtr>();
        item.Init(ref);
        countryItemList.emplace_back(&item);
    }
}

// Claims may have changed while the panel was hidden, so they are taken again before the rows are
// drawn.
void CountryCollectionCtr::OnActivate() {
    TakeClaims();
    UpdateCountryCollectionPanel();
}

void CountryCollectionCtr::OnStart() {
    StartRoutine(StartUp());
}

// Registers for the three milestone events, then leaves the panel active for one frame before
// hiding it.
engine::Routine CountryCollectionCtr::StartUp() {
    TakeClaims();
    UpdateCountryCollectionPanel();
    for (EVENT_TYPE e : {EVENT_TYPE::CLICK_COUNTRY_COLLECTION_100, EVENT_TYPE::CLICK_COUNTRY_COLLECTION_200,
                         EVENT_TYPE::CLICK_COUNTRY_COLLECTION_300})
        EventManager::Ins().AddListener(e, OnEvent::Of(*this));
    co_await engine::NextFrame();
    GetGameObject().SetActive(false);
}

void CountryCollectionCtr::UpdateCountryCollectionPanel() {
    for (const Handle<CountryCollectionItemCtr>& row : countryItemList)
        if (row) row->ItemUpdate(playerCollectionInfo);
    W::RepositionGrid(ui::FindObject(&GetGameObject(), "ThemaListPanel/Scrollview/Grid"), true,
                      ui::FindObject(&GetGameObject(), "ThemaListPanel/Scrollview"));
}

// Turns the milestone event back into its star count. Another event, or a sender that is not a
// country row, ends here without a claim.
void CountryCollectionCtr::OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams&) {
    int star = 0;
    if (type == EVENT_TYPE::CLICK_COUNTRY_COLLECTION_100) star = 100;
    if (type == EVENT_TYPE::CLICK_COUNTRY_COLLECTION_200) star = 200;
    if (type == EVENT_TYPE::CLICK_COUNTRY_COLLECTION_300) star = 300;
    auto* row = dynamic_cast<CountryCollectionItemCtr*>(sender);
    if (star == 0 || row == nullptr) return;
    CollectionReward(row->countryInfo._collection_id(), star, row->popupReward, row->countryInfo);
}

void CountryCollectionCtr::CollectionReward(int aCollection_id, int aStar, const popup_reward& aReward,
                                            const r_collection_reward& aRefCollection) {
    GameDataManager& data = GameDataManager::Ins();
    // The caller's copy is the fallback. A row with the same collection id in the loaded table
    // replaces it, and the last match wins.
    r_collection_reward ref = aRefCollection;
    if (data.RefCollectionReward)
        for (const r_collection_reward& r : *data.RefCollectionReward)
            if (r._collection_id() == aCollection_id) ref = r;
    // The star count becomes the milestone number: 100 gives 1, 200 gives 2 and 300 gives 3.
    R::ClaimRequest request{R::kCountry, ref, aStar / 100, 0};
    popupReward = aReward;
    const R::Stages none;
    // Progress is tested first, so BeginCollectionClaim is not called for a milestone the stars
    // don't reach. A missing stage list counts as no stages.
    if (!R::ProgressReached(request, data.PlayerStageInfoList ? *data.PlayerStageInfoList : none, {}) ||
        !BeginCollectionClaim(request))
        return;
    Handle<CountryCollectionCtr> me(this);
    ClaimSteps steps;
    // The claim may end after the list is gone; finish then returns an empty step in place of the
    // popup and refresh.
    steps.finish = [me]() -> engine::Routine { return me ? me->CoRewardFinish() : NoCollectionStep(); };
    // A failed claim redraws the rows from the claims already held, without taking them again.
    steps.failed = [me] {
        if (me) me->UpdateCountryCollectionPanel();
    };
    StartRoutine(RunCollectionClaim(*this, request, std::move(steps)));
}

// Starts the same ending as a separate routine, for callers that can't await it; the claim above
// reaches CoRewardFinish through its finish step.
void CountryCollectionCtr::RewardFinish() {
    StartRoutine(CoRewardFinish());
}

// Relies on popupReward as set by CollectionReward. The refresh is awaited, so this routine ends
// only after the rows are redrawn.
engine::Routine CountryCollectionCtr::CoRewardFinish() {
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
    ShowCollectionRewardPopup(popupReward);
    engine::Routine refresh = CoRefreshCountryCollection();
    co_await std::move(refresh);
}

// Lets one frame pass before reading the claims, then redraws; TakeClaims must come first, as the
// rows draw from the list's copy.
engine::Routine CountryCollectionCtr::CoRefreshCountryCollection() {
    co_await engine::NextFrame();
    TakeClaims();
    UpdateCountryCollectionPanel();
}

void CountryCollectionCtr::RefreshCountryCollection(GameObject*) {
    StartRoutine(CoRefreshCountryCollection());
}

}  // namespace volix
