/*
 * Turns button presses on the main scene into open panels, popups and posted events. BindButtons
 * wires the buttons to Click handlers; some of these only start PlaySFX, which waits for the press
 * feedback and then branches on the object's name, while others open their panel at once and let
 * the feedback run alongside. Most openers follow one order: close all popups, activate the panel
 * object, initialise its controller, then set mainSceneState. A controller that cannot be found is
 * reported through Missing, but the object stays active and the state is still set.
 */
#include <string>
#include <utility>

#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "shell/MainSceneManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;
using E = EVENT_TYPE;

namespace {

// Wires one click to a member function. Null objects are skipped, so a layout may lack some of the
// buttons. The closure keeps a handle to the manager and drops the click if the manager is gone.
void Bind(GameObject* object, Handle<MainSceneManager> self, void (MainSceneManager::*handler)(GameObject*)) {
    if (object == nullptr) return;
    auto call = [self, handler](GameObject& pressed) {
        if (self) (self.Get()->*handler)(&pressed);
    };
    // An object with a ui::Button takes the click there; another gets it through its
    // EventListener. Only one of the two is set, so a press is not handled twice.
    if (ui::Button* button = object->Get<ui::Button>())
        button->onClick = call;
    else
        ui::EventListener::Get(*object).onClick = call;
}

void Post(E type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

}  // namespace

// Several buttons share a handler on purpose. Those sent to ClickGachaButton or
// ClickWorldRankButton are told apart later, by object name in PlaySFX, so a new button there also
// needs a branch in PlaySFX. The store buttons are told apart by the store panel, which is given
// the pressed object.
void MainSceneManager::BindButtons() {
    Handle<MainSceneManager> self(this);
    Bind(goGachaButton.Get(), self, &MainSceneManager::ClickGachaButton);
    Bind(goCollectionButton.Get(), self, &MainSceneManager::ClickCollectionButton);
    Bind(goMailBoxButton.Get(), self, &MainSceneManager::ClickMailboxButton);
    Bind(goCharacterButton.Get(), self, &MainSceneManager::ClickCharacterButton);
    Bind(goMyCharacterButton.Get(), self, &MainSceneManager::ClickCharacterButton);
    Bind(goMissionButton.Get(), self, &MainSceneManager::ClickMissionButton);
    Bind(goOpenEventButton.Get(), self, &MainSceneManager::ClickGachaButton);
    Bind(goAttendanceEventButton.Get(), self, &MainSceneManager::ClickGachaButton);
    Bind(goPlannerEventButton.Get(), self, &MainSceneManager::ClickGachaButton);
    Bind(goVpointStoreButton.Get(), self, &MainSceneManager::ClickVpointStore);
    Bind(goNoticeButton.Get(), self, &MainSceneManager::ClickWorldRankButton);
    Bind(goWorldRankButton.Get(), self, &MainSceneManager::ClickWorldRankButton);
    Bind(goRankingButton.Get(), self, &MainSceneManager::ClickWorldRankButton);
    Bind(goCarrierStoreButton.Get(), self, &MainSceneManager::ClickStoreButton);
    Bind(goGemStoreButton.Get(), self, &MainSceneManager::ClickStoreButton);
    Bind(goGoldStoreButton.Get(), self, &MainSceneManager::ClickStoreButton);
    Bind(goStoreButton.Get(), self, &MainSceneManager::ClickStoreButton);
    Bind(goCouponButton.Get(), self, &MainSceneManager::ClickWorldRankButton);
    Bind(goAttendanceButton.Get(), self, &MainSceneManager::ClickWorldRankButton);
    Bind(goStoreCharButton.Get(), self, &MainSceneManager::ClickNoContnets);
    Bind(goLoungeButton.Get(), self, &MainSceneManager::ClickNoContnets);
}

// --- Named buttons ---

void MainSceneManager::ClickGachaButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button), true));
}

void MainSceneManager::ClickWorldRankButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button), true));
}

void MainSceneManager::ClickPassportButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button), true));
}

// Posts the touch-block event first, then plays the feedback, and acts only when that has
// finished. A name that matches no branch gets the feedback and nothing more, which lets handlers
// that open their own panel use this routine too.
Routine MainSceneManager::PlaySFX(Handle<GameObject> button, bool isNewAnimation) {
    Post(E::PREVENT_TOUCH_ACTIVE, this);
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), isNewAnimation);
    co_await std::move(feedback);
    // The object may have been destroyed while the feedback played; the press is then dropped.
    if (!button) co_return;
    // A copy, so the branches no longer depend on the button object.
    const std::string name = button->Name();
    if (name == "GachaButton") {
        // Closing comes before activating; the other way round, the panel just opened could be
        // closed again.
        CloseAllPopup();
        SetActive(goGacha, true);
        mainSceneState = MAINSCENE_STATE::OPEN_GACHA;
        if (GachaPanel* gacha = GetGachaCtr()) {
            gacha->PlayerGachaOpenAnimation();
            gacha->UpdateGachaPanal();
        } else {
            Missing("draw", "PlayerGachaOpenAnimation");
        }
    } else if (name == "OpenEventButton") {
        Post(E::OPEN_EVENT_OPEN, this);
    } else if (name == "AttendanceEventButton") {
        Post(E::ATTENDANCE_EVENT_OPEN, this);
    } else if (name == "PlannerEventButton") {
        Post(E::PLANNER_EVENT_OPEN, this);
    } else if (name == "WorldRankButton") {
        Post(E::WORLDRANK_PLAY_OPEN, this);
    } else if (name == "RankingButton") {
        CloseAllPopup();
        SetActive(goRanking, true);
        if (RankingPanel* ranking = GetRankingCtr())
            ranking->Init();
        else
            Missing("leaderboard", "Init");
        mainSceneState = MAINSCENE_STATE::OPEN_RANKING;
    } else if (name == "FriendButton") {
        Post(E::OPEN_PACKAGE_STORE, this);
    } else if (name == "AttendanceButton") {
        if (TodayCheckPanel* check = GetTodaycheckCtr())
            check->OpenPopup();
        else
            Missing("daily check-in", "OpenPopup");
    } else if (name == "NoticeButton") {
        LoadNaverWidget(false, true);
    } else if (name == "CouponButton") {
        GetEngine().GetDevice().OpenUrl(Define::Ins().serverPath + "page/Coupon/UseCoupon.aspx");
    } else if (name == "CharacterButton") {
        // The panel itself is opened by ClickCharacterButton. This branch only writes
        // character_new = 0 to p_newcheck in the local database, as an encrypted update line.
        Routine clear = LocalDatabaseAccess::Ins().ChangeDataPDB(
            Common::EncryptString_AES(UpdateLine("p_newcheck").Int("character_new", 0).Line()).text, nullptr);
        co_await std::move(clear);
    }
}

// The variant for events sent by a component instead of a pressed object. The installed
// countryButton hook turns the sender into its feedback object and its stages; without the hook,
// or for another kind of sender, there is no feedback to play.
Routine MainSceneManager::PlaySFX(EVENT_TYPE type, Handle<engine::Component> sender) {
    Post(E::PREVENT_TOUCH_ACTIVE, this);
    const MainSceneSenders& senders = MainScenePanelTable::Installed().senders;
    std::optional<CountryButtonRows> country;
    // Resolved before the wait, so the sender is not needed once the feedback has ended.
    if (senders.countryButton) country = senders.countryButton(sender.Get());
    if (country && country->feedback != nullptr) {
        Routine feedback = EffectManager::Ins().ClickButton(country->feedback, false);
        co_await std::move(feedback);
    }
    // Other event types end here, with the feedback as their only effect.
    if (type != E::SELECT_COUNTRY) co_return;
    if (!country) {
        engine::LogWarning("main scene: SELECT_COUNTRY from a sender that is no country button");
        co_return;
    }
    OpenCitySelect(country->stages);
}

// The event is posted right after the routine is started, without waiting for the feedback to end.
void MainSceneManager::ClickMissionButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button), true));
    Post(E::OPEN_MISSION, this);
}

// The panel opens without waiting for the feedback, which goes on in its own routine.
void MainSceneManager::ClickCollectionButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button), true));
    CloseAllPopup();
    SetActive(goCollection, true);
    if (CollectionPanel* collection = GetcollectionCtr())
        collection->CollectionPanelOpenAnimation();
    else
        Missing("collection", "CollectionPanelOpenAnimation");
    mainSceneState = MAINSCENE_STATE::OPEN_COLLECTION;
}

// Opens the character panel with no target stage: the link is reset to null before Init runs, so a
// stage set earlier does not carry over into this visit. The link is optional and is skipped when
// not installed.
void MainSceneManager::ClickCharacterButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button), true));
    MainSceneLinks& links = MainScenePanelTable::Installed().links;
    if (links.setTargetStage) links.setTargetStage(nullptr);
    CloseAllPopup();
    Handle<MainSceneManager> self(this);
    // The new mark is hidden in the callback, not here. The callback holds a handle because the
    // scene may be gone by the time it is called.
    GameDataManager::Ins().ConfirmNewMark(1, [self] {
        if (self) self->SetActive(self->characterNew, false);
    });
    SetActive(goCharacterInfo, true);
    if (CharacterInfoPanel* info = GetCharacterInfoCtr())
        info->Init();
    else
        Missing("character", "Init");
    mainSceneState = MAINSCENE_STATE::OPEN_CHARACTER_INFO;
}

// The mailbox is locked until the player has got far enough. It needs a loaded player whose
// tutorial value is above 2 and a row for kFifthStage with a score above 0. A tutorial value of 2
// with a good score still gets the "not available" message, as does a player with no row for that
// stage.
void MainSceneManager::ClickMailboxButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button), true));
    const p_info* player = GameDataManager::Ins().PlayerInfo.get();
    const p_stage_info* fifth = nullptr;
    // A list that is not loaded leaves `fifth` null, which counts as locked.
    if (const auto& rows = GameDataManager::Ins().PlayerStageInfoList)
        for (const p_stage_info& row : *rows)
            if (row._stage_id() == kFifthStage) fifth = &row;
    if (fifth != nullptr && player != nullptr && player->_tutorial() > 2 && fifth->_score() > 0)
        Post(E::OPEN_MAILBOX, this);
    else
        PopUpManager::Instance().displayPopupMessage(Message::Ins().GACHA_NOT_AVAILABLE, nullptr);
}

// Calls the feedback directly instead of PlaySFX, so no touch-block event is posted from here and
// no name branch runs. The store is made visible by its panel alpha, not by activating the object.
void MainSceneManager::ClickStoreButton(GameObject* button) {
    StartRoutine(EffectManager::Ins().ClickButton(button, true));
    CloseAllPopup();
    SetPanelAlpha(goStore, 1);
    // Init receives the pressed button, since the carrier, gem, gold and general store buttons all
    // arrive here.
    if (StorePanel* store = GetStoreCtr())
        store->Init(button);
    else
        Missing("store", "Init");
    Post(E::OPEN_STORE, this);
}

void MainSceneManager::ClickVpointStore(GameObject* button) {
    StartRoutine(EffectManager::Ins().ClickButton(button, true));
    CloseAllPopup();
    SetActive(goVpointStore, true);
    if (VpointStorePanel* store = GetVpointStoreCtr())
        store->Init();
    else
        Missing("brand-point store", "Init");
    // The same state as the purchase popups set, so the state alone does not tell this store from
    // them.
    mainSceneState = MAINSCENE_STATE::OPEN_BUY_STORE;
}

// Answers buttons that have nothing to open yet. The pressed object is not used, so there is no
// press feedback, only the touch block and the message.
void MainSceneManager::ClickNoContnets(GameObject*) {
    Post(E::PREVENT_TOUCH_ACTIVE, this);
    PopUpManager::Instance().displayPopupMessage(Message::Ins().NO_CONTENTS, nullptr);
}

void MainSceneManager::QuitGame() {
    GetEngine().Quit();
}

// --- Openers ---

void MainSceneManager::OpenCountrySelect() {
    CloseAllPopup();
    SetActive(goCountrySelect, true);
    // The country, city and stage lists each switch this object on again along with their own
    // panel, because all popups were closed just before.
    SetActive(goStageBlack, true);
    if (CountrySelectPanel* countries = GetCountrySelectCtr())
        countries->OpenCountrySelect();
    else
        Missing("country list", "OpenCountrySelect");
    mainSceneState = MAINSCENE_STATE::OPEN_COUNTRY_SELECT;
}

// The second parameter is ignored; the list depends on the stages alone. PlaySFX arrives here
// after a SELECT_COUNTRY event.
void MainSceneManager::OpenCitySelect(const std::vector<r_stage_info>& countryStages, GameObject*) {
    CloseAllPopup();
    SetActive(goCitySelect, true);
    SetActive(goStageBlack, true);
    if (CitySelectPanel* cities = GetCitySelectCtr())
        cities->OpenCitySelect(countryStages);
    else
        Missing("city list", "OpenCitySelect");
    mainSceneState = MAINSCENE_STATE::OPEN_CITY_SELECT;
}

void MainSceneManager::OpenStageSelect(const std::vector<r_stage_info>& cityStages) {
    CloseAllPopup();
    SetActive(goStageSelect, true);
    SetActive(goStageBlack, true);
    if (StageSelectPanel* map = GetStageSelectCtr())
        map->OpenStageSelect(cityStages);
    else
        Missing("stage map", "OpenStageSelect");
    mainSceneState = MAINSCENE_STATE::OPEN_STAGE_SELECT;
}

void MainSceneManager::OpenItemBuyPopup(const r_playitem& item) {
    CloseAllPopup();
    // The ready screen is switched back on together with the popup, since the close call above
    // covers both.
    SetActive(goReadyToPlay, true);
    SetActive(goItemBuyPopup, true);
    if (ItemBuyPopupPanel* popup = GetItemBuyPopupCtr())
        popup->OpenItemBuyPopup(item);
    else
        Missing("item-buy popup", "OpenItemBuyPopup");
    mainSceneState = MAINSCENE_STATE::OPEN_ITEM_BUY;
}

// Returns from the item popup to the ready screen, with the stage map active as well. The screens
// and the state are restored whether or not something was bought.
void MainSceneManager::CloseBuyPopup(bool bought) {
    CloseAllPopup();
    SetActive(goStageSelect, true);
    SetActive(goReadyToPlay, true);
    mainSceneState = MAINSCENE_STATE::OPEN_READY_TO_PLAY;
    // A cancelled purchase changes no items, so the ready screen is refreshed only after a real
    // one.
    if (!bought) return;
    if (ReadyToPlayPanel* ready = GetReadyToPlayCtr())
        ready->GameItemUpdate();
    else
        Missing("ready screen", "GameItemUpdate");
}

// Opens over whatever is on screen: nothing is closed and mainSceneState stays as it was, unlike
// in OpenBuyStorePopup, which uses the same popup.
void MainSceneManager::OpenMainAdsConfirmPopup(const r_item_currency& item) {
    SetActive(goBuyStorePopup, true);
    if (BuyStorePopupPanel* popup = GetBuyStorePopupCtr())
        popup->OpenBuyStorePopup(item);
    else
        Missing("store-purchase popup", "OpenBuyStorePopup");
}

// The item's category chooses both the popup and the store shown with it. Categories 1 and 2 use
// the normal store and its purchase popup; another value, such as 3, uses the special store and
// the star popup.
void MainSceneManager::OpenBuyStorePopup(const r_item_currency& item) {
    CloseAllPopup();
    if (item._item_category() == 1 || item._item_category() == 2) {
        SetPanelAlpha(goStore, 1);
        SetActive(goSpecialStore, false);
        SetActive(goBuyStorePopup, true);
        if (BuyStorePopupPanel* popup = GetBuyStorePopupCtr())
            popup->OpenBuyStorePopup(item);
        else
            Missing("store-purchase popup", "OpenBuyStorePopup");
    } else {
        // The normal store is hidden through its alpha, so each branch has to set the alpha as
        // well as the special store's active flag. Leaving one out could show both stores or
        // neither.
        SetPanelAlpha(goStore, 0);
        SetActive(goSpecialStore, true);
        SetActive(goBuyStarStorePopup, true);
        if (BuyStarStorePopupPanel* popup = GetBuyStarStorePopupCtr())
            popup->OpenBuyStarStorePopup(item);
        else
            Missing("star-store popup", "OpenBuyStarStorePopup");
    }
    mainSceneState = MAINSCENE_STATE::OPEN_BUY_STORE;
}

// Packages skip the category test and always use the normal store's popup. The rewards are handed
// on with the package for the popup to use.
void MainSceneManager::OpenBuyStorePopup(const r_package_item& package,
                                         const std::vector<popup_reward>& rewards) {
    CloseAllPopup();
    SetPanelAlpha(goStore, 1);
    SetActive(goBuyStorePopup, true);
    if (BuyStorePopupPanel* popup = GetBuyStorePopupCtr())
        popup->OpenBuyStorePopup(package, rewards);
    else
        Missing("store-purchase popup", "OpenBuyStorePopup");
    mainSceneState = MAINSCENE_STATE::OPEN_BUY_STORE;
}

// Does not close the other popups, so the store it was opened from can stay behind it. The state
// does change, which marks the popup as the current screen.
void MainSceneManager::OpenVpointStorePopup(const r_vpoint_shop& item) {
    SetActive(goBuyVpointStorePopup, true);
    if (BuyVpointStorePopupPanel* popup = GetBuyVpointStorePopupCtr())
        popup->OpenVpointStorePopup(item);
    else
        Missing("brand-point purchase popup", "OpenVpointStorePopup");
    mainSceneState = MAINSCENE_STATE::OPEN_VPOINT_POPUP;
}

// Takes no button and plays no feedback, so it can be called without a press.
// ClickSpecialStoreButton adds the feedback.
void MainSceneManager::ClickStarStoreButton() {
    CloseAllPopup();
    SetActive(goSpecialStore, true);
    if (SpecialStorePanel* store = GetSpecialStore())
        store->Init();
    else
        Missing("special store", "Init");
    mainSceneState = MAINSCENE_STATE::OPEN_SPECIAL_STORE;
}

void MainSceneManager::ClickSpecialStoreButton(GameObject* button) {
    // The store opens first and the feedback follows, so the store does not wait for it.
    ClickStarStoreButton();
    StartRoutine(PlaySFX(Handle<GameObject>(button), true));
}

void MainSceneManager::ClickOptionButton(GameObject*) {
    CloseAllPopup();
    SetActive(goOption, true);
    InitOption();
    mainSceneState = MAINSCENE_STATE::OPEN_OPTION;
}

void MainSceneManager::OpenProduceTimerPopup() {
    CloseAllPopup();
    SetActive(goProduceTimerPopup, true);
    mainSceneState = MAINSCENE_STATE::OPEN_PRODUCE_TIMER;
    if (ProduceTimerPanel* timer = GetProduceTimerCtr())
        timer->Init();
    else
        Missing("production timer", "Init");
}

// Raises the blocking panel for 0.2 seconds and then lowers it. The panel is fetched again after
// the wait because it may have been destroyed meanwhile; a scene without one just waits.
Routine MainSceneManager::ActivePreventTouch() {
    if (ui::Panel* panel = preventPanel.Get()) panel->SetAlpha(1);
    co_await engine::RealSeconds(0.2);
    if (ui::Panel* panel = preventPanel.Get()) panel->SetAlpha(0);
}

}  // namespace volix
