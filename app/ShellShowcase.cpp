// "MainShowcase": a sample player half way through the first country, logged in against the
// local server, in the main scene; the setting "showcase_panel" (options, profile) opens one of
// the shell's panels over the map once the scene has started.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CollectionsWiring.h"
#include "RankingsWiring.h"
#include "ShellWiring.h"
#include "StarStoreWiring.h"
#include "core/LocalDatabaseAccess.h"
#include "core/NicknameRule.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "shell/MainSceneManager.h"
#include "shell/OptionCtr.h"
#include "shell/TopInfoCtr.h"
#include "shell/UserProfileCtr.h"
#include "store/StoreCtr.h"
#include "store/StoreRow.h"
#include "ui/Find.h"
#include "ui/UISystem.h"

namespace volix {

namespace {

constexpr const char* kNickname = "여행자";
constexpr const char* kRivalNickname = "라이벌";
// Used three times and must agree: in the rival's file name, in the rows inside that file, and in
// the profile panel's request.
constexpr int kRivalUid = 990001;
// The last stage the sample player has reached. MidGameScript stops at this id, so it has to be in
// the stage list; otherwise the rows would run on to the end of the list, all of them cleared.
constexpr int kNewestStage = 200110202;
constexpr int kMainCharacter = 1111001;
constexpr int kSubCharacter = 1112001;

// ChangeDataPDB is given its scripts in encrypted form, so both scripts built in this scene pass
// through here first.
std::string Wrapped(const std::string& script) {
    return Common::EncryptString_AES(script).text;
}

// The rows of a player who cleared the first city and the first stage of the second.
std::string MidGameScript(int uid, engine::Engine& engine) {
    GameDataManager& data = GameDataManager::Ins();
    // The old stage and character rows go first, so running the showcase again replaces them and
    // does not add to them. The p_info row is kept and only updated at the end.
    std::string sql = "DELETE FROM p_stage_info;\nDELETE FROM p_character_info;\n";
    for (const r_stage_info& stage : *data.RefStageInfoList) {
        if (stage._continent_id() == 20009) continue;
        // The newest stage is open but not played. Stage 200110202 gets score 0, no stars and
        // isClear 0, while the ones before it get 15200, three stars with their rewards taken, and
        // isClear 1.
        const bool newest = stage._stage_id() == kNewestStage;
        sql += InsertLine("p_stage_info")
                   .Int("player_uid", uid)
                   .Int("stage_id", stage._stage_id())
                   .Text("stage_name", stage._stage_name())
                   .Real("clear_time", newest ? 0.0f : 21.5f)
                   .Int("score", newest ? 0 : 15200)
                   .Int("get_star", newest ? 0 : 3)
                   .Int("star1_rewarded", newest ? 0 : 1)
                   .Int("star2_rewarded", newest ? 0 : 1)
                   .Int("star3_rewarded", newest ? 0 : 1)
                   .Int("continent_id", stage._continent_id())
                   .Int("country_id", stage._country_id())
                   .Int("city_id", stage._city_id())
                   .Int("isClear", newest ? 0 : 1)
                   .Line();
        // Relies on the order of the reference list: stages after the newest one get no row at
        // all.
        if (newest) break;
    }
    // Appends to the same script through the captured sql. The fixed traits come from the
    // reference row and the progress is made up here: level 3 with 4 of 10 pieces. An id that the
    // reference list lacks adds nothing.
    auto character = [&](int id, int select, int sub1, int sub2) {
        for (const r_character_norm& ref : *data.RefCharacterNorm) {
            if (ref._character_id() != id) continue;
            sql += InsertLine("p_character_info")
                       .Int("player_uid", uid)
                       .Int("character_id", id)
                       .Int("piece_id", ref._piece_id())
                       .Int("need_piece", 10)
                       .Int("character_level", 3)
                       .Text("character_name", ref._character_name())
                       .Int("character_type", ref._character_type())
                       .Int("character_grade", ref._character_grade())
                       .Int("character_variation", ref._character_variation())
                       .Int("character_option1", ref._character_option1())
                       .Int("character_option2", ref._character_option2())
                       .Int("character_option3", ref._character_option3())
                       .Int("character_option4", ref._character_option4())
                       .Int("character_option5", ref._character_option5())
                       .Int("sub_option1", ref._sub_option1())
                       .Int("sub_option2", ref._sub_option2())
                       .Int("sub_option3", ref._sub_option3())
                       .Text("character_image", std::to_string(id))
                       .Int("max_level_reward", ref._max_level_reward())
                       .Int("reward_amount", ref._reward_amount())
                       .Int("theme_id", ref._theme_id())
                       .Int("piece_count", 4)
                       .Int("is_select", select)
                       .Int("is_select_sub1", sub1)
                       .Int("is_select_sub2", sub2)
                       .Int("new_get", 0)
                       .Line();
        }
    };
    // One character is the selected one and the other fills the first sub slot; the second sub
    // slot stays empty.
    character(kMainCharacter, 1, 0, 0);
    character(kSubCharacter, 0, 1, 0);
    // Below the cap: the bar counts down to the next carrier.
    const DateTime now = DateTime::FromLocalTime(engine.GetClock().LocalNow());
    // The carrier time lies 2 * 1200 - 446 = 1954 seconds ahead, that is 32 minutes 34 seconds
    // after the device's local time. It is worked out when the script is built, so the countdown
    // starts near the same value on each run.
    sql += UpdateLine("p_info")
               .Int("tutorial", 10)
               .Int("is_first_gacha", 1)
               .Int("gold", 12345)
               .Int("gem", 321)
               .Int("star", 30)
               .Int("carrier", 3)
               .Date("carrier_time", now.AddSeconds(2 * 1200 - 446))
               .Line();
    return sql;
}

// A rival's save beside the player's, as the server keeps players who are not on this device.
void WriteRivalSave(engine::Engine& engine) {
    const std::filesystem::path folder = engine.GetDevice().DataDir();
    const std::filesystem::path own = folder / GameDataManager::PDB_NAME;
    // For the rival uid above this gives VOLIX_PlayerDB_990001.sqlite, in the same folder as the
    // player's own save.
    const std::filesystem::path rival = folder / ("VOLIX_PlayerDB_" + std::to_string(kRivalUid) + ".sqlite");
    std::error_code error;
    // A rival left by an earlier run is overwritten. Failure is reported through the error code
    // and not by an exception, and the showcase then goes on without a rival.
    std::filesystem::copy_file(own, rival, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        engine::LogWarning("main showcase: no rival save (" + error.message() + ")");
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(rival.c_str(), &db) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it must still be closed;
        // closing a null one does nothing.
        sqlite3_close(db);
        return;
    }
    // The copy still carries the player's uid, so all three tables are changed to the rival's, or
    // the rows would no longer belong together. Apart from the uid and the nickname the rival
    // keeps the player's progress.
    const std::string sql =
        UpdateLine("p_info").Int("player_uid", kRivalUid).Text("nickname", kRivalNickname).Line() +
        UpdateLine("p_stage_info").Int("player_uid", kRivalUid).Line() +
        UpdateLine("p_character_info").Int("player_uid", kRivalUid).Line();
    // The statements run in order and stop at the first error. There is no transaction around
    // them, so those already done stay in the file.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        engine::LogWarning("main showcase: the rival's save was not written");
    sqlite3_close(db);
}

// "showcase_tutorial": story a new player before the opening story, 1 the player before the map
// walk, 3 before the draw walk; "" leaves the save.
std::string TutorialShowcaseScript(const std::string& tutorial) {
    // The delete comes first, so the update after it, which names no stage, meets just the one row
    // left and turns it back into an unplayed stage.
    if (tutorial == "story")
        return "DELETE FROM p_stage_info WHERE stage_id <> 200110101;\n" +
               UpdateLine("p_stage_info").Int("isClear", 0).Int("get_star", 0).Int("clear_time", 0).Line() +
               UpdateLine("p_info").Int("tutorial", 0).Int("is_first_gacha", 0).Line();
    // Here the stages stay cleared; only the walkthrough step and the first-draw mark are set
    // back.
    if (tutorial == "1") return UpdateLine("p_info").Int("tutorial", 0).Int("is_first_gacha", 0).Line();
    if (tutorial == "3") return UpdateLine("p_info").Int("tutorial", 2).Int("is_first_gacha", 0).Line();
    // The empty script is also a signal: Run then skips the second write to the save and the taps.
    // An unknown value ends up here as well.
    return {};
}

// "showcase_taps": K taps on the walkthrough's catcher, 1.1 s apart.
engine::Routine TapTutorial(engine::Engine& engine, int taps) {
    for (int i = 0; i < taps; ++i) {
        // The wait comes before each tap, the first included, so five taps need at least 5.5
        // seconds. A count of zero or less does nothing.
        co_await engine::Seconds(1.1);
        if (engine.FindObject("Singleton_DialogueManager/PF_Dialogue/Next") != nullptr) {
            // By screen point, as a player taps: a time card over the story takes the tap first.
            ui::UISystem::Ins().Click(ui::UISystem::Ins().ScreenWidth() / 2.0f,
                                      ui::UISystem::Ins().ScreenHeight() / 2.0f);
            continue;
        }
        // The catcher moves under the copies it sits on.
        for (const char* name : {"UI Root/PF_Tutorial_0", "UI Root/PF_Tutorial_3"}) {
            engine::GameObject* overlay = engine.FindObject(name);
            if (overlay == nullptr) continue;
            // Searches the overlay's whole tree with a list used as a stack, since the catcher has
            // no fixed path. A child is looked at before the siblings pushed earlier, and the
            // search ends at the first object named SpriteClick.
            std::vector<engine::GameObject*> open{overlay};
            while (!open.empty()) {
                engine::GameObject* at = open.back();
                open.pop_back();
                if (at->Name() == "SpriteClick") {
                    // With the catcher off the tap is the draw show's, on the screen beneath.
                    ui::UISystem& input = ui::UISystem::Ins();
                    if (!input.ClickObject(*at))
                        input.Click(input.ScreenWidth() / 2.0f, input.ScreenHeight() * 0.55f);
                    // Ends the search in this overlay only; the loop over the names still goes on
                    // to the other one.
                    break;
                }
                for (std::size_t c = 0; c < at->ChildCount(); ++c) open.push_back(at->Child(c));
            }
        }
    }
}

// Drives the whole showcase as one routine: prepare an account and its save, load the main scene,
// open the requested panel, tap through the walkthrough, then remove itself.
class MainShowcaseCtr : public engine::Component {
public:
    void OnStart() override {
        // Must come before the routine starts, because Run loads another scene half way and has to
        // go on running after the change.
        GetGameObject().KeepAcrossScenes();
        StartRoutine(Run());
    }

private:
    engine::Routine Run() {
        GameDataManager& data = GameDataManager::Ins();
        engine::Engine& engine = GetEngine();
        // What the title does for a device whose player has an account.
        engine::Routine info = data.CoServerInfoRequest(nullptr);
        co_await std::move(info);
        // Filled in by the callback while the routine below is awaited. The -1 stays if no answer
        // comes, and then no player is created, since only a first value of 0 leads to that.
        std::pair<int, int> check{-1, -1};
        engine::Routine account = data.CheckNewPlayer([&check](int rt, int grt) { check = {rt, grt}; });
        co_await std::move(account);
        engine.GetPreferences().SetInt("LOGINTYPE", 0);
        if (check.first == 0) {
            engine::Routine create = data.CoCreatePlayer(
                DeviceNickname(kNickname, engine.GetDevice().UniqueIdentifier()), nullptr);
            co_await std::move(create);
            // The player database is installed after the account has been created and before the
            // login below reads it.
            engine::Routine install = LocalDatabaseAccess::Ins().InstallPDB();
            co_await std::move(install);
        }
        // This first login and the reference data supply what MidGameScript reads: the player's
        // uid, the stage list and the characters.
        engine::Routine login = data.SQLitePlayerLogin();
        co_await std::move(login);
        engine::Routine refs = data.GetInitRefData(std::function<void()>());
        co_await std::move(refs);
        // The steps below use the player info and the stage list without testing them again, so a
        // failed login has to end the run here.
        if (!data.localLoginSucceeded || !data.PlayerInfo || !data.RefStageInfoList) {
            engine.QuitWithError("main showcase: the sample player could not log in");
            co_return;
        }
        // The script is built from the loaded data before the routine is made, and the save is
        // changed while that routine is awaited.
        engine::Routine seed = LocalDatabaseAccess::Ins().ChangeDataPDB(
            Wrapped(MidGameScript(data.PlayerInfo->_player_uid(), engine)), nullptr);
        co_await std::move(seed);
        const std::string tutorial = engine.GetSettings().GetString("showcase_tutorial", "");
        // Runs second because it edits the rows that the mid-game script has just written; in the
        // other order they would be replaced again.
        if (const std::string script = TutorialShowcaseScript(tutorial); !script.empty()) {
            engine::Routine back = LocalDatabaseAccess::Ins().ChangeDataPDB(Wrapped(script), nullptr);
            co_await std::move(back);
        }
        // The first login took place before the scripts changed the save, so the player logs in
        // once more to play with the new rows.
        engine::Routine again = data.SQLitePlayerLogin();
        co_await std::move(again);
        // Comes after both scripts, since the rival is a copy of the save as it stands now, a
        // walkthrough step set back included.
        WriteRivalSave(engine);
        // The notice board would open the desktop's browser.
        engine.GetPreferences().SetInt("isShowWebView", 1);
        data.G_IntoMainScene = std::make_shared<g_IntoMainScene>(OPEN_MAIN_SCENE_STAGE::NORMAL, std::nullopt);
        engine.LoadScene("MainScene");
        // Asked again and again while the scene loads, so the manager may still be null and is
        // tested first. Once this is through, the manager can be used below without a test.
        co_await engine::Until([] {
            MainSceneManager* main = MainSceneManager::mainSceneManager();
            return main != nullptr && main->IsStartUpDone();
        });
        const std::string panel = engine.GetSettings().GetString("showcase_panel", "");
        MainSceneManager& main = *MainSceneManager::mainSceneManager();
        // Two of the conditions in this chain do the work themselves: they open the panel and
        // return true when the name is one of theirs, which is why their branches are empty. The
        // names they turn down go on to the next test.
        if (panel == "options" || panel == "languages") {
            EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_OPTION, &main);
            // The language list, as the options' language button opens it.
            OptionCtr* options = engine.FindComponent<OptionCtr>();
            if (panel == "languages" && options != nullptr)
                options->ClickLanguageButton(
                    ui::FindObject(&options->GetGameObject(), "Panel/Grid/Language/SelectButton"));
        } else if (panel == "profile") {
            // Shows the rival and not the player, so the panel has somebody else's save to
            // display.
            if (UserProfileCtr* profile = main.GetUserProfile()) profile->Init(kRivalUid, 0);
        } else if (OpenRankingsShowcasePanel(panel, main)) {
        } else if (panel == "collection") {
            RunCollectionShowcase(engine);
        } else if (OpenStarStoreShowcasePanel(panel, main)) {
        } else if (panel == "store_gem" || panel == "store_confirm") {
            // The store is opened first, because the rows for the confirm are taken from its gem
            // tab right after.
            EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_GEM_STORE, &main);
            StoreCtr* store = engine.FindComponent<StoreCtr>();
            // The confirm of the cheapest money product of the gem tab, as its buy button opens it.
            const auto& rows =
                store != nullptr ? store->TabRows(store::kGemTab) : std::vector<engine::GameObject*>();
            // Takes the last row but one: with six rows that is rows[4]. With fewer than two rows
            // the store stays open without the popup.
            if (panel == "store_confirm" && rows.size() > 1)
                EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_STORE_POPUP,
                                                     rows[rows.size() - 2]->Get<StoreCurrencyCtr>());
        } else if (panel == "store_package") {
            EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_PACKAGE_STORE, &main);
        } else if (panel == "city") {
            // The first country's city list, as its button on the map opens it.
            std::vector<r_stage_info> stages;
            // The country is that of the first row in the reference list, and its stages are
            // passed on in list order.
            for (const r_stage_info& row : *data.RefStageInfoList)
                if (row._country_id() == data.RefStageInfoList->front()._country_id()) stages.push_back(row);
            main.OpenCitySelect(stages);
        } else if (panel == "events") {
            if (TopInfoCtr* top = main.GetTopInfoCtr())
                top->EventTableState(ui::FindObject(&top->GetGameObject(), "Widget/EventButton"));
        } else if (!panel.empty()) {
            // An empty setting is allowed and leaves the plain map; any other unknown name ends
            // the program, so a typing mistake does not pass for a working showcase.
            engine.QuitWithError(
                "main showcase: unknown showcase_panel \"" + panel +
                "\" (options, languages, profile, collection, city, events, store_gem, store_package, "
                "store_confirm, "
                "shortage, star_store, star_confirm, vpoint, vpoint_shortage, item_buy, worldrank, "
                "worldrank_ready, worldrank_reward, ranking, ranking_star, ranking_country)");
        }
        // The taps need a walkthrough to land on, so they are made only when the setting produced
        // a script. Without showcase_taps the count is 0 and the walkthrough waits at its first
        // step.
        if (!TutorialShowcaseScript(tutorial).empty()) {
            const int taps = engine.GetSettings().GetInt("showcase_taps", 0);
            engine::Routine tapping = TapTutorial(engine, taps);
            co_await std::move(tapping);
        }
        // The object was kept across scenes, so it has to be removed by hand once its work is
        // done.
        engine.Destroy(GetGameObject());
    }
};

}  // namespace

// Only the recipe is registered here. When the scene is loaded its single object is created, and
// the component's OnStart sets everything going.
void RegisterMainShowcase(engine::Engine& engine) {
    engine.RegisterScene("MainShowcase",
                         [](engine::Engine& e) { e.CreateObject("MainShowcase").Add<MainShowcaseCtr>(); });
}

}  // namespace volix
