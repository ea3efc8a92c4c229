#pragma once

// What the ranking tests share: the client pointed at the in-process server, the reference data
// and the player loaded as the title would, and the server's rivals set by the test.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "ServerState.h"
#include "core/Define.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "support/LocalServerFixture.h"
#include "support/WebSteps.h"
#include "ui/Sprite.h"

namespace volix::test {

inline void ConnectClient(LocalServerFixture& server) {
    std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
    auto settings = nlohmann::json::parse(in);
    settings[kSettingServerUrl] = server.Server().BaseUrl();
    settings[kSettingContentUrl] = server.Server().BaseUrl();
    EXPECT_TRUE(Define::Ins().ApplySettings(settings));
}

// The server information and the reference data from the server, then the player's rows from
// the save.
inline void LoadReferenceAndPlayer(engine::Engine& engine, const std::filesystem::path& save) {
    GameDataManager& d = GameDataManager::Ins();
    bool ready = false;
    d.StartRoutine(d.CoServerInfoRequest([&] { ready = true; }));
    StepFramesUntil(engine, [&] { return ready; });
    bool refs = false;
    d.StartRoutine(d.GetInitRefData([&] { refs = true; }));
    StepFramesUntil(engine, [&] { return refs; });
    ASSERT_TRUE(d.RefStageInfoList);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
    d.PlayerInfo = std::make_shared<p_info>(ReadTableRows<p_info>(db, "p_info").value().at(0));
    d.PlayerCharacterInfoList = NewRowList<p_character_info>();
    *d.PlayerCharacterInfoList = ReadTableRows<p_character_info>(db, "p_character_info").value();
    d.PlayerStageInfoList = NewRowList<p_stage_info>();
    *d.PlayerStageInfoList = ReadTableRows<p_stage_info>(db, "p_stage_info").value();
    sqlite3_close(db);
    if (!d.G_IntoPlayScene) d.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
}

// Replaces the server's rivals by `count` from uid 900000000, with `clears(i)` clears each.
inline void SetRivals(LocalServerFixture& server, int count, const std::function<int(int)>& clears = {}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server.StateDir() / localserver::ServerState::kFileName).c_str(), &db),
              SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "BEGIN; DELETE FROM rival;", nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        const std::string sql = "INSERT INTO rival VALUES(" + std::to_string(900000000 + i) + ", 'rival" +
                                std::to_string(i) + "', 1111001, 3, 2, 4, " + std::to_string(clears(i)) + ")";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Every sprite of the tree, shown or hidden, names a sprite its atlas holds.
inline void ExpectSpritesExist(const engine::GameObject& root) {
    int checked = 0;
    for (ui::Sprite* sprite : root.FindAllInChildren<ui::Sprite>(true)) {
        if (sprite->AtlasName().empty() || sprite->SpriteName().empty()) continue;
        ++checked;
        EXPECT_NE(sprite->Look(), nullptr)
            << sprite->GetGameObject().Path() << ": " << sprite->AtlasName() << "/" << sprite->SpriteName();
    }
    EXPECT_GT(checked, 0);
}

}  // namespace volix::test
