/*
 * Checks the passage between JSON objects and typed rows in both directions, using row types from
 * several headers as samples. Reading goes from a JSON object through key lookup and value
 * conversion to a row, or to an error that holds the key and a message. Table reads wrap the same
 * step and add the table name and row number to the error. Writing is checked by reading the
 * result back and comparing whole rows, so a key spelled differently on the two sides would show
 * up.
 */
#include <gtest/gtest.h>

#include "core/JsonRows.h"
#include "core/PlayerRows.h"
#include "core/ProfileRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefStoreRows.h"
#include "core/ServerRows.h"

namespace volix {
namespace {

using nlohmann::json;

// Returns a fresh valid row that holds each key a full read of r_gacha_detail asks for. Some
// numbers are sent as text, as "5" and "1.5", to exercise conversion. Tests spoil one key of their
// own copy.
json GachaDetailRow() {
    return json{{"product_id", 1213001},      {"product_name", "조각"}, {"gacha_type", 2},
                {"gacha_product_type", "5"},  {"gacha_min_amount", 1},  {"gacha_max_amount", 3},
                {"gacha_probability", "1.5"}, {"gacha_fever", 0},       {"product_name_tk", ""}};
}

TEST(JsonRows, ValuesReadThroughTheirTextForm) {
    auto row = RowFromJson<r_gacha_detail>(GachaDetailRow());
    ASSERT_TRUE(row) << row.error().ToString();
    // Sent as the text "5", while gacha_type came as the number 2; both forms end in a numeric
    // field.
    EXPECT_EQ(row.value()._gacha_product_type(), 5);
    EXPECT_EQ(row.value()._gacha_type(), 2);
    EXPECT_FLOAT_EQ(row.value()._gacha_probability(), 1.5f);

    // A number into a text field becomes its decimal text; a server's text rank is kept as sent.
    auto ranking = RowFromJson<b_stage_ranking>(json{
        {"user_rank", "007"}, {"player_uid", 1}, {"nickname", 12}, {"character_id", 2}, {"score", 1234}});
    ASSERT_TRUE(ranking) << ranking.error().ToString();
    EXPECT_EQ(ranking.value()._user_rank(), "007");
    EXPECT_EQ(ranking.value()._nickname(), "12");
    EXPECT_EQ(ranking.value()._score(), "1234");
}

TEST(JsonRows, ConversionFailuresNameTheKey) {
    struct Case {
        const char* key;
        json value;
        const char* message;
    };
    // The wording depends on the form the value came in: the text "1.5" is "not a whole number in
    // range", the JSON number 1.5 "not a whole number". 12.0 is refused as well, because JSON
    // keeps it as a floating-point value. 4294967296 is 2 to the 32nd and would turn into 0 if it
    // were cut to 32 bits. gacha_type is a byte field, where 256 would wrap to 0 and -1 to 255.
    const Case cases[] = {
        {"gacha_product_type", "1.5", "not a whole number in range"},
        {"gacha_product_type", 1.5, "not a whole number"},
        {"gacha_product_type", 12.0, "not a whole number"},
        {"gacha_product_type", 4294967296LL, "number out of range"},
        {"gacha_product_type", "", "not a whole number in range"},
        {"gacha_product_type", true, "not a number"},
        {"gacha_type", 256, "number out of byte range"},
        {"gacha_type", -1, "number out of byte range"},
        {"gacha_type", "256", "number out of byte range"},
        {"gacha_probability", "many", "not a decimal number"},
        {"gacha_probability", nullptr, "null value"},
        {"product_name", json::array({1}), "not a single value"},
        {"product_name", nullptr, "null value"},
    };
    for (const auto& c : cases) {
        json row = GachaDetailRow();
        // One key of an otherwise valid row is replaced, so a failure can come from that key
        // alone.
        row[c.key] = c.value;
        auto parsed = RowFromJson<r_gacha_detail>(row);
        ASSERT_FALSE(parsed) << c.key << " " << c.value.dump();
        EXPECT_EQ(parsed.error().key, c.key);
        EXPECT_EQ(parsed.error().message, c.message) << c.key << " " << c.value.dump();
    }
}

TEST(JsonRows, MissingAndExtraKeys) {
    json row = GachaDetailRow();
    row["something_else"] = "ignored";
    EXPECT_TRUE(RowFromJson<r_gacha_detail>(row));
    // The extra key has just been shown to be harmless, so the failure below is due to the erased
    // key.
    row.erase("gacha_fever");
    auto parsed = RowFromJson<r_gacha_detail>(row);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().key, "gacha_fever");
    EXPECT_EQ(parsed.error().message, "missing key");
    // The same row, still without gacha_fever, is accepted once the mode asks for just the keys
    // that are present.
    EXPECT_TRUE(RowFromJson<r_gacha_detail>(row, JsonRead::PresentKeys));
    EXPECT_FALSE(RowFromJson<r_gacha_detail>(json::array()));
}

TEST(JsonRows, FailedFillLeavesTheRowAsItWas) {
    p_character_info row;
    row._character_level(3);
    row._piece_count(10);
    const p_character_info before = row;
    // The result is an optional error, so true means failure, the reverse of RowFromJson.
    // piece_count is valid here and character_level is not; whichever is converted first, the 20
    // must not reach the row.
    auto error =
        FillRowFromJson(json{{"piece_count", 20}, {"character_level", "high"}}, row, JsonRead::PresentKeys);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->key, "character_level");
    EXPECT_EQ(row, before);
    // False is success here. character_level is absent from the object, so it keeps its 3.
    EXPECT_FALSE(FillRowFromJson(json{{"piece_count", 20}}, row, JsonRead::PresentKeys));
    EXPECT_EQ(row._piece_count(), 20);
    EXPECT_EQ(row._character_level(), 3);
}

TEST(JsonRows, OnlyListedKeysAreRead) {
    // The server-state check takes four members of the server information and leaves the rest.
    const json reply{{"client_key", "1.2.3"},
                     {"client_state", 0},
                     {"sqlite_ver", 9},
                     {"maintenance_start_time", "2024-01-01 10:00:00"},
                     {"maintenance_finish_time", "2024-01-01 12:30:00"},
                     {"server_path", "x"}};
    // With a key list, the rest of the reply is passed over: sqlite_ver is sent as 9 and
    // server_path as "x", yet both keep their defaults in the row.
    const std::string_view keys[] = {"client_key", "client_state", "maintenance_start_time",
                                     "maintenance_finish_time"};
    auto info = RowFromJson<b_server_info>(reply, JsonRead::AllKeys, keys);
    ASSERT_TRUE(info) << info.error().ToString();
    EXPECT_EQ(info.value()._client_key(), "1.2.3");
    EXPECT_EQ(info.value()._sqlite_ver(), 0);
    EXPECT_EQ(info.value()._server_path(), "");
    EXPECT_EQ(info.value()._maintenance_finish_time().ToString(), "2024-01-01 12:30:00");
    // The launch request's whole row; the unused messages are never read.
    auto launch = RowFromJson<b_server_info>(reply);
    ASSERT_TRUE(launch) << launch.error().ToString();
    EXPECT_EQ(launch.value()._sqlite_ver(), 9);
}

TEST(JsonRows, FieldsThatReadsLeaveAlone) {
    auto ranking = RowFromJson<b_player_ranking_worldrank>(json{{"user_rank", 4},
                                                                {"player_uid", 1},
                                                                {"nickname", "a"},
                                                                {"character_id", 2},
                                                                {"stage_id", 200090101},
                                                                {"max_score", 77},
                                                                {"clear_time", 30.5},
                                                                {"user_rank_percent", 12.5}});
    ASSERT_TRUE(ranking) << ranking.error().ToString();
    // Sent as 12.5 but left at zero by the read, while clear_time in the same object is taken.
    EXPECT_EQ(ranking.value().user_rank_percent, 0.0f);
    EXPECT_FLOAT_EQ(ranking.value().clear_time, 30.5f);

    auto season = RowFromJson<r_world_rank_info>(json{
        {"stage_id", 200090101}, {"start_date", "2024-03-04 05:06:07"}, {"end_date", "2024-03-10T23:59:59"}});
    ASSERT_TRUE(season) << season.error().ToString();
    // Just the date part is kept, whether a space or a T stands between date and time.
    EXPECT_EQ(season.value().start_date, "2024-03-04");
    EXPECT_EQ(season.value().end_date, "2024-03-10");
}

TEST(JsonRows, WrittenRowsReadBackEqual) {
    r_character_skill skill;
    skill._skill_id(5101);
    skill._skill_name("점수 보너스");
    // Slot 0 has no JSON key: levels 1 to 15 map to skill_value_1 to skill_value_15. It must stay
    // zero here, since a value there would be lost in writing and the rows would no longer compare
    // equal.
    std::array<float, 16> values{};
    for (int level = 1; level <= 15; ++level) values[level] = 0.15f * level;
    skill._skill_value(values);
    const json written = RowToJson(skill);
    EXPECT_TRUE(written.contains("skill_value_1"));
    EXPECT_TRUE(written.contains("skill_value_15"));
    EXPECT_FALSE(written.contains("skill_value_0"));
    // A plain widening of 0.15f to double would print as 0.15000000596046448, so the writer has to
    // go by the short decimal form of the float.
    EXPECT_EQ(written["skill_value_1"].dump(), "0.15");
    auto back = RowFromJson<r_character_skill>(written);
    ASSERT_TRUE(back) << back.error().ToString();
    EXPECT_EQ(back.value(), skill);

    r_collection_reward reward;
    // The JSON key differs from the member name: _thema_character_id2 is written and read as
    // thema_character2_id. Deriving keys from member names would break this row.
    reward._thema_character_id2(1113002);
    reward._collection_type(3);
    const json rewardJson = RowToJson(reward);
    EXPECT_EQ(rewardJson["thema_character2_id"], 1113002);
    EXPECT_FALSE(rewardJson.contains("thema_character_id2"));
    auto rewardBack = RowFromJson<r_collection_reward>(rewardJson);
    ASSERT_TRUE(rewardBack);
    EXPECT_EQ(rewardBack.value(), reward);

    p_mission_progress progress;
    // The key rewardTime keeps its capital letter, unlike the snake_case keys around it, and the
    // time travels as text.
    progress._rewardTime(*DateTime::Parse("2024-06-07 08:09:10"));
    progress._new_get(1);
    const json progressJson = RowToJson(progress);
    EXPECT_EQ(progressJson["rewardTime"], "2024-06-07 08:09:10");
    auto progressBack = RowFromJson<p_mission_progress>(progressJson);
    ASSERT_TRUE(progressBack);
    EXPECT_EQ(progressBack.value(), progress);
}

TEST(JsonRows, ReplyTablesNameTheFailingRow) {
    const json reply{{"l_iap", json::array({json{{"player_uid", 1}, {"package_id", 4320503}},
                                            json{{"player_uid", 1}, {"package_id", "x"}}})}};
    // One bad row fails the whole table; the valid first row is not returned by itself. Rows count
    // from 0, so the second one is reported as "row 1".
    auto rows = RowsFromJsonTable<l_iap>(reply, "l_iap");
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().ToString(), "table l_iap, row 1, key package_id: not a whole number in range");
    // An absent table, a null table and a row that is a bare number each have their own message,
    // so a log line tells them apart.
    EXPECT_EQ(RowsFromJsonTable<l_iap>(reply, "p_info").error().message, "missing table");
    EXPECT_EQ(RowsFromJsonTable<l_iap>(json{{"l_iap", nullptr}}, "l_iap").error().message,
              "table is not an array");
    EXPECT_EQ(RowsFromJsonTable<l_iap>(json{{"l_iap", json::array({1})}}, "l_iap").error().message,
              "row is not an object");
    // An empty array is a success with no rows, which callers can tell from a missing table.
    auto empty = RowsFromJsonTable<l_iap>(json{{"l_iap", json::array()}}, "l_iap");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.value().empty());
}

}  // namespace
}  // namespace volix
