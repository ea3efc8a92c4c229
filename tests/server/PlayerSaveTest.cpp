/*
 * Checks the SQL scripts that seed and clear a player's save by running them on a real SQLite
 * file. The fixture creates the tables in a temporary directory and keeps its own connection open,
 * while RunSaveScript is given the file's path; Query then reads back what the script left. The
 * tests cover column mapping, quoting, the script's form, undoing a failed script and the refusal
 * of odd table names.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "core/LocalDatabase.h"
#include "server/PlayerSave.h"
#include "support/TempDir.h"

namespace volix {
namespace {

// The columns the seeding writes, in another order than the script's, so a value that lands
// in the wrong column shows.
constexpr const char* kSchema =
    "CREATE TABLE p_info(login_id TEXT, player_uid INTEGER, account_id TEXT, device_id TEXT, nickname TEXT,"
    " player_rank INTEGER, player_exp INTEGER, carrier INTEGER, max_carrier INTEGER,"
    " max_carrier_from_store INTEGER, max_carrier_from_character INTEGER, carrier_time TEXT, create_time "
    "TEXT,"
    " connect_time TEXT, ads_time TEXT, carrier_ads_time TEXT, ads INTEGER, carrier_ads INTEGER,"
    " tutorial INTEGER, is_first_gacha INTEGER, gold INTEGER, gem INTEGER, star INTEGER, v_point INTEGER,"
    " login_type TEXT, store_type TEXT, hint_item_count INTEGER, shuffle_item_count INTEGER,"
    " beak_item_count INTEGER, beak3_item_count INTEGER, hammer_item_count INTEGER, bomb_item_count INTEGER,"
    " time_add_item_count INTEGER, easymode_item_count INTEGER, point_add_item_count INTEGER,"
    " easy_combo_item_count INTEGER, normal_ticket INTEGER, premium_ticket INTEGER);"
    "CREATE TABLE p_stage_info(score INTEGER, get_star INTEGER, player_uid INTEGER, stage_id INTEGER,"
    " stage_name TEXT, clear_time REAL, star1_rewarded INTEGER, star2_rewarded INTEGER, star3_rewarded "
    "INTEGER,"
    " continent_id INTEGER, country_id INTEGER, city_id INTEGER, isClear INTEGER);"
    "CREATE TABLE p_mission_progress(idx INTEGER, player_uid INTEGER, mission_id INTEGER, current_amount "
    "INTEGER,"
    " condition_amount INTEGER, isRewarded INTEGER, rewardTime TEXT, new_get INTEGER);"
    "CREATE TABLE p_collection_info(player_uid INTEGER, collection_id INTEGER, collection_type INTEGER,"
    " character_id INTEGER, reward1_id INTEGER, reward1_amount INTEGER, reward2_id INTEGER,"
    " reward2_amount INTEGER, reward3_id INTEGER, reward3_amount INTEGER, rewardedTime TEXT);"
    "CREATE TABLE p_character_info(character_uid INTEGER, player_uid INTEGER, character_id INTEGER,"
    " piece_id INTEGER, need_piece INTEGER, character_level INTEGER, character_name TEXT, character_type "
    "INTEGER,"
    " character_grade INTEGER, character_variation INTEGER, character_option1 INTEGER,"
    " character_option2 INTEGER, character_option3 INTEGER, character_option4 INTEGER,"
    " character_option5 INTEGER, sub_option1 INTEGER, sub_option2 INTEGER, sub_option3 INTEGER,"
    " character_image TEXT, max_level_reward INTEGER, reward_amount INTEGER, theme_id INTEGER,"
    " piece_count INTEGER, is_select INTEGER, is_select_sub1 INTEGER, is_select_sub2 INTEGER, new_get "
    "INTEGER);";

// Holds a fresh database for each test, so row counts start at zero.
class SeedScriptTest : public ::testing::Test {
protected:
    SeedScriptTest() : file(dir.Path() / "save.sqlite") {
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    }
    // Runs before the members are destroyed, so the connection is closed by the time `dir` goes.
    ~SeedScriptTest() override { sqlite3_close(db); }

    // Returns the first row alone, its columns joined by '|' and SQL nulls written as NULL. No row
    // gives an empty string, and so does SQL that fails to prepare: the statement stays null,
    // which SQLite's step reports as misuse and finalize accepts.
    std::string Query(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        std::string out;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i) out += '|';
                const auto* text = sqlite3_column_text(statement, i);
                // The text belongs to the statement and lasts only until it is stepped or
                // finalized, so it is copied here.
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
        }
        sqlite3_finalize(statement);
        return out;
    }

    // Declared before `file`, whose path is built from it: members are initialized in this order,
    // whatever the constructor's list says.
    test::TempDir dir;
    std::filesystem::path file;
    sqlite3* db = nullptr;
};

// Uses values that differ between neighbouring columns, such as gold 300, gem 20 and star 5, so
// that two swapped columns cannot pass unnoticed.
TEST_F(SeedScriptTest, EveryValueLandsInItsOwnColumn) {
    p_info player;
    player._player_uid(7001);
    player._account_id("acc0000001");
    player._device_id("dev0000001");
    // The quote would end an SQL string too early and the rest would run as a statement. The name
    // has to come back unchanged, with the table still there.
    player._nickname("O'Neil'); DROP TABLE p_info;--");
    player._gold(300);
    player._gem(20);
    player._star(5);
    player._login_type("guest");
    player._store_type("play");
    player._carrier_time(*DateTime::Parse("2026-01-02 03:04:05"));
    player._premium_ticket(9);
    player._easy_combo_item_count(8);

    p_stage_info stage;
    stage._player_uid(7001);
    stage._stage_id(210010101);
    stage._stage_name("서울 1");
    // 12.5 has an exact binary form, so it reads back as the same text after passing through a
    // float and a REAL column.
    stage._clear_time(12.5f);
    stage._score(4321);
    stage._get_star(3);
    stage._isClear(1);

    p_mission_progress mission;
    mission._player_uid(7001);
    mission._mission_id(6401010);
    mission._condition_amount(10);
    mission._rewardTime(*DateTime::Parse("2026-01-01 09:00:00"));
    mission._new_get(1);

    p_collection_info collection;
    collection._player_uid(99);  // the server's row names someone else
    collection._collection_id(5);
    collection._collection_type(2);
    collection._reward3_amount(33);
    collection._rewardedTime(*DateTime::Parse("2026-01-01 10:00:00"));

    p_character_info character;
    character._character_uid(11);
    character._player_uid(7001);
    character._character_id(1100001);
    character._character_name("Kim");
    character._new_get(1);

    const p_stage_info stages[] = {stage};
    const p_mission_progress missions[] = {mission};
    const p_collection_info collections[] = {collection};
    const p_character_info characters[] = {character};
    // The lists go in as characters, missions, stages, collections, which is not the order in
    // which the rows are built above.
    const std::string script = BuildSeedScript(player, characters, missions, stages, collections);
    ASSERT_TRUE(RunSaveScript(file, script));

    // No login id was set on the player, yet the column holds acc0000001: the script writes the
    // account id there too.
    EXPECT_EQ(Query("SELECT player_uid, account_id, login_id, nickname, gold, gem, star, carrier_time,"
                    " easy_combo_item_count, premium_ticket FROM p_info"),
              "7001|acc0000001|acc0000001|O'Neil'); DROP TABLE p_info;--|300|20|5|2026-01-02 03:04:05|8|9");
    EXPECT_EQ(Query("SELECT score, get_star, stage_name, clear_time, isClear FROM p_stage_info"),
              "4321|3|서울 1|12.5|1");
    // `idx` was not set above and is stored as 0.
    EXPECT_EQ(Query("SELECT idx, mission_id, condition_amount, rewardTime, new_get FROM p_mission_progress"),
              "0|6401010|10|2026-01-01 09:00:00|1");
    // The row was built with uid 99 but is saved under 7001, the uid of the player passed to
    // BuildSeedScript.
    EXPECT_EQ(
        Query("SELECT player_uid, collection_type, reward3_amount, rewardedTime FROM p_collection_info"),
        "7001|2|33|2026-01-01 10:00:00");
    EXPECT_EQ(Query("SELECT character_uid, character_name, new_get FROM p_character_info"), "11|Kim|1");
    EXPECT_EQ(Query("SELECT count(*) FROM p_info"), "1");
}

TEST_F(SeedScriptTest, StatementsEndInASemicolonAndALineBreakAndOnlyInsert) {
    p_info player;
    const std::string script = BuildSeedScript(player, {}, {}, {}, {});
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A default player with four empty lists still gives the p_info insert.
    EXPECT_EQ(script.rfind("INSERT INTO p_info(", 0), 0u);
    EXPECT_EQ(script.substr(script.size() - 2), ";\n");
    EXPECT_EQ(script.find("UPDATE"), std::string::npos);
}

TEST_F(SeedScriptTest, AFailingStatementLeavesTheSaveAsItWas) {
    p_info player;
    player._player_uid(1);
    // The valid insert comes first and the failing one last, so a count of 0 below proves that the
    // whole script is undone, not just the statement that failed.
    const std::string script =
        BuildSeedScript(player, {}, {}, {}, {}) + "INSERT INTO p_missing(x) VALUES(1);\n";
    EXPECT_FALSE(RunSaveScript(file, script));
    EXPECT_EQ(Query("SELECT count(*) FROM p_info"), "0");
}

TEST_F(SeedScriptTest, TheClearScriptEmptiesTheNamedTablesOnly) {
    sqlite3_exec(db,
                 "INSERT INTO p_info(player_uid) VALUES(5); INSERT INTO p_stage_info(stage_id) VALUES(1);",
                 nullptr, nullptr, nullptr);
    // The second entry is not a plain table name and must not reach the database as SQL. The
    // script still succeeds, p_info is emptied and p_stage_info keeps its row.
    const std::string tables[] = {"p_info", "bad name; DROP TABLE p_stage_info"};
    ASSERT_TRUE(RunSaveScript(file, BuildClearScript(tables)));
    EXPECT_EQ(Query("SELECT count(*) FROM p_info"), "0");
    EXPECT_EQ(Query("SELECT count(*) FROM p_stage_info"), "1");
}

}  // namespace
}  // namespace volix
