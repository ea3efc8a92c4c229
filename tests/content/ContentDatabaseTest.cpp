/*
 * Checks the content that the normal build produced, and the generator behind it. The reference
 * tests read the built database or its JSON document and hold it to the ids, counts and orders
 * listed here. The player template tests read the empty save through the game's row types, then
 * run insert statements on a copy of it. The last two tests call the generator and the whole build
 * directly, for repeatable output and for refused keys. The built files are shared by the tests,
 * so those that write do so in a temporary folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <set>

#include "ContentBuild.h"
#include "ContentSource.h"
#include "ContentTestData.h"
#include "StageMap.h"
#include "core/JsonRows.h"
#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefDocument.h"
#include "core/SqliteRows.h"
#include "support/TempDir.h"

namespace volix {
namespace {

using nlohmann::json;

// Collects the distinct values of one column. Repeated ids collapse, so comparing the result with
// a set tells which ids exist, not how many rows carry them.
std::set<long long> Ids(const json& doc, const char* table, const char* key) {
    std::set<long long> ids;
    for (const auto& row : doc[table]) ids.insert(row[key].get<long long>());
    return ids;
}

TEST(ReferenceDatabase, PassesTheClientInstallAndLoadRules) {
    const auto file = test::BuiltContentDir() / kReferenceDbName;
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " is made by the normal build";
    EXPECT_TRUE(IsWholeReferenceDbSize(std::filesystem::file_size(file)));
    DbResult error;
    auto version = ReadReferenceDbVersion(file, &error);
    // The version is dereferenced next, so an empty result has to end the test here, with the
    // reader's own error text.
    ASSERT_TRUE(version.has_value()) << error.what;
    EXPECT_EQ(*version, 1);
    auto data = ReadRefInitData(file, test::ShippedKeys());
    ASSERT_TRUE(data) << data.what;
    // The version is read by two routes, alone and together with the document, and both must give
    // 1.
    EXPECT_EQ(data.data->refVersion, 1);
    EXPECT_TRUE(json::parse(data.data->document).is_object());
}

TEST(ReferenceDatabase, ParsesIntoAll26TablesTheWayTheClientLoadsIt) {
    auto tables = ParseRefDocument(test::BuiltDocument().dump());
    ASSERT_TRUE(tables) << tables.error().ToString();
    int count = 0;
    // The callback takes a generic list because each table has its own row type. Counting the
    // visits catches a table that was added to or dropped from the walk, which the check for empty
    // lists cannot see.
    ForEachRefTable(tables.value(), [&](const char* name, const auto& list) {
        EXPECT_FALSE(list.empty()) << name;
        ++count;
    });
    EXPECT_EQ(count, 26);
}

TEST(ReferenceDatabase, WorldIsBigEnoughToPlay) {
    const json& doc = test::BuiltDocument();
    std::map<int, std::map<int, std::set<int>>> byCountry;  // country -> city -> stage numbers
    std::map<int, std::string> worldRank;                   // the weekly stages and their maps
    for (const auto& s : doc["r_stage_info"]) {
        // Weekly stages are set aside with their map text, so they do not enter the country and
        // city counts below.
        if (s["continent_id"] == 20009) {
            worldRank[s["stage_id"].get<int>()] = s["map_info"].get<std::string>();
            continue;
        }
        // The last two digits of a stage id are its number in the city: 200110110 gives 10. The
        // set ignores repeats, so a size of 10 later means ten different numbers.
        byCountry[s["country_id"]][s["city_id"]].insert(s["stage_id"].get<int>() % 100);
    }
    ASSERT_EQ(worldRank.size(), 2u);
    ASSERT_TRUE(worldRank.count(200900102));
    // The second weekly stage holds walls, letters and bowls.
    auto codes = content::ParseMapText(worldRank[200900102]);
    ASSERT_TRUE(codes);
    std::set<int> kinds;
    // Codes are reduced to their hundred, so 612 and 600 both count as 600. Code 101 is kept
    // whole, because rounding would merge it with every other code from 100 to 199.
    for (int c : *codes) kinds.insert(c == 101 ? 101 : c / 100 * 100);
    for (int kind : {101, 600, 700}) EXPECT_TRUE(kinds.count(kind)) << kind;
    ASSERT_GE(byCountry.size(), 3u);
    int expectedCountry = 21001;
    // The map walks its keys in ascending order, so raising the expected id by one each time finds
    // a gap: 21001, 21003 fails at the second country.
    for (const auto& [country, cities] : byCountry) {
        EXPECT_EQ(country, expectedCountry++) << "country ids count up from 21001 without gaps";
        EXPECT_EQ(cities.size(), 10u) << country;
        for (const auto& [city, stages] : cities) EXPECT_EQ(stages.size(), 10u) << city;
    }
    EXPECT_TRUE(Ids(doc, "r_stage_info", "stage_id").count(200110101));
    // Each city's landmark text, and one country entry per country.
    std::set<long long> cities = Ids(doc, "r_landmark_info", "city_id");
    // Only the rows numbered 10 are looked at, which looks each city up once instead of ten times.
    // Weekly stages are left out, as in the counts above.
    for (const auto& s : doc["r_stage_info"])
        if (s["stage_id"].get<int>() % 100 == 10 && s["continent_id"] != 20009) {
            EXPECT_TRUE(cities.count(s["city_id"].get<int>()));
        }
}

TEST(ReferenceDatabase, CharactersOfEveryGradeWithOptionsAndLevels) {
    const json& doc = test::BuiltDocument();
    std::set<int> grades;
    for (const auto& c : doc["r_character_norm"]) {
        grades.insert(c["character_grade"].get<int>());
        EXPECT_NE(c["character_option1"], 0) << c["character_id"];
    }
    EXPECT_EQ(grades, (std::set<int>{1, 2, 3, 4, 5}));
    std::set<std::pair<int, int>> steps;
    for (const auto& n : doc["r_need_piece"])
        steps.insert({n["character_grade"].get<int>(), n["character_level"].get<int>()});
    // Five grades with sixteen steps each make 80 different pairs. The set drops repeated pairs,
    // so a doubled row cannot make up for a missing one.
    EXPECT_EQ(steps.size(), 80u) << "grades 1 to 5, levels 1 to 15 and the exchange at the cap (16)";
    std::set<int> kinds;
    for (const auto& s : doc["r_character_skill"]) kinds.insert(s["skill_kind"].get<int>());
    for (int kind : {101, 102, 109, 201, 202, 203, 204, 205, 206, 207, 208, 209, 301, 305})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    // Collection buffs are listed by ascending condition.
    int last = 0;
    // Walks the rows in document order. Equal neighbours pass, but a condition lower than the one
    // before it fails, so new buffs have to be inserted at their place and not appended.
    for (const auto& b : doc["r_buff"]) {
        EXPECT_GE(b["buff_condition"].get<int>(), last);
        last = b["buff_condition"];
    }
}

// Two kinds of check are used. Currencies, characters and the event mission only have to be
// present, so more may be added freely. Gachas, packages, missions, events and tutorial maps are
// compared as whole sets, so adding or removing one means changing this test too.
TEST(ReferenceDatabase, IdsTheGameNamesExist) {
    const json& doc = test::BuiltDocument();
    const auto currencies = Ids(doc, "r_currency", "currency_id");
    for (long long id : {4110101, 4110102, 4110103, 4110104, 4110105, 4110108, 4110110, 4110112, 4110113,
                         4110114, 4110115, 4110116, 4110117, 4110122, 4110124, 4110125, 4110126, 4110127,
                         4110128, 4110129, 4110130, 4110131, 4110201, 4110202, 4110214, 4110235, 4110255,
                         4120101, 4120102, 4120103, 4310101, 4310102, 4310103, 4310104, 4310201, 4310202,
                         4310203, 4310204, 4310205, 4310301, 4310501, 4320401, 4320501, 4320502, 4320503})
        EXPECT_TRUE(currencies.count(id)) << id;
    EXPECT_EQ(Ids(doc, "r_gacha", "gacha_id"), (std::set<long long>{4240001, 4240002, 4240003, 4240004}));
    EXPECT_EQ(Ids(doc, "r_package_item", "package_id"),
              (std::set<long long>{4320401, 4320501, 4320502, 4320503}));
    auto missions = Ids(doc, "r_mission", "mission_id");
    EXPECT_EQ(missions, (std::set<long long>{6401010, 6401011, 6401012, 6401013, 6401014, 6401015, 6401016}));
    // This depends on position, not just on the id: another mission placed in front of it would
    // fail even with the same set of ids.
    EXPECT_EQ(doc["r_mission"][0]["mission_id"], 6401010) << "row 0 is the daily bar";
    EXPECT_EQ(Ids(doc, "r_event", "event_id"), (std::set<long long>{6510100, 6520100, 6540100}));
    EXPECT_TRUE(Ids(doc, "r_event_mission", "mission_id").count(6401016));
    auto characters = Ids(doc, "r_character_norm", "character_id");
    EXPECT_TRUE(characters.count(1113001));
    EXPECT_TRUE(characters.count(1114001));
    auto tickets = Ids(doc, "r_gacha_coupon", "ticket_id");
    // Both ends of the range count, so 4110211 and 4110259 are still accepted.
    for (long long t : tickets) EXPECT_TRUE(t >= 4110211 && t <= 4110259) << t;
    auto playItems = Ids(doc, "r_playitem", "item_id");
    EXPECT_EQ(playItems.size(), 9u);
    // Tutorial boards and the dialogue groups a new player meets.
    std::set<std::pair<int, int>> maps;
    for (const auto& m : doc["r_tutorial_stage_info"])
        maps.insert({m["tutorial_id"].get<int>(), m["map_id"].get<int>()});
    // Tutorial 202 has three boards, 204 to 209 have one each, and 203 has none.
    EXPECT_EQ(maps, (std::set<std::pair<int, int>>{{202, 290020001},
                                                   {202, 290020002},
                                                   {202, 290020003},
                                                   {204, 290020004},
                                                   {205, 290020005},
                                                   {206, 290020006},
                                                   {207, 290020007},
                                                   {208, 290020008},
                                                   {209, 290020009}}));
    std::map<int, int> lines;
    // Indexing creates a missing group at 0, so a group without dialogue reads as 0 below and
    // fails its minimum.
    for (const auto& d : doc["r_dialogue"]) ++lines[d["middle_class"].get<int>()];
    // These counts are minimums: group 201 may grow past 9 lines but not shrink below it.
    for (auto [group, count] : std::map<int, int>{
             {201, 9}, {202, 10}, {203, 8}, {204, 5}, {205, 4}, {206, 4}, {207, 5}, {209, 6}, {210, 4}})
        EXPECT_GE(lines[group], count) << "dialogue group " << group;
    EXPECT_GT(lines[101], 0);
    EXPECT_TRUE(Ids(doc, "r_dialogue", "dialogue_id").count(7110102));
}

TEST(ReferenceDatabase, CalendarsAndCollectionsAreWhole) {
    const json& doc = test::BuiltDocument();
    ASSERT_EQ(doc["r_attendance"].size(), 30u);
    // Row order is part of the rule: row 0 must be day 1 and row 29 day 30, without gaps or
    // repeats.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(doc["r_attendance"][i]["reward_day"], i + 1);
    // The check-in pays only carriers, gems, gold, stars and the two tickets; a day of another kind
    // would show a reward it never pays.
    const std::set<int> paid{4110101, 4110102, 4110103, 4110104, 4110201, 4110202};
    for (const json& day : doc["r_attendance"]) EXPECT_TRUE(paid.count(day["reward_id"].get<int>())) << day;
    // The open event's slots say how many clears they count; the planner's last three carry a coupon
    // whose id shows its grade.
    for (const json& m : doc["r_event_mission"]) {
        const int id = m["mission_id"].get<int>();
        // A mission with condition 3 must have "3번" somewhere in its stage name, so the number
        // shown and the number counted have to be changed together.
        const std::string target = std::to_string(m["mission_condition"].get<int>()) + "번";
        if (id >= 6511001 && id <= 6511003) {
            EXPECT_NE(m["mission_stage_name"].get<std::string>().find(target), std::string::npos) << m;
        }
        if (id >= 6541005 && id <= 6541007) {
            EXPECT_GE(std::to_string(m["reward3_id"].get<int>()).size(), 6u);
        }
    }
    // The attendance board's seven slots: days 1, 2, 3, 5, 7, 10 and 14, only the last a character.
    ASSERT_EQ(doc["r_event_attendance"].size(), 7u);
    const int days[] = {1, 2, 3, 5, 7, 10, 14};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(doc["r_event_attendance"][i]["reward_day"], days[i]);
    auto characters = Ids(doc, "r_character_norm", "character_id");
    // Slots 0 to 5 must not name a character id. Slot 6, the last, is checked by its exact id and
    // then against the character table, so the reward is known to exist there.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(characters.count(doc["r_event_attendance"][i]["reward_id"].get<int>())) << "slot " << i;
    EXPECT_EQ(doc["r_event_attendance"][6]["reward_id"], 1114001) << "day 14 gives a character";
    EXPECT_TRUE(characters.count(1114001));
    std::set<int> types;
    std::map<int, int> completionLines;
    for (const auto& c : doc["r_collection_reward"]) {
        types.insert(c["collection_type"].get<int>());
        // Countries enter this map through their type 6 rows, and each one found must have exactly
        // three of them.
        if (c["collection_type"] == 6) ++completionLines[c["country_id"].get<int>()];
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6}));
    for (auto [country, count] : completionLines) EXPECT_EQ(count, 3) << country;
    EXPECT_EQ(doc["r_world_rank_price"].size(), 5u);
    EXPECT_FALSE(doc["r_ranking_reward"].empty());
    EXPECT_FALSE(doc["r_ranking_randombox"].empty());
}

// A read error is a failure of its own, so a table that cannot be read is not taken for an empty
// one. The fatal assertion leaves only this helper, so the calls for the other tables still run.
template <class Row>
void ExpectEmptyTable(sqlite3* db, const char* table) {
    auto rows = ReadTableRows<Row>(db, table);
    ASSERT_TRUE(rows) << rows.error().ToString();
    EXPECT_TRUE(rows.value().empty()) << table;
}

TEST(PlayerTemplate, HoldsEveryPlayerTableWithItsColumnsAndOnlyTheEventMissionRows) {
    const auto file = test::BuiltContentDir() / kPlayerDbName;
    sqlite3* db = nullptr;
    // Opened read-only, because this is the built template itself and other tests copy it.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ExpectEmptyTable<p_info>(db, "p_info");
    ExpectEmptyTable<p_stage_info>(db, "p_stage_info");
    ExpectEmptyTable<p_character_info>(db, "p_character_info");
    ExpectEmptyTable<p_collection_info>(db, "p_collection_info");
    ExpectEmptyTable<p_collection_newcheck>(db, "p_collection_newcheck");
    ExpectEmptyTable<p_mailbox_info>(db, "p_mailbox_info");
    ExpectEmptyTable<p_mission_progress>(db, "p_mission_progress");
    ExpectEmptyTable<p_event_attendance>(db, "p_event_attendance");
    ExpectEmptyTable<p_today_check>(db, "p_today_check");
    ExpectEmptyTable<p_newcheck>(db, "p_newcheck");
    ExpectEmptyTable<p_package_shop>(db, "p_package_shop");
    ExpectEmptyTable<p_vpoint_shop>(db, "p_vpoint_shop");

    // A new player has every event mission at 0 of its condition, none claimed.
    auto missions = ReadTableRows<p_event_mission>(db, "p_event_mission");
    // Closed before the assertions, so a fatal failure cannot leave the connection open. The rows
    // have already been read into memory and stay valid.
    sqlite3_close(db);
    ASSERT_TRUE(missions) << missions.error().ToString();
    const json& refs = test::BuiltDocument()["r_event_mission"];
    // Sizes are compared first because the loop indexes both lists together. Row i of the save
    // must match row i of the reference table, so the order of the missions counts as well as
    // their contents.
    ASSERT_EQ(missions.value().size(), refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        const p_event_mission& row = missions.value()[i];
        // Adds the mission id to the failure messages below, which would otherwise show only the
        // differing numbers.
        SCOPED_TRACE(row._mission_id());
        EXPECT_EQ(row._mission_id(), refs[i]["mission_id"].get<int>());
        EXPECT_EQ(row._condition_amount(), refs[i]["mission_condition"].get<int>());
        EXPECT_EQ(row._current_amount(), 0);
        EXPECT_EQ(row._isRewarded(), 0);
        EXPECT_EQ(row._new_get(), 0);
    }
}

TEST(PlayerTemplate, TakesTheGamesOwnInsertStatements) {
    test::TempDir dir;
    const auto file = dir.Path() / kPlayerDbName;
    // The script writes rows, so it runs on a copy and the built template stays empty for the test
    // above.
    std::filesystem::copy_file(test::BuiltContentDir() / kPlayerDbName, file);
    // Seven inserts, each naming its columns, so a renamed or missing column stops the script. The
    // mail insert leaves out mail_uid, which the database has to fill in; the check for 1 below
    // relies on that and on the mailbox being empty.
    const char* script =
        "INSERT INTO p_info(player_uid, account_id, device_id, nickname, player_rank, player_exp, carrier, "
        "max_carrier, max_carrier_from_store, max_carrier_from_character, carrier_time, create_time, "
        "connect_time, "
        "ads_time, carrier_ads_time, ads, carrier_ads, tutorial, is_first_gacha, gold, gem, star, v_point, "
        "login_type, login_id, store_type, hint_item_count, shuffle_item_count, beak_item_count, "
        "beak3_item_count, "
        "hammer_item_count, bomb_item_count, time_add_item_count, easymode_item_count, point_add_item_count, "
        "easy_combo_item_count, normal_ticket, premium_ticket) VALUES(7, 'a', 'd', '여행자', 1, 0, 5, 5, 0, "
        "0, "
        "'2026-12-27 12:00:00', '2026-12-27 12:00:00', '2026-12-27 12:00:00', '2026-12-27 12:00:00', "
        "'2026-12-27 12:00:00', 10, 10, 0, 0, 100, 10, 0, 0, 'guest', 'a', 'play', 0, 0, 0, 0, 0, 0, 0, 0, "
        "0, 0, "
        "0, 0);\n"
        "INSERT INTO p_stage_info(player_uid, stage_id, stage_name, clear_time, get_star, score, "
        "star1_rewarded, "
        "star2_rewarded, star3_rewarded, continent_id, country_id, city_id, isClear) VALUES(7, 200110101, "
        "'침사추이 1', 0, 0, 0, 0, 0, 0, 20001, 21001, 2001101, 0);\n"
        "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount, "
        "send_date, item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, 0, 0, "
        "4110102, "
        "'보석', 5, '2026-12-27 12:00:00', '2026-12-27 12:00:00', '2027-12-27 12:00:00', 0, '선물', 1);\n"
        "INSERT INTO p_mission_progress(idx, player_uid, mission_id, current_amount, condition_amount, "
        "isRewarded, "
        "rewardTime, new_get) VALUES(0, 7, 6401010, 0, 5, 0, '2026-12-27 12:00:00', 0);\n"
        "INSERT INTO p_today_check(player_uid, isdaycheck, accumulate_days) VALUES(7, 0, 0);\n"
        "INSERT INTO p_newcheck(player_uid, character_new, mail_new, mission_new, event_mission_new, "
        "planner_new) "
        "VALUES(7, 0, 0, 0, 0, 0);\n"
        "INSERT INTO p_package_shop(player_uid, currency_id, buy_count, max_buyCount) VALUES(7, 4320503, 1, "
        "1);\n";
    auto result = RunSaveScript(file, script);
    ASSERT_TRUE(result) << result.what << " at statement " << result.statement;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    auto mails = ReadTableRows<p_mailbox_info>(db, "p_mailbox_info");
    ASSERT_TRUE(mails) << mails.error().ToString();
    ASSERT_EQ(mails.value().size(), 1u);
    EXPECT_EQ(mails.value()[0]._mail_uid(), 1) << "the database numbers mails";
    auto players = ReadTableRows<p_info>(db, "p_info");
    ASSERT_TRUE(players) << players.error().ToString();
    // The Korean nickname has to come back unchanged, which shows that the text survives both the
    // script and the row reader.
    EXPECT_EQ(players.value().at(0)._nickname(), "여행자");
    sqlite3_close(db);
}

TEST(ContentBuild, SameSourceGivesTheSameStages) {
    // One country is enough to show the generator repeats itself exactly.
    std::ifstream in(test::ContentDataDir() / "world.json");
    json world = json::parse(in);
    // Only the first country is kept. The explicit json::array call makes the result a list
    // holding one country, the shape the source had.
    world["countries"] = json::array({world["countries"][0]});
    std::vector<std::string> errors;
    // Both runs start from the same document, already holding the character table. The error list
    // is shared, so the single check below covers both runs.
    json first = {{"r_character_norm", test::BuiltDocument()["r_character_norm"]}};
    json second = first;
    content::GenerateWorldTables(world, first, errors);
    content::GenerateWorldTables(world, second, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(first, second);
    // One country with ten cities of ten stages gives 100, and the two weekly stages come on top,
    // even in a world cut down to one country.
    EXPECT_EQ(first["r_stage_info"].size(), 102u) << "100 stages and the two world-rank stages";
}

TEST(ContentBuild, KeysThatDoNotFitStopTheBuild) {
    test::TempDir dir;
    // The aes_key has only five characters. The stream is a temporary that closes at the end of
    // the statement, so the file is complete when BuildContent reads it.
    std::ofstream(dir.Path() / "volix.json") << R"({"aes_key": "short", "salt": "z8qSJ139SRbf1FXu"})";
    content::BuildOptions options{test::ContentDataDir(), dir.Path() / "out", dir.Path() / "volix.json"};
    auto report = content::BuildContent(options);
    ASSERT_FALSE(report.errors.empty());
    // An error in the report is not enough: no reference database may be left in the output
    // folder. The check also holds when that folder was not created, since exists() then returns
    // false.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out" / kReferenceDbName));
}

}  // namespace
}  // namespace volix
