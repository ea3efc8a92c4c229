#pragma once

// The data manager against the in-process local server on one machine: the server's saves
// folder is the engine's data folder, so the game's active save is the one the pages answer from.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "PageRegistry.h"
#include "core/Define.h"
#include "core/JsonRows.h"
#include "server/FakePlayScene.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/WebSteps.h"

namespace volix::test {

class FeatureTest : public EngineTest {
protected:
    static constexpr int kUid = 7;

    FeatureTest() {
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        LoadScene("StartScene");
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
        auto settings = nlohmann::json::parse(in);
        settings[kSettingServerUrl] = server.Server().BaseUrl();
        settings[kSettingContentUrl] = server.Server().BaseUrl();
        EXPECT_TRUE(Define::Ins().ApplySettings(settings));
        manager = &GameDataManager::Ins();
        popups = std::make_shared<FakePopups>();
        manager->popups = popups;
        playScene = std::make_shared<FakePlayScene>();
        manager->playScene = playScene;
        manager->ServerInfo = std::make_shared<b_server_info>();
        manager->ServerInfo->_client_state(1);
        manager->ServerInfo->_client_key("1.0.0");
        for (EVENT_TYPE type : {EVENT_TYPE::LIGHT_LOADING_ACTIVE, EVENT_TYPE::LIGHT_LOADING_INACTIVE})
            EventManager::Ins().AddListener(
                type, OnEvent(GetEngine().CreateObject("Listener").Add<engine::Component>(),
                              [this](EVENT_TYPE t, engine::Component*, const EventParams&) {
                                  events.push_back(t);
                              }));
    }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }

    // The active save with the player, who is also the one in memory.
    void MakeSave(int gold = 100, int gem = 10, int star = 5) {
        const p_info player = SaveFolder::Player(kUid, gold, gem, star);
        SaveFolder::MakeSave(Save(), player);
        manager->PlayerInfo = std::make_shared<p_info>(player);
    }
    void Exec(const std::string& sql) const { SaveFolder::Exec(Save(), sql); }
    std::string Scalar(const std::string& sql) const { return SaveFolder::Scalar(Save(), sql); }
    std::string Dump(const std::string& table) const { return SaveFolder::Dump(Save(), table); }
    // Rows of a query on the save.
    template <class Row>
    std::shared_ptr<std::vector<Row>> RowsOf(const std::string& sql) const {
        sqlite3* db = nullptr;
        auto rows = std::make_shared<std::vector<Row>>();
        EXPECT_EQ(sqlite3_open_v2(Save().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        auto read = SqliteRowReader<Row>(statement).ReadAll();
        EXPECT_TRUE(read) << (read ? "" : read.error().ToString());
        if (read) *rows = std::move(read).value();
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }
    // A mail of the player that neither expires nor was received; its mail_uid.
    int AddMail(int itemId, int amount) const {
        Exec(
            "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount,"
            " send_date, item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(" +
            std::to_string(kUid) + ", 0, 0, " + std::to_string(itemId) + ", 'gift', " +
            std::to_string(amount) +
            ", '2026-01-01 09:00:00', '2026-01-01 09:00:00', '2099-01-01 00:00:00', 0, 'gift', 1)");
        return std::stoi(Scalar("SELECT max(mail_uid) FROM p_mailbox_info"));
    }

    // Runs a routine on the manager until it has ended and no restart is pending.
    void Run(engine::Routine routine) {
        auto handle = manager->StartRoutine(std::move(routine));
        StepFramesUntil(GetEngine(), [&handle] { return handle.IsDone(); });
    }

    // Replaces a page by one that runs the real page and then changes its reply.
    void Tamper(const std::string& page, std::function<void(localserver::PageReply&)> change) {
        const localserver::PageHandler real = *server.Server().Pages().Find(page);
        server.Server().Pages().Add(page, [real, change](const localserver::PageRequest& request) {
            auto reply = real(request);
            change(reply);
            return reply;
        });
    }

    DateTime ServerNow() {
        std::lock_guard lock(clockMutex);
        return serverNow;
    }
    void SetServerNow(const DateTime& now) {
        std::lock_guard lock(clockMutex);
        serverNow = now;
    }

    std::mutex clockMutex;
    DateTime serverNow{2026, 1, 1, 9, 0, 0};
    LocalServerFixture server{[this](localserver::ServerOptions& o) {
        o.savesDir = DataDir();
        o.now = [this] { return ServerNow(); };
    }};
    GameDataManager* manager = nullptr;
    std::shared_ptr<FakePopups> popups;
    std::shared_ptr<FakePlayScene> playScene;
    std::vector<EVENT_TYPE> events;
};

}  // namespace volix::test
