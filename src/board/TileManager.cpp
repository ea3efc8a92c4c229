#include "board/TileManager.h"

#include <chrono>
#include <cstdio>

#include "board/MapLoader.h"
#include "board/MapText.h"
#include "board/ShuffleRules.h"
#include "board/TileKinds.h"
#include "core/EventManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "services/EffectManager.h"
#include "ui/Atlas.h"
#include "ui/Controls.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"

namespace volix {
namespace {

using engine::NextFrame;
using engine::RealSeconds;
using engine::Routine;
using engine::Seconds;
using engine::Until;
using PLAY_STATE = GameState::PLAY_STATE;

constexpr int kRows = Constants::kMAX_ROW;
constexpr int kCols = Constants::kMAX_COL;

bool GameOver() {
    return GameData::GetInstance().playState == PLAY_STATE::GAME_OVER;
}

// Numeric format "N1": one decimal place with digit grouping.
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

std::string NumberText(float wholeNumber) {
    return std::to_string(static_cast<long>(wholeNumber));
}

}  // namespace

// ---- life cycle ----

void TileManager::OnCreate() {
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
    if (m_RootEffect == nullptr) m_RootEffect = &GetGameObject().AddChild("EffectRoot");
    for (auto [prefab, name] : {std::pair{&goTileExploEffect, "PF_TileExploEffect"},
                                {&m_PrefabTileBurstH, "PF_TileBurstH"},
                                {&m_PrefabTileBurstV, "PF_TileBurstV"},
                                {&m_ComboEffect, "PF_ComboEffect"},
                                {&m_AddTimeEffect, "PF_AddTimeEffect"},
                                {&m_PrefabHammerEffect, "PF_HammerEffect"},
                                {&m_PrefabBombSmoke, "PF_BombSmoke"}})
        if (!*prefab) *prefab = ui::Prefab::Load(name);
    for (int i = 0; i < 10; ++i) {
        CreateExplo()->GetGameObject().SetActive(false);
        CreateBurstLinePool(0)->GetGameObject().SetActive(false);
        CreateBurstLinePool(1)->GetGameObject().SetActive(false);
    }
    for (int i = 0; i < 3; ++i) CreateCombo()->GetGameObject().SetActive(false);
    for (int i = 0; i < 4; ++i) CreateHammer()->GetGameObject().SetActive(false);
    CreateBombSmoke();
}

TileExploEffect* TileManager::CreateExplo() {
    engine::GameObject& object = CopyEffectTemplate(goTileExploEffect, *m_RootEffect, "TileExploEffect");
    TileExploEffect* effect = &object.Add<TileExploEffect>();
    exploPoolList.push_back(effect);
    return effect;
}

BurstLine* TileManager::CreateBurstLinePool(int hv) {
    const bool vertical = hv != 0;
    engine::GameObject& object = CopyEffectTemplate(vertical ? m_PrefabTileBurstV : m_PrefabTileBurstH,
                                                    *m_RootEffect, vertical ? "BurstV" : "BurstH");
    object.SetLocalPosition({0, 0, 0});
    object.SetLocalScale({1, 1, 1});
    object.SetLocalRotation(0);
    BurstLine* line = object.Get<BurstLine>();
    if (line == nullptr) line = &object.Add<BurstLine>();
    burstLineList[vertical ? 1 : 0].push_back(line);
    return line;
}

ComboEffect* TileManager::CreateCombo() {
    engine::GameObject& object = CopyEffectTemplate(m_ComboEffect, *m_RootEffect, "ComboEffect");
    if (!m_ComboEffect)
        for (const char* child : {"Text", "Number1", "Number2", "Number3"}) object.AddChild(child);
    ComboEffect* effect = object.Get<ComboEffect>();
    if (effect == nullptr) effect = &object.Add<ComboEffect>();
    comboEffectList.push_back(effect);
    return effect;
}

HammerEffect* TileManager::CreateHammer() {
    engine::GameObject& object = CopyEffectTemplate(m_PrefabHammerEffect, *m_RootEffect, "HammerEffect");
    HammerEffect* effect = &object.Add<HammerEffect>();
    hammerPoolList.push_back(effect);
    return effect;
}

void TileManager::CreateBombSmoke() {
    engine::GameObject& object = CopyEffectTemplate(m_PrefabBombSmoke, *m_RootEffect, "BombSmoke");
    ui::Sprite* smoke = object.Get<ui::Sprite>();
    goBombSmoke = smoke != nullptr ? smoke : &object.Add<ui::Sprite>();
    object.SetActive(false);
}

// Each pool hands out its first idle member, growing by one when every member is busy.
TileExploEffect* TileManager::ExploEffectPool() {
    for (TileExploEffect* effect : exploPoolList)
        if (!effect->GetGameObject().ActiveSelf()) {
            effect->GetGameObject().SetActive(true);
            return effect;
        }
    return CreateExplo();
}

BurstLine* TileManager::BurstLinePool(int hv) {
    for (BurstLine* line : burstLineList[static_cast<size_t>(hv)])
        if (!line->GetGameObject().ActiveSelf()) {
            line->GetGameObject().SetActive(true);
            return line;
        }
    return CreateBurstLinePool(hv);
}

ComboEffect* TileManager::ComboEffectPool() {
    for (ComboEffect* effect : comboEffectList)
        if (!effect->GetGameObject().ActiveSelf()) {
            effect->GetGameObject().SetActive(true);
            return effect;
        }
    return CreateCombo();
}

HammerEffect* TileManager::HammerEffectPool() {
    for (HammerEffect* effect : hammerPoolList)
        if (!effect->GetGameObject().ActiveSelf()) return effect;
    HammerEffect* effect = CreateHammer();
    effect->GetGameObject().SetActive(false);
    return effect;
}

void TileManager::CreateBurstLine(const std::vector<Coord>& path) {
    for (const Coord& step : path) {
        if (step.dir == -1) continue;
        const bool vertical = step.dir == static_cast<int>(kDIRECTION::NORTH) ||
                              step.dir == static_cast<int>(kDIRECTION::SOUTH);
        BurstLinePool(vertical ? 1 : 0)->Init(step);
    }
}

void TileManager::ExplosionEffect(TileInfo* info, TileInfo* info2) {
    if (info == nullptr) return;
    const bool combo = comboCount > 0;
    engine::GameObject* parent = info->GetGameObject().Parent();
    for (TileInfo* tile : {info, info2}) {
        if (tile == nullptr || tile->m_nHealth > 0) continue;
        TileExploEffect* effect = ExploEffectPool();
        engine::GameObject& object = effect->GetGameObject();
        if (parent != nullptr) object.SetParent(parent);
        object.SetWorldPosition(tile->GetGameObject().WorldPosition());
        object.SetLocalScale({1, 1, 1});
        effect->isCombo = combo;
        effect->StartRoutine(effect->Effect());
    }
}

void TileManager::ExplosionEffectForTutorial(TileInfo* info, TileInfo* info2) {
    if (info == nullptr) return;
    engine::GameObject* parent = info->GetGameObject().Parent();
    if (parent == nullptr) return;
    for (TileInfo* tile : {info, info2}) {
        if (tile == nullptr) continue;
        engine::GameObject& object = CopyEffectTemplate(goTileExploEffect, *parent, "TileExploEffect");
        object.SetWorldPosition(tile->GetGameObject().WorldPosition());
        object.SetLocalScale({1, 1, 1});
        TileExploEffect& effect = object.Add<TileExploEffect>();
        effect.isCombo = comboCount > 0;
        effect.StartRoutine(effect.Effect());
        ++lessonEffects;
    }
}

Routine TileManager::SeventhComboEffecter(engine::GameObject* aTile) {
    const auto p = aTile->LocalPosition();
    co_await Seconds(0.05);
    engine::GameObject& badge = CopyEffectTemplate(m_AddTimeEffect, *m_RootEffect, "AddTimeEffect");
    badge.SetLocalPosition({p.x + 20, p.y + 50, 0});
    badge.SetLocalRotation(0);
    badge.SetLocalScale({0.6f, 0.6f, 0.6f});
    if (badge.Get<ComboEffect>() == nullptr) badge.Add<ComboEffect>();
    ++addTimeBadges;
}

void TileManager::OnStart() {
    RegisterEvent();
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

void TileManager::Restart() {
    Services().SetPassiveItemInit();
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
        if (bFocus) return;
        inFocusTime = GetEngine().GetClock().UtcNow();
        bFocus = true;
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
    const float charge = static_cast<float>(std::max(0.0, away - ticked));
    if (isRevival) {
        revivalFloat -= charge;
    } else {
        timeFloat -= charge;
    }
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

Routine TileManager::StartEffecter() {
    co_await initProccess();
    CreateTile();
    onBtnShuffle();
    if (Services().TutorialState() != 0) {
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
    bStartAniEnd = true;
    Services().ButtonsColliderSetting(true);
    Services().RegistBackButton();
}

void TileManager::PauseCloseTile() {
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr && tile->m_bRemovable && !(tile->m_nType >= 500 && tile->m_nType <= 799))
                tile->StartRoutine(tile->CoTileClose(gameStart));
}

void TileManager::PauseOpenTile() {
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr && tile->m_bRemovable && !(tile->m_nType >= 500 && tile->m_nType <= 799))
                StartRoutine(tile->CoTileOpen());
}

void TileManager::StopRoutineIfRunning(engine::RoutineHandle& handle) {
    if (handle.IsRunning()) StopRoutine(handle);
}

int TileManager::RandomBelow(int n) {
    return GetEngine().GetRandom().Range(0, n);
}

// Waits on service callbacks are numbered slots of the controller: a routine's co_await may hold only
// trivially destructible captures (GCC 12 destroys a lambda temporary of a co_await twice).
int TileManager::NewWait() {
    waitsDone_.push_back(false);
    return static_cast<int>(waitsDone_.size()) - 1;
}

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

// ---- board build ----

void TileManager::CreateTile() {
    questTileList.clear();
    BuildBoard(*m_RootMap, false);
}

void TileManager::CreateTileForTutorial(engine::GameObject* aRootObject) {
    BuildBoard(*aRootObject, true);
}

void TileManager::BuildBoard(engine::GameObject& root, bool lesson) {
    for (auto& row : m_ArrMap) row.fill(nullptr);
    int depth = 0;
    int icons = 0;
    TileGrid& grid = MapLoader::Instance().m_MapArray;
    ItemOptionFlags& flags = Services().OptionFlags();
    // An atlas that cannot be read leaves the template's own, so the board still shows its tiles.
    m_TileAtlas = Services().GetTileAtlas();
    if (!m_TileAtlas.empty() && !ui::AtlasLibrary::Get(m_TileAtlas)) m_TileAtlas.clear();
    MakeSelectors();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            auto& tile = grid[r][c];
            if (!tile) {
                m_Algorithm->SetMoveAble(r, c, true);
                continue;
            }
            if (lesson) tile->m_bIsTutorial = true;
            engine::GameObject& object =
                m_PrefabTile ? ui::Instantiate(*m_PrefabTile, &root) : root.AddChild("");
            object.SetName(std::to_string(r) + "-" + std::to_string(c));
            object.SetLocalPosition(
                {static_cast<float>(Constants::TileX(c)), static_cast<float>(Constants::TileY(r)), 0});
            TileInfo& view = object.Add<TileInfo>();
            tiles_.push_back(&view);
            view.Init(*tile, m_TileAtlas);
            if (tile->m_nType == Constants::kTILE_WALL) isWall = true;
            view.SetDepth(depth);
            if (lesson) {
                BindTouch(view, "onBtnSelectedTileTest1Tutorial", "onBtnSelectedTileTest2Tutorial");
            } else {
                BindTouch(view, "onBtnSelectedTileTest1", "onBtnSelectedTileTest2");
            }
            if (view.m_bRemovable) {
                m_nRemainCount += 1;
                if (TileKinds::IsBreakableKind(view.m_nType)) m_nBreakableCount += 1;
                const int code = view.m_nType;
                if (TileKinds::IsLetter(code)) {
                    view.QuestOff();
                    questTileList.push_back(&view);
                    flags.isAlphabet = true;
                } else if (code == Constants::kTILE_BLIND) {
                    blindTileList.push_back(&view);
                    if (!lesson) flags.isBlind = true;
                } else if (code == Constants::kTILE_UNKNOWN) {
                    flags.isQuestion = true;
                } else if (TileKinds::IsBomb(code)) {
                    bombTileList.push_back(&view);
                    if (!lesson) flags.isBomb = true;
                } else if (TileKinds::IsGerm(code)) {
                    germTileList.push_back(&view);
                    if (!lesson) flags.isGerm = true;
                } else if (TileKinds::IsBowl(code)) {
                    bowlTileList.push_back(&view);
                }
            } else if (auto* feedback = object.Get<ui::ButtonScale>()) {
                feedback->SetEnabled(false);
            }
            if (tile->m_nType == Constants::kTILE_QUEST_V &&
                std::find(QuestTileNo.begin(), QuestTileNo.end(), tile->m_nNo) == QuestTileNo.end()) {
                QuestTileNo.push_back(tile->m_nNo);
                ++targetTileCount;
                widgets.MakeTargetIcon(m_PrefabTileTarget.get(), tile->m_nNo, icons++, m_TileAtlas);
            }
            m_Algorithm->SetMoveAble(r, c, false);
            m_ArrMap[r][c] = &view;
            depth += 3;
        }
    }
    ShowRemainCount();
    totalTileCount = m_nRemainCount;
    if (isWall) goWallActive = true;
    auto byCode = [](const TileInfo* a, const TileInfo* b) { return a->m_nType < b->m_nType; };
    if (!questTileList.empty()) {
        questIndex = 0;
        std::stable_sort(questTileList.begin(), questTileList.end(), byCode);
        questTileList[0]->QuestOn();
        // A lone letter has no partner to turn up with it.
        if (questTileList.size() > 1) questTileList[1]->QuestOn();
    }
    if (!germTileList.empty()) std::stable_sort(germTileList.begin(), germTileList.end(), byCode);

    std::vector<TileInfo*> faces;
    for (auto& row : m_ArrMap)
        for (TileInfo* view : row)
            if (view != nullptr && view->m_bRemovable && view->m_nNo < 100) faces.push_back(view);
    ShuffleRules::SwapPass(faces, [this](int n) { return RandomBelow(n); });
}

// ---- touch binding and selection markers ----

TileManager::TileHandler TileManager::TouchHandler(std::string_view name) {
    static constexpr std::pair<std::string_view, TileHandler> kHandlers[] = {
        {"onBtnSelectedTileTest1", &TileManager::onBtnSelectedTileTest1},
        {"onBtnSelectedTileTest2", &TileManager::onBtnSelectedTileTest2},
        {"onBtnSelectedTileTest1Tutorial", &TileManager::onBtnSelectedTileTest1Tutorial},
        {"onBtnSelectedTileTest2Tutorial", &TileManager::onBtnSelectedTileTest2Tutorial},
    };
    for (const auto& [key, handler] : kHandlers)
        if (key == name) return handler;
    return nullptr;
}

void TileManager::BindTouch(TileInfo& view, std::string_view onPress, std::string_view onRelease) {
    const TileHandler press = TouchHandler(onPress);
    const TileHandler release = TouchHandler(onRelease);
    if (press == nullptr || release == nullptr) {
        engine::LogError("tile touch: no handler named " +
                         std::string(press == nullptr ? onPress : onRelease));
        return;
    }
    engine::GameObject& object = view.GetGameObject();
    if (object.Get<ui::BoxCollider>() == nullptr) {
        // A view without a template still gets a touch area the size of a tile.
        auto& collider = object.Add<ui::BoxCollider>();
        collider.SetSize(
            {static_cast<float>(Constants::kTILE_WIDTH), static_cast<float>(Constants::kTILE_HEIGHT)});
        collider.SetCenter({-5.8f, 17.0f});
    }
    engine::Handle<TileManager> self(this);
    engine::Handle<TileInfo> tile(&view);
    ui::EventListener::Get(object).onPress = [self, tile, press, release](engine::GameObject&, bool down) {
        TileManager* board = self.Get();
        TileInfo* info = tile.Get();
        if (board == nullptr || info == nullptr || !info->IsShown()) return;
        if (!down) {
            (board->*release)(info);
        } else if (info->touchArea) {
            // The switch counts at once, before the collider mirrors it.
            (board->*press)(info);
        }
    };
}

void TileManager::MakeSelectors() {
    auto make = [this](engine::GameObject*& marker, const std::shared_ptr<const ui::Prefab>& prefab,
                       const char* name) {
        if (marker == nullptr) {
            marker = prefab ? &ui::Instantiate(*prefab, m_RootMap) : &m_RootMap->AddChild(name);
            marker->SetName(name);
            marker->SetActive(false);
        }
        if (auto* sprite = marker->Get<ui::Sprite>(); sprite != nullptr && !m_TileAtlas.empty())
            sprite->SetAtlas(m_TileAtlas);
    };
    make(m_TileSelector, m_PrefabTileSelector, "TileSelector");
    make(comboTileSelector, m_PrefabComboTileSelector, "ComboTileSelector");
}

// The lesson's marker: "TileList_0/TileSelecter" of the lesson under the board root; a lesson
// built elsewhere keeps it beside its tiles.
engine::GameObject* TileManager::LessonSelector(TileInfo* tile) const {
    if (m_RootMap != nullptr && m_RootMap->ChildCount() > 4)
        if (engine::GameObject* marker = m_RootMap->Child(4)->Find("TileList_0/TileSelecter")) return marker;
    engine::GameObject* list = tile->GetGameObject().Parent();
    return list != nullptr ? list->Find("TileSelecter") : nullptr;
}

void TileManager::HideLessonSelectorBeside(TileInfo* tile) {
    engine::GameObject* list = tile != nullptr ? tile->GetGameObject().Parent() : nullptr;
    engine::GameObject* marker = list != nullptr ? list->Find("TileSelecter") : nullptr;
    if (marker != nullptr && marker->ActiveSelf()) marker->SetActive(false);
}

void TileManager::ShowSelector(engine::GameObject* marker, TileInfo* at, engine::Vector3 offset) {
    if (marker == nullptr || m_SelectedTile == nullptr) return;
    marker->SetLocalPosition(at->GetGameObject().LocalPosition() + offset);
    selecterTweener = ui::ScaleFrom(*marker, {1.7f, 1.7f, 1.7f}, 0.07f);
    selecterTweener.SetEase(ui::Ease::CubicIn);
    if (auto* widget = marker->Get<ui::Widget>())
        widget->SetDepth(m_SelectedTile->GetTileBackgroundDepth() + 2);
    marker->SetActive(true);
}

// ---- lesson boards ----

engine::GameObject* TileManager::LessonRoot(TileInfo* tile) {
    engine::GameObject* parent = tile->GetGameObject().Parent();
    return parent != nullptr ? parent->Parent() : nullptr;
}

bool TileManager::IsLesson(engine::GameObject* root, const char* name) {
    return root != nullptr && root->Name() == name;
}

void TileManager::ClickLesson(engine::GameObject* root) {
    if (root == nullptr) return;
    if (TutorialCtrBase* lesson = root->Get<TutorialCtrBase>()) lesson->ClickTutorial(root);
}

void TileManager::PressLessonTile(TileInfo* tile) {
    if (tile != nullptr && tile->touchArea && tile->IsShown()) onBtnSelectedTileTest1Tutorial(tile);
}

void TileManager::ReleaseLessonTile(TileInfo* tile) {
    if (tile != nullptr && tile->IsShown()) onBtnSelectedTileTest2Tutorial(tile);
}

void TileManager::onBtnSelectedTileTest1Tutorial(TileInfo* T) {
    if (GameOver()) return;
    nodes.clear();
    if (isNowShuffle || !T->m_bRemovable) return;
    Services().PlaySFX(SFX_TILE_SELECT);
    if (!T->m_bTouchable) {
        if (T->m_nType == Constants::kTILE_ICE && T->m_TileIce != nullptr) T->m_TileIce->Break();
        return;
    }
    TileInfo* S = m_SelectedTile;
    if (S == nullptr) {
        SelectedTileTest1Tutorial(T);
        if (IsLesson(LessonRoot(T), "PF_Tutorial_5")) ClickLesson(LessonRoot(T));
        return;
    }
    S->touchArea = true;
    if (S->m_nNo != T->m_nNo) {
        UnSelectedTile();
        SelectedTileTest1Tutorial(T);
        return;
    }
    if (S == T) return;
    if (m_Algorithm->FindPath(S->m_nRow, S->m_nCol, T->m_nRow, T->m_nCol, &pathScratch_)) {
        nodes = pathScratch_;
        BurstTileForTutorial(S, T);
        return;
    }
    if (Services().VibOnOff()) Services().Vibrate();
    if (IsLesson(LessonRoot(T), "PF_Tutorial_1")) {
        S->m_bIsTutorial = false;
        T->m_bIsTutorial = false;
        ClickLesson(LessonRoot(T));
        UnSelectedTileForTutorial();
    }
}

void TileManager::onBtnSelectedTileTest2Tutorial(TileInfo* T) {
    if (m_SelectedTile != nullptr && T->m_bRemovable) SelectedTileTest2Tutorial(T);
}

void TileManager::SelectedTileTest2Tutorial(TileInfo* T) {
    // The lesson's own marker stands in for the stage marker; a combo still shows the combo marker.
    engine::GameObject* marker = comboCount <= 0 ? LessonSelector(T) : comboTileSelector;
    SelectedTileTest2With(T, marker, {-5.0f, 30.0f, 0.0f});
}

void TileManager::UnSelectedTileForTutorial() {
    if (TileInfo* S = m_SelectedTile) {
        S->TileScaleInit(S);
        for (engine::GameObject* marker : {m_TileSelector, comboTileSelector})
            if (marker != nullptr) marker->SetLocalScale({1, 1, 1});
        HideLessonSelectorBeside(S);
    }
    if (comboTileSelector != nullptr) comboTileSelector->SetActive(false);
    m_SelectedTile = nullptr;
}

void TileManager::BurstTileForTutorial(TileInfo* info1, TileInfo* info2) {
    Services().PlaySFX(SFX_TILE_BURST);
    if (info1 == nullptr) return;
    engine::GameObject* root = LessonRoot(info1);
    if (TileKinds::IsGerm(info1->m_nType)) {
        HitGermPair(info1, info2);
        if (info1->m_nHealth > 0) {
            StartRoutine(GermShuffle(info1, info2, false));
            UnSelectedTileForTutorial();
            if (IsLesson(root, "PF_Tutorial_7") && root->Get<TutorialCtrBase>() != nullptr &&
                root->Get<TutorialCtrBase>()->mainIndex == 3)
                ClickLesson(root);
            return;
        }
        const bool allDead = std::none_of(germTileList.begin(), germTileList.end(),
                                          [](TileInfo* g) { return g->m_nHealth > 0; });
        if (IsLesson(root, "PF_Tutorial_7") && root->Get<TutorialCtrBase>() != nullptr &&
            root->Get<TutorialCtrBase>()->mainIndex == 6 && allDead) {
            UnSelectedTileForTutorial();
            germTileList.clear();
            ClickLesson(root);
        }
    }
    if (!TileKinds::IsLock(info1->m_nType)) {
        m_nRemainCount -= 2;
        ShowRemainCount();
        if (TileKinds::IsBreakableKind(info1->m_nType)) m_nBreakableCount -= 2;
    }
    if (!info1->m_bIsTutorial && !info2->m_bIsTutorial) {
        m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
        m_Algorithm->SetMoveAble(info2->m_nRow, info2->m_nCol, true);
        DestroyTile(info1, info2);
        return;
    }
    if (IsLesson(root, "PF_Tutorial_1") && root->Get<TutorialCtrBase>() != nullptr &&
        root->Get<TutorialCtrBase>()->mainIndex < 7) {
        info1->m_bIsTutorial = false;
        info2->m_bIsTutorial = false;
        ClickLesson(root);
        UnSelectedTileForTutorial();
        return;
    }
    DestroyTileForTutorial(info1, info2);
    if (TileKinds::IsKey(info1->m_nType) && !isUnlocked) StartRoutine(UnLockForTutorial(info1->m_nType));
    StopRoutineIfRunning(comboCoroutine);
    if (!isItemBonus) {
        comboCoroutine = StartRoutine(comboCheckerForTutorial());
        ComboEffecterForTutorial(info2, comboCount);
    }
    if (IsLesson(root, "PF_Tutorial_1") && m_ScriptTutorialCtr != nullptr &&
        m_ScriptTutorialCtr->mainIndex > 7 && m_nBreakableCount == 0) {
        ClickLesson(root);
    } else if (IsLesson(root, "PF_Tutorial_4") && m_nRemainCount == 2) {
        bowlTileList.clear();
        ClickLesson(root);
    }
    if (TileKinds::IsLetter(info1->m_nType) && TileKinds::IsLetter(info2->m_nType)) {
        NextQuestTile();
        if (IsLesson(root, "PF_Tutorial_8") && info1->m_nType == 604) ClickLesson(root);
    }
}

void TileManager::BurstTileForTutorial(TileInfo* info1, bool sound) {
    if (sound) Services().PlaySFX(SFX_TILE_BURST);
    m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
    ExplosionEffectForTutorial(info1, nullptr);
    info1->DestroyTile();
    HideLessonSelectorBeside(info1);
    if (info1->m_nType == Constants::kTILE_KEY1 && !isUnlocked) StartRoutine(UnLockForTutorial(500));
    engine::GameObject* root = LessonRoot(info1);
    if (IsLesson(root, "PF_Tutorial_2") && m_ScriptTutorialCtr != nullptr &&
        m_ScriptTutorialCtr->mainIndex == 4) {
        engine::GameObject* list = root->Find("TileList_0");
        auto gone = [list](const char* name) {
            engine::GameObject* tile = list != nullptr ? list->Find(name) : nullptr;
            return tile == nullptr || !tile->ActiveInHierarchy();
        };
        if (gone("2-2") && gone("4-2")) ClickLesson(root);
    }
}

void TileManager::DestroyTileForTutorial(TileInfo* info1, TileInfo* info2) {
    // Lesson tiles burst and hide but keep their cells: the lesson script owns the board.
    ExplosionEffectForTutorial(info1, info2);
    info1->DestroyTile();
    info2->DestroyTile();
    HideLessonSelectorBeside(info2);
}

Routine TileManager::UnLockForTutorial(int keyNum) {
    isUnlocked = true;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            TileInfo* tile = m_ArrMap[r][c];
            if (tile == nullptr || !tile->IsShown() ||
                (tile->m_nType != keyNum - 100 && tile->m_nType != keyNum))
                continue;
            BurstTileForTutorial(tile, false);
            co_await NextFrame();
        }
    }
    CheckRemovableCount();
    UnSelectedTile();
}

Routine TileManager::comboCheckerForTutorial() {
    return RunComboWindow(&comboTimeForTutorial, comboTimeLimitForTutorial);
}

void TileManager::ComboEffecterForTutorial(TileInfo* tile, int comboCnt) {
    if (comboCnt < 2 || tile == nullptr) return;
    engine::GameObject* parent = tile->GetGameObject().Parent();
    engine::GameObject* effects = parent != nullptr ? parent->Find("Effect") : nullptr;
    engine::GameObject& object =
        CopyEffectTemplate(m_ComboEffect, effects != nullptr ? *effects : *m_RootEffect, "ComboEffect");
    object.SetLocalPosition(tile->GetGameObject().LocalPosition());
    object.SetLocalRotation(0);
    object.SetLocalScale({1, 1, 1});
    ComboEffect* found = object.Get<ComboEffect>();
    ComboEffect& effect = found != nullptr ? *found : object.Add<ComboEffect>();
    static constexpr float kPlaces[3][3] = {{-20, 0, 0}, {-80, -20, 0}, {-140, -80, -20}};
    LayOutDigits(effect, comboCnt, kPlaces);
    ++lessonEffects;
}

Routine TileManager::RequestBombExplosion(engine::GameObject* root) {
    co_await BombExplosionForTutorial(root);
}

Routine TileManager::BombExplosionForTutorial(engine::GameObject* root) {
    engine::Handle<ui::Sprite> smoke = goBombSmoke;
    ShowBombSmoke(root != nullptr ? *root : *m_RootEffect, 999);
    FadeBombSmoke(0.95f, 2.0f);
    co_await Seconds(2.0);
    FadeBombSmoke(0.0f, 2.0f);
    co_await Seconds(2.0);
    if (smoke) smoke->GetGameObject().SetActive(false);
    bombTileList.clear();
    // The used smoke stays with the lesson board; the stage gets a fresh one.
    CreateBombSmoke();
}

// ---- shuffles ----

bool TileManager::HasShuffleTargets() const {
    for (const auto& row : m_ArrMap)
        for (const TileInfo* tile : row)
            if (tile != nullptr && ShuffleRules::TakesPart(tile->m_nType, tile->m_bRemovable, gameStart))
                return true;
    return false;
}

void TileManager::onBtnShuffle() {
    if (m_nRemainCount != 0 && !beakItem) StartRoutine(StartTileShuffle());
}

void TileManager::onBtnShuffle2() {
    if (!isItemBreakable) return;
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (GameOver() || m_nRemainCount == 0 || Services().PlayerItemCount(ITEM_TYPE::SHUFFLE) < 1) return;
    if (used_shuffle_item_count == 3) {
        ItemCountPopup();
        return;
    }
    ++used_shuffle_item_count;
    Services().UsingItems(ITEM_TYPE::SHUFFLE);
    StartRoutine(StartTileShuffle());
}

Routine TileManager::StartTileShuffle() {
    while (isNowPause) co_await NextFrame();
    isNowShuffle = true;
    Services().SetItemButtonInactive(true);
    if (gameStart) ++dealShuffles_;
    const float shuffleTime = 0.4f;
    float elapsed = 0.0f;
    std::vector<TileInfo*> targets;
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr && ShuffleRules::TakesPart(tile->m_nType, tile->m_bRemovable, gameStart)) {
                targets.push_back(tile);
                tile->TileClose(gameStart);
            }
    if (!targets.empty()) {
        while (elapsed < shuffleTime) {
            ShuffleRules::Exchange(targets, RandomBelow(static_cast<int>(targets.size())), gameStart);
            elapsed += static_cast<float>(GetEngine().GetTime().unscaledDeltaTime);
            co_await NextFrame();
        }
    }
    if (gameStart) {
        CheckRemovableCount();
        co_await NextFrame();
    } else {
        bombTileList.clear();
        blindTileList.clear();
        for (TileInfo* tile : targets) {
            if (TileKinds::IsBomb(tile->m_nType)) bombTileList.push_back(tile);
            if (TileKinds::IsBlind(tile->m_nType)) blindTileList.push_back(tile);
        }
        blindIndex = ShuffleRules::ClampBlindIndex(blindIndex, static_cast<int>(blindTileList.size()));
        co_await GermShuffle();
        CheckRemovableCount();
        co_await NextFrame();
    }
    if (isNowShuffle) co_return;
    co_await FinishDeal(std::move(targets));
}

Routine TileManager::FinishDeal(std::vector<TileInfo*> targets) {
    while (!bStartAniEnd) co_await NextFrame();
    for (TileInfo* tile : targets) tile->TileOpen();
    co_await Seconds(0.5);
    if (gameStart) {
        const int wait = NewWait();
        Services().RunItemOptionInit(WaitCallback(wait));
        co_await Until([this, wait] { return WaitDone(wait); });
        StartTimer();
    }
    if (isItemBonus) co_return;
    co_await Seconds(0.9);
    Post(EVENT_TYPE::USE_ITEM_SHUFFLE_END);
}

// ---- touches and removal ----

void TileManager::PressCell(int row, int col) {
    TileInfo* tile = m_ArrMap[row][col];
    if (tile != nullptr && tile->touchArea && tile->IsShown()) onBtnSelectedTileTest1(tile);
}

void TileManager::ReleaseCell(int row, int col) {
    TileInfo* tile = m_ArrMap[row][col];
    if (tile != nullptr && tile->IsShown()) onBtnSelectedTileTest2(tile);
}

void TileManager::onBtnSelectedTileTest1(TileInfo* T) {
    if (GameOver()) return;
    nodes.clear();
    if (isNowShuffle || !T->m_bRemovable) return;
    const ItemOptionFlags& flags = Services().OptionFlags();
    if (flags.isSeek || flags.isScavenger || flags.isQuestion || flags.isAlphabet) return;
    Services().PlaySFX(SFX_TILE_SELECT);
    if (!T->m_bTouchable) {
        if (T->m_nType == Constants::kTILE_ICE && T->m_TileIce != nullptr) T->m_TileIce->Break();
        return;
    }
    if (TileInfo* S = m_SelectedTile) {
        S->touchArea = true;
        if (S->m_nNo == T->m_nNo) {
            if (S == T) return;
            const bool found =
                m_Algorithm->FindPath(S->m_nRow, S->m_nCol, T->m_nRow, T->m_nCol, &pathScratch_);
            if (found) {
                nodes = pathScratch_;
                BurstTile(S, T);
                CreateBurstLine(nodes);
                CheckRemovableCount();
                UnSelectedTile();
                return;
            }
            if (Services().VibOnOff()) Services().Vibrate();
        }
        UnSelectedTile();
    }
    SelectedTileTest1(T);
}

void TileManager::onBtnSelectedTileTest2(TileInfo* T) {
    if (m_SelectedTile != nullptr && T->m_bRemovable) SelectedTileTest2(T);
}

void TileManager::SelectedTileTest1(TileInfo* T) {
    if (isNowShuffle || !T->m_bRemovable) return;
    selecterTweener.Kill(false);
    T->SetSelectState1();
    if (m_SelectedTile == nullptr) m_SelectedTile = T;
}

void TileManager::SelectedTileTest2(TileInfo* T) {
    SelectedTileTest2With(T, comboCount <= 0 ? m_TileSelector : comboTileSelector, {-10.0f, 32.0f, 0.0f});
}

void TileManager::SelectedTileTest2With(TileInfo* T, engine::GameObject* marker, engine::Vector3 offset) {
    if (isNowShuffle || !T->m_bRemovable) return;
    if (TileInfo* S = m_SelectedTile) {
        T->SetSelectState2();
        ShowSelector(marker, T, offset);
        S->touchArea = false;
    }
    if (beakItem) {
        const int code = T->m_nType;
        if ((code >= 500 && code <= 799) || TileKinds::IsGerm(code)) {
            UnSelectedTile();
        } else {
            engine::Handle<TileManager> self(this);
            StartRoutine(UseBeakItem(T, true, false, [self] {
                if (TileManager* manager = self.Get()) manager->Post(EVENT_TYPE::USE_ITEM_BEAK_END);
            }));
        }
    }
    if (bombItem) {
        StartRoutine(UseBomeItem(T));
        bombItem = false;
    }
}

void TileManager::UnSelectedTile() {
    if (TileInfo* S = m_SelectedTile) {
        S->TileScaleInit(S);
        S->touchArea = true;
        for (engine::GameObject* marker : {m_TileSelector, comboTileSelector})
            if (marker != nullptr) marker->SetLocalScale({1, 1, 1});
    }
    m_SelectedTile = nullptr;
    for (engine::GameObject* marker : {m_TileSelector, comboTileSelector})
        if (marker != nullptr) marker->SetActive(false);
}

void TileManager::HitGermPair(TileInfo* info1, TileInfo* info2) {
    info1->touchArea = false;
    info2->touchArea = false;
    if (info1->tileState == TileInfo::TILE_STATE::HINT) {
        info1->HintOff();
        isHint = false;
        Post(EVENT_TYPE::USE_ITEM_HINT_END);
    }
    info1->AttackGerm();
    info2->AttackGerm();
}

void TileManager::BurstTile(TileInfo* info1, TileInfo* info2) {
    Services().PlaySFX(SFX_TILE_BURST);
    if (info1 == nullptr) return;
    const bool germPair = TileKinds::IsGerm(info1->m_nType);
    if (germPair) {
        HitGermPair(info1, info2);
        StartRoutine(GermShuffle(info1, info2, false));
        if (info1->m_nHealth > 0 && info2->m_nHealth > 0) return;
        if (info1->m_nHealth <= 0) m_nRemainCount -= 1;
        if (info2->m_nHealth <= 0) m_nRemainCount -= 1;
        ShowRemainCount();
    } else if (!TileKinds::IsLock(info1->m_nType)) {
        m_nRemainCount -= 2;
        ShowRemainCount();
        if (TileKinds::IsBreakableKind(info1->m_nType)) m_nBreakableCount -= 2;
    }
    if (m_nBreakableCount == 0) {
        isItemBreakable = false;
        Services().SetItemButtonInactive(false);
    }
    if (info1->m_bIsTutorial || info2->m_bIsTutorial) {
        DestroyTileForTutorial(info1, info2);
        return;
    }
    m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
    m_Algorithm->SetMoveAble(info2->m_nRow, info2->m_nCol, true);
    DestroyTile(info1, info2);
    if (TileKinds::IsLetter(info1->m_nType) && TileKinds::IsLetter(info2->m_nType)) NextQuestTile();
    if (TileKinds::IsKey(info1->m_nType) && !isUnlocked) StartRoutine(UnLock(info1->m_nType));
    StopRoutineIfRunning(comboCoroutine);
    if (isItemBonus) {
        isItemBonus = false;
    } else {
        comboCoroutine = StartRoutine(comboChecker());
        lastPairTile_ = info2;
        ComboEffecter(comboCount);
    }
    if (m_nRemainCount < 1) CheckRemovableCount();
}

void TileManager::BurstTile(TileInfo* info1, bool sound) {
    if (sound) Services().PlaySFX(SFX_TILE_BURST);
    const int code = info1->m_nType;
    if (!TileKinds::IsLock(code)) {
        m_nRemainCount -= 1;
        ShowRemainCount();
        if (TileKinds::IsBreakableKind(code)) m_nBreakableCount -= 1;
    }
    if (m_nBreakableCount == 0) {
        isItemBreakable = false;
        Services().SetItemButtonInactive(false);
    }
    m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
    if (TileKinds::IsBomb(code) && !sound) {
        m_ArrMap[info1->m_nRow][info1->m_nCol] = nullptr;
        info1->DestroyTile();
    } else {
        DestroyTile(info1);
    }
    // A single removal moves the letters on once both tiles of the current pair are gone, so the
    // bomb item cannot skip a pair.
    if (TileKinds::IsLetter(code)) LetterRemoved();
    if (TileKinds::IsKey(code) && !isUnlocked) StartRoutine(UnLock(code));
    CheckRemovableCount();
}

void TileManager::DestroyTile(TileInfo* info, TileInfo* info2) {
    ExplosionEffect(info, info2);
    for (TileInfo* tile : {info, info2}) {
        if (tile->DestroyTile()) {
            isHint = false;
            Post(EVENT_TYPE::USE_ITEM_HINT_END);
        }
        if (m_ArrMap[tile->m_nRow][tile->m_nCol] == tile) m_ArrMap[tile->m_nRow][tile->m_nCol] = nullptr;
    }
}

void TileManager::DestroyTile(TileInfo* info) {
    ExplosionEffect(info, nullptr);
    if (info->DestroyTile()) {
        isHint = false;
        Post(EVENT_TYPE::USE_ITEM_HINT_END);
    }
    if (m_ArrMap[info->m_nRow][info->m_nCol] == info) m_ArrMap[info->m_nRow][info->m_nCol] = nullptr;
}

// ---- special tiles ----

void TileManager::NextQuestTile() {
    ++questIndex;
    const size_t first = 2 * static_cast<size_t>(questIndex);
    if (first < questTileList.size()) {
        questTileList[first]->QuestOn();
        if (first + 1 < questTileList.size()) questTileList[first + 1]->QuestOn();
    }
}

void TileManager::LetterRemoved() {
    for (;;) {
        const size_t first = 2 * static_cast<size_t>(questIndex);
        if (first + 1 >= questTileList.size()) return;
        if (questTileList[first]->IsShown() || questTileList[first + 1]->IsShown()) return;
        NextQuestTile();
    }
}

Routine TileManager::UnLock(int keyNum) {
    isUnlocked = true;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            TileInfo* tile = m_ArrMap[r][c];
            if (tile == nullptr || (tile->m_nType != keyNum - 100 && tile->m_nType != keyNum)) continue;
            BurstTile(tile, false);
            co_await NextFrame();
        }
    }
    CheckRemovableCount();
    UnSelectedTile();
}

Routine TileManager::StartBlindTimer() {
    if (blindTileList.empty()) co_return;
    if (blindIndex < 0 || blindIndex >= static_cast<int>(blindTileList.size())) blindIndex = 0;
    int count = 0;
    bool closed = false;
    blindTileList[blindIndex]->BlindOn();
    co_await Seconds(0.1);
    for (;;) {
        while (isNowPause) co_await Seconds(0.1);
        while (isNowShuffle) co_await Seconds(0.1);
        if (blindTileList.empty()) co_return;
        const int size = static_cast<int>(blindTileList.size());
        if (blindIndex < 0 || blindIndex >= size) blindIndex = 0;
        TileInfo* turn = blindTileList[blindIndex];
        bool pass = turn->m_bIsHintNow;
        if (!pass) {
            ++count;
            if (count >= 7 && !closed && turn->IsShown()) {
                turn->BlindOff();
                closed = true;
            }
            pass = count >= 10;
        }
        bool end = false;
        if (pass) {
            count = 0;
            blindIndex = (blindIndex + 1) % size;
            const int remembered = blindIndex;
            while (!blindTileList[blindIndex]->IsShown()) {
                blindIndex = (blindIndex + 1) % size;
                if (blindIndex == remembered) {
                    end = true;
                    break;
                }
            }
            blindTileList[blindIndex]->BlindOn();
            closed = false;
        }
        if (end) co_return;
        co_await Seconds(0.1);
    }
}

// ---- germs ----

Coord TileManager::GetPosInQuad(int quad) {
    constexpr int halfR = kRows / 2, halfC = kCols / 2;
    int rowLo = 0, rowHi = 0, colLo = 0, colHi = 0;
    switch (quad) {
        case 1:
            rowLo = 1, rowHi = halfR, colLo = 1, colHi = halfC;
            break;
        case 2:
            rowLo = halfR, rowHi = kRows - 1, colLo = 1, colHi = halfC;
            break;
        case 3:
            rowLo = 1, rowHi = halfR, colLo = halfC, colHi = kCols - 1;
            break;
        case 4:
            rowLo = halfR, rowHi = kRows - 1, colLo = halfC, colHi = kCols - 1;
            break;
        default:
            return Coord(0, 0, -1);
    }
    const int row = GetEngine().GetRandom().Range(rowLo, rowHi);
    const int col = GetEngine().GetRandom().Range(colLo, colHi);
    return Coord(row, col, -1);
}

int TileManager::QuadOf(const Coord& c) {
    constexpr int halfR = kRows / 2, halfC = kCols / 2;
    if (c.row < 1 || c.row >= kRows - 1 || c.col < 1 || c.col >= kCols - 1) return 0;
    return (c.row < halfR ? 1 : 2) + (c.col < halfC ? 0 : 2);
}

bool TileManager::FindFreeCellFor(int quad, const Coord* other, Coord& out) {
    std::vector<Coord> free;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const Coord cell(r, c, -1);
            if (m_ArrMap[r][c] != nullptr) continue;
            if (other != nullptr && other->row == r && other->col == c) continue;
            if (quad > 0 && QuadOf(cell) != quad) continue;
            if (quad < 0 && QuadOf(cell) == -quad) continue;  // any quadrant but this one
            free.push_back(cell);
        }
    if (free.empty()) return false;
    out = free[RandomBelow(static_cast<int>(free.size()))];
    return true;
}

void TileManager::FallbackFreeCell(int avoidQuad, const Coord* other, Coord& out) {
    // The drawn quadrant is full: another quadrant first, then any free cell of the board.
    if (FindFreeCellFor(-avoidQuad, other, out) && QuadOf(out) != 0) return;
    FindFreeCellFor(0, other, out);
}

Routine TileManager::GermShuffle(TileInfo* info1, TileInfo* info2, bool totalShuffle) {
    if (!totalShuffle) {
        isNowShuffle = true;
        ++germJumps_;
        co_await RealSeconds(0.2);
    }
    for (TileInfo* germ : {info1, info2})
        if (germ->m_nHealth > 0) ui::ScaleTo(germ->GetGameObject(), {0, 0, 0}, 0.1f);
    co_await RealSeconds(0.1);
    const int randQuad1 = GetEngine().GetRandom().Range(1, 5);
    int randQuad2 = GetEngine().GetRandom().Range(1, 5);
    while (randQuad1 == randQuad2) {
        randQuad2 = GetEngine().GetRandom().Range(1, 5);
        co_await NextFrame();
    }
    const Coord keep1(info1->m_nRow, info1->m_nCol, -1);
    const Coord keep2(info2->m_nRow, info2->m_nCol, -1);
    Coord Pos1 = GetPosInQuad(randQuad1);
    for (int draw = 1; m_ArrMap[Pos1.row][Pos1.col] != nullptr && draw < kGermDrawsPerQuadrant; ++draw) {
        co_await NextFrame();
        Pos1 = GetPosInQuad(randQuad1);
    }
    if (m_ArrMap[Pos1.row][Pos1.col] != nullptr && !FindFreeCellFor(randQuad1, nullptr, Pos1)) {
        Pos1 = keep1;
        FallbackFreeCell(randQuad2, nullptr, Pos1);
    }
    Coord Pos2 = GetPosInQuad(randQuad2);
    auto taken2 = [&] {
        return m_ArrMap[Pos2.row][Pos2.col] != nullptr || (Pos2.row == Pos1.row && Pos2.col == Pos1.col);
    };
    for (int draw = 1; taken2() && draw < kGermDrawsPerQuadrant; ++draw) {
        co_await NextFrame();
        Pos2 = GetPosInQuad(randQuad2);
    }
    if (taken2() && !FindFreeCellFor(randQuad2, &Pos1, Pos2)) {
        Pos2 = keep2;
        FallbackFreeCell(QuadOf(Pos1), &Pos1, Pos2);
    }
    if (info1->m_nHealth > 0) MoveGermPos(info1, Pos1);
    if (info2->m_nHealth > 0) MoveGermPos(info2, Pos2);
    int depth = 3;
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr) {
                tile->SetDepth(depth);
                depth += 3;
            }
    ui::TweenHandle grow = ui::ScaleTo(info1->GetGameObject(), {1, 1, 1}, 0.2f);
    grow.SetEase(ui::Ease::BackOut);
    ui::ScaleTo(info2->GetGameObject(), {1, 1, 1}, 0.2f).SetEase(ui::Ease::BackOut);
    co_await grow;
    if (!totalShuffle) {
        --germJumps_;
        if (germJumps_ == 0) isNowShuffle = false;
        CheckRemovableCount();
    }
    info1->touchArea = true;
    info2->touchArea = true;
    co_await NextFrame();
}

Routine TileManager::GermShuffle() {
    for (size_t i = 0; 2 * i + 1 < germTileList.size(); ++i) {
        if (germTileList[2 * i]->IsShown())
            co_await GermShuffle(germTileList[2 * i], germTileList[2 * i + 1], true);
    }
    co_await NextFrame();
}

void TileManager::MoveGermPos(TileInfo* info, const Coord& pos) {
    if (m_ArrMap[info->m_nRow][info->m_nCol] == info) {
        m_ArrMap[info->m_nRow][info->m_nCol] = nullptr;
        m_Algorithm->SetMoveAble(info->m_nRow, info->m_nCol, true);
    }
    engine::GameObject& object = info->GetGameObject();
    object.SetLocalPosition(
        {static_cast<float>(Constants::TileX(pos.col)), static_cast<float>(Constants::TileY(pos.row)), 0});
    object.SetName(std::to_string(pos.row) + "-" + std::to_string(pos.col));
    info->TileMove(pos);
    m_Algorithm->SetMoveAble(pos.row, pos.col, false);
    m_ArrMap[pos.row][pos.col] = info;
}

// ---- move listing and guide ----

void TileManager::CheckRemovableCount() {
    bool won = false;
    if (!germTileList.empty()) {
        won = std::all_of(germTileList.begin(), germTileList.end(),
                          [](TileInfo* g) { return g->m_nHealth <= 0; });
    } else {
        won = m_nRemainCount == 0;
    }
    if (!won && !bowlTileList.empty())
        won = std::none_of(bowlTileList.begin(), bowlTileList.end(),
                           [](TileInfo* b) { return b->GetGameObject().ActiveInHierarchy(); });
    if (won) {
        StartRoutine(SuccessGameOver());
        return;
    }
    const auto listing =
        ListJoinablePairs([this](int r, int c) { return m_ArrMap[r][c]; }, *m_Algorithm, guidePosition);
    if (listing.sawKey) isUnlocked = false;
    SelectGuidTile();
    if (listing.count > 0) {
        m_LabelRemovableCount = std::to_string(listing.count);
        // A germ jump under way keeps the board held until the germs have landed.
        if (germJumps_ == 0) isNowShuffle = false;
        m_nShuffleCount = 0;
        stuckShuffles_ = 0;
        return;
    }
    ++m_nShuffleCount;
    if (m_nShuffleCount == 3 && isTimerStart) {
        m_nShuffleCount = 0;
        const bool germsHidden =
            std::none_of(germTileList.begin(), germTileList.end(), [](TileInfo* g) { return g->IsShown(); });
        if (germTileList.empty() || germsHidden) {
            isNowShuffle = false;
            isItemBonus = true;
            ItemBeakButtonClick(ITEM_BEAK_USE_TYPE::STUCK);
            if (beakItem) stuckShuffles_ = 0;
            CheckRemovableCount();
            return;
        }
    }
    // A shuffle that cannot move anything, a deal that has tried long enough, or play shuffles that
    // keep finding no pair (a living germ gets no free eraser) are not repeated: the stage goes on
    // with the clock running (the deal starts it) and the stuck rule or the clock ends it.
    if (m_nRemainCount != 0 && !beakItem &&
        (!HasShuffleTargets() || (gameStart && dealShuffles_ >= kMaxDealShuffles) ||
         (!gameStart && stuckShuffles_ >= kMaxStuckShuffles))) {
        isNowShuffle = false;
        // A deal given up leaves the stuck rule of play to count its own listings from zero.
        if (gameStart) m_nShuffleCount = 0;
        return;
    }
    if (!gameStart && m_nRemainCount != 0 && !beakItem) ++stuckShuffles_;
    onBtnShuffle();
}

void TileManager::SelectGuidTile() {
    RestartGuideTile();
    if (m_RootMap->ChildCount() > 1 && !guidePosition.empty())
        guideCoroutine = StartRoutine(GuideTile(guidePosition.front(), false));
}

void TileManager::RestartGuideTile() {
    if (!guideCoroutine.Status()) return;
    StopRoutineIfRunning(guideCoroutine);
    if (tmeTile1 != nullptr && tmeTile2 != nullptr) {
        tmeTile1->GetGameObject().SetLocalScale({1, 1, 1});
        tmeTile2->GetGameObject().SetLocalScale({1, 1, 1});
    }
}

Routine TileManager::GuideTile(m_TileGuidePosition guide, bool isItem) {
    if (isItem) {
        isNowPause = true;
        const int wait = NewWait();
        Services().ItemEffectAnimation(ITEM_TYPE::HINT, WaitCallback(wait));
        co_await Until([this, wait] { return WaitDone(wait); });
        isNowPause = false;
    } else {
        co_await Seconds(Constants::TILE_GUIDE_DELAY);
    }
    LastGuideTile(guide);
}

void TileManager::LastGuideTile(const m_TileGuidePosition& guide) {
    isHint = true;
    tmeTile1 = tmeTile2 = nullptr;
    TileInfo* first = m_ArrMap[guide.row][guide.col];
    TileInfo* second = m_ArrMap[guide.row2][guide.col2];
    if (first == nullptr || second == nullptr) {
        engine::LogInfo("This tile is already Destroyed! : " + std::to_string(guide.row) + "-" +
                        std::to_string(guide.col));
        return;
    }
    tmeTile1 = first;
    tmeTile2 = second;
    first->SetHintState();
    second->SetHintState();
}

// ---- combos ----

Routine TileManager::comboChecker() {
    return RunComboWindow(&comboTime, comboTimeLimit);
}

// The combo count and its window: `window` is the stage's or the lesson's, reset to `limit`.
Routine TileManager::RunComboWindow(float* window, float limit) {
    if (isItemBonus) co_return;
    // A window that ran out on the last step, before its end was noticed, ends that chain now:
    // the new pair starts the next chain at 1 instead of counting nothing.
    if (!(*window > 0.0f)) {
        *window = limit;
        comboCount = 0;
    }
    PlayCounters::ComboWindow counter{*window, comboCount, maxComboInThisGame};
    const int sound = counter.CountPair(limit);
    *window = counter.comboTime;
    comboCount = counter.comboCount;
    maxComboInThisGame = counter.maxComboInThisGame;
    if (sound != 0) Services().PlaySFX(sound);
    for (;;) {
        PlayCounters::ComboWindow step{*window, comboCount, maxComboInThisGame};
        const bool ended = step.Step(limit);
        *window = step.comboTime;
        comboCount = step.comboCount;
        if (ended) co_return;
        co_await Seconds(0.1);
    }
}

void TileManager::LayOutDigits(ComboEffect& effect, int comboCnt, const float (&places)[3][3]) {
    effect.ShowDigits(comboCnt, places);
}

void TileManager::ComboEffecter(int comboCnt) {
    if (isItemBonus) return;
    ComboEffect* effect = ComboEffectPool();
    effect->HideAll();
    if (comboCount < 2) return;
    effect->ShowText();
    static constexpr float kPlaces[3][3] = {{-20, 0, 0}, {-60, -20, 0}, {-100, -60, -20}};
    LayOutDigits(*effect, comboCnt, kPlaces);
    if (lastPairTile_ != nullptr) {
        engine::GameObject& object = effect->GetGameObject();
        object.SetLocalPosition(lastPairTile_->GetGameObject().LocalPosition());
        object.SetLocalRotation(0);
        object.SetLocalScale({1, 1, 1});
    }
    if (comboCount % 7 == 0 && lastPairTile_ != nullptr)
        StartRoutine(SeventhComboEffecter(&lastPairTile_->GetGameObject()));
    if (comboCount % 5 == 0) {
        if (comboCount == 5) ++missionCombo;
        if (isItemBreakable) {
            isItemBonus = true;
            ItemBeakButtonClick(ITEM_BEAK_USE_TYPE::BONUS);
        }
    } else if (comboCount % 7 == 0) {
        isAddtime = true;
    } else {
        Services().BeakItemHintOff();
        Services().StopFeverEffect();
    }
}

// ---- clock and bombs ----

void TileManager::StartTimer() {
    isTimerStart = true;
    const r_stage_info& stage = Services().GetSelectStageInfo();
    timeLimit = stage._stage_clear_time();
    if (Services().IsTimeAddItemActive()) timeLimit += addTime;
    for (const optionClass& option : Services().GetOptionList())
        if (option.option_type == 209) timeLimit += option.option_value;
    engine::LogInfo("첫 제한 시간: " + FormatN1(timeLimit));
    stage_3To2_time = stage._stage_3To2_time();
    stage_2To1_time = stage._stage_2To1_time();
    if (Services().GetIsRankPlay()) {
        goBarStarActive = {false, false, false};
        Services().SetItemButtonInactive(true);
    } else {
        star_3To2_x = stage_3To2_time * 550.0f / timeLimit;
        star_2To1_x = stage_2To1_time * 550.0f / timeLimit + 6.0f;
        goBarStarActive = {true, true, true};
    }
    gameStart = false;
    StopRoutineIfRunning(TimeRoutine);
    timeFloat = timeLimit;
    TimeRoutine = StartRoutine(Timer());
    if (!blindTileList.empty()) {
        blindIndex = 0;
        BlindRoutine = StartRoutine(StartBlindTimer());
    }
}

Routine TileManager::Timer() {
    co_await Seconds(0.1);
    for (;;) {
        while (isNowPause) co_await Seconds(0.1);
        while (isNowShuffle) co_await Seconds(0.7);
        PlayCounters::StageClock clock;
        clock.timeFloat = timeFloat;
        clock.timeLimit = timeLimit;
        clock.stage_3To2_time = stage_3To2_time;
        clock.stage_2To1_time = stage_2To1_time;
        clock.isAddtime = isAddtime;
        clock.isNowHurryUp = isNowHurryUp;
        clock.isNow6SecondReamin = isNow6SecondReamin;
        std::copy(starOn.begin(), starOn.end(), clock.markerOn);
        const auto tick = clock.Step();
        timeFloat = clock.timeFloat;
        isAddtime = clock.isAddtime;
        isNowHurryUp = clock.isNowHurryUp;
        isNow6SecondReamin = clock.isNow6SecondReamin;
        std::copy(clock.markerOn, clock.markerOn + 3, starOn.begin());
        m_LabelTimeCount = FormatN1(timeFloat);
        progressFill = timeLimit > 0 ? timeFloat / timeLimit : 0.0f;
        if (tick.timeOver) {
            m_LabelTimeCount = "0";
            TimeOver();
            co_return;
        }
        if (tick.startHurry) {
            Services().PlaySFX(SFX_HURRYUP);
            Services().HurryEff();
        }
        if (tick.startSixSeconds) Services().StartSixSecondSound(SFX_6SECONDREAMIN);
        for (TileInfo* bomb : std::vector<TileInfo*>(bombTileList)) {
            if (!bomb->IsShown() || !bomb->BombTimer()) continue;
            if (bomb->HintCheck()) {
                isHint = false;
                Post(EVENT_TYPE::USE_ITEM_HINT_END);
            }
            StartRoutine(BombExplosion());
            BurstTile(bomb, false);
        }
        co_await Seconds(0.1);
    }
}

Routine TileManager::BombExplosion() {
    engine::Handle<ui::Sprite> smoke = goBombSmoke;
    ShowBombSmoke(*m_RootEffect, 0);
    FadeBombSmoke(0.95f, 3.0f);
    co_await Seconds(3.0);
    FadeBombSmoke(0.0f, 3.0f);
    co_await Seconds(3.0);
    // One smoke for every bomb: whichever explosion ends first hides it.
    if (smoke) smoke->GetGameObject().SetActive(false);
}

void TileManager::ShowBombSmoke(engine::GameObject& parent, int depth) {
    ui::Sprite* smoke = goBombSmoke.Get();
    if (smoke == nullptr) return;
    engine::GameObject& object = smoke->GetGameObject();
    ui::KillTweens(object);
    object.SetParent(&parent);
    object.SetLocalPosition({0, 0, 0});
    smoke->SetDepth(depth);
    object.SetLocalScale({0, 0, 0});
    object.SetLocalRotation(static_cast<float>(RandomBelow(360)));
    smoke->SetAlpha(1);
    object.SetActive(true);
    ui::ScaleTo(object, {1.75f, 1.75f, 1.75f}, 0.1f);
}

void TileManager::FadeBombSmoke(float alpha, float duration) {
    ui::Sprite* smoke = goBombSmoke.Get();
    if (smoke == nullptr) return;
    // A later explosion takes the smoke over: its fade replaces the one under way.
    bombSmokeFade_.Kill();
    bombSmokeFade_ = ui::AlphaTo(smoke->GetGameObject(), alpha, duration);
}

// ---- items and skills ----

void TileManager::ItemHintButtonClick(ITEM_HINT_USE_TYPE aItemUseType) {
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (GameOver()) return;
    // An empty move list has nothing to show: the hint is neither counted nor consumed.
    if (guidePosition.empty()) return;
    isItemBonus = true;
    if (aItemUseType == ITEM_HINT_USE_TYPE::NORMAL) {
        if (Services().PlayerItemCount(ITEM_TYPE::HINT) <= 0) return;
        if (used_hint_item_count == 3) {
            ItemCountPopup();
            return;
        }
        ++used_hint_item_count;
        Post(EVENT_TYPE::USE_ITEM_HINT);
    }
    RestartGuideTile();
    guideCoroutine = StartRoutine(GuideTile(guidePosition.front(), true));
    AddHintTile(guidePosition.front());
}

void TileManager::AddHintTile(const m_TileGuidePosition& pos) {
    if (TileInfo* first = m_ArrMap[pos.row][pos.col]) m_HintTileList.push_back(first);
    if (TileInfo* second = m_ArrMap[pos.row2][pos.col2]) m_HintTileList.push_back(second);
}

void TileManager::HintTileClear() {
    for (TileInfo* tile : m_HintTileList) tile->HintOff();
    m_HintTileList.clear();
}

void TileManager::ItemCountPopup() {
    engine::Handle<TileManager> self(this);
    Services().ShowMessagePopup("ITEM_COUNT_POPUP", [self] {
        if (TileManager* manager = self.Get()) manager->ItemCountPopupClose();
    });
    GetEngine().GetTime().timeScale = 0;
    PauseCloseTile();
    isItemBonus = false;
}

void TileManager::ItemCountPopupClose() {
    GetEngine().GetTime().timeScale = 1;
    PauseOpenTile();
}

void TileManager::ItemBeakButtonClick(ITEM_BEAK_USE_TYPE aItemUseType) {
    if (!isItemBreakable) return;
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (beakItem || GameOver()) return;
    EVENT_TYPE event = EVENT_TYPE::NONE;
    switch (aItemUseType) {
        case ITEM_BEAK_USE_TYPE::CHARACTER:
            event = EVENT_TYPE::USE_ITEM_BEAK_CHARACTER;
            break;
        case ITEM_BEAK_USE_TYPE::STUCK:
            event = EVENT_TYPE::USE_ITEM_BEAK_STUCK;
            break;
        case ITEM_BEAK_USE_TYPE::BONUS:
            event = EVENT_TYPE::USE_ITEM_BEAK_BONUS;
            break;
        case ITEM_BEAK_USE_TYPE::NORMAL:
            if (Services().PlayerItemCount(ITEM_TYPE::BEAK) <= 0) return;
            if (used_eraser_item_count == 3) {
                ItemCountPopup();
                return;
            }
            ++used_eraser_item_count;
            event = EVENT_TYPE::USE_ITME_BEAK;
            break;
    }
    isItemBonus = true;
    Post(event);
    beakItem = true;
    bombItem = false;
    lb_bomb = "Off";
    lb_destroy = "On";
    UnSelectedTile();
}

Routine TileManager::UseBeakItem(TileInfo* info, bool isEraseNow, bool isHamer,
                                 std::function<void()> onItemUseFinish) {
    (void)isEraseNow;
    co_await NextFrame();
    beakItem = false;
    const m_TileGuidePosition* listed = nullptr;
    for (const auto& pair : guidePosition) {
        if ((pair.row == info->m_nRow && pair.col == info->m_nCol) ||
            (pair.row2 == info->m_nRow && pair.col2 == info->m_nCol)) {
            listed = &pair;
            break;
        }
    }
    if (listed != nullptr) {
        const m_TileGuidePosition pair = *listed;
        TileInfo* first = m_ArrMap[pair.row][pair.col];
        TileInfo* second = m_ArrMap[pair.row2][pair.col2];
        if (first != nullptr && second != nullptr &&
            m_Algorithm->FindPath(pair.row, pair.col, pair.row2, pair.col2, &pathScratch_)) {
            if (isHamer) {
                HammerEffectPool()->SetPos(first->GetGameObject());
                HammerEffectPool()->SetPos(second->GetGameObject());
                co_await RealSeconds(0.05);
            }
            BurstTile(first, second);
        }
    } else {
        TileInfo* partner = nullptr;
        for (int r = 0; r < kRows && partner == nullptr; ++r)
            for (int c = 0; c < kCols && partner == nullptr; ++c) {
                TileInfo* tile = m_ArrMap[r][c];
                if (tile != nullptr && tile->m_nNo == info->m_nNo && (r != info->m_nRow || c != info->m_nCol))
                    partner = tile;
            }
        if (partner != nullptr && m_ArrMap[info->m_nRow][info->m_nCol] == info) {
            if (isHamer) {
                HammerEffectPool()->SetPos(info->GetGameObject());
                HammerEffectPool()->SetPos(partner->GetGameObject());
                co_await RealSeconds(0.05);
            }
            BurstTile(info, partner);
        }
    }
    isItemBonus = false;
    if (!beak3Item) Services().PlaySFX(SFX_ERASER);
    UnSelectedTile();
    if (onItemUseFinish) onItemUseFinish();
    CheckRemovableCount();
}

void TileManager::ItemBeak3ButtonClick() {
    if (!isItemBreakable) return;
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (GameOver() || Services().PlayerItemCount(ITEM_TYPE::BEAK3) <= 0) return;
    if (used_bomb_item_count == 3) {
        ItemCountPopup();
        return;
    }
    ++used_bomb_item_count;
    Post(EVENT_TYPE::USE_ITME_BEAK3);
    StartRoutine(UseBeak3Item(ITEM_BEAK_USE_TYPE::NORMAL));
    UnSelectedTile();
}

std::vector<TileInfo*> TileManager::ListTiles(const std::function<bool(const TileInfo&)>& pick) const {
    std::vector<TileInfo*> list;
    for (const auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr && tile->m_bRemovable && pick(*tile)) list.push_back(tile);
    return list;
}

Routine TileManager::UseBeak3Item(ITEM_BEAK_USE_TYPE aItemUseType) {
    beak3Item = true;
    int pairs = m_nBreakableCount < 4 ? 1 : (m_nBreakableCount < 6 ? 2 : 3);
    if (aItemUseType == ITEM_BEAK_USE_TYPE::CHARACTER) {
        pairs = skillRandom_.Range(1, 3);
        engine::LogInfo("beakCount: " + std::to_string(pairs));
    }
    isNowPause = true;
    const int wait = NewWait();
    Services().ItemEffectAnimation(ITEM_TYPE::BEAK3, WaitCallback(wait));
    co_await Until([this, wait] { return WaitDone(wait); });
    for (int i = 0; i < pairs; ++i) {
        auto list = ListTiles([](const TileInfo& t) {
            return !(t.m_nType >= 500 && t.m_nType <= 799) && !TileKinds::IsGerm(t.m_nType);
        });
        if (list.empty()) {
            Post(EVENT_TYPE::USE_ITEM_BEAK3_END);
            beak3Item = false;
            isNowPause = false;
            co_return;
        }
        isItemBonus = true;
        co_await UseBeakItem(list[RandomBelow(static_cast<int>(list.size()))], true, true, nullptr);
        co_await Seconds(0.05);
    }
    while (isNowShuffle) co_await Seconds(0.5);
    co_await Seconds(0.8);
    Post(EVENT_TYPE::USE_ITEM_BEAK3_END);
    beak3Item = false;
    isNowPause = false;
}

void TileManager::ItemBombButtonClick() {
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (bombItem || Services().BombItemCount() <= 0) return;
    bombItem = true;
    beakItem = false;
    lb_destroy = "Off";
    lb_bomb = "On";
    UnSelectedTile();
}

Routine TileManager::UseBomeItem(TileInfo* info) {
    const int face = info->m_nNo;
    const int row = info->m_nRow, col = info->m_nCol;
    // A germ caught by the bomb dies with it, so the germ win test can still pass.
    if (TileKinds::IsGerm(info->m_nType)) info->m_nHealth = 0;
    BurstTile(info, true);
    co_await Seconds(0.1);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            TileInfo* tile = m_ArrMap[r][c];
            if (tile == nullptr || tile->m_nNo != face || (r == row && c == col)) continue;
            if (TileKinds::IsGerm(tile->m_nType)) tile->m_nHealth = 0;
            BurstTile(tile, true);
            co_await Seconds(0.1);
        }
    CheckRemovableCount();
    UnSelectedTile();
}

Routine TileManager::DestroyQuestionTile() {
    auto list = ListTiles([](const TileInfo& t) { return t.m_nType == Constants::kTILE_UNKNOWN; });
    if (!list.empty()) {
        isItemBonus = true;  // a skill's erase is no combo step
        StartRoutine(UseBeakItem(list[RandomBelow(static_cast<int>(list.size()))], true, false, nullptr));
    }
    co_await Seconds(0.01);
}

Routine TileManager::DestroyAlphabetTile() {
    for (TileInfo* tile : ListTiles([](const TileInfo& t) { return t.m_nType >= 600 && t.m_nType <= 604; })) {
        isItemBonus = true;  // a skill's erase is no combo step
        StartRoutine(UseBeakItem(tile, true, false, nullptr));
    }
    co_await Seconds(0.01);
}

Routine TileManager::DestroyBombTile() {
    auto list = ListTiles([](const TileInfo& t) { return t.m_nType >= 800 && t.m_nType <= 803; });
    if (!list.empty()) {
        isItemBonus = true;  // a skill's erase is no combo step
        StartRoutine(UseBeakItem(list[RandomBelow(static_cast<int>(list.size()))], true, false, nullptr));
    }
    co_await Seconds(0.01);
}

Routine TileManager::DestroyBlindTile() {
    auto list = ListTiles([](const TileInfo& t) { return t.m_nType == Constants::kTILE_BLIND; });
    if (!list.empty()) {
        isItemBonus = true;  // a skill's erase is no combo step
        StartRoutine(UseBeakItem(list[RandomBelow(static_cast<int>(list.size()))], true, false, nullptr));
    }
    co_await Seconds(0.01);
}

Routine TileManager::DestroyOnePair() {
    auto list = ListTiles([](const TileInfo&) { return true; });
    if (!list.empty()) {
        isItemBonus = true;  // a skill's erase is no combo step
        StartRoutine(UseBeakItem(list[RandomBelow(static_cast<int>(list.size()))], true, false, nullptr));
    }
    co_await Seconds(0.01);
}

Routine TileManager::AttackGermTile() {
    auto list = ListTiles([](const TileInfo& t) { return t.m_nType >= 900 && t.m_nType <= 903; });
    if (!list.empty()) {
        TileInfo* germ = list[RandomBelow(static_cast<int>(list.size()))];
        TileInfo* partner = nullptr;
        for (TileInfo* other : germTileList)
            if (other != germ && other->m_nType == germ->m_nType) {
                partner = other;
                break;
            }
        if (partner != nullptr) {
            germ->AttackGerm();
            partner->AttackGerm();
            StartRoutine(GermShuffle(germ, partner, false));
        }
    }
    co_await Seconds(0.01);
}

// ---- stage end ----

void TileManager::TimeOver() {
    GameData::GetInstance().playState = PLAY_STATE::GAME_OVER;
    StopRoutineIfRunning(TimeRoutine);
    StopRoutineIfRunning(BlindRoutine);
    Services().StopSixSecondSound();
    warningEffActive = false;
    StartRoutine(ShowLastTile());
}

Routine TileManager::ShowLastTile() {
    RestartGuideTile();
    if (!guidePosition.empty()) {
        LastGuideTile(guidePosition.front());
        AddHintTile(guidePosition.front());
    }
    co_await Seconds(1.2);
    HintTileClear();
    if (Services().GetIsRankPlay()) {
        LoadFailResult();
    } else {
        Services().PlaySFX(SFX_TIMEOVER);
        PauseCloseTile();
        Services().ShowContinue();
    }
}

void TileManager::LoadFailResult() {
    Services().PlaySFX(SFX_FAIL);
    Services().SetPassiveItemInit();
    targetTileCount = 0;
    widgets.DestroyTargetIcons();
    engine::Handle<TileManager> self(this);
    Services().SetMissionProgress(6401011, missionCombo, [self] {
        TileManager* manager = self.Get();
        if (manager == nullptr) return;
        manager->StartRoutine(manager->SetMissionFinish(0, 0, 0.0f, manager->stage_id));
    });
}

Routine TileManager::SetMissionFinish(int clearScore, int userGetStar, float clearTime, int stageID) {
    co_await NextFrame();
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
    engine::Handle<TileManager> self(this);
    Services().StageFinish(clearScore, userGetStar, clearTime, stageID, CheckRevival(isRevival), [self] {
        TileManager* manager = self.Get();
        if (manager == nullptr) return;
        manager->Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
        manager->result.failed = true;
        manager->Services().InitForFaile(manager->Services().GetSelectStageInfo());
    });
}

void TileManager::ShowGetRevivalPopup() {
    revivalPopupAlpha = 1.0f;
}
void TileManager::CloseGetRevivalPopup() {
    revivalPopupAlpha = 0.0f;
}

void TileManager::TimerForRevival() {
    CloseGetRevivalPopup();
    bStartAniEnd = false;
    engine::Handle<TileManager> self(this);
    Services().PlayReadyBanner([self] {
        if (TileManager* manager = self.Get()) manager->StartOn();
    });
    StopRoutineIfRunning(TimeRoutine);
    TimeRoutine = StartRoutine(CoTimerForRevival());
}

Routine TileManager::CoTimerForRevival() {
    widgets.EnsureBackgroundActive();
    while (!bStartAniEnd) co_await NextFrame();
    PauseOpenTile();
    GameData::GetInstance().playState = PLAY_STATE::PLAY;
    widgets.EnsureBackgroundOpaque();
    if (revivalFloat == 0.0f) revivalFloat = revivalTime;
    PlayCounters::RevivalClock::LightMarkers(revivalFloat, stage_3To2_time, stage_2To1_time, starOn.data());
    if (!blindTileList.empty()) {
        engine::LogInfo("재시작 블라인드");
        blindIndex = 0;
        StopRoutineIfRunning(BlindRoutine);
        BlindRoutine = StartRoutine(StartBlindTimer());
    }
    co_await Seconds(0.1);
    for (;;) {
        while (isNowPause) co_await Seconds(0.1);
        while (isNowShuffle) co_await Seconds(0.7);
        const bool over =
            PlayCounters::RevivalClock::Step(revivalFloat, stage_3To2_time, stage_2To1_time, starOn.data());
        m_LabelTimeCount = FormatN1(revivalFloat);
        progressFill = timeLimit > 0 ? revivalFloat / timeLimit : 0.0f;
        if (over) {
            m_LabelTimeCount = "0";
            TimeOver();
            co_return;
        }
        co_await Seconds(0.1);
    }
}

Routine TileManager::PlaySFX(engine::GameObject* goButton) {
    const engine::Handle<engine::GameObject> button(goButton);
    co_await EffectManager::Ins().ClickButton(goButton, false);
    if (button && button->Name() == "ConfirmButton") TimerForRevival();
}

int TileManager::SetClearScore() {
    const r_stage_info& stage = Services().GetSelectStageInfo();
    return Score::SetClearScore(timeFloat, stage._stage_clear_time(), maxComboInThisGame,
                                MapText::TileCountForEraseEnable(stage._map_info()));
}

int TileManager::ApplyBonus(int aScore) {
    Score::BonusInput input;
    for (const optionClass& option : Services().GetOptionList())
        if (option.option_type == 101) input.scoreOptionPercent = option.option_value;
    input.pointAddBooster = Services().IsPointAddItemActive();
    input.madeCharacters = Services().MadeCharacterCount();
    input.buffs = &Services().RefBuff();
    return Score::ApplyBonus(aScore, input, bonus_rate);
}

Routine TileManager::SuccessGameOver() {
    if (GameOver()) co_return;
    GameData::GetInstance().playState = PLAY_STATE::GAME_OVER;
    Services().StopFeverEffect();
    Services().BeakItemHintOff();
    if (isAddtime && !isRevival) {
        isAddtime = false;
        PlayCounters::StageClock clock;
        clock.timeFloat = timeFloat;
        clock.timeLimit = timeLimit;
        clock.stage_3To2_time = stage_3To2_time;
        clock.stage_2To1_time = stage_2To1_time;
        std::copy(starOn.begin(), starOn.end(), clock.markerOn);
        clock.ApplyTimeBonus();
        timeFloat = clock.timeFloat;
        std::copy(clock.markerOn, clock.markerOn + 3, starOn.begin());
        m_LabelTimeCount = FormatN1(timeFloat);
        if (timeLimit > 0) progressFill = timeFloat / timeLimit;
    }
    StopRoutineIfRunning(TimeRoutine);
    Services().StopSixSecondSound();
    warningEffActive = false;
    while (std::any_of(comboEffectList.begin(), comboEffectList.end(),
                       [](ComboEffect* e) { return e->GetGameObject().ActiveSelf(); }))
        co_await NextFrame();
    Services().PlaySFX(SFX_CLEAR);
    m_LabelRemovableCount = "0";
    targetTileCount = 0;
    widgets.DestroyTargetIcons();
    const r_stage_info& stage = Services().GetSelectStageInfo();
    if (isRevival) timeFloat = revivalFloat;
    // Filled after the revival's time is taken, so a revived clear shows the time it ended with.
    TimeText = FormatN1(timeFloat);
    ResultlabelTitle = nowStage;
    engine::Handle<TileManager> self(this);
    if (Services().GetIsRankPlay()) {
        const int clearScore = SetClearScore();
        const int bonusScore = ApplyBonus(clearScore);
        const float clearTime = timeFloat < 0 ? 0.0f : timeFloat;
        result = {true, false, 0, clearTime, clearScore, bonusScore};
        Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
        Services().WorldRankPlayCheck([self, clearScore, bonusScore, clearTime](int rt) {
            TileManager* manager = self.Get();
            if (manager == nullptr) return;
            BoardServices& services = manager->Services();
            manager->Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
            if (rt == 3 || rt == 0) {
                BoardServices* servicesPtr = &services;
                services.ShowMessagePopup(rt == 3 ? "CHECKING_WORLDRANK" : "WORLDRANK_END",
                                          [servicesPtr] { servicesPtr->ClickMainButton(); });
                return;
            }
            manager->Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
            services.WorldRankPlayFinish(
                clearScore, clearTime, manager->stage_id,
                [self, clearScore, bonusScore, clearTime](int rank) {
                    TileManager* m = self.Get();
                    if (m == nullptr || rank == -1) return;
                    m->Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
                    m->Services().InitForWorldRank(clearScore, bonusScore, clearTime, rank,
                                                   m->Services().GetSelectStageInfo());
                    m->Services().SetMissionProgress(6401011, m->missionCombo, nullptr);
                });
        });
        co_return;
    }
    const auto stars =
        Score::Stars(timeFloat, revivalFloat, isRevival, stage._stage_3To2_time(), stage._stage_2To1_time());
    const int clearScore = SetClearScore() / 100;
    const int bonusScore = ApplyBonus(clearScore);
    result = {true, false, stars.stars, stars.clearTime, clearScore, bonusScore};
    const bool booster = Services().IsEasyComboItemActive() || Services().IsEasyModeItemActive() ||
                         Services().IsPointAddItemActive() || Services().IsTimeAddItemActive();
    if (!booster && (used_shuffle_item_count > 0 || used_hint_item_count > 0 || used_eraser_item_count > 0 ||
                     used_bomb_item_count > 0)) {
        const int wait = NewWait();
        Services().SetMissionProgress(6401014, 1, WaitCallback(wait));
        co_await Until([this, wait] { return WaitDone(wait); });
    }
    Services().SetPassiveItemInit();
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
    Services().StageFinish(bonusScore, stars.stars, stars.clearTime, stage._stage_id(),
                           CheckRevival(isRevival), [self, clearScore, bonusScore, stars] {
                               TileManager* manager = self.Get();
                               if (manager == nullptr) return;
                               BoardServices& services = manager->Services();
                               manager->Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
                               services.InitForClear(clearScore, bonusScore, stars.stars, stars.clearTime,
                                                     services.GetSelectStageInfo());
                               services.SetMissionProgress(6401011, manager->missionCombo, nullptr);
                           });
}

}  // namespace volix
