/*
 * Shows one country's cities at a time, with their landmarks and rewards, and handles the country
 * buttons, the landmark popup and the claim of a city's reward. A fixed set of rows is made once
 * and refilled whenever a country is chosen, so a row's data belongs to the city it shows at that
 * moment. Rows post events with themselves as sender: the popup reads the landmark from the row,
 * and the list reads the reward and runs the claim. After a claim the list shows the reward popup,
 * waits a frame and refills the rows for the same country.
 */
#include "collections/LandmarkCollectionCtr.h"

#include "collections/CollectionClaim.h"
#include "collections/CollectionRules.h"
#include "collections/CollectionWidgets.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Find.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
namespace R = CollectionRules;
namespace W = CollectionWidgets;

namespace {

// Also the most cities a country can show, because the panel fills existing rows and makes no
// more.
constexpr int kRowCount = 10;
constexpr ui::Color kCountryShown = ui::Color::Bytes(255, 255, 255, 255);
constexpr ui::Color kCountryOther = ui::Color::Bytes(165, 165, 165, 255);

}  // namespace

// --- A city ---

void LandmarkCollectionItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    goRewardGetButton = Handle<GameObject>(ui::FindObject(&self, "RewardGetButton"));
    Handle<LandmarkCollectionItemCtr> me(this);
    W::BindClick(goRewardGetButton.Get(), [me](GameObject& b) {
        if (me) me->StartRoutine(me->ClickRewardButton(Handle<GameObject>(&b)));
    });
    // The row's landmark picture opens the landmark's info.
    W::BindClick(ui::FindObject(&self, "LandmarkSprite"), [me](GameObject& b) {
        if (me) me->ClickLandmarkInfo(b);
    });
    // ItemUpdate later passes an empty atlas name for this icon, which keeps the atlas set here.
    if (GameObject* icon = ui::FindObject(&self, "ItemSprite"))
        if (auto* sprite = icon->Get<ui::Sprite>())
            sprite->SetAtlas(CollectionLinksInstalled().CurrencyAtlas());
}

// Points the row at another city and redraws it. The landmark and stage data are looked up here
// and kept, so ItemUpdate can run again by itself, as it does after a failed claim.
void LandmarkCollectionItemCtr::Init(int aCountry_id, const r_collection_reward& aCollectionInfo,
                                     const std::vector<p_collection_info>& aPlayerCollectionInfo) {
    collectionRewardInfo = aCollectionInfo;
    playerCollectionInfo = aPlayerCollectionInfo;
    GameDataManager& data = GameDataManager::Ins();
    // Cleared first, so a city without a landmark entry doesn't keep the one of the city shown
    // before.
    landmarkInfo.reset();
    // City and country must both match; if several entries do, the last one is kept.
    if (data.RefLandmarkInfo)
        for (const r_landmark_info& info : *data.RefLandmarkInfo)
            if (info._city_id() == aCollectionInfo._thema_character_id1() &&
                info._country_id() == aCountry_id)
                landmarkInfo = info;
    // Keeps the city's cleared stages, those with a clear time above 0. Three stages with times 0,
    // 35 and 60 leave two entries, and ItemUpdate takes that size as the cleared count.
    playerStageInfo.clear();
    const int city = aCollectionInfo._thema_character_id1();
    if (data.PlayerStageInfoList)
        for (const p_stage_info& s : *data.PlayerStageInfoList)
            if (s._city_id() == city && s._clear_time() > 0) playerStageInfo.push_back(s);
    ItemUpdate();
}

// Draws the row from the data Init stored. LandmarkState decides between locked, claimed and open
// from the cleared count and the claims.
void LandmarkCollectionItemCtr::ItemUpdate() {
    GameObject& self = GetGameObject();
    const Message& m = Message::Ins();
    GameObject* button = goRewardGetButton.Get();
    if (!landmarkInfo) {
        // A city without its text: shown locked and empty.
        engine::LogWarning("collection: no landmark text for city " +
                           std::to_string(collectionRewardInfo._thema_character_id1()));
        W::SetText(&self, "CityNameBG/Label", "");
        W::SetText(&self, "LandMarkName", "");
        W::SetActive(&self, "NotClear", true);
        W::ButtonLocked(button);
        isCityComplete = 0;
        return;
    }
    W::SetSprite(&self, "LandmarkSprite",
                 CollectionLinksInstalled().LandmarkAtlas(landmarkInfo->_country_id()),
                 std::to_string(landmarkInfo->_city_id()), 0.7f);
    W::SetText(&self, "LandMarkName", landmarkInfo->_landmark_name());
    W::SetText(&self, "CityNameBG/Label", landmarkInfo->_region_name());
    W::SetSprite(&self, "ItemSprite", "", std::to_string(collectionRewardInfo._reward1_id()), 0.8f);
    W::SetText(&self, "ItemCnt", m.COUNT + std::to_string(collectionRewardInfo._reward1_amount()));
    // Renewed with the drawing, since the list takes the popup's reward from the row when the
    // button is tapped.
    popupReward = popup_reward(collectionRewardInfo._reward1_id(), collectionRewardInfo._reward1_amount());
    const int cleared = static_cast<int>(playerStageInfo.size());
    const R::SlotState state = R::LandmarkState(collectionRewardInfo, cleared, playerCollectionInfo);
    // The cover has two looks: with 0 cleared stages it shows its sprite, and with some but not
    // enough, say 2, its label.
    if (state == R::SlotState::Locked) {
        GameObject* cover = W::At(&self, "NotClear");
        if (cover != nullptr) cover->SetActive(true);
        W::SetActive(cover, "Sprite", cleared == 0);
        W::SetActive(cover, "Label", cleared != 0);
        W::ButtonLocked(button);
        isCityComplete = 0;
        return;
    }
    if (state == R::SlotState::Claimed) {
        W::SetAlpha(&self, "ItemGetSprite", 1);
        W::ButtonClaimed(button, m.COLLECTION_COMPLETE);
        isReward = 1;
    } else {
        W::SetAlpha(&self, "ItemGetSprite", 0);
        // ButtonClaimed puts the complete text on this label, so a row that showed a claimed city
        // before needs the claim text back.
        W::SetText(button, "Label", m.COLLECTION_REWARD_BUTTON);
        W::ButtonClaimable(button);
        isReward = 0;
    }
    W::SetActive(&self, "NotClear", false);
    // Reached for open and claimed cities alike; isReward tells the two apart.
    isCityComplete = 1;
}

// Posts only after the press effect has ended. The event carries no reward data: the list reads it
// from this row.
engine::Routine LandmarkCollectionItemCtr::ClickRewardButton(Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_LANDMARK_COLLECTION, this);
}

void LandmarkCollectionItemCtr::ClickLandmarkInfo(GameObject& control) {
    StartRoutine(CoClickLandmarkInfo(Handle<GameObject>(&control)));
}

engine::Routine LandmarkCollectionItemCtr::CoClickLandmarkInfo(Handle<GameObject> control) {
    engine::Routine press = EffectManager::Ins().ClickButton(control.Get(), true);
    co_await std::move(press);
    // Tested after the wait, because the row may have been refilled meanwhile with a city that has
    // no landmark entry.
    if (!landmarkInfo) co_return;
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_LANDMARK_INFO, this);
}

// --- The info popup ---

void LandmarkInfoCtr::Init() {
    // OnEvent is what switches the popup on, so the listener has to be in place before the popup
    // is first shown.
    Handle<LandmarkInfoCtr> me(this);
    W::BindClick(ui::FindObject(&GetGameObject(), "Panel/ConfirmButton"), [me](GameObject& b) {
        if (me) me->StartRoutine(me->ClickCloseButton(Handle<GameObject>(&b)));
    });
    EventManager::Ins().AddListener(EVENT_TYPE::OPEN_LANDMARK_INFO, OnEvent::Of(*this));
}

// Ignores a sender that is not a city row or has no landmark. The texts are filled before the
// popup is switched on, so it doesn't appear with the previous landmark.
void LandmarkInfoCtr::OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams&) {
    if (type != EVENT_TYPE::OPEN_LANDMARK_INFO) return;
    auto* row = dynamic_cast<LandmarkCollectionItemCtr*>(sender);
    if (row == nullptr || !row->GetlandmarkInfo()) return;
    ShowLandmarkInfo(*row->GetlandmarkInfo(), row->GetIsReward(), row->GetIsCityComplete());
    GetGameObject().SetActive(true);
}

// The reward and completion flags are accepted but don't change what is shown. The landmark is
// copied, so the popup doesn't depend on the row keeping its city.
void LandmarkInfoCtr::ShowLandmarkInfo(const r_landmark_info& aTargetRLI, int, int) {
    refLandmarkInfo = aTargetRLI;
    GameObject& self = GetGameObject();
    const Message& m = Message::Ins();
    W::SetSprite(&self, "Panel/InnerPanel/LandmarkBG/LandmarkImage",
                 CollectionLinksInstalled().LandmarkAtlas(aTargetRLI._country_id()),
                 std::to_string(aTargetRLI._city_id()), 0.85f);
    W::SetText(&self, "Panel/InnerPanel/InfoBG/Name",
               m.LANDMARK_INFO_NAME + "[FFF772]" + aTargetRLI._landmark_name() + "[-]");
    W::SetText(&self, "Panel/InnerPanel/InfoBG/Type",
               m.LANDMARK_INFO_TYPE + "[FFF772]" + aTargetRLI._landmark_type() + "[-]");
    W::SetText(&self, "Panel/InnerPanel/InfoBG/Info", aTargetRLI._region_text());
}

engine::Routine LandmarkInfoCtr::ClickCloseButton(Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    // The handle is tested again because the button may be gone after the effect. The popup
    // doesn't close itself: the list catches this event and runs the closing effect.
    if (button && button->Name() == "ConfirmButton")
        EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_LANDMARK_INFO, this);
}

// --- The list ---

void LandmarkCollectionCtr::TakeClaims() {
    // Keeps the landmark claims alone; a missing claim list gives an empty copy, so no city counts
    // as claimed.
    GameDataManager& data = GameDataManager::Ins();
    playerCollectionInfo = data.PlayerCollectionInfoList
                               ? R::ClaimsOf(*data.PlayerCollectionInfoList, R::kLandmark)
                               : R::Claims{};
}

// Country buttons are named by their id as text, so id 21002 finds the child "21002". Gives null
// without a button grid.
GameObject* LandmarkCollectionCtr::CountryButton(int countryId) const {
    return goButtonGrid ? ui::FindObject(goButtonGrid.Get(), std::to_string(countryId)) : nullptr;
}

void LandmarkCollectionCtr::OnCreate() {
    GameObject& self = GetGameObject();
    // The grid handle comes first: CountryButton and CheckLandmarkCollection below both search
    // through it.
    goButtonGrid = Handle<GameObject>(ui::FindObject(&self, "ThemaListPanel/Buttons/Grid"));
    goLandmarkInfo = Handle<GameObject>(ui::FindObject(&self, "LandmarkInfoPanel"));
    Handle<LandmarkCollectionCtr> me(this);
    for (int id : {HONGKONG_NO, KOREA_NO, JAPAN_NO, CHINA_NO})
        W::BindClick(CountryButton(id), [me](GameObject& b) {
            if (me) me->UpdateLandmarkCollectionPanel(&b);
        });
    CheckLandmarkCollection();
    if (goLandmarkInfo) {
        landmarkInfoCtr = Handle<LandmarkInfoCtr>(&goLandmarkInfo->Add<LandmarkInfoCtr>());
        landmarkInfoCtr->Init();
    }
    GameObject* grid = ui::FindObject(&self, "ThemaListPanel/Scrollview/Grid");
    W::DestroyChildren(grid);
    landmarkItemList.clear();
    for (int i = 0; i < kRowCount; ++i) {
        GameObject* row = W::AddRow("PF_LandmarkCollectionItem", grid);
        // Stops with fewer rows if the template can't be made; the panel then fills just those in
        // landmarkItemList.
        if (row == nullptr) break;
        landmarkItemList.emplace_back(&row->Add<LandmarkCollectionItemCtr>());
    }
}

// Shows a button only if the reward table has a country-type row for its id, so with no table
// loaded the buttons are hidden.
void LandmarkCollectionCtr::CheckLandmarkCollection() {
    GameObject* grid = goButtonGrid.Get();
    if (grid == nullptr) return;
    const auto& refs = GameDataManager::Ins().RefCollectionReward;
    for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
        GameObject* button = grid->Child(i);
        int id = 0;
        // std::stoi throws on a name that doesn't start with a number or is out of range; such a
        // button gets id 0 and is matched like any other.
        try {
            id = std::stoi(button->Name());
        } catch (...) {
            id = 0;
        }
        bool shown = false;
        if (refs)
            for (const r_collection_reward& r : *refs)
                if (r._collection_type() == R::kCountry && r._country_id() == id) shown = true;
        button->SetActive(shown);
    }
}

// Starts on Hong Kong each time the panel is activated. isFirstTap is still set during the update,
// which keeps this selection from playing a press effect, and is cleared afterwards so that real
// taps play it.
void LandmarkCollectionCtr::OnActivate() {
    TakeClaims();
    UpdateLandmarkCollectionPanel(CountryButton(HONGKONG_NO));
    isFirstTap = false;
}

void LandmarkCollectionCtr::OnDeactivate() {
    isFirstTap = true;
}

void LandmarkCollectionCtr::OnStart() {
    StartRoutine(StartUp());
}

// Listens for claims and popup closing, then hides the panel one frame later.
engine::Routine LandmarkCollectionCtr::StartUp() {
    TakeClaims();
    EventManager::Ins().AddListener(EVENT_TYPE::CLICK_LANDMARK_COLLECTION, OnEvent::Of(*this));
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_LANDMARK_INFO, OnEvent::Of(*this));
    co_await engine::NextFrame();
    GetGameObject().SetActive(false);
}

// Serves real taps as well as selections made by code; isFirstTap tells them apart. A null button
// changes nothing.
void LandmarkCollectionCtr::UpdateLandmarkCollectionPanel(GameObject* goButton) {
    if (goButton == nullptr) return;
    if (!isFirstTap) StartRoutine(EffectManager::Ins().ClickButton(goButton, true));
    // Buttons are compared by name, so the chosen country gets full white and its neighbours the
    // grey tint.
    if (GameObject* grid = goButtonGrid.Get())
        for (std::size_t i = 0; i < grid->ChildCount(); ++i)
            W::SetColor(grid->Child(i), "",
                        grid->Child(i)->Name() == goButton->Name() ? kCountryShown : kCountryOther);
    const std::string& name = goButton->Name();
    // A name that is none of the four ids leaves the current country as it was.
    for (int id : {HONGKONG_NO, KOREA_NO, JAPAN_NO, CHINA_NO})
        if (name == std::to_string(id)) country_id = now_country_id = id;
    refLandmarkCollectionRewardList.clear();
    if (const auto& refs = GameDataManager::Ins().RefCollectionReward)
        for (const r_collection_reward& r : *refs)
            if (r._collection_type() == R::kLandmark && r._country_id() == country_id)
                refLandmarkCollectionRewardList.push_back(r);
    // Row i takes city i and spare rows are hidden. With 10 rows and 7 cities, rows 0 to 6 are
    // filled and rows 7 to 9 switched off.
    for (std::size_t i = 0; i < landmarkItemList.size(); ++i) {
        if (!landmarkItemList[i]) continue;
        GameObject& row = landmarkItemList[i]->GetGameObject();
        const bool shown = i < refLandmarkCollectionRewardList.size();
        row.SetActive(shown);
        if (shown)
            landmarkItemList[i]->Init(country_id, refLandmarkCollectionRewardList[i], playerCollectionInfo);
    }
    W::RepositionGrid(ui::FindObject(&GetGameObject(), "ThemaListPanel/Scrollview/Grid"), true,
                      ui::FindObject(&GetGameObject(), "ThemaListPanel/Scrollview"));
}

void LandmarkCollectionCtr::OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams&) {
    if (type == EVENT_TYPE::CLOSE_LANDMARK_INFO) {
        // A close event for a popup that is already hidden, or was never found, plays no closing
        // effect.
        if (goLandmarkInfo && goLandmarkInfo->ActiveSelf())
            StartRoutine(EffectManager::Ins().CloseWindow(goLandmarkInfo.Get(), nullptr));
        return;
    }
    if (type != EVENT_TYPE::CLICK_LANDMARK_COLLECTION) return;
    auto* row = dynamic_cast<LandmarkCollectionItemCtr*>(sender);
    if (row == nullptr) return;
    // The request copies the reward row, so the claim keeps its city even if the row is refilled
    // while it runs.
    R::ClaimRequest request{R::kLandmark, row->collectionRewardInfo, 0, 0};
    GameDataManager& data = GameDataManager::Ins();
    const R::Stages none;
    // BeginCollectionClaim is reached only when the cleared stages suffice; a missing stage list
    // counts as no stages.
    if (!R::ProgressReached(request, data.PlayerStageInfoList ? *data.PlayerStageInfoList : none, {}) ||
        !BeginCollectionClaim(request))
        return;
    // Set only once the claim has begun, so a refused tap leaves the stored reward alone.
    popupReward = row->popupReward;
    Handle<LandmarkCollectionCtr> me(this);
    Handle<LandmarkCollectionItemCtr> item(row);
    ClaimSteps steps;
    steps.finish = [me]() -> engine::Routine { return me ? me->CoRewardFinish() : NoCollectionStep(); };
    // Only the tapped row is redrawn after a failure, and only if it still exists.
    steps.failed = [item] {
        if (item) item->ItemUpdate();
    };
    StartRoutine(RunCollectionClaim(*this, request, std::move(steps)));
}

void LandmarkCollectionCtr::RewardFinish() {
    StartRoutine(CoRewardFinish());
}

engine::Routine LandmarkCollectionCtr::CoRewardFinish() {
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
    // The refresh below selects the country button by code; the flag keeps that from playing a
    // press effect until the refresh clears it.
    isFirstTap = true;
    ShowCollectionRewardPopup(popupReward);
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    engine::Routine refresh = CoRefreshLandmarkCollection();
    co_await std::move(refresh);
}

engine::Routine LandmarkCollectionCtr::CoRefreshLandmarkCollection() {
    co_await engine::NextFrame();
    TakeClaims();
    // Uses the country now on show, so a claim made under Japan stays on Japan instead of going
    // back to Hong Kong.
    UpdateLandmarkCollectionPanel(CountryButton(now_country_id));
    isFirstTap = false;
}

void LandmarkCollectionCtr::RefreshLandmarkCollection(GameObject*) {
    StartRoutine(CoRefreshLandmarkCollection());
}

}  // namespace volix
