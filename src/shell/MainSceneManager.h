#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefStageRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "shell/MainScenePanels.h"
#include "ui/Tween.h"

namespace volix {

namespace ui {
class Panel;
class Sprite;
}  // namespace ui

class TopInfoCtr;
class OptionCtr;
class DisplayCtr;
class UserProfileCtr;
class SystemMessageCtr;
class NewCtr;

// Which main-scene window is in front.
enum class MAINSCENE_STATE : int32_t {
    WORLD_MAP = 0,
    OPEN_COUNTRY_SELECT,
    OPEN_CITY_SELECT,
    OPEN_STAGE_SELECT,
    OPEN_READY_TO_PLAY,
    OPEN_NOT_ENOUGH_CARRIER,
    CLOSE_NOT_ENOUGH_CARRIER,
    OPEN_ITEM_BUY,
    CLOSE_ITEM_BUY,
    OPEN_COLLECTION,
    OPEN_MAILBOX,
    OPEN_CHARACTER_INFO,
    OPEN_GACHA,
    OPEN_VPOINT_STORE,
    OPEN_STORE,
    OPEN_STORE_POPUP,
    OPEN_STAR_STORE_POPUP,
    OPEN_VPOINT_POPUP,
    OPEN_BUY_STORE,
    OPEN_BUY_FAILED,
    OPEN_RANKING,
    OPEN_SPECIAL_STORE,
    OPEN_STAR_LEVELUP_POPUP,
    OPEN_ASSEMBLE_POPUP,
    OPEN_LEVELUP_POPUP,
    OPEN_OPTION,
    OPEN_PRODUCE_TIMER,
    OPEN_PASSPORT,
    OPEN_MISSION,
    OPEN_WORLDRANKPLAY,
    OPEN_OPENEVENT,
    OPEN_ATTANDANCEEVENT,
    OPEN_PLANNEREVENT,
};

// The controller of "MainScene", on the scene object that also carries the badge controller
// `NewCtr`: finds the windows under "UI Root", attaches their controllers at start-up (the
// shell's own directly, the later panels through `MainScenePanelTable`), routes the return from
// the play scene, turns the bus's events into window work, keeps the navigation stack that the
// back key walks, and holds the openers and button handlers.
class MainSceneManager : public engine::Component {
public:
    static constexpr int kFirstStage = 200110101;
    static constexpr int kFifthStage = 200110105;
    static constexpr int kMainBgm = 8100002;
    static constexpr int SFX_TOUCH_BUTTON = 8200001;
    static constexpr int SFX_CLOSE_POPUP = 8200002;
    static constexpr int kFreeGemAdItem = 4110113;
    static constexpr int kFreeCarrierAdItem = 4110105;
    static constexpr int kFreeAdsPerDay = 10;
    static constexpr int kOpeningStoryClass = 101;
    // How long the window set-up of the first opening may take before start-up goes on.
    static constexpr int kAwakeFrameLimit = 120;

    // The live controller of the loaded main scene, or null (none outside "MainScene").
    static MainSceneManager* mainSceneManager();

    // --- State (start-up and routing) ---
    engine::Handle<engine::GameObject> UIRoot;
    MAINSCENE_STATE mainSceneState = MAINSCENE_STATE::WORLD_MAP;
    // The player's row of the first stage as found at start-up; none when the save lacks it.
    std::optional<p_stage_info> hongkongStageInfo;

    // Windows (under "UI Root").
    engine::Handle<engine::GameObject> goWorldMap, goCountrySelect, goCitySelect, goStageSelect, goTopInfo,
        goReadyToPlay, goItemBuyPopup, goCollection, goMailBox, goCharacterInfo, goGacha, goStore,
        goBuyStorePopup, goBuyStarStorePopup, goBuyVpointStorePopup, goBuyFailedPopup, goSpecialStore,
        goOption, goOptionMain, goOptionPlatform, goProduceTimer, goProduceTimerPopup, goDailyMission,
        goTodayCheck, goRewardCharacterPopup, goWorldRankPlay, goRanking, goDisplay, goUserProfilePopup,
        goOpenEventPopup, goAttendanceEventPopup, goPlannerEventPopup, goSystemMessage, goVpointStore,
        goRetireMessage, goStageBlack;
    // Badges.
    engine::Handle<engine::GameObject> characterNew, mailboxNew, missionNew, collectionNew, eventMissionNew,
        plannerNew;
    // Buttons.
    engine::Handle<engine::GameObject> goGachaButton, goCollectionButton, goMailBoxButton, goCharacterButton,
        goMyCharacterButton, goMissionButton, goOpenEventButton, goAttendanceEventButton,
        goPlannerEventButton, goVpointStoreButton, goNoticeButton, goWorldRankButton, goRankingButton,
        goCarrierStoreButton, goGemStoreButton, goGoldStoreButton, goStoreButton, goCouponButton,
        goAttendanceButton, goStoreCharButton, goLoungeButton, goFreeCarrierButton, goFreeGemButton,
        goSpecialStoreButton;
    // The avatar.
    engine::Handle<ui::Sprite> myCharacter, mySubCharacter1, mySubCharacter2;
    ui::TweenHandle CharacterTweener;
    engine::Handle<ui::Panel> preventPanel;

    // Off before the first frame, the scene stays as built: for the showcase and the tests.
    bool runStartUp = true;
    // The start-up routine (started when the scene starts); whether it has reached its end.
    engine::Routine StartUp();
    bool IsStartUpDone() const { return startUpDone_; }

    void SceneOpenState();
    void CheckRetry();
    void CheckClearCountry(engine::GameObject* button = nullptr);
    void CheckClearCountry2(engine::GameObject* button = nullptr);
    engine::Routine RequestGetStamp(int stageId);
    void ClearLandmarkStage(int stageId);
    void ClearLandmarkStage();
    engine::Routine CheckInitAds();
    engine::Routine AwakeAllWindow();
    void CloseAllPopup();
    void ReturnWorldMap();
    void OpenReadyToPlay(const r_stage_info& ref);
    void OpenReadyToPlay(const StageIconRows& icon);
    void SetMyCharacter();
    void CheckGachaTutorialEnd();
    void LoadNaverWidget(bool isTutorial, bool isButtonPush);

    // --- Event dispatch ---
    void RegisterEvent();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    // --- Navigation stack and back key ---
    // The keys of the shown windows, bottom first, the front window last: a window that hides by
    // any route leaves it at once, and a tap that shows nothing adds nothing.
    std::vector<EVENT_TYPE> stack() const;
    void RestartBackButtonCoroutine();
    // The back key's action on the top shown window (what one press does): the window's own
    // close button, tapped as a player would; a window without one gets its key's closing
    // event; an overlay (a tutorial, the story) is left alone; the bare map asks to quit.
    void BackKey();

    // --- Openers and button handlers ---
    void OpenCountrySelect();
    void OpenCitySelect(const std::vector<r_stage_info>& countryStages, engine::GameObject* button = nullptr);
    void OpenStageSelect(const std::vector<r_stage_info>& cityStages);
    void OpenItemBuyPopup(const r_playitem& item);
    void CloseBuyPopup(bool bought);
    void OpenMainAdsConfirmPopup(const r_item_currency& item);
    void OpenBuyStorePopup(const r_item_currency& item);
    void OpenBuyStorePopup(const r_package_item& package, const std::vector<popup_reward>& rewards);
    void OpenVpointStorePopup(const r_vpoint_shop& item);
    void ClickStarStoreButton();
    void ClickSpecialStoreButton(engine::GameObject* button);
    void ClickOptionButton(engine::GameObject* button = nullptr);
    void OpenProduceTimerPopup();
    engine::Routine ActivePreventTouch();

    void ClickGachaButton(engine::GameObject* button);
    void ClickWorldRankButton(engine::GameObject* button);
    void ClickPassportButton(engine::GameObject* button);
    void ClickMissionButton(engine::GameObject* button);
    void ClickCollectionButton(engine::GameObject* button);
    void ClickCharacterButton(engine::GameObject* button);
    void ClickMailboxButton(engine::GameObject* button);
    void ClickStoreButton(engine::GameObject* button);
    void ClickVpointStore(engine::GameObject* button);
    void ClickNoContnets(engine::GameObject* button);
    void QuitGame();

    // Press feedback, then the named button's action.
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> button, bool isNewAnimation);
    // SELECT_COUNTRY: feedback on the sender's marker, then the city list.
    engine::Routine PlaySFX(EVENT_TYPE type, engine::Handle<engine::Component> sender);

    // --- Panel controllers ---
    template <class I>
    I* Panel() const {
        return static_cast<I*>(panels_[static_cast<int>(I::kSlot)].get());
    }
    TopInfoCtr* GetTopInfoCtr() const;
    CountrySelectPanel* GetCountrySelectCtr() const { return Panel<CountrySelectPanel>(); }
    CitySelectPanel* GetCitySelectCtr() const { return Panel<CitySelectPanel>(); }
    StageSelectPanel* GetStageSelectCtr() const { return Panel<StageSelectPanel>(); }
    WorldMapPanel* GetWorldMapCtr() const { return Panel<WorldMapPanel>(); }
    ReadyToPlayPanel* GetReadyToPlayCtr() const { return Panel<ReadyToPlayPanel>(); }
    ItemBuyPopupPanel* GetItemBuyPopupCtr() const { return Panel<ItemBuyPopupPanel>(); }
    CollectionPanel* GetcollectionCtr() const { return Panel<CollectionPanel>(); }
    MailBoxPanel* GetMailBoxCtr() const { return Panel<MailBoxPanel>(); }
    CharacterInfoPanel* GetCharacterInfoCtr() const { return Panel<CharacterInfoPanel>(); }
    GachaPanel* GetGachaCtr() const { return Panel<GachaPanel>(); }
    StorePanel* GetStoreCtr() const { return Panel<StorePanel>(); }
    BuyStorePopupPanel* GetBuyStorePopupCtr() const { return Panel<BuyStorePopupPanel>(); }
    BuyStarStorePopupPanel* GetBuyStarStorePopupCtr() const { return Panel<BuyStarStorePopupPanel>(); }
    BuyVpointStorePopupPanel* GetBuyVpointStorePopupCtr() const { return Panel<BuyVpointStorePopupPanel>(); }
    BuyFailedPopupPanel* GetBuyFailedPopupCtr() const { return Panel<BuyFailedPopupPanel>(); }
    SpecialStorePanel* GetSpecialStore() const { return Panel<SpecialStorePanel>(); }
    OptionCtr* GetOptionCtr() const;
    ProduceTimerPanel* GetProduceTimerCtr() const { return Panel<ProduceTimerPanel>(); }
    DailyMissionPanel* GetDailyMissionCtr() const { return Panel<DailyMissionPanel>(); }
    TodayCheckPanel* GetTodaycheckCtr() const { return Panel<TodayCheckPanel>(); }
    RewardCharacterPanel* GetRewardCharacter() const { return Panel<RewardCharacterPanel>(); }
    WorldRankPlayPanel* GetWorldRankPlayCtr() const { return Panel<WorldRankPlayPanel>(); }
    RankingPanel* GetRankingCtr() const { return Panel<RankingPanel>(); }
    DisplayCtr* GetDisplayCtr() const;
    UserProfileCtr* GetUserProfile() const;
    OpenEventPanel* GetOpenEventCtr() const { return Panel<OpenEventPanel>(); }
    AttendanceEventPanel* GetAttendanceEventCtr() const { return Panel<AttendanceEventPanel>(); }
    PlannerEventPanel* GetPlannerEventCtr() const { return Panel<PlannerEventPanel>(); }
    SystemMessageCtr* GetSystemMessageCtr() const;
    VpointStorePanel* GetVpointStoreCtr() const { return Panel<VpointStorePanel>(); }
    NewCtr* GetNewCtr() const;

    // Attaches every window's controller in table order (start-up step 3).
    void AttachPanels();
    // The window a slot's controller goes on.
    engine::GameObject* PanelWindow(MainPanel slot) const;
    // A story screen is up on the dialogue layer (the back key waits for its end).
    bool StoryShown() const;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void FindObjects();
    void BindButtons();
    engine::Routine CoCheckBackBtn();
    // The event's action; false when the event is not one of the handled ones.
    bool Dispatch(EVENT_TYPE type, engine::Component* sender);
    void CloseThen(engine::GameObject* window, std::function<void()> finish);
    void ShowMapButtons(bool show);
    void ShowReadyScreen();
    void ShowReadyButtons(bool show);
    // The shell's own panels (their calls in MainSceneShellPanels.cpp).
    void AttachOwnPanel(MainPanel slot, engine::GameObject& window);
    enum class Badge { All, Collection, Mission, MailBox, Character, Planner, EventReward };
    void UpdateBadge(Badge badge);
    void StartTopBar();
    void InitOption();
    void InitProfile(int playerUid);
    void ShowWebview(bool isTutorial, bool isButtonPush);
    // The production timer's sprite on the top bar.
    void SetProduceTimerAlpha(float alpha);
    void ShowFreeAdButtons(bool show);
    void SetActive(const engine::Handle<engine::GameObject>& window, bool active);
    void SetPanelAlpha(const engine::Handle<engine::GameObject>& window, float alpha);
    // Logs a call into a window whose controller is not wired yet.
    static void Missing(const char* panel, const char* call);

    engine::RoutineHandle backButtonCoroutine;
    std::array<std::unique_ptr<MainScenePanelBase>, kMainPanelCount> panels_;
    engine::Handle<TopInfoCtr> topInfoCtr_;
    engine::Handle<OptionCtr> optionCtr_;
    engine::Handle<DisplayCtr> displayCtr_;
    engine::Handle<UserProfileCtr> userProfileCtr_;
    engine::Handle<SystemMessageCtr> systemMessageCtr_;
    engine::Handle<NewCtr> newCtr;
    bool startUpDone_ = false;
};

}  // namespace volix
