/*
 * Routes the main scene's events: RegisterEvent subscribes the controller to a fixed table of
 * event types, OnEvent passes each one to Dispatch, and one switch there sets the scene state,
 * opens or closes windows, or refreshes badges. Closings go through CloseThen, which fades the
 * window and runs a finishing step at the end of the fade. Data that belongs to the sender of an
 * event is fetched through reader functions in the installed panel table, so the switch needs no
 * knowledge of sender classes. Finishing steps and server callbacks hold a Handle to the
 * controller and do nothing once it is gone.
 */
#include <algorithm>
#include <initializer_list>
#include <string>

#include "core/LocalDatabaseAccess.h"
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
using E = EVENT_TYPE;

namespace {

// The events the controller hears from the start of the scene (the one-button close is added
// per popup).
constexpr E kRegistered[] = {
    E::PREVENT_TOUCH_ACTIVE,
    E::LOADING_MAILBOX_NEW,
    E::LOADING_CHARACTER_NEW,
    E::LOADING_PLANNER_NEW,
    E::OPEN_COUNTRY_SELECT,
    E::CLOSE_COUNTRY_SELECT,
    E::SELECT_COUNTRY,
    E::CLOSE_CITY_SELECT,
    E::SELECT_CITY,
    E::CLOSE_STAGE_SELECT,
    E::OPEN_READY_TO_PLAY,
    E::OPEN_READY_ITEM_CHARACTER,
    E::CLOSE_READY_TO_PLAY,
    E::CLOSE_READY_ITEM_CHARACTER,
    E::RETURN_TO_READY_TO_PLAY,
    E::RETURN_TO_READY_ITEM_CHARACTER,
    E::OPEN_PIECE_REWARD_INFO,
    E::CLOSE_PIECE_REWARD_INFO,
    E::OPEN_NOT_ENOUGH_CARRIER,
    E::CLOSE_NOT_ENOUGH_CARRIER,
    E::OPEN_ITEM_BUY,
    E::CLOSE_ITEM_BUY,
    E::CLOSE_COLLECTION,
    E::CLOSE_LANDMARK_INFO,
    E::OPEN_MAILBOX,
    E::CLOSE_MAILBOX,
    E::OPEN_CHARACTER_INFO,
    E::CLOSE_CHARACTER_INFO,
    E::OPEN_CHARACTER_INFO_POP,
    E::CLOSE_STORE,
    E::OPEN_GACHA,
    E::CLOSE_GACHA,
    E::CLOSE_CHARACTER_DETAIL,
    E::OPEN_ASSEMBLE_POPUP,
    E::CLOSE_ASSEMBLE_POPUP,
    E::OPEN_LEVELUP_POPUP,
    E::OPEN_STAR_LEVELUP_POPUP,
    E::CLOSE_LEVELUP_POPUP,
    E::CLOSE_STAR_LEVELUP_POPUP,
    E::CLOSE_RANKING,
    E::CLOSE_SPECIAL_STORE,
    E::OPEN_OPTION,
    E::CLOSE_OPTION,
    E::OPEN_CHANGE_ACCOUNT,
    E::CLOSE_CHANGE_ACCOUNT,
    E::OPEN_PRODUCE_TIMER,
    E::CLOSE_PRODUCE_TIMER,
    E::OPEN_NORAML_GACHA_INFO,
    E::OPEN_PREMIUM_GACHA_INFO,
    E::CLOSE_GACHA_INFO,
    E::OPEN_MISSION,
    E::CLOSE_MISSION,
    E::OPEN_PASSPORT,
    E::CLOSE_PASSPORT,
    E::RUNNING_GACHA,
    E::RUNNING_GACHA_END,
    E::GACHA_LACK_POPUP_OPEN,
    E::GACHA_LACK_POPUP_CLOSE,
    E::POPUP_MAN_OPEN,
    E::POPUP_MAN_CLOSE,
    E::BUTTON1_POPUP_OPEN,
    E::OPEN_TODAY_CHECK,
    E::CLOSE_TODAY_CHECK,
    E::COUPON_GACHA_POPUP_OPEN,
    E::REWARD_CHARACTER_POPUP_OPEN,
    E::REWARD_CHARACTER_POPUP_CLOSE,
    E::WEBVIEW_OPEN,
    E::WEBVIEW_CLOSE,
    E::WORLDRANK_PLAY_OPEN,
    E::WORLDRANK_PLAY_CLOSE,
    E::WORLDRANK_POPUP_OPEN,
    E::WORLDRANK_POPUP_CLOSE,
    E::USER_PROFILE_OPEN,
    E::USER_PROFILE_CLOSE,
    E::OPEN_EVENT_OPEN,
    E::OPEN_EVENT_CLOSE,
    E::ATTENDANCE_EVENT_OPEN,
    E::ATTENDANCE_EVENT_CLOSE,
    E::PLANNER_EVENT_OPEN,
    E::PLANNER_EVENT_CLOSE,
    E::OPEN_VPOINT_STORE,
    E::CLOSE_VPOINT_STORE,
    E::OPEN_RETIRE_MESSAGE,
    E::CLOSE_RETIRE_MESSAGE,
    E::OPEN_HELP_POPUP,
    E::CLOSE_HELP_POPUP,
    E::OPEN_STORE,
    E::OPEN_CARRIER_STORE,
    E::OPEN_GEM_STORE,
    E::OPEN_GOLD_STORE,
    E::OPEN_PACKAGE_STORE,
    E::OPEN_STORE_POPUP,
    E::OPEN_STAR_STORE_POPUP,
    E::OPEN_VPOINT_POPUP,
    E::OPEN_GEM_ADS_POPUP,
    E::OPEN_CARRIER_ADS_POPUP,
    E::CLOSE_ADS_POPUP,
    E::CLOSE_STORE_POPUP,
    E::CLOSE_VPOINT_POPUP,
    E::CLOSE_STAR_STORE_POPUP,
    E::RESULT_FAILED_GEM,
    E::RESULT_FAILED_STAR,
    E::RESULT_FAILED_VPOINT,
    E::CLOSE_RESULT_FAILED_GEM,
    E::OPEN_SPECIAL_STORE,
    E::OPEN_STAR_STORE,
    E::CLOSE_GACHA_POPUP,
    E::CLOSE_OPTION_LANG,
    E::CLOSE_POPUPMANAGER,
};
// Adding or removing a table entry stops the build until this number is changed with it. A listed
// type needs no case in Dispatch: E::WEBVIEW_OPEN, for example, is heard and ends in the default
// branch.
static_assert(std::size(kRegistered) == 109);

bool In(E type, std::initializer_list<E> set) {
    return std::find(set.begin(), set.end(), type) != set.end();
}

const MainSceneSenders& Senders() {
    return MainScenePanelTable::Installed().senders;
}

// Gives nullopt when no reader is installed for this kind of sender, and otherwise hands on what
// the reader returns. Callers therefore treat a missing reader and a sender of the wrong kind
// alike. R has to be named at the call, since it cannot be deduced from the arguments.
template <class R, class F>
std::optional<R> Read(const F& reader, engine::Component* sender) {
    if (!reader) return std::nullopt;
    return reader(sender);
}

// Linear search in the reference table. The result is null when the table is not loaded or holds
// no such id. The pointer goes into the manager's own list, so use it at once and do not keep it.
const r_item_currency* ItemCurrency(int currencyId) {
    const auto& items = GameDataManager::Ins().RefItemCurrency;
    if (!items) return nullptr;
    for (const r_item_currency& item : *items)
        if (item._currency_id() == currencyId) return &item;
    return nullptr;
}

}  // namespace

// StartUp calls this before it posts the loading event and before any window is routed. Each call
// adds a listener for every table entry, so it belongs to start-up and not to a place that runs
// repeatedly.
void MainSceneManager::RegisterEvent() {
    EventManager& bus = EventManager::Ins();
    for (E type : kRegistered) bus.AddListener(type, volix::OnEvent::Of(*this));
}

// The result of Dispatch is dropped here, so an event without a case passes silently. The event
// parameters are not used: whatever a case needs comes from the sender or from the shared data.
void MainSceneManager::OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams&) {
    Dispatch(aEventType, Sender);
}

// The finish has two timings. With a window it runs when the fade is over, after the caller has
// gone on; with a null window it runs inside this call, before the caller's next line. Code placed
// after CloseThen must be correct in both orders, and a finish must not rely on the caller's
// locals by reference.
void MainSceneManager::CloseThen(GameObject* window, std::function<void()> finish) {
    if (window == nullptr) {
        // Nothing to fade: the finish runs as the fade's end would have run it.
        if (finish) finish();
        return;
    }
    StartRoutine(EffectManager::Ins().CloseWindow(window, std::move(finish)));
}

// Covers more than ShowMapButtons, which leaves the produce timer and the free-ad buttons alone.
// The timer is switched by alpha, so its object stays active while it is not visible.
void MainSceneManager::ShowReadyButtons(bool show) {
    SetActive(goMailBoxButton, show);
    SetProduceTimerAlpha(show ? 1.0f : 0.0f);
    SetActive(goMissionButton, show);
    SetActive(goAttendanceButton, show);
    ShowFreeAdButtons(show);
}

// Returns true when the type has a case, even if that case found no usable sender or had nothing
// to do, and false from the default branch. Many cases set mainSceneState after starting a fade,
// so the state changes at once while the window is still on its way out.
bool MainSceneManager::Dispatch(EVENT_TYPE type, engine::Component* sender) {
    Handle<MainSceneManager> self(this);
    // Turns a member function into a finish for CloseThen. The closure keeps a Handle instead of
    // the bare this pointer, because a fade or a server answer can end after the controller is
    // destroyed; the test then skips the call.
    auto later = [self](void (MainSceneManager::*op)()) {
        return [self, op] {
            if (self) (self.Get()->*op)();
        };
    };
    auto state = [this](MAINSCENE_STATE s) { mainSceneState = s; };

    switch (type) {
        // --- State and stack only ---
        case E::OPEN_NOT_ENOUGH_CARRIER:
            // The cases of this group move no window and only record which screen is in front. The
            // windows themselves are shown or hidden by other code, so the state here must agree
            // with what that code did.
            state(MAINSCENE_STATE::OPEN_NOT_ENOUGH_CARRIER);
            return true;
        case E::OPEN_ASSEMBLE_POPUP:
            state(MAINSCENE_STATE::OPEN_ASSEMBLE_POPUP);
            return true;
        case E::OPEN_LEVELUP_POPUP:
            state(MAINSCENE_STATE::OPEN_LEVELUP_POPUP);
            return true;
        case E::OPEN_STAR_LEVELUP_POPUP:
            state(MAINSCENE_STATE::OPEN_STAR_LEVELUP_POPUP);
            return true;
        case E::OPEN_PASSPORT:
            state(MAINSCENE_STATE::OPEN_PASSPORT);
            return true;
        case E::OPEN_STORE:
            state(MAINSCENE_STATE::OPEN_STORE);
            return true;
        case E::CLOSE_NOT_ENOUGH_CARRIER:
            state(MAINSCENE_STATE::CLOSE_NOT_ENOUGH_CARRIER);
            return true;
        case E::CLOSE_ASSEMBLE_POPUP:
        case E::CLOSE_LEVELUP_POPUP:
            // Closing a popup sets the state of the screen underneath, not of the popup. Both the
            // assemble and the level-up popup lead back to the character screen, whereas the star
            // level-up popup below leads back to the special store.
            state(MAINSCENE_STATE::OPEN_CHARACTER_INFO);
            return true;
        case E::CLOSE_STAR_LEVELUP_POPUP:
            state(MAINSCENE_STATE::OPEN_SPECIAL_STORE);
            return true;
        case E::CLOSE_STORE_POPUP:
        case E::CLOSE_VPOINT_POPUP:
        case E::CLOSE_STAR_STORE_POPUP:
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_RESULT_FAILED_GEM:
            // The purchase popup is taken to be still open behind the failure message, so the
            // state goes one step back to it and not to the world map.
            state(MAINSCENE_STATE::OPEN_STORE_POPUP);
            return true;

        // --- Closing a window ---
        case E::CLOSE_COUNTRY_SELECT:
            CloseThen(goCountrySelect.Get(), later(&MainSceneManager::ReturnWorldMap));
            return true;
        case E::CLOSE_CITY_SELECT:
            // Going back climbs one level: from the cities to the countries here, and from the
            // stages to the cities in the next case. Closing the country list is what ends at the
            // world map.
            CloseThen(goCitySelect.Get(), later(&MainSceneManager::OpenCountrySelect));
            return true;
        case E::CLOSE_STAGE_SELECT: {
            // The country is read before the fade starts, while the stage map still shows it.
            // Without a controller country 0 is used, and the list below then holds the stages
            // filed under 0, if there are such rows.
            const int country = GetStageSelectCtr() != nullptr ? GetStageSelectCtr()->GetCountryID() : 0;
            if (GetStageSelectCtr() == nullptr) Missing("stage map", "GetCountryID");
            std::vector<r_stage_info> stages;
            if (const auto& refs = GameDataManager::Ins().RefStageInfoList)
                for (const r_stage_info& stage : *refs)
                    if (stage._country_id() == country) stages.push_back(stage);
            // The stages are captured by value, since this case has returned by the time a fade
            // ends and its local vector is gone.
            CloseThen(goStageSelect.Get(), [self, stages] {
                if (self) self->OpenCitySelect(stages);
            });
            return true;
        }
        case E::CLOSE_READY_TO_PLAY: {
            // The button is searched by name in the whole scene, not under the ready window. Its
            // collider is switched on before the fade, so it takes touches again the next time the
            // ready screen is used.
            if (GameObject* ready = GetEngine().FindObject("ReadyButton"))
                if (auto* collider = ready->Get<ui::BoxCollider>()) collider->SetEnabled(true);
            CloseThen(goReadyToPlay.Get(), [self] {
                if (!self) return;
                if (ReadyToPlayPanel* ready = self->GetReadyToPlayCtr())
                    ready->EffectInit();
                else
                    Missing("ready screen", "EffectInit");
            });
            // These buttons come back while the window is still fading. ShowReadyButtons is the
            // counterpart of the five hiding lines in OPEN_READY_TO_PLAY, including the timer and
            // the free-ad buttons that ShowMapButtons would leave out.
            ShowReadyButtons(true);
            // Leaving the ready screen also drops the two notes shared with other screens: the
            // stage-info flag, which CLOSE_CHARACTER_INFO reads, and the target stage. The target
            // is touched only where setStageInfo is installed, and each link may be empty, so test
            // before calling.
            if (MainSceneLinks& links = MainScenePanelTable::Installed().links; links.setStageInfo) {
                links.setStageInfo(false);
                if (links.setTargetStage) links.setTargetStage(nullptr);
            }
            return true;
        }
        case E::CLOSE_ITEM_BUY: {
            // The sender is asked now and not in the finish, because it may no longer exist when
            // the fade ends. An unreadable sender counts as nothing bought, so CloseBuyPopup then
            // gets false.
            const std::optional<bool> bought = Read<bool>(Senders().takeItemBought, sender);
            const bool wasBought = bought.value_or(false);
            CloseThen(goItemBuyPopup.Get(), [self, wasBought] {
                if (self) self->CloseBuyPopup(wasBought);
            });
            return true;
        }
        case E::CLOSE_COLLECTION:
            state(MAINSCENE_STATE::WORLD_MAP);
            // The finish does not call ReturnWorldMap; the collection controller winds itself up
            // in Close. CloseAllPopup likewise leaves this window active and merely makes it
            // transparent.
            CloseThen(goCollection.Get(), [self] {
                if (!self) return;
                if (CollectionPanel* collection = self->GetcollectionCtr())
                    collection->Close();
                else
                    Missing("collection", "Close");
            });
            UpdateBadge(Badge::Collection);
            return true;
        case E::CLOSE_MAILBOX:
            CloseThen(goMailBox.Get(), later(&MainSceneManager::ReturnWorldMap));
            UpdateBadge(Badge::All);
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_CHARACTER_INFO:
            // The character screen closes in one of two ways, chosen by the flag that
            // OPEN_CHARACTER_INFO_POP sets. Without the flag the finish returns to the world map
            // and closes the other popups. With it, the screen was laid over a ready or ranking
            // screen, which has to stay open.
            CloseThen(goCharacterInfo.Get(), [self] {
                if (!self) return;
                MainSceneManager& m = *self.Get();
                MainSceneLinks& links = MainScenePanelTable::Installed().links;
                const bool overStage = links.isStageInfo && links.isStageInfo();
                if (!overStage) {
                    m.ReturnWorldMap();
                    return;
                }
                // The flag is cleared first, so that the next normal opening of the character
                // screen does not close as an overlay. Then whichever screen is visible below
                // rereads the chosen characters; the ready screen is tested first and wins if both
                // are active.
                if (links.setStageInfo) links.setStageInfo(false);
                if (m.goReadyToPlay && m.goReadyToPlay->ActiveInHierarchy()) {
                    if (ReadyToPlayPanel* ready = m.GetReadyToPlayCtr()) ready->SetCharacterInfo();
                } else if (m.goWorldRankPlay && m.goWorldRankPlay->ActiveInHierarchy()) {
                    if (WorldRankPlayPanel* rank = m.GetWorldRankPlayCtr()) rank->SetCharacterInfo();
                }
                m.SetActive(m.goCharacterInfo, false);
            });
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_STORE:
            // The store screen's own effect; its stand-in has none.
            if (GameObject* effect = goStore ? goStore->Find("StarStoreButton/Icon/Effect") : nullptr)
                effect->SetActive(false);
            CloseThen(goStore.Get(), [self] {
                if (!self) return;
                // After the fade the store goes back to its resting form: active but with alpha 0,
                // as CloseAllPopup leaves it. FirstReset therefore runs on an active window that
                // the player cannot see.
                self->SetPanelAlpha(self->goStore, 0);
                self->SetActive(self->goStore, true);
                if (StorePanel* store = self->GetStoreCtr()) store->FirstReset();
                self->ReturnWorldMap();
            });
            UpdateBadge(Badge::Mission);
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_GACHA:
            CloseThen(goGacha.Get(), later(&MainSceneManager::ReturnWorldMap));
            UpdateBadge(Badge::Mission);
            UpdateBadge(Badge::Collection);
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_SPECIAL_STORE:
            // Unlike the main store, this window is really deactivated, by the CloseAllPopup
            // inside ReturnWorldMap. The reset comes before that, while the controller's window
            // has not yet been switched off by it.
            CloseThen(goSpecialStore.Get(), [self] {
                if (!self) return;
                if (SpecialStorePanel* store = self->GetSpecialStore()) store->FirstReset();
                self->ReturnWorldMap();
            });
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_OPTION:
            CloseThen(goOption.Get(), later(&MainSceneManager::ReturnWorldMap));
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_PRODUCE_TIMER:
            CloseThen(goProduceTimerPopup.Get(), later(&MainSceneManager::ReturnWorldMap));
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_MISSION:
            CloseThen(goDailyMission.Get(), later(&MainSceneManager::ReturnWorldMap));
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::CLOSE_TODAY_CHECK:
            CloseThen(goTodayCheck.Get(), nullptr);
            return true;
        case E::REWARD_CHARACTER_POPUP_CLOSE:
            // CheckBusGas runs before the fade and not in the finish. The fade itself has no
            // finishing step, since the popup lies over another screen that stays as it is; the
            // state is not changed either.
            if (RewardCharacterPanel* reward = GetRewardCharacter())
                reward->CheckBusGas();
            else
                Missing("reward character", "CheckBusGas");
            CloseThen(goRewardCharacterPopup.Get(), nullptr);
            return true;
        case E::WORLDRANK_PLAY_CLOSE:
            CloseThen(goWorldRankPlay.Get(), later(&MainSceneManager::ReturnWorldMap));
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;
        case E::USER_PROFILE_CLOSE:
            CloseThen(goUserProfilePopup.Get(), nullptr);
            return true;
        case E::OPEN_EVENT_CLOSE:
            CloseThen(goOpenEventPopup.Get(), later(&MainSceneManager::ReturnWorldMap));
            return true;
        case E::ATTENDANCE_EVENT_CLOSE:
            CloseThen(goAttendanceEventPopup.Get(), later(&MainSceneManager::ReturnWorldMap));
            return true;
        case E::PLANNER_EVENT_CLOSE:
            CloseThen(goPlannerEventPopup.Get(), later(&MainSceneManager::ReturnWorldMap));
            return true;
        case E::CLOSE_VPOINT_STORE:
            CloseThen(goVpointStore.Get(), nullptr);
            state(MAINSCENE_STATE::WORLD_MAP);
            return true;

        // --- Opening a window ---
        case E::OPEN_COUNTRY_SELECT:
            OpenCountrySelect();
            return true;
        case E::SELECT_COUNTRY:
            // The sender is wrapped in a Handle because the sound routine can run over several
            // frames, in which the pressed row may be destroyed. The type is passed along so that
            // the routine knows which event it is playing for.
            StartRoutine(PlaySFX(type, Handle<engine::Component>(sender)));
            return true;
        case E::SELECT_CITY:
            // The reader supplies the stages of the chosen city as a vector. An empty list still
            // counts as an answer and opens the stage map; a warning is logged only when there is
            // no answer at all.
            if (auto stages = Read<std::vector<r_stage_info>>(Senders().cityStageList, sender)) {
                OpenStageSelect(*stages);
            } else {
                engine::LogWarning("main scene: SELECT_CITY from a sender that is no city row");
            }
            return true;
        case E::OPEN_READY_TO_PLAY:
            if (auto icon = Read<StageIconRows>(Senders().stageIcon, sender)) {
                // The buttons are hidden by hand because the overload of OpenReadyToPlay taken
                // here, the one for a stage icon, does not touch them. The overload for a
                // reference row calls ShowMapButtons itself.
                SetActive(goMailBoxButton, false);
                SetProduceTimerAlpha(0);
                SetActive(goMissionButton, false);
                SetActive(goAttendanceButton, false);
                ShowFreeAdButtons(false);
                OpenReadyToPlay(*icon);
            } else {
                engine::LogWarning("main scene: OPEN_READY_TO_PLAY from a sender that is no stage icon");
            }
            return true;
        case E::RETURN_TO_READY_TO_PLAY:
        case E::RETURN_TO_READY_ITEM_CHARACTER: {
            MainSceneLinks& links = MainScenePanelTable::Installed().links;
            // The local shared pointer keeps the stage alive through OpenReadyToPlay, even if the
            // shared target is replaced during the call.
            std::shared_ptr<r_stage_info> target = links.targetStage ? links.targetStage() : nullptr;
            SetActive(goMailBoxButton, false);
            SetActive(goMissionButton, false);
            SetActive(goAttendanceButton, false);
            // The two return events differ in this line alone: coming back from the item and
            // character step also hides the produce timer.
            if (type == E::RETURN_TO_READY_ITEM_CHARACTER) SetProduceTimerAlpha(0);
            if (target)
                OpenReadyToPlay(*target);
            else
                engine::LogWarning("main scene: no target stage to return to");
            return true;
        }
        case E::OPEN_ITEM_BUY:
            if (auto item = Read<r_playitem>(Senders().readyItem, sender)) {
                OpenItemBuyPopup(*item);
            } else {
                engine::LogWarning("main scene: OPEN_ITEM_BUY from a sender that is no ready-screen item");
            }
            return true;
        case E::OPEN_MAILBOX:
            CloseAllPopup();
            // The other popups close at once, but the mailbox is shown only when the player's mail
            // has arrived, so Init works on fresh data. Between the two moments the map is
            // visible, and the state still has its old value.
            GameDataManager::Ins().Get_Player_Mailbox([self] {
                if (!self) return;
                MainSceneManager& m = *self.Get();
                m.SetActive(m.goMailBox, true);
                if (MailBoxPanel* mail = m.GetMailBoxCtr())
                    mail->Init();
                else
                    Missing("mailbox", "Init");
                m.mainSceneState = MAINSCENE_STATE::OPEN_MAILBOX;
                // Opening the mailbox marks its content as seen: new_get is set to 0 in the save
                // and the mark on the button is hidden. The mark does not wait for the write, and
                // the null callback means that nothing here reports its end.
                LocalDatabaseAccess::Ins().ChangeData(
                    Common::EncryptString_AES(UpdateLine("p_mailbox_info").Int("new_get", 0).Line()).text,
                    nullptr);
                m.SetActive(m.mailboxNew, false);
            });
            return true;
        case E::OPEN_CHARACTER_INFO:
            CloseAllPopup();
            SetActive(goCharacterInfo, true);
            if (CharacterInfoPanel* info = GetCharacterInfoCtr())
                info->Init();
            else
                Missing("character", "Init");
            state(MAINSCENE_STATE::OPEN_CHARACTER_INFO);
            return true;
        case E::OPEN_CHARACTER_INFO_POP: {
            // In contrast to OPEN_CHARACTER_INFO, nothing else is closed, so the opener stays
            // underneath. The flag set two lines on tells CLOSE_CHARACTER_INFO to uncover that
            // opener again instead of returning to the map.
            SetActive(goCharacterInfo, true);
            MainSceneLinks& links = MainScenePanelTable::Installed().links;
            if (links.setStageInfo) links.setStageInfo(true);
            // Shown after its opener, the character screen draws above it.
            if (CharacterInfoPanel* info = GetCharacterInfoCtr())
                info->Init();
            else
                Missing("character", "Init");
            state(MAINSCENE_STATE::OPEN_CHARACTER_INFO);
            return true;
        }
        case E::OPEN_GACHA:
            StartRoutine(PlaySFX(goGachaButton, true));
            state(MAINSCENE_STATE::OPEN_GACHA);
            return true;
        case E::OPEN_OPTION:
            ClickOptionButton(nullptr);
            return true;
        case E::CLOSE_CHANGE_ACCOUNT:
            // Puts the main option page back in front of the account page before the option event
            // goes out. The controller listens to that event too, and answers it with
            // ClickOptionButton.
            SetActive(goOptionMain, true);
            SetActive(goOptionPlatform, false);
            EventManager::Ins().PostNotification(E::OPEN_OPTION, this);
            return true;
        case E::OPEN_PRODUCE_TIMER:
            OpenProduceTimerPopup();
            return true;
        case E::OPEN_MISSION:
            CloseAllPopup();
            // Alpha goes to 0 before the window is activated, so it is not seen while Init fills
            // it. This case does not raise the alpha again.
            SetPanelAlpha(goDailyMission, 0);
            SetActive(goDailyMission, true);
            SetActive(missionNew, false);
            if (DailyMissionPanel* mission = GetDailyMissionCtr())
                mission->Init();
            else
                Missing("daily mission", "Init");
            state(MAINSCENE_STATE::OPEN_MISSION);
            return true;
        case E::REWARD_CHARACTER_POPUP_OPEN:
            SetActive(goRewardCharacterPopup, true);
            return true;
        case E::WORLDRANK_PLAY_OPEN:
            CloseAllPopup();
            SetActive(goWorldRankPlay, true);
            if (WorldRankPlayPanel* rank = GetWorldRankPlayCtr())
                rank->Init();
            else
                Missing("world rank", "Init");
            state(MAINSCENE_STATE::OPEN_WORLDRANKPLAY);
            return true;
        case E::USER_PROFILE_OPEN:
            // The leaderboard rows post it with themselves as sender; it opens that player's
            // profile, from the week's ranking.
            if (auto uid = Read<int>(Senders().profileUid, sender)) {
                InitProfile(*uid);
            } else {
                engine::LogInfo("main scene: USER_PROFILE_OPEN from a sender that is no ranking row");
            }
            return true;
        case E::OPEN_EVENT_OPEN:
        case E::PLANNER_EVENT_OPEN: {
            const bool open = type == E::OPEN_EVENT_OPEN;
            CloseAllPopup();
            // The two events share one body: the open event confirms its mark as 4, the planner
            // event as 5. The callback hides the matching mark and then recomputes the reward
            // badge, in that order and only after the confirmation. The window below opens without
            // waiting for it.
            GameDataManager::Ins().ConfirmNewMark(open ? 4 : 5, [self, open] {
                if (!self) return;
                self->SetActive(open ? self->eventMissionNew : self->plannerNew, false);
                self->UpdateBadge(Badge::EventReward);
            });
            SetActive(open ? goOpenEventPopup : goPlannerEventPopup, true);
            if (open) {
                if (OpenEventPanel* event = GetOpenEventCtr())
                    event->Init();
                else
                    Missing("open event", "Init");
                state(MAINSCENE_STATE::OPEN_OPENEVENT);
            } else {
                if (PlannerEventPanel* event = GetPlannerEventCtr())
                    event->Init();
                else
                    Missing("planner event", "Init");
                state(MAINSCENE_STATE::OPEN_PLANNEREVENT);
            }
            return true;
        }
        case E::ATTENDANCE_EVENT_OPEN:
            CloseAllPopup();
            SetActive(goAttendanceEventPopup, true);
            if (AttendanceEventPanel* event = GetAttendanceEventCtr())
                event->Init();
            else
                Missing("attendance event", "Init");
            state(MAINSCENE_STATE::OPEN_ATTANDANCEEVENT);
            return true;
        case E::OPEN_RETIRE_MESSAGE:
            SetActive(goRetireMessage, true);
            return true;
        case E::CLOSE_RETIRE_MESSAGE:
            SetActive(goRetireMessage, false);
            return true;

        // --- Store ---
        case E::OPEN_CARRIER_STORE:
        case E::OPEN_GEM_STORE:
        case E::OPEN_GOLD_STORE:
        case E::OPEN_PACKAGE_STORE: {
            // The order matters: CloseAllPopup sets the store's alpha to 0, and the next line
            // makes it visible again. Swapped, the store would open transparent.
            CloseAllPopup();
            SetPanelAlpha(goStore, 1);
            // The object handed to Init tells the store which page to show. Three of the events
            // pass a button of the top bar; the package event passes the special-store window.
            GameObject* tab = type == E::OPEN_CARRIER_STORE ? goCarrierStoreButton.Get()
                              : type == E::OPEN_GEM_STORE   ? goGemStoreButton.Get()
                              : type == E::OPEN_GOLD_STORE  ? goGoldStoreButton.Get()
                                                            : goSpecialStore.Get();
            if (StorePanel* store = GetStoreCtr())
                store->Init(tab);
            else
                Missing("store", "Init");
            // The state is not set here. The posted event comes back through Dispatch, where
            // OPEN_STORE sets it, and other listeners learn of the opening as well.
            EventManager::Ins().PostNotification(E::OPEN_STORE, this);
            return true;
        }
        case E::OPEN_STORE_POPUP: {
            if (auto row = Read<StoreRowSender>(Senders().storeRow, sender)) {
                // The row's kind says which of its fields to use: currency and star-store rows are
                // bought through item, a package through package together with its rewards.
                switch (row->kind) {
                    case StoreRowSender::Kind::Currency:
                        OpenBuyStorePopup(row->item);
                        break;
                    case StoreRowSender::Kind::Package:
                        OpenBuyStorePopup(row->package, row->rewards);
                        break;
                    case StoreRowSender::Kind::StarStore:
                        OpenBuyStorePopup(row->item);
                        break;
                }
            }
            state(MAINSCENE_STATE::OPEN_STORE_POPUP);
            return true;
        }
        case E::OPEN_VPOINT_POPUP:
            // Without a readable row nothing opens. The state is left alone in either case.
            if (auto item = Read<r_vpoint_shop>(Senders().vpointRow, sender)) {
                OpenVpointStorePopup(*item);
            }
            return true;
        case E::OPEN_GEM_ADS_POPUP:
        case E::OPEN_CARRIER_ADS_POPUP:
            // An advert reward is sold like a shop item, so its row comes from the currency table:
            // the gem event looks up kFreeGemAdItem, the carrier event kFreeCarrierAdItem.
            if (const r_item_currency* item =
                    ItemCurrency(type == E::OPEN_GEM_ADS_POPUP ? kFreeGemAdItem : kFreeCarrierAdItem))
                OpenMainAdsConfirmPopup(*item);
            else
                engine::LogWarning("main scene: no free-ad item in the reference data");
            return true;
        case E::CLOSE_ADS_POPUP:
            SetActive(goBuyStorePopup, false);
            return true;
        case E::RESULT_FAILED_GEM:
        case E::RESULT_FAILED_STAR:
        case E::RESULT_FAILED_VPOINT:
            SetActive(goBuyFailedPopup, true);
            // One popup serves three failures and differs by picture: 1 for gems, 2 for stars and
            // 3 for vpoints.
            if (BuyFailedPopupPanel* failed = GetBuyFailedPopupCtr())
                failed->SetPopupImage(type == E::RESULT_FAILED_GEM    ? 1
                                      : type == E::RESULT_FAILED_STAR ? 2
                                                                      : 3);
            else
                Missing("buy-failed popup", "SetPopupImage");
            state(MAINSCENE_STATE::OPEN_BUY_FAILED);
            return true;
        case E::OPEN_SPECIAL_STORE:
            ClickSpecialStoreButton(goSpecialStoreButton.Get());
            return true;
        case E::OPEN_STAR_STORE:
            ClickStarStoreButton();
            return true;
        case E::CLOSE_POPUPMANAGER:
            PopUpManager::Instance().DestroyPopUp(nullptr);
            return true;

        // --- Others ---
        case E::PREVENT_TOUCH_ACTIVE:
            StartRoutine(ActivePreventTouch());
            return true;
        case E::LOADING_MAILBOX_NEW:
            UpdateBadge(Badge::MailBox);
            return true;
        case E::LOADING_CHARACTER_NEW:
            // New character data can change both marks, so the collection badge is refreshed along
            // with the character badge.
            UpdateBadge(Badge::Character);
            UpdateBadge(Badge::Collection);
            return true;
        case E::LOADING_PLANNER_NEW:
            UpdateBadge(Badge::Planner);
            return true;
        case E::RUNNING_GACHA_END:
            if (GachaPanel* gacha = GetGachaCtr())
                gacha->UpdateGachaPanal();
            else
                Missing("draw", "UpdateGachaPanal");
            return true;
        case E::BUTTON1_POPUP_OPEN:
            EventManager::Ins().AddListener(E::BUTTON1_POPUP_CLOSE, volix::OnEvent::Of(*this));
            return true;

        case E::CLOSE_RANKING:
            CloseThen(goRanking.Get(), nullptr);
            return true;

        // Heard, with nothing to do.
        case E::CLOSE_PASSPORT:
        case E::POPUP_MAN_CLOSE:
        case E::OPEN_VPOINT_STORE:
        case E::OPEN_STAR_STORE_POPUP:
            return true;
        // Registered types without a case end here, as does the one-button close that is
        // subscribed on demand. The false tells a direct caller of Dispatch that nothing was done.
        default:
            return false;
    }
}

}  // namespace volix
