/*
 * Builds the play scene from its layout file and wires the manager, the board, the panels and the
 * item buttons together. With a stage or lesson setting, the first build only creates a starter
 * object, whose login coroutine loads the player and reference data, selects the stage and loads
 * the scene again; the second build finds that stage selected and goes on to the layout. The
 * selection in the data manager is thus what ends the loop. A show setting adds a driver that
 * brings the running scene to one panel with sample data.
 */
#include "play/PlayScene.h"

#include <charconv>
#include <functional>
#include <memory>
#include <string>

#include "board/CharacterOptionLink.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "core/LocalDatabaseAccess.h"
#include "core/NicknameRule.h"
#include "core/StageOrder.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "play/ContinueCtr.h"
#include "play/FeverEffectCtr.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "play/PlayItemBuyCtr.h"
#include "play/PlayOptionCtr.h"
#include "play/PlayPanels.h"
#include "play/PlayRules.h"
#include "play/ReadyEffectCtr.h"
#include "play/StageFinishCtr.h"
#include "play/WarningCtr.h"
#include "server/GameDataManager.h"
#include "server/PlaySceneLink.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

// These names must stay in step with the branches of PlayShowDriver::Drive and with the list in
// DeveloperLogin's error text.
constexpr const char* kShows[] = {"booster", "purchase",  "continue",      "clear",
                                  "defeat",  "worldrank", "store_package", "store_gem"};
// The developer start's guest; the name passes the title's nickname rule.
constexpr const char* kDeveloperNickname = "개발자";
// Stands in for the stage's own country when TileAtlasCountry meets the world-rank continent.
constexpr int kWorldRankTileCountry = 21003;

// What the data manager's stage finish asks of the play scene, answered by the live manager.
class GameManagerLink final : public PlaySceneLink {
public:
    // The link is held by the data manager, which survives scene loads, so the manager is looked
    // up on each call instead of being stored; without one the answer is false.
    bool GetIsRankPlay() const override {
        GameManager* manager = GameManager::Existing();
        return manager != nullptr && manager->GetIsRankPlay();
    }
    void StopFeverEffect() override {
        if (GameManager* manager = GameManager::Existing())
            if (FeverEffectCtr* fever = manager->GetFeverEffectCtr()) fever->StopEffect();
    }
    void BeakItemHintOff() override {
        if (GameManager* manager = GameManager::Existing()) manager->BeakItemHintOff();
    }
    // The equipped characters' stage-finish bonuses; none without a scene.
    float CheckGoldBonus() const override {
        PlayOptionCtr* options = Options();
        return options != nullptr ? options->CheckGoldBonus() : 0;
    }
    float CheckPieceProb() const override {
        PlayOptionCtr* options = Options();
        return options != nullptr ? options->CheckPieceProb() : 0;
    }

private:
    // Null in two cases: no manager exists, or its option controller is not set or already gone.
    // Both make the bonuses 0.
    static PlayOptionCtr* Options() {
        GameManager* manager = GameManager::Existing();
        return manager != nullptr ? manager->m_ScriptItemOptionCtr.Get() : nullptr;
    }
};

// A missing object, or one without a button, is skipped silently, so a layout may leave out any of
// these controls.
void OnClick(GameObject* object, std::function<void(GameObject&)> onClick) {
    if (object == nullptr) return;
    if (auto* button = object->Get<ui::Button>()) button->onClick.Add(std::move(onClick));
}

// A result panel's template placed under the centre anchor by its scene name; a missing template
// leaves the scene without that panel.
void PlacePanel(GameObject& center, const char* prefab, const char* name) {
    if (GameObject* panel = ui::Instantiate(prefab, &center)) {
        // AttachResultPanels searches for "AnchorCenter/StageFinish" and "AnchorCenter/Continue",
        // so the instance must carry the scene name and not the template's.
        panel->SetName(name);
        return;
    }
    engine::LogWarning(std::string("play scene: no ") + prefab + " template; the scene runs without it");
}

// Binds the item buttons to the board's item operations, as the scene does.
void BindItemButtons(GameObject* root, TileManager& board) {
    // The click handlers capture a handle instead of the reference: a click that arrives after the
    // board is destroyed finds null and does nothing.
    Handle<TileManager> self(&board);
    const std::string items = "AnchorBottom/ItemButtons/";
    OnClick(ui::FindObject(root, items + "FindButton"), [self](GameObject&) {
        if (TileManager* b = self.Get()) b->ItemHintButtonClick(TileManager::ITEM_HINT_USE_TYPE::NORMAL);
    });
    OnClick(ui::FindObject(root, items + "DestroyButton"), [self](GameObject&) {
        if (TileManager* b = self.Get()) b->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    });
    OnClick(ui::FindObject(root, items + "BombButton"), [self](GameObject&) {
        if (TileManager* b = self.Get()) b->ItemBeak3ButtonClick();
    });
    OnClick(ui::FindObject(root, items + "ShuffleButton"), [self](GameObject&) {
        if (TileManager* b = self.Get()) b->onBtnShuffle2();
    });
    OnClick(ui::FindObject(root, "AnchorCenter/PopupInfo/PopupBG/Button_PopupOff"), [self](GameObject&) {
        if (TileManager* b = self.Get()) b->PopupOnOff(false);
    });
}

// Drives a started scene to one panel with sample data ("play_show").
class PlayShowDriver : public engine::Component {
public:
    // Must be filled before OnStart runs, because Drive picks its branch by it.
    std::string show;
    void OnStart() override { StartRoutine(Drive()); }

private:
    Routine Drive();
};

// Runs across frames, so the manager is kept as a handle and tested again after each wait; the
// scene may be left in between. The booster case comes first because it shows the start banner,
// while the other cases need a board that already plays.
Routine PlayShowDriver::Drive() {
    GameManager* manager = GameManager::Existing();
    if (manager == nullptr) co_return;
    Handle<GameManager> handle(manager);
    if (show == "booster") {
        // The booster panel holds still once its time has rolled up to the raised limit.
        GameDataManager& data = GameDataManager::Ins();
        const r_stage_info* stage =
            data.G_IntoPlayScene ? data.G_IntoPlayScene->GetSelectStageInfo() : nullptr;
        // Formatted by the function that also defines the banner's time format, since the wait
        // compares texts exactly. A limit of 180 seconds gives "00:03:10".
        const std::string raised = MissionTimeText((stage != nullptr ? stage->_stage_clear_time() : 0) + 10);
        GameObject* root = GetEngine().FindObject("UI Root");
        // The wait also ends when the label is missing or destroyed, so it cannot spin on a dead
        // object.
        const Handle<ui::Label> time =
            ui::Find<ui::Label>(root, "AnchorCenter/ReadyEffect/Mission/ItemPanelBG/Time/Label");
        while (time && time->Text() != raised) co_await engine::NextFrame();
        // Stops scaled time, which keeps the start sequence from moving on past the panel.
        engine::Time::SetTimeScale(0);
        co_return;
    }
    // The board plays once its banner ended.
    while (handle && !(handle->m_ScriptTileManager && handle->m_ScriptTileManager->bStartAniEnd))
        co_await engine::NextFrame();
    if (!handle) co_return;
    manager = handle.Get();
    GameDataManager& data = GameDataManager::Ins();
    const r_stage_info* stage = data.G_IntoPlayScene ? data.G_IntoPlayScene->GetSelectStageInfo() : nullptr;
    if (stage == nullptr) co_return;
    const r_stage_info row = *stage;
    TileManager* board = manager->m_ScriptTileManager.Get();
    if (show == "purchase") {
        board->isNowPause = true;
        board->PauseCloseTile();
        // The manager runs the popup's routine, so it does not depend on this driver. 4310101 is
        // the hint item in kPlayItemColumns.
        if (PlayItemBuyCtr* popup = manager->_playItemBuyCtr.Get())
            manager->StartRoutine(popup->Init(4310101));
    } else if (show == "continue") {
        board->isNowPause = true;
        board->PauseCloseTile();
        ShowContinueOffer(*manager);
    } else if (show == "clear") {
        board->isNowPause = true;
        // The board pictures the gem cell by the stage row's reward, as the bookkeeping fills the
        // record from it: a stage without one lends the sample a gem reward of its own.
        r_stage_info shown = row;
        if (shown._reward3_id() == 0) shown._reward3_id(4110102);
        // The sample record goes into the data manager before the panel opens. Its ids are those
        // of PlayItemBuyCtr: 4110103 is gold and 4110102 is gem, so this one shows 1200 gold, a
        // bonus of 200 and 5 of the third reward.
        auto reward = std::make_shared<p_stage_reward>();
        reward->_reward1_id(4110103);
        reward->_reward1_amount(1200);
        reward->_gold_bonus(200);
        reward->_reward3_id(shown._reward3_id());
        reward->_reward3_amount(5);
        data.playerStageReward = reward;
        ShowClearResult(*manager, 123456, 135801, 3, 42.5f, shown);
    } else if (show == "defeat") {
        board->isNowPause = true;
        ShowFailResult(*manager, row);
    } else if (show == "worldrank") {
        board->isNowPause = true;
        // Unlike the clear sample, gems are the first reward here and the other fields keep their
        // defaults.
        auto reward = std::make_shared<p_stage_reward>();
        reward->_reward1_id(4110102);
        reward->_reward1_amount(30);
        data.playerStageReward = reward;
        ShowWorldRankResult(*manager, 234567, 246913, 31.0f, 20, row);
    } else if (show == "store_package" || show == "store_gem") {
        board->isNowPause = true;
        board->PauseCloseTile();
        // Bound by reference to the hook itself; when the game installed none, the board is paused
        // and no store opens.
        const auto& open =
            show == "store_package" ? PlayHooks::Ins().openPackageStore : PlayHooks::Ins().openGemStore;
        if (open) open();
    }
}

// The stage of each board lesson, by its tutorial number, for `play_lesson`.
constexpr std::pair<int, int> kLessonStages[] = {{2, 200110101}, {4, 200110401}, {5, 200110406},
                                                 {6, 200110501}, {7, 200110601}, {8, 200110606},
                                                 {9, 200110701}};

// Gives 0 for a number without a board lesson, such as 3; BuildPlayScene uses that as its validity
// test.
int LessonStage(int lesson) {
    for (auto [n, stage] : kLessonStages)
        if (n == lesson) return stage;
    return 0;
}

// A player just before the lesson: the tutorials before it done, its stage opened and not cleared
// (in memory only, as sample data).
void PrepareLesson(GameDataManager& data, int lesson, const r_stage_info& stage) {
    // The player must be loaded already, which DeveloperLogin ensures before it calls this.
    p_info& player = *data.PlayerInfo;
    // Lesson 5, for example, sets the tutorial to 4. Lessons above 3 also need the first gacha
    // marked as done.
    player._tutorial(lesson - 1);
    if (lesson > 3) player._is_first_gacha(1);
    if (!data.PlayerStageInfoList) data.PlayerStageInfoList = std::make_shared<std::vector<p_stage_info>>();
    // An existing row is reset in place and ends the function, so the stage does not get a second
    // row. Only a stage without a row reaches the append below.
    for (p_stage_info& row : *data.PlayerStageInfoList)
        if (row._stage_id() == stage._stage_id()) {
            row._clear_time(0);
            return;
        }
    p_stage_info row;
    row._stage_id(stage._stage_id());
    row._country_id(stage._country_id());
    row._city_id(stage._city_id());
    data.PlayerStageInfoList->push_back(row);
}

// The developer start: a guest login as the title does it, then the scene again with the stage.
class PlayDeveloperStart : public engine::Component {
public:
    // BuildPlayScene fills these three fields right after adding the component; OnStart hands them
    // to the login coroutine.
    std::string stageText;
    std::string show;
    int lesson = 0;
    void OnStart() override;
};

// Takes its strings by value because the coroutine runs on the data manager and may outlive the
// starter object whose fields they came from. Each failed step quits the engine with a message and
// returns, so later steps can rely on the earlier ones.
Routine DeveloperLogin(std::string stageText, std::string show, int lesson) {
    engine::Engine& engine = *engine::Engine::Current();
    std::string reason;
    // Parsed again although BuildPlayScene did so: that function sends bad text here too, and this
    // is where its reason gets reported.
    const std::optional<int> id = ParsePlayStage(stageText, reason);
    if (!id) {
        engine.QuitWithError(reason);
        co_return;
    }
    if (!show.empty() && !IsPlayShowName(show)) {
        engine.QuitWithError(
            "play_show: \"" + show +
            "\" is none of booster, purchase, continue, clear, defeat, worldrank, store_package, "
            "store_gem");
        co_return;
    }
    GameDataManager& data = GameDataManager::Ins();
    // A player who is already loaded skips the whole login and goes straight to the stage lookup.
    if (!data.PlayerInfo) {
        bool infoDone = false;
        // The callback writes into this coroutine's frame, which stays alive while it awaits. If
        // the callback never runs, the flag stays false and counts as no answer.
        Routine info = data.CoServerInfoRequest([&infoDone] { infoDone = true; });
        co_await std::move(info);
        if (!infoDone) {
            engine.QuitWithError("play_stage: the game server did not answer");
            co_return;
        }
        LocalDatabaseAccess& db = LocalDatabaseAccess::Ins();
        co_await db.InstallDB(data.ServerInfo ? data.ServerInfo->_sqlite_ver() : 0);
        // Both database steps report through LastOutcome. The load runs only after a successful
        // install, so the single test further down catches a failure of either.
        if (db.LastOutcome()) {
            Routine load = db.LoadRefInitData(
                [](std::string_view document) { return GameDataManager::Ins().GetInitRefData(document); });
            co_await std::move(load);
        }
        if (!db.LastOutcome()) {
            engine.QuitWithError("play_stage: the reference data did not load: " + db.LastOutcome().what);
            co_return;
        }
        // Starts at a negative value so that a callback that never comes reads as a failure. Zero
        // leads to creating the guest, and a positive result goes directly to the login.
        int rt = -99;
        Routine check = data.CheckNewPlayer([&rt](int r, int) { rt = r; });
        co_await std::move(check);
        if (rt == 0) {
            int created = -99;
            Routine create =
                data.CoCreatePlayer(DeviceNickname(kDeveloperNickname, engine.GetDevice().UniqueIdentifier()),
                                    [&created](int r) { created = r; });
            co_await std::move(create);
            // Only 1 counts as success; the initial -99 again covers a callback that did not run.
            if (created != 1) {
                engine.QuitWithError("play_stage: the guest account could not be made (" +
                                     std::to_string(created) + ")");
                co_return;
            }
        } else if (rt < 0) {
            engine.QuitWithError("play_stage: the account check failed");
            co_return;
        }
        // The player database is set up before the login that follows. That login returns no
        // result here, so success is read from the flag and from the player record.
        co_await db.InstallPDB();
        co_await data.SQLitePlayerLogin();
        if (!data.localLoginSucceeded || !data.PlayerInfo) {
            engine.QuitWithError("play_stage: the guest login failed");
            co_return;
        }
    }
    // Points into the reference list. There is no further await after the search, so the pointer
    // is used before control leaves this coroutine.
    const r_stage_info* row = nullptr;
    if (data.RefStageInfoList)
        for (const r_stage_info& r : *data.RefStageInfoList)
            if (r._stage_id() == *id) row = &r;
    if (row == nullptr) {
        engine.QuitWithError("play_stage: no stage " + std::to_string(*id) + " in the reference data");
        co_return;
    }
    // The hooks are optional, and they run before LoadScene because building the scene
    // instantiates the panel templates.
    if (PlayHooks::Ins().loadTemplates) PlayHooks::Ins().loadTemplates();
    if (PlayHooks::Ins().loadAtlasPrefab) PlayHooks::Ins().loadAtlasPrefab();
    data.G_IntoMainScene = std::make_shared<g_IntoMainScene>();
    // An existing play-scene record is kept and only gets a new stage, while the main-scene record
    // above is replaced each time.
    if (!data.G_IntoPlayScene) data.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
    const std::string atlas = PlayHooks::Ins().tileAtlasName
                                  ? PlayHooks::Ins().tileAtlasName(TileAtlasCountry(*row))
                                  : std::string();
    // Selects the stage. DeveloperStartDone must find it on the next build, or that build would
    // start the login again. The atlas name stays empty without a naming hook.
    data.G_IntoPlayScene->g_IntoPlaySceneSet(atlas, *row);
    if (lesson != 0) PrepareLesson(data, lesson, *row);
    if (show == "booster") {
        // Sample data: every booster chosen, one of each held in memory for the charge.
        p_info& player = *data.PlayerInfo;
        // Only a count below 1 is raised, so a player who owns more keeps the real number.
        if (player._easymode_item_count() < 1) player._easymode_item_count(1);
        if (player._easy_combo_item_count() < 1) player._easy_combo_item_count(1);
        if (player._point_add_item_count() < 1) player._point_add_item_count(1);
        if (player._time_add_item_count() < 1) player._time_add_item_count(1);
        auto& into = *data.G_IntoPlayScene;
        into.isEasyModeItemActive = into.isEasyComboItemActive = into.isPointAddItemActive =
            into.isTimeAddItemActive = true;
    }
    // Runs BuildPlayScene a second time, now with a player and a selected stage.
    engine.LoadScene("PlayScene");
}

void PlayDeveloperStart::OnStart() {
    // The data manager survives the scene load that ends the login.
    Routine login = DeveloperLogin(stageText, show, lesson);
    GameDataManager::Ins().StartRoutine(std::move(login));
}

// The stage id is compared as well as the player, so asking for a different stage goes through
// DeveloperLogin again even when the player is loaded.
bool DeveloperStartDone(engine::Engine& e, int stageId) {
    const GameDataManager& data = GameDataManager::Ins();
    (void)e;
    const r_stage_info* stage = data.G_IntoPlayScene ? data.G_IntoPlayScene->GetSelectStageInfo() : nullptr;
    return data.PlayerInfo && stage != nullptr && stage->_stage_id() == stageId;
}

// Reads the developer settings first and returns early when a login is still due. Otherwise it
// builds in a fixed order: layout, result panels, manager, options, board, and at last the buttons
// and the show driver, which need the board or the manager.
void BuildPlayScene(engine::Engine& e) {
    std::string stageText = e.GetSettings().GetString("play_stage");
    const std::string show = e.GetSettings().GetString("play_show");
    const std::string lessonText = e.GetSettings().GetString("play_lesson");
    int lesson = 0;
    if (!lessonText.empty()) {
        auto [end, err] = std::from_chars(lessonText.data(), lessonText.data() + lessonText.size(), lesson);
        // The whole text must be a number from the lesson table: "5x" leaves a character over and
        // "3" has no stage, so both are refused.
        if (err != std::errc() || end != lessonText.data() + lessonText.size() || LessonStage(lesson) == 0) {
            e.QuitWithError("play_lesson: \"" + lessonText + "\" is none of 2, 4, 5, 6, 7, 8, 9");
            return;
        }
        // A lesson replaces whatever stage was set, since its stage is fixed by the table.
        stageText = std::to_string(LessonStage(lesson));
    }
    if (!stageText.empty()) {
        std::string reason;
        const std::optional<int> id = ParsePlayStage(stageText, reason);
        // Text that is no stage id also takes this way, and DeveloperLogin then quits with the
        // reason.
        if (!id || !DeveloperStartDone(e, *id)) {
            auto& start = e.CreateObject("PlayDeveloperStart").Add<PlayDeveloperStart>();
            start.stageText = stageText;
            start.show = show;
            start.lesson = lesson;
            return;
        }
    }
    std::string error;
    if (!ui::BuildSceneFile(e, "PlayScene", error)) {
        engine::LogError("play scene: " + error);
        return;
    }
    GameObject* root = e.FindObject("UI Root");
    // The panels and the board hang under this anchor and the manager needs its own object, so a
    // layout without either one cannot be wired.
    GameObject* center = root != nullptr ? root->Find("AnchorCenter") : nullptr;
    GameObject* managerObject = e.FindObject("@GameManager");
    if (center == nullptr || managerObject == nullptr) {
        engine::LogError("play scene: the layout lacks its centre anchor or @GameManager");
        return;
    }
    // The result panels go under the popups' blocker, which must stay the last child.
    PlacePanel(*center, "PF_StageFinish", "StageFinish");
    PlacePanel(*center, "PF_Continue", "Continue");
    if (GameObject* blocker = center->Find("PreventTouch"))
        blocker->SetSiblingIndex(center->ChildCount() - 1);

    if (GameObject* warning = center->Find("WarningEffect")) warning->Add<WarningCtr>();
    if (GameObject* ready = center->Find("ReadyEffect")) {
        if (GameObject* mission = ready->Find("Mission")) mission->Add<PlayMissionCtr>();
        ready->Add<ReadyEffectCtr>();
    }
    GameDataManager::Ins().playScene = std::make_shared<GameManagerLink>();

    // Added ahead of the board, which takes its services from the manager below.
    GameManager& manager = managerObject->Add<GameManager>();
    PlayOptionCtr& options = managerObject->Add<PlayOptionCtr>();
    manager.m_ScriptItemOptionCtr = &options;
    // The board sits in the widget tree so its tile views draw with the play widgets.
    GameObject& host = center->AddChild("@TileManager");
    host.SetLocalPosition({50, 0, 0});
    // The board takes the menu's index among the anchor's children instead of staying last, where
    // it was just added.
    if (GameObject* menu = center->Find("InGameMenu")) host.SetSiblingIndex(menu->SiblingIndex());
    // The board root with its own four children, so a lesson overlay spawned on it is child 4.
    if (GameObject* map = center->Find("2_Map")) map->SetParent(&host);
    // The map is already under the host at this point, so the component is added to a host that
    // has its children.
    TileManager& board = host.Add<TileManager>();
    board.SetServices(manager.boardServices());
    manager.m_ScriptTileManager = &board;
    manager.m_RootInGameMap = board.m_RootMap;
    // The characters' options with their cut-ins, when the game has them.
    if (const CharacterOptionMaker& make = InstalledCharacterOptionMaker()) {
        // The maker gets the anchor and the finished board. SetLink drops a result that is no
        // component, and the options then stay empty.
        options.SetLink(make(*center, board));
        // The maker may have added children to the anchor, so the blocker is moved to the end a
        // second time.
        if (GameObject* blocker = center->Find("PreventTouch"))
            blocker->SetSiblingIndex(center->ChildCount() - 1);
    }
    manager.m_RootInGameMenu = center->Find("InGameMenu");
    manager.m_RootPopupInfo = center->Find("PopupInfo");
    manager.m_BGMButton = center->Find("Pause/Panel/BGMButton");
    manager.m_SoundButton = center->Find("Pause/Panel/SoundButton");
    BindItemButtons(root, board);
    // Created after the manager, because Drive gives up at once when no manager exists.
    if (!show.empty()) e.CreateObject("PlayShowDriver").Add<PlayShowDriver>().show = show;
}

}  // namespace

bool IsPlayShowName(const std::string& name) {
    for (const char* s : kShows)
        if (name == s) return true;
    return false;
}

// Accepts only a complete positive decimal number. Empty text, spaces, a leading plus, trailing
// characters, zero, negatives and values too large for an int are refused. The reason is written
// only on failure; on success it keeps its old content.
std::optional<int> ParsePlayStage(const std::string& text, std::string& reason) {
    int value = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || err != std::errc() || end != text.data() + text.size() || value <= 0) {
        reason = "play_stage: \"" + text + "\" is not a stage id";
        return std::nullopt;
    }
    return value;
}

int TileAtlasCountry(const r_stage_info& stage) {
    return stage._continent_id() == kWorldRankContinentId ? kWorldRankTileCountry : stage._country_id();
}

// The name must match the one DeveloperLogin passes to LoadScene.
void RegisterPlayScene(engine::Engine& engine) {
    engine.RegisterScene("PlayScene", BuildPlayScene);
}

}  // namespace volix
