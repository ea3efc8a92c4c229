/*
 * Sets up the play scene's board controller, prepares each stage and keeps its countdown honest
 * across focus changes and popups. Creation loads templates and fills the effect pools; Init then
 * starts a routine that converts the stage map, resets the counters, builds the tiles and deals
 * them. While the app has focus, a second routine keeps sampling the time, and the last sample
 * decides how much absence is charged on return. The stage clock and the revival clock share one
 * handle, TimeRoutine, so it is stopped before another clock is stored there.
 */
#include "board/TileManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "board/MapLoader.h"
#include "board/TileKinds.h"
#include "board/TileManagerInternal.h"
#include "core/EventManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace volix {

namespace board_detail {

bool GameOver() {
    return GameData::GetInstance().playState == PLAY_STATE::GAME_OVER;
}

// Rounds to one decimal and inserts commas from the point leftwards, so 12345.5 gives "12,345.5".
// The minus sign is left out of the digit count, so -123 becomes "-123.0" and not "-,123.0". A
// small negative such as -0.04 rounds to "-0.0", which is turned into "0.0".
std::string FormatN1(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    std::string text(buffer);
    const bool negative = !text.empty() && text[0] == '-';
    const size_t digitsStart = negative ? 1 : 0;
    size_t point = text.find('.');
    if (point == std::string::npos) point = text.size();
    for (size_t i = point; i > digitsStart + 3; i -= 3) text.insert(i - 3, ",");
    if (text == "-0.0") text = "0.0";
    return text;
}

}  // namespace board_detail

using namespace board_detail;

namespace {

// The cast drops any fraction instead of rounding: 41.9 gives "41".
std::string NumberText(float wholeNumber) {
    return std::to_string(static_cast<long>(wholeNumber));
}

}  // namespace

// ---- life cycle ----

void TileManager::OnCreate() {
    // The play scene's layout gives the board root its own children; a bare board makes one.
    if (m_RootMap == nullptr) m_RootMap = GetGameObject().Find("2_Map");
    if (m_RootMap == nullptr) {
        m_RootMap = &GetGameObject().AddChild("2_Map");
        m_RootMap->AddChild("WallBG").SetActive(false);
    }
    widgets.FindAtCreation(GetEngine(), *this);
    m_Algorithm = &SachunsungAI::GetInstance();
    if (!m_PrefabTile) m_PrefabTile = ui::Prefab::Load("PF_Tile");
    if (!m_PrefabTileTarget) m_PrefabTileTarget = ui::Prefab::Load("PF_TileTarget");
    if (!m_PrefabTileSelector) m_PrefabTileSelector = ui::Prefab::Load("PF_TileSelector");
    if (!m_PrefabComboTileSelector) m_PrefabComboTileSelector = ui::Prefab::Load("PF_ComboTileSelector");
    // The effect root and the templates come before the pools below, which are built from them.
    if (m_RootEffect == nullptr) m_RootEffect = &GetGameObject().AddChild("EffectRoot");
    for (auto [prefab, name] : {std::pair{&goTileExploEffect, "PF_TileExploEffect"},
                                {&m_PrefabTileBurstH, "PF_TileBurstH"},
                                {&m_PrefabTileBurstV, "PF_TileBurstV"},
                                {&m_ComboEffect, "PF_ComboEffect"},
                                {&m_AddTimeEffect, "PF_AddTimeEffect"},
                                {&m_PrefabHammerEffect, "PF_HammerEffect"},
                                {&m_PrefabBombSmoke, "PF_BombSmoke"}})
        if (!*prefab) *prefab = ui::Prefab::Load(name);
    // Effects are made ahead and left inactive: ten bursts and ten path-line segments for each of
    // the two hv values.
    for (int i = 0; i < 10; ++i) {
        CreateExplo()->GetGameObject().SetActive(false);
        CreateBurstLinePool(0)->GetGameObject().SetActive(false);
        CreateBurstLinePool(1)->GetGameObject().SetActive(false);
    }
    for (int i = 0; i < 3; ++i) CreateCombo()->GetGameObject().SetActive(false);
    for (int i = 0; i < 4; ++i) CreateHammer()->GetGameObject().SetActive(false);
    CreateBombSmoke();
}

void TileManager::OnStart() {
    RegisterEvent();
    // A board without services still starts; it just has no popup to hand to the widgets.
    widgets.FindAtSceneStart(GetEngine(), services_ != nullptr ? services_->RootPopupInfo() : nullptr);
    missionCombo = 0;
    StopRoutineIfRunning(coroutine);
    coroutine = StartRoutine(CoTimeRegister());
}

void TileManager::OnLateUpdate() {
    widgets.Mirror(*this);
}

void TileManager::RegisterEvent() {
    EventManager::Ins().AddListener(EVENT_TYPE::RESULT_REPLAY_BUTTON, volix::OnEvent::Of(*this));
}

void TileManager::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType == EVENT_TYPE::RESULT_REPLAY_BUTTON) Restart();
}

// A rank replay goes straight to loading the scene. A normal replay first needs a stage id of at
// least 1 and its reference row; if either is missing it returns before LoadScene, though the
// passive items have already been reset.
void TileManager::Restart() {
    Services().SetPassiveItemInit();
    // This must stay a reference: the record made below has to land in the services' own slot,
    // where it outlives this scene's controller.
    std::shared_ptr<g_IntoMainScene>& mainScene = Services().IntoMainScene();
    // The title scene makes the main-scene record; a play scene started without it still replays.
    if (!mainScene) mainScene = std::make_shared<g_IntoMainScene>();
    if (Services().GetIsRankPlay()) {
        mainScene->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::WEEKLY_RANK_STAGE;
    } else {
        const int id = Services().GetSelectStageInfo()._stage_id();
        if (id < 1) return;
        const r_stage_info* row = Services().FindRefStageInfo(id);
        if (row == nullptr) {
            // Without the row the main scene could not reopen the stage: the result panel stays.
            engine::LogError("replay: no reference stage row for stage " + std::to_string(id));
            return;
        }
        refStageInfo = *row;
        auto retry = std::make_shared<g_IntoMainScene>();
        mainScene->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::NORMAL;
        retry->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::NORMAL;
        retry->RefStageInfoForOpenNextStage = refStageInfo;
        Services().IntoRetry() = std::move(retry);
    }
    GetEngine().LoadScene("MainScene");
}

void TileManager::ClickButtonClose() {
    Post(EVENT_TYPE::RESULT_EXIT_BUTTON);
}

// Both clocks are sampled together because TimeReInit subtracts one interval from the other.
// Stopping this routine freezes the last pair of samples as the start of the absence.
Routine TileManager::CoTimeRegister() {
    for (;;) {
        outFocusTime = GetEngine().GetClock().UtcNow();
        outFocusRealtime_ = GetEngine().GetTime().realtimeSinceStartup;
        co_await Seconds(1.5);
    }
}

void TileManager::OnAppFocus(bool focus) {
    if (GameOver() || isNowPause) return;
    if (focus) {
        // A focus event without a loss before it is ignored, so the same absence is not charged
        // twice.
        if (bFocus) return;
        inFocusTime = GetEngine().GetClock().UtcNow();
        bFocus = true;
        // The charge is worked out before the sampling routine restarts, since its first step
        // overwrites outFocusTime and outFocusRealtime_.
        TimeReInit();
        StopRoutineIfRunning(coroutine);
        coroutine = StartRoutine(CoTimeRegister());
    } else {
        StopRoutineIfRunning(coroutine);
        coroutine = engine::RoutineHandle();
        bFocus = false;
    }
}

void TileManager::TimeReInit() {
    if (gameStart || !isTimerStart || !bStartAniEnd) return;
    // Only the time the frame loop did not run is charged: a desktop keeps ticking while unfocused,
    // and the clock has already counted those frames.
    const double away = std::chrono::duration<double>(inFocusTime - outFocusTime).count();
    const double ticked = GetEngine().GetTime().realtimeSinceStartup - outFocusRealtime_;
    // If the last sample was 1 s before the loss and the app then stood still for 30 s, away is
    // 31, ticked is 1 and the charge is 30. If the frames kept running, both are 31 and nothing is
    // charged. The floor at 0 keeps a system clock that was set back from adding time.
    const float charge = static_cast<float>(std::max(0.0, away - ticked));
    if (isRevival) {
        revivalFloat -= charge;
    } else {
        timeFloat -= charge;
    }
    // The old clock is stopped first; otherwise two routines would run down the same countdown.
    StopRoutineIfRunning(TimeRoutine);
    TimeRoutine = StartRoutine(isRevival ? CoTimerForRevival() : Timer());
}

void TileManager::PopupOnOff(bool OnOff) {
    if (!GameOver()) widgets.ShowPopupOffButton(true);
    if (!TimeRoutine.Status()) return;
    popupInfoActive = OnOff;
    widgets.ShowPopupInfo(OnOff);
    if (OnOff) {
        StopRoutineIfRunning(TimeRoutine);
    } else if (!TimeRoutine.IsRunning() && !GameOver()) {
        // A close without an open, or after the stage has ended, starts no second clock. During a
        // revival the running clock is the revival countdown: the stage clock would end at once.
        TimeRoutine = StartRoutine(isRevival ? CoTimerForRevival() : Timer());
    }
}

void TileManager::Init() {
    const r_stage_info& stage = Services().GetSelectStageInfo();
    // Set before StartEffecter runs, because InitValue copies this limit into comboTime.
    comboTimeLimit = Services().IsEasyComboItemActive() ? 5.0f : 1.5f;
    if (Services().IsEasyComboItemActive() || Services().IsEasyModeItemActive() ||
        Services().IsPointAddItemActive() || Services().IsTimeAddItemActive())
        Services().SetMissionProgress(6401014, 1, nullptr);
    stage_id = stage._stage_id();
    nowStage = stage._stage_name();
    Services().SetCurrentStageName(nowStage);
    // Skill rolls draw from one generator per stage, seeded once, so two rolls never repeat each other.
    skillRandom_.Seed(GetEngine().GetRandom().NextUInt());
    StartRoutine(StartEffecter());
}

// The order matters: the tiles are built from the converted map, and the deal shuffles the tiles
// that were built.
Routine TileManager::StartEffecter() {
    co_await initProccess();
    CreateTile();
    onBtnShuffle();
    if (Services().TutorialState() != 0) {
        // A tutorial hides the board root's children from index 5 on and leaves the first five as
        // they are.
        for (size_t i = 5; i < m_RootMap->ChildCount(); ++i) m_RootMap->Child(i)->SetActive(false);
    }
}

Routine TileManager::initProccess() {
    Services().SoundInit();
    Services().ClearRetry();
    Services().PlayBGM(BGM_PLAY, Services().BgmOnOff());
    const r_stage_info& stage = Services().GetSelectStageInfo();
    co_await MapLoader::Instance().ConvertMapFormTextFormat(stage._map_info(), stage._block_count(),
                                                            Services().GetIsRankPlay(),
                                                            Services().IsEasyModeItemActive());
    QuestTileNo.clear();
    timeFloat = 0.0f;
    m_LabelTimeCount = "0.0";
    StopRoutineIfRunning(TimeRoutine);
    // While this is true, TimeReInit charges nothing, and PauseCloseTile passes it on as the
    // instant flag.
    gameStart = true;
    InitValue();
    m_Algorithm = &SachunsungAI::GetInstance();
    m_Algorithm->InitMapSize(kRows, kCols);
    isNowHurryUp = false;
    isNow6SecondReamin = false;
}

void TileManager::InitValue() {
    m_nShuffleCount = 0;
    m_nRemainCount = 0;
    m_nBreakableCount = 0;
    isUnlocked = false;
    m_bPlayGame = true;
    isItemBreakable = true;
    maxComboInThisGame = 1;
    comboTime = comboTimeLimit;
    comboCount = 0;
    UnSelectedTile();
}

void TileManager::StartOn() {
    // Opens one of the conditions in TimeReInit: before this, time away is not charged.
    bStartAniEnd = true;
    Services().ButtonsColliderSetting(true);
    Services().RegistBackButton();
}

// Empty cells and tiles that are not removable are skipped. PauseOpenTile uses the same filter, so
// it turns back the tiles closed here.
void TileManager::PauseCloseTile() {
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr && tile->m_bRemovable && !TileKinds::IsGoalKind(tile->m_nType))
                tile->StartRoutine(tile->CoTileClose(gameStart));
}

void TileManager::PauseOpenTile() {
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr && tile->m_bRemovable && !TileKinds::IsGoalKind(tile->m_nType))
                StartRoutine(tile->CoTileOpen());
}

// The handle itself is not cleared, which is why OnAppFocus assigns an empty one after stopping.
void TileManager::StopRoutineIfRunning(engine::RoutineHandle& handle) {
    if (handle.IsRunning()) StopRoutine(handle);
}

// Draws from the engine's shared generator, not from the per-stage skillRandom_.
int TileManager::RandomBelow(int n) {
    return GetEngine().GetRandom().Range(0, n);
}

// Waits on service callbacks are numbered slots of the controller: a routine's co_await may hold only
// trivially destructible captures (GCC 12 destroys a lambda temporary of a co_await twice).
int TileManager::NewWait() {
    // The new slot is appended and its index returned, so the first wait is 0 and the next is 1.
    waitsDone_.push_back(false);
    return static_cast<int>(waitsDone_.size()) - 1;
}

// The callback may arrive after the controller is gone; the handle then yields null and nothing is
// written. It keeps the slot's index and not a reference, because a later NewWait can reallocate
// the vector.
std::function<void()> TileManager::WaitCallback(int wait) {
    engine::Handle<TileManager> self(this);
    return [self, wait] {
        if (TileManager* manager = self.Get()) manager->waitsDone_[static_cast<size_t>(wait)] = true;
    };
}

bool TileManager::WaitDone(int wait) const {
    return waitsDone_[static_cast<size_t>(wait)];
}

void TileManager::Post(EVENT_TYPE type) {
    EventManager::Ins().PostNotification(type, this);
}

void TileManager::ShowRemainCount() {
    m_LabelRemainCount = NumberText(m_nRemainCount);
}

}  // namespace volix
