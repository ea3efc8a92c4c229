/*
 * Decides which tutorial a player is due and sets it running. Init gathers the player's progress,
 * the active scene and the stage rows, SelectTutorial turns them into a table row or nothing, and
 * StartPlan spawns that row's overlay and hands it the dialogue lines. Selection reads only the
 * situation it is given, so it needs no live scene. Ins, OnCreate and OnDestroy share one
 * registered handle, which keeps a single director per engine.
 */
#include "tutorial/TutorialManager.h"

#include <array>
#include <cstdlib>

#include "board/TileManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "tutorial/TutorialScreens.h"
#include "tutorial/TutorialStep.h"
#include "ui/Prefab.h"

namespace volix {

namespace {

constexpr int kFirstCountry = 21001;
// Tutorial 3 stays closed until this stage has a clear time.
constexpr int kDrawLessonStage = 200110105;

// n, walkthrough, state, lines, overlay, stage, lesson map, tile country.
const std::array<TutorialPlan, 9> kPlans{{
    {1, true, 1, 201, "PF_Tutorial_0", 0, 0, 0, 0},
    {2, false, 2, 202, "PF_Tutorial_1", 200110101, 202, 290020001, 21001},
    {3, true, 3, 203, "PF_Tutorial_3", 0, 0, 0, 0},
    {4, false, 4, 204, "PF_Tutorial_2", 200110401, 204, 290020004, 21001},
    {5, false, 6, 206, "PF_Tutorial_5", 200110406, 205, 290020005, 21001},
    {6, false, 5, 205, "PF_Tutorial_4", 200110501, 206, 290020006, 21001},
    {7, false, 9, 210, "PF_Tutorial_8", 200110601, 207, 290020007, 21001},
    {8, false, 8, 209, "PF_Tutorial_7", 200110606, 208, 290020008, 21002},
    {9, false, 7, 207, "PF_Tutorial_6", 200110701, 209, 290020009, 21002},
}};

// A function-local static is built on first use, so it does not depend on the initialization order
// of other globals.
engine::Handle<TutorialManager>& Registered() {
    static engine::Handle<TutorialManager> registered;
    return registered;
}

const p_stage_info* StageRow(const std::vector<p_stage_info>* stages, int stageId) {
    if (stages == nullptr) return nullptr;
    for (const p_stage_info& row : *stages)
        if (row._stage_id() == stageId) return &row;
    return nullptr;
}

TutorialStep& AddWalkthroughController(engine::GameObject& overlay) {
    return overlay.Add<TutorialStep>();
}

}  // namespace

std::optional<TutorialPlan> TutorialPlanOf(int n) {
    if (n < 1 || n > static_cast<int>(kPlans.size())) return std::nullopt;
    // Relies on the rows being sorted by n without gaps: 4 reads index 3. State and overlay
    // numbers run in their own order (tutorial 7 has state 9), so neither can stand in for n.
    return kPlans[static_cast<std::size_t>(n - 1)];
}

// The due tutorial is the one after the stored number: 3 stored makes 4 due, and 9 stored looks up
// 10, which has no row and ends the series.
std::optional<TutorialPlan> SelectTutorial(const TutorialSituation& s) {
    std::optional<TutorialPlan> plan = TutorialPlanOf(s.tutorial + 1);
    if (!plan) return std::nullopt;
    if (plan->walkthrough) {
        if (s.scene != "MainScene") return std::nullopt;
        // Tutorial 3 has conditions beyond the scene: the first-gacha flag must still be 0, and
        // the required stage must be listed under the first country and cleared.
        if (plan->n == 3) {
            if (s.isFirstGacha != 0) return std::nullopt;
            const p_stage_info* fifth = StageRow(s.stages, kDrawLessonStage);
            if (fifth == nullptr || fifth->_country_id() != kFirstCountry || fifth->_clear_time() == 0)
                return std::nullopt;
        }
        return plan;
    }
    // With 1 stored, for example, the lesson starts only while stage 200110101 is being entered in
    // the play scene.
    if (s.scene != "PlayScene" || s.playingStage != plan->stageId) return std::nullopt;
    // A lesson's stage is started only from its row; without one there is nothing to teach on.
    const p_stage_info* row = StageRow(s.stages, plan->stageId);
    if (row == nullptr || row->_clear_time() > 0) return std::nullopt;
    return plan;
}

TutorialManager::ControllerMaker TutorialManager::makeController = &AddWalkthroughController;

TutorialManager& TutorialManager::Ins() {
    // A director registered under another engine is passed over, so the search below runs against
    // the current one.
    if (TutorialManager* live = Registered().Get();
        live != nullptr && &live->GetEngine() == engine::Engine::Current())
        return *live;
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) {
        engine::LogError("no engine for the tutorial director");
        // The function returns a reference, so there is no empty result to give back.
        std::abort();
    }
    if (TutorialManager* found = engine->FindComponent<TutorialManager>()) {
        Registered() = found;
        return *found;
    }
    engine::GameObject& object = engine->CreateObject("Singleton_TutorialManager");
    return object.Add<TutorialManager>();
}

void TutorialManager::OnCreate() {
    GetGameObject().KeepAcrossScenes();
    TutorialManager* live = Registered().Get();
    // A second director on the same engine removes its own object and leaves the registration
    // alone; one left from another engine is simply replaced.
    if (live != nullptr && live != this && &live->GetEngine() == &GetEngine()) {
        GetEngine().Destroy(GetGameObject());
        return;
    }
    Registered() = this;
}

void TutorialManager::OnDestroy() {
    // The check keeps a discarded duplicate from clearing the surviving director's registration.
    if (Registered().Get() == this) Registered() = nullptr;
}

void TutorialManager::Init() {
    GameDataManager& data = GameDataManager::Ins();
    const p_info* player = data.PlayerInfo.get();
    before_tutorial_no = player != nullptr ? player->_tutorial() : 0;
    current_tutorial_no = before_tutorial_no + 1;
    is_first_gacha = player != nullptr ? player->_is_first_gacha() : 0;
    if (player == nullptr) engine::LogWarning("tutorial: no player record");

    TutorialSituation situation;
    situation.tutorial = before_tutorial_no;
    situation.isFirstGacha = is_first_gacha;
    situation.scene = GetEngine().ActiveScene();
    if (data.G_IntoPlayScene)
        if (const r_stage_info* stage = data.G_IntoPlayScene->GetSelectStageInfo())
            situation.playingStage = stage->_stage_id();
    situation.stages = data.PlayerStageInfoList.get();

    std::optional<TutorialPlan> plan = TutorialPlanOf(current_tutorial_no);
    if (plan && !plan->walkthrough) {
        const p_stage_info* row = StageRow(situation.stages, plan->stageId);
        // Takes a copy, so it does not depend on the row staying in the list. It is set even if
        // the lesson is then refused, and a due walkthrough leaves it untouched.
        stageInfo = row != nullptr ? std::optional<p_stage_info>(*row) : std::nullopt;
    }
    // Without a player record the numbers above read as tutorial 1 being due, so selection is
    // skipped rather than starting it for an unknown player.
    plan = player != nullptr ? SelectTutorial(situation) : std::nullopt;
    if (!plan) {
        // A state left from a tutorial cut off (a retry's Cancel, a scene load) would keep the
        // back key dead and hold a plain stage's start.
        tutorialState = TUTORIAL_STATE::NONE;
        return;
    }
    StartPlan(*plan);
}

// A walkthrough hangs its overlay under the UI root, a lesson under the board's root map. Every
// early exit puts the state back to NONE.
void TutorialManager::StartPlan(const TutorialPlan& plan) {
    GameDataManager& data = GameDataManager::Ins();
    engine::GameObject* parent = nullptr;
    if (plan.walkthrough) {
        if (plan.n == 3) Screens().TidyMainScene();
        uiRoot = GetEngine().FindObject("UI Root");
        parent = uiRoot.Get();
    } else {
        engine::GameObject* holder = GetEngine().FindObject("@TileManager");
        TileManager* board = holder != nullptr ? holder->Get<TileManager>() : nullptr;
        if (board == nullptr) {
            engine::LogWarning("tutorial: no board for lesson " + std::to_string(plan.n));
            tutorialState = TUTORIAL_STATE::NONE;
            return;
        }
        tileManager = board;
        board->comboTimeLimitForTutorial = 3.0f;
        board->comboTimeForTutorial = 3.0f;
        map = board->m_RootMap;
        if (map) map->SetActive(true);
        parent = map.Get();
    }
    // Cleared first so that lines of an earlier tutorial do not mix in; the filter keeps table
    // order, which the steps index into.
    refDialogueList.clear();
    if (data.RefDialogueList)
        for (const r_dialogue& line : *data.RefDialogueList)
            if (line._middle_class() == plan.dialogueClass) refDialogueList.push_back(line);
    // The table's state must match an enum value: lesson 5 carries 6 and so publishes TUTORIAL_6.
    // It is set before the overlay exists, so code running during instantiation already sees it.
    tutorialState = static_cast<TUTORIAL_STATE>(plan.state);

    engine::GameObject* overlay = parent != nullptr ? ui::Instantiate(plan.overlay, parent) : nullptr;
    if (overlay == nullptr) {
        engine::LogWarning("tutorial: no overlay \"" + plan.overlay + "\" to start tutorial " +
                           std::to_string(plan.n));
        tutorialState = TUTORIAL_STATE::NONE;
        return;
    }
    overlay->SetName(plan.overlay);
    if (const int gui = GetEngine().NameToLayer("GUI"); gui >= 0) overlay->SetLayer(gui);
    goTutorial = overlay;
    TutorialStep& step = makeController(*overlay);
    step.Init(plan.n, is_first_gacha, refDialogueList);
}

}  // namespace volix
