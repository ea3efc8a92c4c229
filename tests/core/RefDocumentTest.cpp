/*
 * Tests the reading and writing of the reference tables as one JSON document. A sample with a row
 * in each table is written out, changed in one place and parsed again, so a failure can be traced
 * to that one change. ParseRefDocument returns either all the tables or an error that says where
 * it stopped, and ApplyRefDocument replaces live tables only after a full parse. The reply parser
 * shares the table format, but adds a bundle table, sorts stages and does without two box tables.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/JsonRows.h"
#include "core/RefDocument.h"

namespace volix {
namespace {

using nlohmann::json;

// One row in every table, a few fields set so that mix-ups show.
RefTables SampleTables() {
    RefTables t;
    // Adds a default row to each list, whatever its row type. The assignments to row [0] below
    // depend on this, and so do the tests that change row 0 of a table in the document.
    ForEachRefTable(t, [](std::string_view, auto& list) { list.emplace_back(); });
    r_stage_info stage;
    stage._stage_id(200110101);
    stage._stage_name("홍콩 1");
    stage._stage_clear_time(90.5f);
    stage._reward2_prob(12.5f);
    stage._map_info("13,12\n0,0,-1");
    t.RefStageInfoList = {stage};
    std::array<float, 16> values{};
    // Index 0 is left at zero because skill levels count from 1. Level 10 holds 1.5 * 10 = 15,
    // which the round trip test looks for; distinct values per level would expose slots read in
    // the wrong order.
    for (int level = 1; level <= 15; ++level) values[level] = 1.5f * level;
    t.RefCharacterSkill[0]._skill_id(5101);
    t.RefCharacterSkill[0]._skill_value(values);
    t.RefTipList[0]._tip_text("팁\n두 줄");
    t.RefEventList[0]._event_finishTime(*DateTime::Parse("2024-12-31 23:59:59"));
    t.RefAttendanceList[0]._reward_day(30);
    t.RefRankingRandomboxList[0]._reward_count(500);
    t.RefCollectionReward[0]._thema_character_id2(1113002);
    return t;
}

// The document comes from the writer itself, so its keys and value forms are the ones production
// code writes, and tests need not repeat a full document by hand.
json SampleDocument() {
    return json::parse(WriteRefDocument(SampleTables()));
}

// Changes the JSON tree and turns it back into text before parsing, so the parser under test still
// starts from raw text as it does elsewhere.
RowResult<RefTables> ParseChanged(const std::function<void(json&)>& change) {
    json document = SampleDocument();
    change(document);
    return ParseRefDocument(document.dump());
}

TEST(RefDocument, WrittenDocumentParsesBackToTheSameTables) {
    auto parsed = ParseRefDocument(WriteRefDocument(SampleTables()));
    ASSERT_TRUE(parsed) << parsed.error().ToString();
    EXPECT_EQ(parsed.value(), SampleTables());
    EXPECT_FLOAT_EQ(parsed.value().RefCharacterSkill[0]._skill_value()[10], 15.0f);
    EXPECT_EQ(parsed.value().RefCharacterSkill[0]._skill_value()[0], 0.0f);
}

// Each case puts one value into row 0 of one table and expects either a converted value or an
// error naming that exact table, row and key.
TEST(RefDocument, ConversionTable) {
    struct Case {
        const char* table;
        const char* key;
        json value;
        bool ok;
        std::function<void(const RefTables&)> check;  // on success
    };
    // Whole numbers may arrive as text with blanks around them, but not as a fraction, an exponent
    // or an empty text, nor past the int range: 2147483648 is one too many. The same key may
    // differ by table: reward_day is a byte in r_attendance, so 256 fails there and passes in
    // r_event_attendance. Some keys differ from their accessors, as reward_amount fills
    // _reward_count. Keys with no mapping, such as buy_count, are ignored, and so are skill slots
    // 0 and 16, since slots run from 1 to 15.
    const Case cases[] = {
        {"r_stage_info", "stage_id", "200110102", true,
         [](const RefTables& t) { EXPECT_EQ(t.RefStageInfoList[0]._stage_id(), 200110102); }},
        {"r_stage_info", "stage_id", " -12 ", true,
         [](const RefTables& t) { EXPECT_EQ(t.RefStageInfoList[0]._stage_id(), -12); }},
        {"r_stage_info", "stage_id", "1.5", false, {}},
        {"r_stage_info", "stage_id", 12.5, false, {}},
        {"r_stage_info", "stage_id", "", false, {}},
        {"r_stage_info", "stage_id", "2147483648", false, {}},
        {"r_stage_info", "stage_id", "1e3", false, {}},
        {"r_stage_info", "stage_clear_time", "90.25", true,
         [](const RefTables& t) { EXPECT_FLOAT_EQ(t.RefStageInfoList[0]._stage_clear_time(), 90.25f); }},
        {"r_stage_info", "stage_clear_time", 60, true,
         [](const RefTables& t) { EXPECT_FLOAT_EQ(t.RefStageInfoList[0]._stage_clear_time(), 60.0f); }},
        {"r_stage_info", "stage_clear_time", "soon", false, {}},
        {"r_stage_info", "stage_name", 123, true,
         [](const RefTables& t) { EXPECT_EQ(t.RefStageInfoList[0]._stage_name(), "123"); }},
        {"r_stage_info", "stage_name", nullptr, false, {}},
        {"r_attendance", "reward_day", 255, true,
         [](const RefTables& t) { EXPECT_EQ(t.RefAttendanceList[0]._reward_day(), 255); }},
        {"r_attendance", "reward_day", 256, false, {}},
        {"r_attendance", "reward_day", "-1", false, {}},
        {"r_event_attendance", "reward_day", 256, true,  // an int here, not a byte
         [](const RefTables& t) { EXPECT_EQ(t.RefEventAttendanceList[0]._reward_day(), 256); }},
        {"r_gacha_coupon", "n_probability", "1.5", false, {}},
        {"r_gacha", "n_probability", "1.5", true,
         [](const RefTables& t) { EXPECT_FLOAT_EQ(t.RefGacha[0]._n_probability(), 1.5f); }},
        {"r_event", "event_startTime", "2024-01-02 03:04:05", true,
         [](const RefTables& t) {
             // Formatting the parsed time back to text checks all six parts of the date at once.
             EXPECT_EQ(t.RefEventList[0]._event_startTime().ToString(), "2024-01-02 03:04:05");
         }},
        {"r_event", "event_startTime", "yesterday", false, {}},
        {"r_event", "event_startTime", 20240102, false, {}},
        {"r_tip", "an_extra_key", "ignored", true, {}},
        {"r_ranking_randombox", "reward_amount", "7", true,
         [](const RefTables& t) { EXPECT_EQ(t.RefRankingRandomboxList[0]._reward_count(), 7); }},
        {"r_collection_reward", "thema_character1_id", "1113001", true,
         [](const RefTables& t) { EXPECT_EQ(t.RefCollectionReward[0]._thema_character_id1(), 1113001); }},
        {"r_collection_reward", "demand_character_count", 5, true,
         [](const RefTables& t) { EXPECT_EQ(t.RefCollectionReward[0]._demand_character_count(), 0); }},
        {"r_playitem", "buy_count", 9, true,
         [](const RefTables& t) { EXPECT_EQ(t.RefPlayitem[0]._buy_count(), 0); }},
        {"r_character_skill", "skill_value_0", 99, true,
         [](const RefTables& t) { EXPECT_EQ(t.RefCharacterSkill[0]._skill_value()[0], 0.0f); }},
        {"r_character_skill", "skill_value_16", 99, true, {}},
        {"r_character_skill", "skill_value_15", "2.5", true,
         [](const RefTables& t) { EXPECT_FLOAT_EQ(t.RefCharacterSkill[0]._skill_value()[15], 2.5f); }},
        {"r_character_skill", "skill_value_7", "x", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.key + " = " + c.value.dump());
        // Assigning through the key adds it when the row lacks it, which is how unknown keys such
        // as an_extra_key get into the document.
        auto parsed = ParseChanged([&](json& document) { document[c.table][0][c.key] = c.value; });
        ASSERT_EQ(parsed.ok(), c.ok) << (parsed ? "" : parsed.error().ToString());
        // The check is empty for cases that merely have to parse, and calling an empty
        // std::function would throw.
        if (parsed && c.check) c.check(parsed.value());
        if (!parsed) {
            EXPECT_EQ(parsed.error().table, c.table);
            EXPECT_EQ(parsed.error().row, 0);
            EXPECT_EQ(parsed.error().key, c.key);
        }
    }
}

TEST(RefDocument, MissingKeysAndBadShapesNameWhereTheyAre) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* expected;
    };
    // The message goes as deep as the fault does: a table alone, a table and row, or all three
    // with the key. Rows count from zero, so the bad second currency row is reported as row 1. A
    // null or an object in place of a table is told apart from a table that is absent.
    const Case cases[] = {
        {"missing key", [](json& d) { d["r_tip"][0].erase("tip_text"); },
         "table r_tip, row 0, key tip_text: missing key"},
        {"missing skill slot", [](json& d) { d["r_character_skill"][0].erase("skill_value_7"); },
         "table r_character_skill, row 0, key skill_value_7: missing key"},
        {"second row bad",
         [](json& d) {
             d["r_currency"].push_back(d["r_currency"][0]);
             d["r_currency"][1]["amount"] = "lots";
         },
         "table r_currency, row 1, key amount: not a whole number in range"},
        {"missing last table", [](json& d) { d.erase("r_ranking_randombox"); },
         "table r_ranking_randombox: missing table"},
        {"null table", [](json& d) { d["r_gacha"] = nullptr; }, "table r_gacha: table is not an array"},
        {"object table", [](json& d) { d["r_gacha"] = json::object(); },
         "table r_gacha: table is not an array"},
        {"element not an object", [](json& d) { d["r_buff"][0] = 5; },
         "table r_buff, row 0: row is not an object"},
    };
    for (const auto& c : cases) {
        auto parsed = ParseChanged(c.change);
        ASSERT_FALSE(parsed) << c.what;
        EXPECT_EQ(parsed.error().ToString(), c.expected) << c.what;
    }
    // Broken text, well-formed JSON of another type and text with an invalid UTF-8 byte all end in
    // the same message. None of them gets as far as a table, even though the last one contains
    // r_tip.
    for (const char* text : {"", "[]", "\"r_tip\"", "{\"r_tip\": [", "null",
                             "{\"r_tip\":[{\"tip_no\":1,\"tip_text\":\"\xff\"}]}"}) {
        auto parsed = ParseRefDocument(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error().message, "reference data is not a JSON object");
    }
}

// A whole number past 64 bits is more than the fast reader takes; the document is still judged as
// the general JSON reader always judged it: a number with no exact integer, so not a whole number.
TEST(RefDocument, NumberPastSixtyFourBitsIsNotAWholeNumber) {
    json document = SampleDocument();
    // A JSON integer cannot hold thirty digits, so a marker goes in as text and is swapped
    // afterwards in the dumped document. The six characters replaced are the four letters and both
    // quotes, which leaves a bare number.
    document["r_stage_info"][0]["stage_id"] = "HUGE";
    std::string text = document.dump();
    text.replace(text.find("\"HUGE\""), 6, "123456789012345678901234567890");
    auto parsed = ParseRefDocument(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().ToString(), "table r_stage_info, row 0, key stage_id: not a whole number");
    // The same digits as a text are read by the text rule: out of range.
    document["r_stage_info"][0]["stage_id"] = "123456789012345678901234567890";
    parsed = ParseRefDocument(document.dump());
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message, "not a whole number in range");
}

// The error comes from a table that is read after two others have parsed with new contents. If
// tables were stored one by one, the live set would by then hold a mix of old and new rows.
TEST(RefDocument, FailedDocumentLeavesTheLiveTablesWhole) {
    RefTables live = SampleTables();
    json changed = SampleDocument();
    // The first tables differ and parse well; the last one is missing.
    changed["r_tutorial_stage_info"][0]["map_id"] = 290020001;
    changed["r_tip"] = json::array();
    changed.erase("r_ranking_randombox");
    // A returned value is the error; an empty result means that the tables were replaced.
    auto error = ApplyRefDocument(changed.dump(), live);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->table, "r_ranking_randombox");
    EXPECT_EQ(live, SampleTables());

    // An empty array is a valid table where a missing one is not, so this alone makes the document
    // acceptable. The live tables then take over the earlier changes too, with the tip list now
    // empty.
    changed["r_ranking_randombox"] = json::array();
    ASSERT_FALSE(ApplyRefDocument(changed.dump(), live));
    EXPECT_EQ(live.RefTutorialStageInfoList[0]._map_id(), 290020001);
    EXPECT_TRUE(live.RefTipList.empty());
    EXPECT_TRUE(live.RefRankingRandomboxList.empty());
}

TEST(RefDocument, RowsKeepDocumentOrderAndDuplicates) {
    auto parsed = ParseChanged([](json& d) {
        // Copied before the table is overwritten with an empty array, which would take the row
        // with it.
        const json row = d["r_stage_info"][0];
        d["r_stage_info"] = json::array();
        // The ids are out of order and 1 comes twice, so sorting or dropping duplicates in the
        // parser would show.
        for (int id : {3, 1, 2, 1}) {
            json copy = row;
            copy["stage_id"] = id;
            d["r_stage_info"].push_back(copy);
        }
    });
    ASSERT_TRUE(parsed) << parsed.error().ToString();
    std::vector<int> ids;
    for (const auto& stage : parsed.value().RefStageInfoList) ids.push_back(stage._stage_id());
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 2, 1}));
}

TEST(RefInitDataReply, SortsStagesReadsBundlesAndSkipsTheTwoBoxTables) {
    json document = SampleDocument();
    // These two tables are optional in the reply, though the launch document needs them.
    document.erase("r_gacha_coupon");
    document.erase("r_ranking_randombox");
    const json row = document["r_stage_info"][0];
    document["r_stage_info"] = json::array();
    // Given out of order because the reply parser, unlike ParseRefDocument, sorts stages by id: 3,
    // 1, 2 must come back as 1, 2, 3.
    for (int id : {3, 1, 2}) {
        json copy = row;
        copy["stage_id"] = id;
        copy["stage_name"] = "s" + std::to_string(id);
        document["r_stage_info"].push_back(copy);
    }
    // The first error is about the bundle table, which shows that the two erased tables were
    // passed over and that this one is required.
    EXPECT_EQ(ParseRefInitDataReply(document.dump()).error().ToString(),
              "table b_assetbundle_info: missing table");

    // The version is sent as text and read as the number 4, by the same conversion as in the other
    // tables.
    document["b_assetbundle_info"] =
        json::array({json{{"assetbundle_no", 1}, {"assetbundle_name", "tiles"}, {"version_no", "4"}}});
    auto reply = ParseRefInitDataReply(document.dump());
    ASSERT_TRUE(reply) << reply.error().ToString();
    std::vector<int> ids;
    for (const auto& stage : reply.value().tables.RefStageInfoList) ids.push_back(stage._stage_id());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(reply.value().GetAssetBundleInfoList.size(), 1u);
    EXPECT_EQ(reply.value().GetAssetBundleInfoList[0]._version_no(), 4);
    // A table left out of the reply ends up as an empty list, so readers of the coupon list must
    // cope with no rows.
    EXPECT_TRUE(reply.value().tables.RefGachaCouponList.empty());
    // The launch parse of the same text fails for the missing coupon table.
    EXPECT_EQ(ParseRefDocument(document.dump()).error().table, "r_gacha_coupon");
}

}  // namespace
}  // namespace volix
