/*
 * Breaks a valid content document in one way at a time and checks that the validator names the
 * fault. Each case starts from a fresh test::BuiltDocument(), applies its change to a price,
 * reward, landmark or stage table, runs ValidateDocument and looks for the expected text among the
 * errors. A row of the case table holds the label, the change and the message, so a new fault
 * needs only a new row.
 */
#include <gtest/gtest.h>

#include "ContentSource.h"
#include "ContentTestData.h"

namespace volix::content {
namespace {

using nlohmann::json;

// erase returns the iterator after the removed row, so the loop steps forward by itself only when
// a row is kept.
void EraseRows(json& table, const std::function<bool(const json&)>& which) {
    for (auto it = table.begin(); it != table.end();) it = which(*it) ? table.erase(it) : it + 1;
}

// The weekly ranking's tables as the screens read them: each fault is refused with what is wrong.
TEST(WorldRankValidation, PricesBandsCountryNamesAndTheWeeklyStageAreChecked) {
    struct Case {
        const char* name;
        void (*breakIt)(json&);
        const char* expected;
    };
    const Case cases[] = {
        {"no fifth price",
         [](json& d) {
             EraseRows(d["r_world_rank_price"], [](const json& r) { return r["play_count"] == 5; });
         },
         "paid play 5 needs exactly one price row"},
        {"price for play 6", [](json& d) { d["r_world_rank_price"][4]["play_count"] = 6; },
         "play_count 6 is not 1 to 5"},
        {"free paid play", [](json& d) { d["r_world_rank_price"][0]["currency_amount"] = 0; },
         "the price must be above 0"},
        {"one band", [](json& d) { d["r_ranking_reward"] = json::array({d["r_ranking_reward"][0]}); },
         "two reward bands at least"},
        {"no country name",
         [](json& d) {
             EraseRows(d["r_landmark_info"],
                       [](const json& r) { return r["text_type"] == 0 && r["country_id"] == 21002; });
         },
         "country 21002 needs exactly one name row"},
        {"blank country name",
         [](json& d) {
             // The row stays and only its name is emptied. This differs from the case above, where
             // the row itself is gone and the count of name rows is what fails.
             for (json& r : d["r_landmark_info"])
                 if (r["text_type"] == 0 && r["country_id"] == 21001) r["region_name"] = "";
         },
         "country 21001 has no region_name"},
        {"no weekly stage",
         [](json& d) {
             EraseRows(d["r_stage_info"], [](const json& r) { return r["continent_id"] == 20009; });
         },
         "no weekly stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = test::BuiltDocument();
        c.breakIt(doc);
        const auto errors = ValidateDocument(doc);
        EXPECT_TRUE(test::HasError(errors, c.expected)) << test::Joined(errors);
    }
}

}  // namespace
}  // namespace volix::content
