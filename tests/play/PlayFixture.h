/*
 * Sets up the play scene without a login or a main scene. SeedPlayer fills GameDataManager with
 * the player, stage list, items and hand-over records and writes the same counts to a small SQLite
 * save; StartPlay then loads the scene and waits until the board has taken over from the banner.
 * Tests change the seeded state between those two calls and afterwards compare memory, through
 * Player(), with the file, through Saved(). The save is opened afresh for each access, so only
 * what has really been written is seen.
 */
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/GameData.h"
#include "board/TileManager.h"
#include "core/PlayerRecord.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "server/GameDataManager.h"
#include "support/SceneTest.h"

namespace volix::test {

// One column of the save's player row; -999 when it cannot be read.
inline int SavedPlayerValue(const std::filesystem::path& save, const std::string& column) {
    sqlite3* db = nullptr;
    sqlite3_open(save.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    // Stays in place when the file, table, column or row is missing, and cannot be mistaken for a
    // count or balance that a test expects.
    int value = -999;
    if (sqlite3_prepare_v2(db, ("SELECT " + column + " FROM p_info").c_str(), -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int(statement, 0);
    // Reached with a null statement when the prepare failed, which SQLite accepts as a no-op.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// The play scene with the records a main scene would hand over, a player in memory and the same
// player in a save, so that every booked change can be compared with what the save holds.
class PlaySceneTest : public SceneTest {
protected:
    static constexpr int kStage = 200110103;
    // Seeded with its own continent and behind the normal stages, so tests can check that it is
    // never offered as the next one.
    static constexpr int kWorldRankStage = 200900101;

    // Borrowed from the scene and set by StartPlay. Both this and board dangle once the scene is
    // replaced, so a test that leaves the scene must not use them any more.
    GameManager* manager = nullptr;
    int sceneLoadCompletes = 0;
    TileManager* board = nullptr;

    // Four by four faces, two of each of eight faces dealt.
    static std::string SmallMap() {
        // The text is the word map followed by 13 lines of 12 comma-separated cells. Rows and
        // columns 4 to 7 hold 0, a place for a tile, and the rest hold -1. That makes 16 places,
        // which eight faces fill with two tiles each.
        std::string text = "map";
        for (int r = 0; r < 13; ++r) {
            text += "\n";
            for (int c = 0; c < 12; ++c) {
                if (c > 0) text += ",";
                text += (r >= 4 && r < 8 && c >= 4 && c < 8) ? "0" : "-1";
            }
        }
        return text;
    }

    static r_stage_info Stage(int id, int continent = 20001, int country = 21001, int city = 2001101) {
        r_stage_info row;
        row._stage_id(id);
        // Only the last two digits go into the name: 200110103 becomes stage 3, the world-rank id
        // 200900101 becomes stage 1.
        row._stage_name("스테이지 " + std::to_string(id % 100));
        row._map_info(SmallMap());
        row._block_count(8);
        // The full time, then the two limits at which the stars drop from three to two and from
        // two to one, in falling order.
        row._stage_clear_time(75.5f);
        row._stage_3To2_time(50.0f);
        row._stage_2To1_time(25.0f);
        row._continent_id(continent);
        row._country_id(country);
        row._city_id(city);
        row._mission_type(1);
        return row;
    }

    static r_playitem Item(int id, int currency, int price, int max) {
        r_playitem row;
        row._item_id(id);
        row._item_name("아이템 " + std::to_string(id));
        row._item_explanation("설명");
        row._buy_currency(currency);
        row._item_price(price);
        row._max_itemCount(max);
        return row;
    }

    // Memory and save start alike: hint 1, shuffle 2, eraser 0, multi-eraser 3, 1000 gold, 50 gems,
    // one of each booster.
    void SeedPlayer(bool withSave = true) {
        // The overlay's post-load check asks a server these tests do not start.
        PlayHooks::Ins().sceneLoadComplete = [this] { ++sceneLoadCompletes; };
        // Everything below goes into a shared instance that outlives the test, so each field is
        // set anew here rather than taken as found.
        GameDataManager& data = GameDataManager::Ins();
        auto player = std::make_shared<p_info>();
        player->_player_uid(7);
        player->_nickname("tester");
        player->_hint_item_count(1);
        player->_shuffle_item_count(2);
        player->_beak_item_count(0);
        player->_beak3_item_count(3);
        player->_gold(1000);
        player->_gem(50);
        player->_tutorial(10);
        player->_easymode_item_count(1);
        player->_easy_combo_item_count(1);
        player->_point_add_item_count(1);
        player->_time_add_item_count(1);
        data.PlayerInfo = player;
        auto stages = std::make_shared<std::vector<r_stage_info>>();
        // Ids in rising order, with the world-rank row added last. The next-stage tests depend on
        // this order.
        for (int id : {200110103, 200110104, 200110105, 200110106}) stages->push_back(Stage(id));
        stages->push_back(Stage(kWorldRankStage, 20009, 21003, 2100301));
        data.RefStageInfoList = stages;
        auto items = std::make_shared<std::vector<r_playitem>>();
        items->push_back(Item(4310101, 4110103, 300, 5));
        items->push_back(Item(4310102, 4110103, 250, 5));
        items->push_back(Item(4310103, 4110102, 5, 3));
        items->push_back(Item(4310104, 4110102, 15, 3));
        data.RefPlayitem = items;
        data.G_IntoMainScene = std::make_shared<g_IntoMainScene>();
        // The hand-over record is kept if there is one, and its boosters are reset. A test that
        // wants a booster must therefore switch it on after SeedPlayer.
        if (!data.G_IntoPlayScene) data.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
        data.G_IntoPlayScene->SetPassiveItemInit();
        data.G_IntoPlayScene->g_IntoPlaySceneSet("Tile_21001", Stage(kStage));
        if (withSave) WriteSave(*player);
    }

    void SelectStage(int id) {
        GameDataManager& data = GameDataManager::Ins();
        // Needs the list from SeedPlayer. An id that is not in it leaves the earlier choice in
        // place, and a choice made after StartPlay comes too late for the loaded scene.
        for (const r_stage_info& row : *data.RefStageInfoList)
            if (row._stage_id() == id) data.G_IntoPlayScene->g_IntoPlaySceneSet("Tile_21001", row);
    }

    std::filesystem::path SavePath() const { return DataDir() / GameDataManager::PDB_NAME; }

    void WriteSave(const p_info& p) {
        sqlite3* db = nullptr;
        sqlite3_open(SavePath().c_str(), &db);
        // Holds just the columns the tests compare, with values in the order of the column list; a
        // new column has to be added to both. The table is created unconditionally, so this works
        // once per save file: on a second call the CREATE fails and SQLite runs nothing after it.
        const std::string sql =
            "CREATE TABLE p_info (hint_item_count INTEGER, shuffle_item_count INTEGER, beak_item_count "
            "INTEGER,"
            " beak3_item_count INTEGER, gold INTEGER, gem INTEGER, easymode_item_count INTEGER,"
            " easy_combo_item_count INTEGER, point_add_item_count INTEGER, time_add_item_count INTEGER);"
            "INSERT INTO p_info VALUES (" +
            std::to_string(p._hint_item_count()) + "," + std::to_string(p._shuffle_item_count()) + "," +
            std::to_string(p._beak_item_count()) + "," + std::to_string(p._beak3_item_count()) + "," +
            std::to_string(p._gold()) + "," + std::to_string(p._gem()) + "," +
            std::to_string(p._easymode_item_count()) + "," + std::to_string(p._easy_combo_item_count()) +
            "," + std::to_string(p._point_add_item_count()) + "," + std::to_string(p._time_add_item_count()) +
            ");";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // A save whose player table refuses every change.
    void BreakSave() {
        sqlite3* db = nullptr;
        sqlite3_open(SavePath().c_str(), &db);
        // The trigger aborts an UPDATE before it changes the row, while reading still works, so
        // Saved() can show that the old value survived.
        sqlite3_exec(
            db, "CREATE TRIGGER refuse BEFORE UPDATE ON p_info BEGIN SELECT RAISE(ABORT, 'refused'); END;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    int Saved(const std::string& column) { return SavedPlayerValue(SavePath(), column); }

    // Valid only after SeedPlayer, as the pointer is not checked.
    p_info& Player() { return *GameDataManager::Ins().PlayerInfo; }

    // Loads the scene and steps until the banner has handed play to the board.
    void StartPlay(int maxFrames = 1200) {
        LoadScene("PlayScene");
        manager = GameManager::Existing();
        // The ASSERT macros need a function that returns void, and a failure leaves this helper,
        // not the test that called it.
        ASSERT_NE(manager, nullptr);
        board = manager->m_ScriptTileManager.Get();
        ASSERT_NE(board, nullptr);
        // Steps a single frame at a time, so the test takes over in the very frame the banner ends
        // and can time its checks from there.
        for (int i = 0; i < maxFrames && !board->bStartAniEnd; ++i) StepFrames(1);
        ASSERT_TRUE(board->bStartAniEnd) << "the start banner did not end";
    }

    void TearDown() override {
        // The time scale is global. A test that ends while paused leaves it at 0, which would
        // freeze scaled time for the next test.
        engine::Time::SetTimeScale(1);
        SceneTest::TearDown();
    }
};

}  // namespace volix::test
