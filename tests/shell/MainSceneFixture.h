#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "shell/MainSceneManager.h"
#include "support/FakePlatform.h"
#include "support/LocalServerFixture.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "title/GameSceneManager.h"
#include "ui/UISystem.h"
#include "ui/Window.h"

namespace volix::test {

// The game as the program puts it together, against the local server in the test process (its
// saves folder is the game's data folder), the platform faked. A player is made and logged in
// as the title does it, then "MainScene" is loaded with an intent.
class MainSceneTest : public SceneTest {
protected:
    MainSceneTest() {
        GetEngine().RegisterScene("Blank", [](engine::Engine&) {});
        PointAtServer();
    }

    void PointAtServer() {
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        Define::Ins().serverPath = Define::Ins().GameServerUrl();
    }

    bool Until(const std::function<bool()>& done, int maxFrames = 1800) {
        return StepFramesUntil(GetEngine(), done, maxFrames);
    }

    void Run(engine::Routine routine) {
        auto handle = GameDataManager::Ins().StartRoutine(std::move(routine));
        ASSERT_TRUE(Until([&] { return handle.IsDone(); }));
    }

    // A new device's player: account, save, local login and the reference data.
    void NewPlayer(const std::string& nick = "Wayfarer") {
        LoadScene("Blank");
        GameDataManager& data = GameDataManager::Ins();
        bool info = false;
        Run(data.CoServerInfoRequest([&info] { info = true; }));
        ASSERT_TRUE(info);
        std::pair<int, int> check{-99, -99};
        Run(data.CheckNewPlayer([&check](int rt, int grt) { check = {rt, grt}; }));
        ASSERT_EQ(check, std::make_pair(0, 0));
        int rt = 0;
        Run(data.CoCreatePlayer(nick, [&rt](int r) { rt = r; }));
        ASSERT_EQ(rt, 1);
        GetEngine().GetPreferences().SetInt("LOGINTYPE", 0);
        Run(LocalDatabaseAccess::Ins().InstallPDB());
        Relogin();
        bool refs = false;
        Run(data.GetInitRefData(std::function<void()>([&refs] { refs = true; })));
        ASSERT_TRUE(refs);
    }

    // Reads the save into memory again, as the next launch's local login does.
    void Relogin() {
        Run(GameDataManager::Ins().SQLitePlayerLogin());
        ASSERT_TRUE(GameDataManager::Ins().localLoginSucceeded);
    }

    std::filesystem::path Save() const { return DataDir() / GameDataManager::PDB_NAME; }

    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Save().c_str(), &db), SQLITE_OK);
        // The local server may be inside a page's write of this save right now.
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error != nullptr ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
    }

    std::string Query(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(Save().c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        std::string out;
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            if (!out.empty()) out += ';';
            const auto* text = sqlite3_column_text(statement, 0);
            out += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }

    int Uid() { return GameDataManager::Ins().PlayerInfo->_player_uid(); }

    // Stage rows of the save from the first stage up to `last` in stage order, each cleared
    // (clear time, one star) unless it is `last`; `stamped` ids carry the stamp flag.
    void SeedStages(int last, const std::vector<int>& stamped = {}, const std::vector<int>& unclear = {}) {
        const auto& refs = *GameDataManager::Ins().RefStageInfoList;
        std::string sql = "DELETE FROM p_stage_info;\n";
        for (const r_stage_info& stage : refs) {
            if (stage._continent_id() == 20009) continue;
            const int id = stage._stage_id();
            const bool newest = id == last;
            const bool cleared = !newest && std::find(unclear.begin(), unclear.end(), id) == unclear.end();
            const bool stamp = std::find(stamped.begin(), stamped.end(), id) != stamped.end();
            sql +=
                "INSERT INTO p_stage_info (player_uid, stage_id, stage_name, clear_time, score, get_star, "
                "star1_rewarded, star2_rewarded, star3_rewarded, continent_id, country_id, city_id, isClear) "
                "VALUES (" +
                std::to_string(Uid()) + ", " + std::to_string(id) + ", '" + stage._stage_name() + "', " +
                (cleared ? "12.5" : "0") + ", " + (cleared ? "1200" : "0") + ", " + (cleared ? "1" : "0") +
                ", 0, 0, 0, " + std::to_string(stage._continent_id()) + ", " +
                std::to_string(stage._country_id()) + ", " + std::to_string(stage._city_id()) + ", " +
                (stamp ? "1" : "0") + ");\n";
            if (newest) break;
        }
        Exec(sql);
    }

    const r_stage_info& Ref(int stageId) {
        for (const r_stage_info& stage : *GameDataManager::Ins().RefStageInfoList)
            if (stage._stage_id() == stageId) return stage;
        ADD_FAILURE() << "no reference row " << stageId;
        static r_stage_info none;
        return none;
    }

    // Loads the main scene with an intent and waits for its start-up to end.
    void EnterMain(OPEN_MAIN_SCENE_STAGE mode = OPEN_MAIN_SCENE_STAGE::NORMAL, int nextStage = 0) {
        GameDataManager& data = GameDataManager::Ins();
        std::optional<r_stage_info> next;
        if (nextStage != 0) next = Ref(nextStage);
        data.G_IntoMainScene = std::make_shared<g_IntoMainScene>(mode, next);
        LoadScene("MainScene");
        ASSERT_NE(Main(), nullptr);
        ASSERT_TRUE(Until([&] { return Main() != nullptr && Main()->IsStartUpDone(); }))
            << "start-up never ended";
    }

    // A returning player past the tutorials, on the bare map.
    void ReturningOnBareMap() {
        NewPlayer();
        SeedStages(200110202, {200110110});
        Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");
        Relogin();
        GetEngine().GetPreferences().SetInt("isShowWebView", 1);  // no notice board at start
        EnterMain();
        CloseShownWindows();
    }

    // Whatever is shown (the start-up's check-in and the board it chains, a popup) goes, as the
    // player would close it: by its own close button, topmost first, once a finger reaches it.
    // Hiding a window by hand, the last resort, would leave a panel the game opens by its alpha
    // inactive for good.
    void CloseShownWindows() {
        ui::WindowStack& windows = ui::UISystem::Ins().Windows();
        engine::Input& input = GetEngine().GetInput();
        for (int round = 0, quiet = 0; round < 24 && quiet < 2; ++round) {
            PopUpManager::Instance().DestroyAllPopUp();
            engine::Handle<ui::Window> top(windows.Top());
            if (!top) {
                ++quiet;  // a window chained to the last one's close may still come
                StepSeconds(0.5);
                continue;
            }
            quiet = 0;
            bool closed = false;
            for (int frame = 0; frame < 120 && top && !closed; ++frame) {
                engine::GameObject* close = top->CloseButton();
                closed = close != nullptr && input.Tap(*close);
                if (!closed) StepFrames(1);
            }
            if (!closed && top) {
                PressBack();
                StepSeconds(1);
                if (top && top->Shown()) top->Hide();
            }
            StepSeconds(1);
        }
    }

    MainSceneManager* Main() { return MainSceneManager::mainSceneManager(); }
    std::vector<EVENT_TYPE> Stack() {
        return Main() != nullptr ? Main()->stack() : std::vector<EVENT_TYPE>{};
    }
    engine::GameObject* Popup() { return PopUpManager::Instance().GetPopupObject(); }

    LocalServerFixture server{[this](localserver::ServerOptions& o) { o.savesDir = DataDir(); }};
    ScopedFakePlatform fakes;
};

}  // namespace volix::test
