/*
 * Checks the shipped content files against the rules and atlases that use them, without starting a
 * scene. Buff rows go through both the book's view and the score calculation, which must agree.
 * Reward and world rows are turned into sprite names and looked up in the atlas files. A change to
 * the data alone can therefore make these tests fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "board/Score.h"
#include "collections/CollectionRules.h"

namespace volix {
namespace {

namespace R = CollectionRules;
using nlohmann::json;

// Paths are taken from the source directory, so the working directory does not matter. A file that
// cannot be opened fails the test but returns an empty array, so a loop over its rows simply does
// nothing.
json Load(const std::string& relative) {
    std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / relative);
    EXPECT_TRUE(in.good()) << relative;
    return in.good() ? json::parse(in) : json::array();
}

std::set<std::string> SpritesOf(const std::string& atlas) {
    std::set<std::string> names;
    const json a = Load("assets/atlases/" + atlas + ".json");
    for (auto it = a["sprites"].begin(); it != a["sprites"].end(); ++it) names.insert(it.key());
    return names;
}

// Rows keep the order of the file, which matters because the stage bonus picks them by position.
std::vector<r_buff> SampleBuffs() {
    std::vector<r_buff> rows;
    for (const json& j : Load("content/data/r_buff.json")) {
        r_buff b;
        b._buff_id(j["buff_id"]);
        b._buff_kind(j["buff_kind"]);
        b._buff_level(j["buff_level"]);
        b._calculation_type(j["calculation_type"]);
        b._buff_value(j["buff_value"].get<float>());
        b._buff_condition(j["buff_condition"]);
        rows.push_back(b);
    }
    return rows;
}

// The stage bonus takes rows by position, so the table must stay one row per even condition;
// then the score buff the book shows is the one play adds.
TEST(CollectionContent, ShownScoreBuffIsWhatPlayAdds) {
    const std::vector<r_buff> rows = SampleBuffs();
    ASSERT_EQ(rows.size(), 15u);
    // Row 0 needs 2 characters, row 1 needs 4, and so on up to 30 for row 14.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]._buff_condition(), 2 * static_cast<int>(i + 1));
    // The counts include none, values just below, on and above a condition, and 31, which is past
    // the last row.
    for (int n : {0, 1, 2, 3, 5, 7, 10, 19, 30, 31}) {
        float shown = 0;
        for (const r_buff& b : R::ViewBuffs(rows, n).box)
            if (b._buff_kind() == 101) shown = b._buff_value();
        // The score code takes its own plain row type. The input keeps only a pointer to this
        // vector, so it must live until ApplyBonus returns.
        std::vector<Score::BuffRow> plain;
        for (const r_buff& b : rows)
            plain.push_back({b._buff_kind(), b._buff_level(), b._buff_value(), b._buff_condition()});
        Score::BonusInput input;
        input.buffs = &plain;
        input.madeCharacters = n;
        float rate = 0;
        Score::ApplyBonus(1000, input, rate);
        EXPECT_FLOAT_EQ(rate, shown) << n;
    }
}

TEST(CollectionContent, LevelRowsForEveryGradeAndLevel) {
    std::map<std::pair<int, int>, int> count;
    // For level rows the first two need counts hold the grade and the level, and together they
    // form the key.
    for (const json& r : Load("content/data/r_collection_reward.json"))
        if (r["collection_type"] == R::kLevel) ++count[{r["reward1_need_count"], r["reward2_need_count"]}];
    for (int grade = 1; grade <= 5; ++grade)
        for (int level = 1; level <= 15; ++level)
            EXPECT_EQ((count[{grade, level}]), 1) << grade << " " << level;
    // 5 grades times 15 levels is 75, so a larger map would mean a row outside these ranges.
    EXPECT_EQ(count.size(), 75u);
}

// Every sprite the rows set by name is in the atlas the layout gives them.
TEST(CollectionContent, EverySpriteTheRowsNameExists) {
    const std::set<std::string> book = SpritesOf("Collection");
    std::vector<std::string> wanted = {"get_btn",    "get_btn_b",     "complete_btn", "collection_box_non",
                                       "UpdateSoon", "hongkong_mini", "korea_mini",   "japan_mini",
                                       "china_mini", "bonus_icon",    "play_icon",    "get_stamp"};
    // Grade 3, for example, needs "character_frame_3", "level_list_panel_3" and plain "3".
    for (int g = 1; g <= 5; ++g) {
        wanted.push_back("character_frame_" + std::to_string(g));
        wanted.push_back("level_list_panel_" + std::to_string(g));
        wanted.push_back(std::to_string(g));
    }
    for (const std::string& name : wanted) EXPECT_TRUE(book.count(name)) << name;

    const std::set<std::string> currency = SpritesOf("Currency");
    for (const json& r : Load("content/data/r_collection_reward.json"))
        for (const char* slot : {"reward1_id", "reward2_id", "reward3_id"})
            if (r[slot] != 0) {
                // A currency sprite is named by its id written as text; an id of 0 marks an unused
                // slot and has no sprite.
                EXPECT_TRUE(currency.count(std::to_string(r[slot].get<int>()))) << r[slot];
            }
    // Country and landmark rows come from the world: their rewards and each city's landmark.
    const json world = Load("content/data/world.json");
    for (const char* part : {"country_stars", "landmark", "country_completion"}) {
        const json& c = world["collections"][part];
        // A part holds either a list of rewards or a single one. The single one is wrapped in an
        // array so the same loop reads both, with the currency id first in each reward.
        const json rewards = c.contains("rewards") ? c["rewards"] : json::array({c["reward"]});
        for (const json& reward : rewards)
            EXPECT_TRUE(currency.count(std::to_string(reward[0].get<int>()))) << part;
    }
    for (const json& country : world["countries"]) {
        const int code = country["country_code"];
        const std::set<std::string> landmarks =
            SpritesOf("Landmark_" + std::to_string(country["country_id"].get<int>()));
        // Landmark sprites are numbered from the country code plus 1: with code 100, the third
        // city needs "103".
        for (std::size_t i = 1; i <= country["cities"].size(); ++i)
            EXPECT_TRUE(landmarks.count(std::to_string(code + static_cast<int>(i))))
                << code + static_cast<int>(i);
    }
}

}  // namespace
}  // namespace volix
