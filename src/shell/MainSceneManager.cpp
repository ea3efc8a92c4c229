/*
 * Builds and runs the main scene: OnCreate finds the scene objects and binds the buttons, and
 * OnStart launches StartUp, a coroutine that loads data, attaches the window controllers, routes
 * to the first screen and lifts the loading overlay. SceneOpenState and CheckRetry choose between
 * the world map, a ready screen and a due stamp from what the previous scene left in
 * GameDataManager. Stamps depend on two columns of the player's stage rows: the clear time says
 * that a stage was cleared, isClear that its stamp was given. Changes are written to the local
 * database first and copied into memory only after the save succeeded. Windows are held as Handles
 * and controllers may be absent, so both are tested at each use.
 */
#include "shell/MainSceneManager.h"

#include <algorithm>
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
#include "services/PopupAsk.h"
#include "services/SoundManager.h"
#include "shell/SystemMessageCtr.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

// Holds the controller of the current scene as a Handle, so mainSceneManager gives null once that
// object is gone instead of a dangling pointer. The function-local static is created on first use.
Handle<MainSceneManager>& Live() {
    static Handle<MainSceneManager> live;
    return live;
}

MainSceneLinks& Links() {
    return MainScenePanelTable::Installed().links;
}

// Stands in an empty list when no rows are loaded, so callers can loop or ask for the size without
// a null test. The reference otherwise leads to the manager's live list; do not keep it or a
// pointer into it across a wait.
const std::vector<p_stage_info>& StageRows() {
    static const std::vector<p_stage_info> kNone;
    const auto& rows = GameDataManager::Ins().PlayerStageInfoList;
    return rows ? *rows : kNone;
}

// Unlike StageRows this gives a writable row, which MarkStamped changes in place. The result is
// null without a list or a matching id. After a wait, look the row up again by id, since the list
// may have changed.
p_stage_info* StageRow(int stageId) {
    auto& rows = GameDataManager::Ins().PlayerStageInfoList;
    if (!rows) return nullptr;
    auto it = std::find_if(rows->begin(), rows->end(),
                           [&](const p_stage_info& r) { return r._stage_id() == stageId; });
    return it != rows->end() ? &*it : nullptr;
}

// The reference row just ahead of a stage in stage order, or null (first stage, or not listed).
const r_stage_info* StageBefore(int stageId) {
    const auto& refs = GameDataManager::Ins().RefStageInfoList;
    if (!refs) return nullptr;
    // The neighbour is taken by position in the list, not by subtracting one from the id. If
    // 200110110 is listed directly ahead of 200110201, a query for the latter gives the former.
    // The loop starts at 1, so the first entry is not matched and the access to i - 1 stays in
    // range.
    for (std::size_t i = 1; i < refs->size(); ++i)
        if ((*refs)[i]._stage_id() == stageId) return &(*refs)[i - 1];
    return nullptr;
}

// The row before the player's newest row, found by the newest row's first position; null when
// that position is below 2.
const p_stage_info* RowBeforeNewest() {
    const auto& rows = StageRows();
    if (rows.empty()) return nullptr;
    const int last = rows.back()._stage_id();
    std::size_t i = 0;
    while (rows[i]._stage_id() != last) ++i;
    if (i < 2) return nullptr;
    return &rows[i - 1];
}

// A city's first stage after another city was completed: the stage before it is cleared and not
// yet stamped.
bool CityJustCompleted(const r_stage_info& next) {
    const int id = next._stage_id();
    // Passes ids that end in 1, from 200110102 upward. For 200110201 the last digit is 1, so the
    // stage listed before it is examined; 200110110 ends in 0 and is turned away, and 200110101
    // lies below the limit.
    if (id < 200110102 || id % 10 != 1) return false;
    const r_stage_info* before = StageBefore(id);
    const p_stage_info* row = before != nullptr ? StageRow(before->_stage_id()) : nullptr;
    // A clear time above 0 means the stage was cleared, and isClear 0 that its stamp is still
    // owed. A player without a row for that stage has no stamp due.
    return row != nullptr && row->_clear_time() > 0 && row->_isClear() == 0;
}

// The database calls in this file take their scripts in encrypted form, so every script passes
// through here before it is handed over.
std::string Wrapped(const std::string& script) {
    return Common::EncryptString_AES(script).text;
}

std::string StampScript(int stageId) {
    // The Where clause limits the update to one stage; the stamp flags of the other rows must keep
    // their values.
    return UpdateLine("p_stage_info").Int("isClear", 1).Where("stage_id", stageId).Line();
}

// After the stamp flag reached the save, the row in memory takes it too, so that a stamp is
// given once and the first run is not taken for one again.
void MarkStamped(int stageId) {
    if (p_stage_info* row = StageRow(stageId)) row->_isClear(1);
}

void LogStampFailure(int stageId) {
    engine::LogError("main scene: the stamp flag of stage " + std::to_string(stageId) + " was not saved");
}

// Writes a stage's stamp flag and waits for the save; memory takes it once saved.
Routine SaveStamp(int stageId) {
    // The callbacks run while this coroutine waits for the write, so capturing the local by
    // reference holds: its frame lives on until the wait is over. A failed write is logged and
    // leaves memory unstamped, and the caller is not told; whoever needs to know has to read the
    // row.
    bool saved = false;
    Routine write = LocalDatabaseAccess::Ins().ChangeDataPDB(
        Wrapped(StampScript(stageId)), [&saved] { saved = true; },
        [stageId](const DbResult&) { LogStampFailure(stageId); });
    co_await std::move(write);
    if (saved) MarkStamped(stageId);
}

// The city stamp popup of the highest cleared stage; its flag is written once the popup is up. A
// popup in the way makes it wait its turn. Runs without the scene's controller, since the
// re-ask may come after the scene.
void GiveCityStamp() {
    const auto& rows = StageRows();
    const p_stage_info* top = nullptr;
    // The highest id wins, not the last position, so the order of the rows does not matter. Rows
    // without a clear time are passed over, which leaves out a stage that is unlocked but not yet
    // cleared.
    for (const p_stage_info& row : rows)
        if (row._clear_time() > 0 && (top == nullptr || row._stage_id() > top->_stage_id())) top = &row;
    if (top == nullptr) {
        engine::LogWarning("main scene: a stamp is due but no stage is cleared");
        return;
    }
    // The ids are copied out because the popup may appear much later, when top could point into a
    // list that has been replaced.
    const int stageId = top->_stage_id();
    const int countryId = top->_country_id();
    const int cityId = top->_city_id();
    // The lambda is one attempt: false means that the popup could not be shown and asks for
    // another try, true ends the asking. The flag is written in the successful attempt only, so a
    // stamp that was not shown stays due.
    AskPopupUntilShown([stageId, countryId, cityId] {
        if (!PopUpManager::Instance().displayGetStemp(Message::Ins().GET_LANDMARK_STAMP,
                                                      PopUpManager::STEMP_STATE::CITY, countryId, cityId,
                                                      nullptr))
            return false;
        // This write is not awaited. Memory takes the flag in the success callback; after a
        // failure the row remains unstamped and the stamp can be offered again.
        LocalDatabaseAccess::Ins().ChangeData(
            Wrapped(StampScript(stageId)), [stageId] { MarkStamped(stageId); },
            [stageId](const DbResult&) { LogStampFailure(stageId); });
        return true;
    });
}

// The next local midnight as the player preferences keep it.
DateTime NextLocalMidnight(engine::Engine& engine) {
    DateTime now = DateTime::FromLocalTime(engine.GetClock().LocalNow());
    // Clearing the time before adding a day makes the result a full midnight: 14:30:15 today
    // becomes 00:00:00 tomorrow. At exactly midnight the result is the following midnight, not the
    // current one.
    now.hour = now.minute = now.second = 0;
    return now.AddDays(1);
}

}  // namespace

MainSceneManager* MainSceneManager::mainSceneManager() {
    return Live().Get();
}

// Controllers are optional, so a missing one is logged as information and the caller carries on
// without it.
void MainSceneManager::Missing(const char* panel, const char* call) {
    engine::LogInfo(std::string("main scene: no ") + panel + " controller yet for " + call);
}

// --- Creation ---

void MainSceneManager::OnCreate() {
    // The order counts here: the scene's item link runs first, the live handle is set before other
    // code can ask for the controller, and UIRoot must be known before FindObjects, whose handles
    // BindButtons then relies on. A root that was already assigned is kept and not searched again.
    if (Links().loadMainSceneItem) Links().loadMainSceneItem();
    Live() = this;
    GetNewCtr();
    if (!UIRoot) UIRoot = GetEngine().FindObject("UI Root");
    if (GameObject* root = UIRoot.Get()) Common::SetScreenResolutionConvertScale(*root);
    FindObjects();
    BindButtons();
    RestartBackButtonCoroutine();
}

void MainSceneManager::OnStart() {
    // With runStartUp off the controller is created and its objects are found, but no data is
    // loaded, no event is subscribed and no screen is routed.
    if (runStartUp) StartRoutine(StartUp());
}

void MainSceneManager::OnDestroy() {
    // The avatar's tween loops without end, so it has to be stopped by hand. The live handle is
    // cleared only if it still names this object; a newer controller that has already taken its
    // place must stay registered.
    CharacterTweener.Kill();
    if (Live().Get() == this) Live().Reset();
}

void MainSceneManager::FindObjects() {
    GameObject* root = UIRoot.Get();
    if (root == nullptr) {
        engine::LogError("main scene: the scene has no \"UI Root\"");
        return;
    }
    // Paths are relative to the UI root and are resolved once. Handles found here are tested
    // before use, so a missing object leaves its feature idle and does not stop the scene.
    // Renaming an object in the scene needs the same change here.
    auto at = [root](std::string_view path) { return Handle<GameObject>(ui::FindObject(root, path)); };
    goWorldMap = at("WorldMap");
    goCountrySelect = at("CountrySelect");
    goCitySelect = at("CitySelect");
    goStageSelect = at("StageSelect");
    goTopInfo = at("TopInfo");
    goReadyToPlay = at("ReadyToPlay");
    goItemBuyPopup = at("ItemBuyPopup");
    goCollection = at("Collection");
    goMailBox = at("MailBox");
    goCharacterInfo = at("CharacterInfo");
    goGacha = at("Gacha");
    goStore = at("Store");
    goBuyStorePopup = at("BuyStorePopup");
    goBuyStarStorePopup = at("BuyStarStorePopup");
    goBuyVpointStorePopup = at("BuyVpointStorePopup");
    goBuyFailedPopup = at("BuyFailedPopup");
    goSpecialStore = at("SpecialStore");
    goOption = at("Option");
    goOptionMain = at("Option/Panel");
    goOptionPlatform = at("Option/PlatformPanel");
    // Two objects share the name ProduceTimer: the display inside the top bar and, one line below,
    // the popup directly under the root. The panel table and the popup code use different ones, so
    // keep them apart.
    goProduceTimer = at("TopInfo/ProduceTimer");
    goProduceTimerPopup = at("ProduceTimer");
    goDailyMission = at("DailyMission");
    goTodayCheck = at("TodayCheck");
    goRewardCharacterPopup = at("RewardCharacterInfo");
    goWorldRankPlay = at("WorldRankPlay");
    goRanking = at("Ranking");
    goDisplay = at("WorldMap/ScrollView/Map/Display");
    goUserProfilePopup = at("UserProfileInfo");
    goOpenEventPopup = at("OpenEvent");
    goAttendanceEventPopup = at("AttendanceEvent");
    goPlannerEventPopup = at("PlannerEvent");
    goSystemMessage = at("SystemMessage");
    goVpointStore = at("VpointStore");
    goRetireMessage = at("RetireMessage");
    goStageBlack = at("StageBlack");
    if (GameObject* prevent = at("PreventTouch").Get()) preventPanel = prevent->Get<ui::Panel>();

    characterNew = at("BottomMenu/Menu/Grid/CharacterButton/New");
    mailboxNew = at("TopInfo/Widget/MailBoxButton/New");
    missionNew = at("TopInfo/Widget/MissionButton/New");
    collectionNew = at("BottomMenu/Menu/Grid/CollectionButton/New");
    eventMissionNew = at("TopInfo/Widget/Background/Table/OpenEventButton/New");
    plannerNew = at("TopInfo/Widget/Background/Table/PlannerEventButton/New");
    // The avatar sprites are fetched as components and not as objects, since SetMyCharacter
    // changes their atlas, picture and size. The same main sprite is found once more below as
    // goMyCharacterButton, for its button.
    myCharacter = ui::Find<ui::Sprite>(root, "WorldMap/ScrollView/Map/MyCharacter/Sprite");
    mySubCharacter1 = ui::Find<ui::Sprite>(root, "WorldMap/ScrollView/Map/MyCharacter/SubCharacter1/Sprite");
    mySubCharacter2 = ui::Find<ui::Sprite>(root, "WorldMap/ScrollView/Map/MyCharacter/SubCharacter2/Sprite");

    goGachaButton = at("BottomMenu/Menu/Grid/GachaButton");
    goCollectionButton = at("BottomMenu/Menu/Grid/CollectionButton");
    goMailBoxButton = at("TopInfo/Widget/MailBoxButton");
    goCharacterButton = at("BottomMenu/Menu/Grid/CharacterButton");
    goMyCharacterButton = at("WorldMap/ScrollView/Map/MyCharacter/Sprite");
    goMissionButton = at("TopInfo/Widget/MissionButton");
    goOpenEventButton = at("TopInfo/Widget/Background/Table/OpenEventButton");
    goAttendanceEventButton = at("TopInfo/Widget/Background/Table/AttendanceEventButton");
    goPlannerEventButton = at("TopInfo/Widget/Background/Table/PlannerEventButton");
    goVpointStoreButton = at("BottomMenu/Menu/Grid/VPointShopButton");
    goNoticeButton = at("TopInfo/Widget/NoticeButton");
    goWorldRankButton = at("TopInfo/Widget/WorldRankButton");
    goRankingButton = at("TopInfo/Widget/RankingButton");
    goCarrierStoreButton = at("TopInfo/Info/CarrierInfo/Icon");
    goGemStoreButton = at("TopInfo/Info/GemInfo/Icon");
    goGoldStoreButton = at("TopInfo/Info/GoldInfo/Icon");
    goStoreButton = at("BottomMenu/Menu/Grid/FriendButton");
    goCouponButton = at("Option/Panel/CouponButton");
    goAttendanceButton = at("TopInfo/Widget/AttendanceButton");
    goStoreCharButton = at("WorldMap/ScrollView/Map/StorIcon");
    goLoungeButton = at("WorldMap/ScrollView/Map/Lounge");
    goFreeCarrierButton = at("TopInfo/RightWidget/Grid/FreeCarrierButton");
    goFreeGemButton = at("TopInfo/RightWidget/Grid/FreeGemButton");
}

void MainSceneManager::SetActive(const Handle<GameObject>& window, bool active) {
    if (GameObject* go = window.Get()) go->SetActive(active);
}

void MainSceneManager::SetPanelAlpha(const Handle<GameObject>& window, float alpha) {
    if (GameObject* go = window.Get())
        if (ui::Panel* panel = go->Get<ui::Panel>()) panel->SetAlpha(alpha);
}

// --- Start-up ---

Routine MainSceneManager::StartUp() {
    GameDataManager& data = GameDataManager::Ins();
    EventManager& bus = EventManager::Ins();

    // Step 0: music, the buses, the overlay, the package-shop counts.
    SoundManager::Instance().StartRoutine(SoundManager::Instance().PlayBGM(kMainBgm, true));
    // Both registrations precede the LOADING_ACTIVE post, since a listener added after it would
    // miss the event that raises the overlay.
    if (Links().registerLoadingEvents) Links().registerLoadingEvents();
    RegisterEvent();
    bus.PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
    Routine packageShop = data.CoGet_Player_Package_Shop(nullptr);
    co_await std::move(packageShop);

    // Steps 1 and 2: the purchase log, the daily free-ad reset.
    Routine logIap = data.CoGetLogIAP(nullptr);
    co_await std::move(logIap);
    Routine initAds = CheckInitAds();
    co_await std::move(initAds);

    // Step 3: the controllers, and their first set-up.
    AttachPanels();
    Routine awake = AwakeAllWindow();
    co_await std::move(awake);
    // The operator's announcements, from the server information the launch fetched.
    if (SystemMessageCtr* ticker = GetSystemMessageCtr()) ticker->Init();

    // Step 4: the routing.
    SceneOpenState();
    GetEngine().GetTime().timeScale = 1;
    if (data.G_IntoRetry) CheckRetry();
    const p_stage_info* first = StageRow(kFirstStage);
    // This is a copy, taken before the first-run stamp is written. It keeps isClear at 0 for the
    // rest of a first run even after memory is stamped, and that is what holds back the notice
    // further down.
    hongkongStageInfo = first != nullptr ? std::optional<p_stage_info>(*first) : std::nullopt;
    if (!hongkongStageInfo) engine::LogWarning("main scene: the save holds no row of the first stage");
    // A first run is a save with one single row, the first stage, not yet stamped. The stamp is
    // saved before the story starts, so leaving the story halfway does not bring it back at the
    // next start. If the save fails, the story still plays and the next start counts as a first
    // run again.
    const bool firstRun = StageRows().size() == 1 && hongkongStageInfo && hongkongStageInfo->_isClear() == 0;
    if (firstRun) {
        Routine write = SaveStamp(kFirstStage);
        co_await std::move(write);

        // Step 5, first run: the opening story.
        std::vector<r_dialogue> story;
        if (data.RefDialogueList)
            for (const r_dialogue& row : *data.RefDialogueList)
                if (row._middle_class() == kOpeningStoryClass) story.push_back(row);
        if (Links().startOpeningStory)
            Links().startOpeningStory(*this, story);
        else
            engine::LogInfo("main scene: no story player yet for the opening story");
    }

    // Step 5, every run.
    const p_info* player = data.PlayerInfo.get();
    // Greys the draw button's icon and caption while the first draw is still open. Only the colour
    // changes; the button is not disabled here.
    if (player != nullptr && player->_is_first_gacha() == 0) {
        const ui::Color grey = ui::Color::Bytes(129, 129, 129, 255);
        if (auto* icon = ui::Find<ui::Widget>(goGachaButton.Get(), "Icon")) icon->SetColor(grey);
        if (auto* label = ui::Find<ui::Widget>(goGachaButton.Get(), "Label")) label->SetColor(grey);
    }
    // A player who left the opening story still has one row, stamped: the tutorial is due too.
    if (!firstRun && player != nullptr && player->_tutorial() <= 8 && Links().startTutorial)
        Links().startTutorial();
    engine::Preferences& prefs = GetEngine().GetPreferences();
    // The notice opens by itself only on the plain world map: after the first stage's stamp, from
    // tutorial step 3 on, with both preferences at 0 and with no next stage requested.
    // SceneOpenState has already run, so a ready screen it opened shows in mainSceneState and
    // blocks the notice.
    const bool noticeDue = hongkongStageInfo && hongkongStageInfo->_isClear() != 0 && player != nullptr &&
                           player->_tutorial() >= 3 && mainSceneState == MAINSCENE_STATE::WORLD_MAP &&
                           prefs.GetInt("isHideWebView", 0) == 0 && prefs.GetInt("isShowWebView", 0) == 0 &&
                           !(data.G_IntoMainScene && data.G_IntoMainScene->RefStageInfoForOpenNextStage);
    if (noticeDue) LoadNaverWidget(false, false);
    CheckGachaTutorialEnd();
    StartTopBar();
    Routine missions = data.CoGet_Player_Mission_Progress(nullptr);
    co_await std::move(missions);

    // Steps 6 and 7: the daily missions' preparation, the collection marks.
    if (DailyMissionPanel* mission = GetDailyMissionCtr()) {
        // The window has to be active for its preparation but must not be seen. Alpha therefore
        // goes to 0 before it is activated, and back to 1 only after it is hidden again.
        SetPanelAlpha(goDailyMission, 0);
        SetActive(goDailyMission, true);
        Routine prepare = mission->CoDailyMissionInit();
        co_await std::move(prepare);
        SetActive(goDailyMission, false);
        SetPanelAlpha(goDailyMission, 1);
    }
    Routine collectionMarks = data.CoGet_Player_CollectionNewCheck(0, 0, nullptr);
    co_await std::move(collectionMarks);

    // Steps 8 to 11: country, theme, landmark and level collections.
    for (int kind = 2; kind <= 5; ++kind) {
        // The controller is fetched anew in each round because a wait lies between them. If it is
        // absent the remaining kinds are skipped. Kinds 2, 3, 4 and 5 are the four collections
        // named above, in that order.
        CollectionPanel* collection = GetcollectionCtr();
        if (collection == nullptr) break;
        Routine check = collection->CheckNewmark(kind);
        co_await std::move(check);
    }

    // Step 12: badges and the avatar.
    UpdateBadge(Badge::All);
    SetMyCharacter();
    co_await engine::Seconds(0.5);

    // Step 13.
    if (Links().sceneLoadComplete) Links().sceneLoadComplete();
    bus.PostNotification(EVENT_TYPE::LOADING_INACTIVE, this);
    startUpDone_ = true;
}

// Resets the daily free adverts when the stored time has been reached, in the order save,
// preference, memory. The server time is fetched first because the comparison needs it. With a due
// time still ahead it ends early; equal times already cause the reset.
Routine MainSceneManager::CheckInitAds() {
    GameDataManager& data = GameDataManager::Ins();
    Routine time = data.CoGetServerTime();
    co_await std::move(time);
    engine::Preferences& prefs = GetEngine().GetPreferences();
    const std::string stored = prefs.GetString("initAdsTime", "");
    const std::optional<DateTime> due = DateTime::Parse(stored);
    // An unreadable date counts as none: the reset happens and writes a good one.
    if (!stored.empty() && due && data.serverTime < *due) co_return;

    const std::string next = NextLocalMidnight(GetEngine()).ToString();
    bool saved = false;
    Routine write = LocalDatabaseAccess::Ins().ChangeDataPDB(
        Wrapped(UpdateLine("p_info").Int("ads", kFreeAdsPerDay).Int("carrier_ads", kFreeAdsPerDay).Line()),
        [&saved] { saved = true; }, [](const DbResult&) {});
    co_await std::move(write);
    // Memory and the next reset time follow the save only: a failed reset is tried at the next start.
    if (!saved) {
        engine::LogError("main scene: the daily free-ad reset was not saved");
        co_return;
    }
    prefs.SetString("initAdsTime", next);
    if (p_info* player = data.PlayerInfo.get()) {
        player->_ads(kFreeAdsPerDay);
        player->_carrier_ads(kFreeAdsPerDay);
    }
}

void MainSceneManager::AttachPanels() {
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    for (int i = 0; i < kMainPanelCount; ++i) {
        // The loop turns numbers into panel slots, so the enum has to run from 0 without gaps up
        // to kMainPanelCount, and panels_ is indexed by the same value.
        const auto slot = static_cast<MainPanel>(i);
        GameObject* window = PanelWindow(slot);
        if (window == nullptr) continue;
        // An installed factory takes precedence over the controller's own attachment for that
        // slot. A slot without a window is skipped, so a scene that lacks a window gets no
        // controller for it and the callers take their fallback path.
        if (const MainScenePanelTable::Attach& attach = table.Row(slot))
            panels_[i] = attach(*window);
        else
            AttachOwnPanel(slot, *window);
    }
}

// Maps a slot to the window that carries its controller. There is no default branch, so a compiler
// with enum warnings on can point out a new slot that was forgotten here.
GameObject* MainSceneManager::PanelWindow(MainPanel slot) const {
    switch (slot) {
        case MainPanel::TopInfo:
            return goTopInfo.Get();
        case MainPanel::CountrySelect:
            return goCountrySelect.Get();
        case MainPanel::CitySelect:
            return goCitySelect.Get();
        case MainPanel::StageSelect:
            return goStageSelect.Get();
        case MainPanel::WorldMap:
            return goWorldMap.Get();
        case MainPanel::ReadyToPlay:
            return goReadyToPlay.Get();
        case MainPanel::ItemBuyPopup:
            return goItemBuyPopup.Get();
        case MainPanel::Collection:
            return goCollection.Get();
        case MainPanel::MailBox:
            return goMailBox.Get();
        case MainPanel::CharacterInfo:
            return goCharacterInfo.Get();
        case MainPanel::Gacha:
            return goGacha.Get();
        case MainPanel::Store:
            return goStore.Get();
        case MainPanel::BuyStorePopup:
            return goBuyStorePopup.Get();
        case MainPanel::BuyStarStorePopup:
            return goBuyStarStorePopup.Get();
        case MainPanel::BuyVpointStorePopup:
            return goBuyVpointStorePopup.Get();
        case MainPanel::BuyFailedPopup:
            return goBuyFailedPopup.Get();
        case MainPanel::SpecialStore:
            return goSpecialStore.Get();
        case MainPanel::Option:
            return goOption.Get();
        case MainPanel::ProduceTimer:
            return goProduceTimer.Get();
        case MainPanel::DailyMission:
            return goDailyMission.Get();
        case MainPanel::TodayCheck:
            return goTodayCheck.Get();
        case MainPanel::RewardCharacter:
            return goRewardCharacterPopup.Get();
        case MainPanel::WorldRankPlay:
            return goWorldRankPlay.Get();
        case MainPanel::Ranking:
            return goRanking.Get();
        case MainPanel::Display:
            return goDisplay.Get();
        case MainPanel::UserProfile:
            return goUserProfilePopup.Get();
        case MainPanel::OpenEvent:
            return goOpenEventPopup.Get();
        case MainPanel::AttendanceEvent:
            return goAttendanceEventPopup.Get();
        case MainPanel::PlannerEvent:
            return goPlannerEventPopup.Get();
        case MainPanel::SystemMessage:
            return goSystemMessage.Get();
        case MainPanel::VpointStore:
            return goVpointStore.Get();
        // The dialogue layer is the exception: it is searched in the engine at each call, by its
        // object name, because it does not come from the UI root paths.
        case MainPanel::Dialogue:
            return GetEngine().FindObject("Singleton_DialogueManager");
    }
    return nullptr;
}

// A story counts as shown when the dialogue layer has at least one active child that is not being
// destroyed. The second test matters because an object marked for destruction can still be listed
// as a child. Without a layer the answer is false.
bool MainSceneManager::StoryShown() const {
    GameObject* layer = PanelWindow(MainPanel::Dialogue);
    for (std::size_t i = 0; layer != nullptr && i < layer->ChildCount(); ++i)
        if (layer->Child(i)->ActiveSelf() && !layer->Child(i)->IsDestroying()) return true;
    return false;
}

Routine MainSceneManager::AwakeAllWindow() {
    co_await engine::NextFrame();
    // Each controller does its first set-up on its window's first activation and then hides it.
    const std::pair<Handle<GameObject>, bool> windows[] = {
        {goMailBox, GetMailBoxCtr() != nullptr},
        {goCollection, GetcollectionCtr() != nullptr},
        {goCharacterInfo, GetCharacterInfoCtr() != nullptr},
        {goDailyMission, GetDailyMissionCtr() != nullptr},
        {goSpecialStore, GetSpecialStore() != nullptr},
        {goCitySelect, GetCitySelectCtr() != nullptr},
    };
    std::vector<Handle<GameObject>> awaited;
    for (const auto& [window, wired] : windows) {
        // A window nobody sets up stays as the scene has it.
        if (!wired) continue;
        SetActive(window, true);
        // The collection is activated but not waited for: it remains active and is hidden by alpha
        // elsewhere in this class, so waiting for it to switch off would run into the frame limit.
        if (window != goCollection) awaited.push_back(window);
    }
    // Waits until every awaited window has switched itself off, checking before each frame, so an
    // empty list returns at once. A window destroyed meanwhile counts as finished. The frame limit
    // keeps one stuck window from holding up the whole start.
    for (int frame = 0; frame < kAwakeFrameLimit; ++frame) {
        const bool anyActive = std::any_of(awaited.begin(), awaited.end(),
                                           [](const Handle<GameObject>& w) { return w && w->ActiveSelf(); });
        if (!anyActive) co_return;
        co_await engine::NextFrame();
    }
    engine::LogWarning("main scene: a window's first set-up did not end in time; it is hidden");
    for (const Handle<GameObject>& window : awaited) SetActive(window, false);
}

// --- Routing ---

void MainSceneManager::SceneOpenState() {
    GameDataManager& data = GameDataManager::Ins();
    if (GameObject* store = goStore.Get())
        if (ui::Panel* panel = store->Get<ui::Panel>(); panel != nullptr && panel->Alpha() != 0)
            panel->SetAlpha(0);
    if (!data.G_IntoMainScene) {
        ReturnWorldMap();
        return;
    }
    const g_IntoMainScene& into = *data.G_IntoMainScene;
    switch (into.OpenMainScneStage) {
        case OPEN_MAIN_SCENE_STAGE::WEEKLY_RANK_STAGE:
            // The map is set up first and the ranking is opened through its event, so that
            // Dispatch does the same work as for a tap on the button.
            ReturnWorldMap();
            EventManager::Ins().PostNotification(EVENT_TYPE::WORLDRANK_PLAY_OPEN, this);
            break;
        case OPEN_MAIN_SCENE_STAGE::OPEN_NEXT_STAGE: {
            if (!into.RefStageInfoForOpenNextStage) {
                engine::LogWarning("main scene: open-next-stage without a stage; the map opens");
                ReturnWorldMap();
                break;
            }
            const r_stage_info next = *into.RefStageInfoForOpenNextStage;
            // A stamp takes precedence over the next stage: when a city was just completed, the
            // ready screen is not opened here.
            if (CityJustCompleted(next)) {
                CheckClearCountry();
                break;
            }
            // The stack is filled with the steps a player would have taken by hand: country, city,
            // stage and ready screen. Going back from a ready screen opened directly can then
            // follow the usual path.
            StackPush(EVENT_TYPE::OPEN_COUNTRY_SELECT);
            StackPush(EVENT_TYPE::SELECT_COUNTRY);
            StackPush(EVENT_TYPE::SELECT_CITY);
            StackPush(EVENT_TYPE::OPEN_READY_TO_PLAY);
            OpenReadyToPlay(next);
            break;
        }
        case OPEN_MAIN_SCENE_STAGE::NORMAL: {
            ReturnWorldMap();
            const p_stage_info* row = RowBeforeNewest();
            if (row == nullptr) break;
            // The row before the newest must end in 0, lie above 200110201, be cleared and still
            // lack its stamp. For example 200110210 meets both id tests, while 200110110 fails the
            // first and 200110305 the second.
            if (row->_stage_id() > 200110201 && row->_stage_id() % 10 == 0 && row->_clear_time() > 0 &&
                row->_isClear() == 0)
                CheckClearCountry();
            break;
        }
    }
}

// Opens the ready screen of the stage to be retried, unless a stamp is due first. Missing data
// ends it without effect, leaving the screen that SceneOpenState chose. The stage is copied, so
// the shared note may change while the windows open.
void MainSceneManager::CheckRetry() {
    GameDataManager& data = GameDataManager::Ins();
    if (!data.G_IntoRetry || !data.G_IntoRetry->RefStageInfoForOpenNextStage) return;
    const r_stage_info stage = *data.G_IntoRetry->RefStageInfoForOpenNextStage;
    // As for the next stage: the row ahead of the retried one decides whether a stamp is due.
    if (CityJustCompleted(stage)) {
        CheckClearCountry();
        return;
    }
    StackPush(EVENT_TYPE::OPEN_COUNTRY_SELECT);
    StackPush(EVENT_TYPE::SELECT_COUNTRY);
    StackPush(EVENT_TYPE::SELECT_CITY);
    OpenReadyToPlay(stage);
    StackPush(EVENT_TYPE::OPEN_READY_TO_PLAY);
}

void MainSceneManager::CheckClearCountry(GameObject*) {
    const p_stage_info* item = RowBeforeNewest();
    if (item != nullptr && item->_stage_id() > kFirstStage && item->_clear_time() > 0 &&
        item->_isClear() == 0) {
        const int id = item->_stage_id();
        // These three stages get their own flag saved before the city stamp is offered;
        // RequestGetStamp does both in turn. Other rows go straight to the city stamp. The row is
        // looked up here afresh, so the caller's stage plays no part in the choice.
        if (id == 200111010 || id == 200211010 || id == 200311010) {
            StartRoutine(RequestGetStamp(id));
            return;
        }
    }
    CheckClearCountry2();
}

void MainSceneManager::CheckClearCountry2(GameObject*) {
    GiveCityStamp();
}

Routine MainSceneManager::RequestGetStamp(int stageId) {
    // The popup is requested after the write has ended and a pause of 0.32 seconds, whether or not
    // the save succeeded. GiveCityStamp then picks its own stage, the highest cleared one, which
    // need not be the one saved here.
    Routine write = SaveStamp(stageId);
    co_await std::move(write);
    co_await engine::Seconds(0.32);
    CheckClearCountry2();
}

// The argument is ignored; the due stamp is worked out from the player's rows.
void MainSceneManager::ClearLandmarkStage(int) {
    CheckClearCountry();
}

void MainSceneManager::ClearLandmarkStage() {
    GameDataManager::Ins().GetStamp(200110110);
    PopUpManager::Instance().displayPopupMessage(Message::Ins().GET_LANDMARK_STAMP, nullptr);
}

// --- Window operations ---

void MainSceneManager::CloseAllPopup() {
    SetActive(goReadyToPlay, false);
    SetActive(goItemBuyPopup, false);
    // The collection and, below, the store are hidden by alpha and stay active. Code that opens
    // them must therefore restore the alpha, and an active test does not tell whether they are
    // visible.
    SetPanelAlpha(goCollection, 0);
    SetActive(goCharacterInfo, false);
    SetActive(goGacha, false);
    SetActive(goBuyStorePopup, false);
    SetActive(goBuyStarStorePopup, false);
    SetPanelAlpha(goStore, 0);
    SetActive(goSpecialStore, false);
    SetActive(goOption, false);
    SetActive(goProduceTimerPopup, false);
    SetActive(goDailyMission, false);
    SetActive(goWorldRankPlay, false);
    SetActive(goRanking, false);
    SetActive(goStageSelect, false);
    SetActive(goCitySelect, false);
    SetActive(goCountrySelect, false);
}

// Handles the three map buttons alone; ShowReadyButtons is the wider form that adds the timer and
// the free-ad buttons.
void MainSceneManager::ShowMapButtons(bool show) {
    SetActive(goMailBoxButton, show);
    SetActive(goMissionButton, show);
    SetActive(goAttendanceButton, show);
}

// The usual finish of a closing window. It closes every popup that CloseAllPopup knows, so do not
// use it for a window that lies over another one that has to survive.
void MainSceneManager::ReturnWorldMap() {
    CloseAllPopup();
    ShowMapButtons(true);
    mainSceneState = MAINSCENE_STATE::WORLD_MAP;
}

// The windows behind a ready screen: the stage map and the backdrop.
void MainSceneManager::ShowReadyScreen() {
    CloseAllPopup();
    // Shown bottom first: each window shown draws above the ones before it.
    SetActive(goStageBlack, true);
    SetActive(goStageSelect, true);
    SetActive(goReadyToPlay, true);
}

void MainSceneManager::OpenReadyToPlay(const r_stage_info& ref) {
    ShowReadyScreen();
    ShowMapButtons(false);
    const p_stage_info* row = StageRow(ref._stage_id());
    // Without the player's row the stage's own city is shown.
    const int city = row != nullptr ? row->_city_id() : ref._city_id();
    std::vector<r_stage_info> cityStages;
    if (const auto& refs = GameDataManager::Ins().RefStageInfoList)
        for (const r_stage_info& stage : *refs)
            if (stage._city_id() == city) cityStages.push_back(stage);
    if (StageSelectPanel* map = GetStageSelectCtr())
        map->OpenStageSelect(cityStages);
    else
        Missing("stage map", "OpenStageSelect");
    if (ReadyToPlayPanel* ready = GetReadyToPlayCtr())
        ready->OpenReadyToPlay(ref, row);
    else
        Missing("ready screen", "OpenReadyToPlay");
    mainSceneState = MAINSCENE_STATE::OPEN_READY_TO_PLAY;
}

// Used when the player taps a stage icon. It neither refills the stage map nor hides the map
// buttons; Dispatch hides them before the call. The row pointer leads into icon and is good only
// while that object lives.
void MainSceneManager::OpenReadyToPlay(const StageIconRows& icon) {
    ShowReadyScreen();
    if (ReadyToPlayPanel* ready = GetReadyToPlayCtr())
        ready->OpenReadyToPlay(icon.stage, icon.row ? &*icon.row : nullptr);
    else
        Missing("ready screen", "OpenReadyToPlay");
    mainSceneState = MAINSCENE_STATE::OPEN_READY_TO_PLAY;
}

void MainSceneManager::SetMyCharacter() {
    const auto& characters = GameDataManager::Ins().PlayerCharacterInfoList;
    // Takes the getter of one of the three selection columns and returns the first character whose
    // value is 1. No list and no selected character both give null, which show turns into picture
    // 0.
    auto selected = [&](int (p_character_info::*flag)() const) -> const p_character_info* {
        if (!characters) return nullptr;
        for (const p_character_info& row : *characters)
            if ((row.*flag)() == 1) return &row;
        return nullptr;
    };
    auto show = [](ui::Sprite* sprite, const p_character_info* row) {
        if (sprite == nullptr) return;
        const int id = row != nullptr ? row->_character_id() : 0;
        const std::string atlas =
            Links().largeCharacterAtlas ? Links().largeCharacterAtlas(id) : std::string();
        // An empty atlas name leaves the sprite on its present atlas. The size is fitted after
        // atlas and picture are set, as it depends on them.
        if (!atlas.empty()) sprite->SetAtlas(atlas);
        sprite->SetSpriteName(std::to_string(id));
        sprite->MakePixelPerfect();
    };
    show(mySubCharacter1.Get(), selected(&p_character_info::_is_select_sub1));
    // Companions are drawn at 80 percent. The scale is a fixed value and not a factor on the old
    // one, so repeated calls do not shrink them further.
    if (ui::Sprite* sub = mySubCharacter1.Get()) sub->GetGameObject().SetLocalScale({0.8f, 0.8f, 0});
    show(mySubCharacter2.Get(), selected(&p_character_info::_is_select_sub2));
    if (ui::Sprite* sub = mySubCharacter2.Get()) sub->GetGameObject().SetLocalScale({0.8f, 0.8f, 0});
    // With no main character the empty-slot picture stands in.
    show(myCharacter.Get(), selected(&p_character_info::_is_select));
    // The old tween is stopped before a new one starts; otherwise two endless tweens would pull at
    // the same object.
    CharacterTweener.Kill();
    if (ui::Sprite* main = myCharacter.Get()) {
        GameObject& go = main->GetGameObject();
        const engine::Vector3 from = go.LocalScale();
        // Makes the avatar breathe: the height goes to 105 percent in half a second and back again
        // without end, while the width stays. From a height of 1.0 it swings between 1.0 and 1.05.
        CharacterTweener =
            ui::ScaleTo(go, {from.x, 1.05f * from.y, 0}, 0.5f).SetLoops(-1, ui::LoopType::PingPong);
    }
}

void MainSceneManager::CheckGachaTutorialEnd() {
    const p_info* player = GameDataManager::Ins().PlayerInfo.get();
    GameObject* button = goAttendanceButton.Get();
    if (button == nullptr) return;
    if (ui::Widget* sprite = button->Get<ui::Sprite>())
        sprite->SetAlpha(player != nullptr && player->_tutorial() > 2 ? 1.0f : 0.0f);
}

void MainSceneManager::LoadNaverWidget(bool isTutorial, bool isButtonPush) {
    ShowWebview(isTutorial, isButtonPush);
}

MainScenePanelTable& MainScenePanelTable::Installed() {
    // One table for the whole program, created empty on first use. Links and sender readers
    // installed in it are visible to both the start-up and the event code, and entries nobody
    // installed stay empty, which is why they are tested before each call.
    static MainScenePanelTable table;
    return table;
}

}  // namespace volix
