/*
 * Exercises the mapping between SQLite rows and typed records: ReadTableRows and SqliteRowReader
 * bring rows out, InsertRows and InsertRow put them in. Each test creates its tables through the
 * fixture's Exec, then checks either the record values or the table, row, key and message of the
 * error. The two directions report in opposite senses: a read result is true when it holds data,
 * while an insert returns something that is true when it failed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/ServerRows.h"
#include "core/SqliteRows.h"

namespace volix {
namespace {

// gtest builds a new fixture object for each test, so each one gets its own empty database and can
// reuse table names such as p_newcheck without cleaning up.
class SqliteRowsTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a database that did
    // not open.
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    void TearDown() override { sqlite3_close(db_); }

    // Takes several statements in one string. The ASSERT leaves this function but not its caller:
    // after a failed statement the test is marked failed and still goes on.
    void Exec(const char* sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // On success error is still null, which sqlite3_free accepts.
        sqlite3_free(error);
    }

    // Opened in SetUp and closed in TearDown. Statements must be finalized before then, because
    // sqlite3_close refuses with SQLITE_BUSY while one is open.
    sqlite3* db_ = nullptr;
};

TEST_F(SqliteRowsTest, ReadsByColumnNameInAnyColumnOrder) {
    // Columns deliberately out of the record's order, with the mailbox's extra contents_id column.
    Exec(
        "CREATE TABLE p_mailbox_info(item_title TEXT, new_get INTEGER, contents_id INTEGER, amount INTEGER,"
        " expiration_date TEXT, mail_uid INTEGER PRIMARY KEY AUTOINCREMENT, player_uid INTEGER, item_name "
        "TEXT,"
        " send_player_uid INTEGER, item_id INTEGER, send_date TEXT, item_get_date TEXT, is_receive INTEGER);"
        "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount, "
        "send_date,"
        " item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, 0, 0, 4110102, '보석', "
        "30,"
        " '2024-01-02 03:04:05', '2024-01-02 03:04:05', '2025-01-01 03:04:05', 0, '패키지 상점 구매', 1);"
        "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount, "
        "send_date,"
        " item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, 0, 0, 1213001, 'piece', "
        "'5',"
        " '2024-01-03 00:00:00', '2024-01-04 00:00:00', '2025-01-02 00:00:00', 1, 'x', 0);");
    auto rows = ReadTableRows<p_mailbox_info>(db_, "p_mailbox_info");
    ASSERT_TRUE(rows) << rows.error().ToString();
    ASSERT_EQ(rows.value().size(), 2u);
    const auto& mail = rows.value()[0];
    // The INSERTs give no mail_uid. AUTOINCREMENT hands out 1 and then 2 in the new table, which
    // also shows that the rows come back in the order they were added.
    EXPECT_EQ(mail._mail_uid(), 1);
    EXPECT_EQ(mail._player_uid(), 7);
    EXPECT_EQ(mail._item_id(), 4110102);
    EXPECT_EQ(mail._item_name(), "보석");
    EXPECT_EQ(mail._amount(), 30);
    EXPECT_EQ(mail._send_date().ToString(), "2024-01-02 03:04:05");
    EXPECT_EQ(mail._expiration_date().ToString(), "2025-01-01 03:04:05");
    EXPECT_EQ(mail._item_title(), "패키지 상점 구매");
    EXPECT_EQ(mail._new_get(), 1);
    // Integer text in a TEXT-affinity value still reads as the number.
    EXPECT_EQ(rows.value()[1]._amount(), 5);
    EXPECT_EQ(rows.value()[1]._mail_uid(), 2);
    EXPECT_EQ(rows.value()[1]._is_receive(), 1);
}

TEST_F(SqliteRowsTest, PlayerRecordFromTheSaveIsSealed) {
    Exec(
        "CREATE TABLE p_info(login_id TEXT, gem INTEGER, player_uid INTEGER, account_id TEXT, device_id TEXT,"
        " nickname TEXT, player_rank INTEGER, player_exp INTEGER, carrier INTEGER, max_carrier INTEGER,"
        " max_carrier_from_store INTEGER, max_carrier_from_character INTEGER, carrier_time TEXT, create_time "
        "TEXT,"
        " connect_time TEXT, ads_time TEXT, carrier_ads_time TEXT, ads INTEGER, carrier_ads INTEGER,"
        " tutorial INTEGER, is_first_gacha INTEGER, gold INTEGER, star INTEGER, v_point INTEGER, login_type "
        "TEXT,"
        " store_type TEXT, hint_item_count INTEGER, shuffle_item_count INTEGER, beak_item_count INTEGER,"
        " beak3_item_count INTEGER, hammer_item_count INTEGER, bomb_item_count INTEGER,"
        " time_add_item_count INTEGER, easymode_item_count INTEGER, point_add_item_count INTEGER,"
        " easy_combo_item_count INTEGER, normal_ticket INTEGER, premium_ticket INTEGER);"
        "INSERT INTO p_info(login_id, gem, player_uid, account_id, nickname, gold, star, carrier_time, "
        "login_type)"
        " VALUES('acc', 120, 31, 'acc', 'O''Neil', 900, 4, '2024-05-06 07:08:09', 'guest');");
    auto rows = ReadTableRows<p_info>(db_, "p_info");
    ASSERT_TRUE(rows) << rows.error().ToString();
    ASSERT_EQ(rows.value().size(), 1u);
    const p_info& info = rows.value()[0];
    EXPECT_EQ(info._player_uid(), 31);
    EXPECT_EQ(info._gem(), 120);
    EXPECT_EQ(info._gold(), 900);
    EXPECT_EQ(info._star(), 4);
    EXPECT_EQ(info._nickname(), "O'Neil");
    EXPECT_EQ(info._carrier_time().ToString(), "2024-05-06 07:08:09");
    // Columns left NULL keep the record's defaults.
    EXPECT_EQ(info._device_id(), "");
    // ads_time is missing from the INSERT and so NULL. An absent date becomes DateTime::Min() and
    // does not count as a bad value.
    EXPECT_EQ(info._ads_time(), DateTime::Min());
    EXPECT_EQ(info._hint_item_count(), 0);
    // The table has no buff_level column at all, yet the read succeeds: this field is not among
    // the columns the reader demands, unlike isdaycheck of p_today_check further down.
    EXPECT_EQ(info._buff_level(), 0);
    // Values filled in by the reader must not look altered to the record's own tamper check.
    EXPECT_FALSE(info.TamperDetected());
}

TEST_F(SqliteRowsTest, BadValuesAndMissingColumnsNameTheRowAndColumn) {
    struct Case {
        const char* value;  // SQL literal for clear_time, then for score
        const char* score;
        const char* key;
    };
    // Each case spoils one column. For score these are text that is no integer, 3000000000, which
    // is above the 32-bit maximum of 2147483647, and the REAL 2.0, refused although its value is
    // whole. For clear_time it is text that is no number.
    const Case cases[] = {
        {"1.5", "'12.5'", "score"},
        {"1.5", "3000000000", "score"},
        {"1.5", "2.0", "score"},
        {"'fast'", "1", "clear_time"},
    };
    for (const auto& c : cases) {
        // The columns are declared without types, so SQLite keeps each literal in the form it was
        // written. With an INTEGER column 2.0 would be stored as the integer 2, and the third case
        // would no longer fail.
        Exec(
            "DROP TABLE IF EXISTS p_stage_info;"
            "CREATE TABLE p_stage_info(player_uid, stage_id, stage_name, clear_time, score, get_star,"
            " star1_rewarded, star2_rewarded, star3_rewarded, continent_id, country_id, city_id, isClear);"
            "INSERT INTO p_stage_info(player_uid, stage_id, clear_time, score) VALUES(1, 200110101, 3.25, "
            "10);");
        const std::string insert = std::string(
                                       "INSERT INTO p_stage_info(player_uid, stage_id, clear_time, score) "
                                       "VALUES(1, 200110102, ") +
                                   c.value + ", " + c.score + ");";
        Exec(insert.c_str());
        auto rows = ReadTableRows<p_stage_info>(db_, "p_stage_info");
        ASSERT_FALSE(rows) << insert;
        EXPECT_EQ(rows.error().table, "p_stage_info");
        // Rows count from 0: the good row inserted first is row 0, so the spoilt one is row 1.
        EXPECT_EQ(rows.error().row, 1);
        EXPECT_EQ(rows.error().key, c.key) << insert;
    }

    Exec(
        "CREATE TABLE p_today_check(player_uid INTEGER, accumulate_days INTEGER);"
        "INSERT INTO p_today_check VALUES(1, 2);");
    auto missing = ReadTableRows<p_today_check>(db_, "p_today_check");
    // A required column that the table lacks fails the whole read; it is not filled with a default
    // as a NULL value is.
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().key, "isdaycheck");
    EXPECT_EQ(missing.error().message, "missing column");

    Exec(
        "CREATE TABLE p_newcheck(player_uid, character_new, mail_new, mission_new, event_mission_new, "
        "planner_new);"
        "INSERT INTO p_newcheck VALUES(1, 256, 0, 0, 0, 0);");
    auto byte = ReadTableRows<p_newcheck>(db_, "p_newcheck");
    ASSERT_FALSE(byte);
    // 256 is one more than a byte can hold, so it must be refused and not wrap round to 0.
    EXPECT_EQ(byte.error().key, "character_new");

    // The table argument must be a plain name. If the DROP TABLE in it had run, the DELETE in the
    // next Exec would fail.
    EXPECT_FALSE(ReadTableRows<p_newcheck>(db_, "p_newcheck; DROP TABLE p_newcheck"));

    // The save's new marks are read for four columns only; the other two stay 0.
    Exec("DELETE FROM p_newcheck; INSERT INTO p_newcheck VALUES(1, 1, 1, 0, 1, 1);");
    const std::string_view saved[] = {"player_uid", "character_new", "mail_new", "mission_new"};
    auto marks = ReadTableRows<p_newcheck>(db_, "p_newcheck", saved);
    ASSERT_TRUE(marks) << marks.error().ToString();
    EXPECT_EQ(marks.value()[0]._mail_new(), 1);
    // The table holds 1 in this column and in planner_new, so a 0 here shows that columns left out
    // of the list are skipped, not read.
    EXPECT_EQ(marks.value()[0]._event_mission_new(), 0);
    EXPECT_EQ(marks.value()[0]._planner_new(), 0);
    // A table that does not exist is an error, not an empty list.
    EXPECT_FALSE(ReadTableRows<p_newcheck>(db_, "no_such_table"));
}

TEST_F(SqliteRowsTest, FloatsAndLongsKeepTheirValues) {
    Exec(
        "CREATE TABLE ranking(country_clear_time REAL, country_score INTEGER, user_rank, player_uid, "
        "nickname,"
        " character_id, continent_id, country_id);"
        "INSERT INTO ranking VALUES(12.75, 8000000000, 1, 2, 'n', 3, 4, 21001);");
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT * FROM ranking", -1, &statement, nullptr), SQLITE_OK);
    // The reader works on a statement the caller owns. Read takes the current row, so the step has
    // to come before it; the record is checked after the finalize and so must not depend on the
    // statement.
    SqliteRowReader<b_player_ranking_country> reader(statement, "ranking");
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    auto row = reader.Read();
    sqlite3_finalize(statement);
    ASSERT_TRUE(row) << row.error().ToString();
    // 8000000000 does not fit in 32 bits, so this field must be 64 bits wide, unlike score in
    // p_stage_info.
    EXPECT_EQ(row.value()._country_score(), 8000000000LL);
    // 12.75 has an exact binary form, so going from REAL to float loses nothing.
    EXPECT_FLOAT_EQ(row.value()._country_clear_time(), 12.75f);
    EXPECT_EQ(row.value()._country_id(), 21001);
}

TEST_F(SqliteRowsTest, InsertedRowsReadBackEqualWithTextsAsData) {
    // The table is built from the record's own column definitions, so this also checks that they
    // agree with what InsertRows writes and ReadTableRows looks for.
    const std::string create =
        "CREATE TABLE p_character_info(" + SqlColumnDefinitions<p_character_info>() + ");";
    Exec(create.c_str());
    std::vector<p_character_info> rows(2);
    rows[0]._character_id(1113001);
    rows[0]._character_name("O'Neil'); DROP TABLE p_character_info;--");
    rows[0]._new_get(1);
    rows[1]._character_id(1113002);
    rows[1]._character_name("두 번째");
    rows[1]._piece_count(12);
    ASSERT_FALSE(InsertRows(db_, "p_character_info", std::span<const p_character_info>(rows)));
    auto back = ReadTableRows<p_character_info>(db_, "p_character_info");
    ASSERT_TRUE(back) << back.error().ToString();
    // Vector equality covers the number of rows, their order and each record, so both the quoted
    // name and the Korean one must come back unchanged.
    EXPECT_EQ(back.value(), rows);

    const std::string buffs = "CREATE TABLE p_buff_item(" + SqlColumnDefinitions<p_buff_item>() + ");";
    Exec(buffs.c_str());
    p_buff_item buff;
    buff._start_time(*DateTime::Parse("2024-02-03 04:05:06"));
    ASSERT_FALSE(InsertRow(db_, "p_buff_item", buff));
    sqlite3_stmt* statement = nullptr;
    // Reads the stored text directly, not through ReadTableRows, to pin the date format in the
    // database itself. A round trip would also pass with another format that both sides shared.
    ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT start_time FROM p_buff_item", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "2024-02-03 04:05:06");
    sqlite3_finalize(statement);
}

TEST_F(SqliteRowsTest, FailedInsertAddsNoRow) {
    Exec(
        "CREATE TABLE p_newcheck(player_uid INTEGER UNIQUE, character_new, mail_new, mission_new,"
        " event_mission_new, planner_new);");
    std::vector<p_newcheck> rows(3);
    rows[0]._player_uid(1);
    rows[1]._player_uid(2);
    rows[2]._player_uid(1);  // breaks the UNIQUE constraint
    auto error = InsertRows(db_, "p_newcheck", std::span<const p_newcheck>(rows));
    ASSERT_TRUE(error);
    // The row is the index in the batch, counted from 0: the third record repeats player_uid 1 and
    // is refused.
    EXPECT_EQ(error->row, 2);
    auto back = ReadTableRows<p_newcheck>(db_, "p_newcheck");
    ASSERT_TRUE(back);
    // Rows 0 and 1 were valid by themselves, yet none is left: a batch goes in whole or not at
    // all.
    EXPECT_TRUE(back.value().empty());
    // True means an error here: inserting demands a plain table name just as reading does.
    EXPECT_TRUE(InsertRow(db_, "p_newcheck; DROP TABLE p_newcheck", rows[0]));
}

}  // namespace
}  // namespace volix
