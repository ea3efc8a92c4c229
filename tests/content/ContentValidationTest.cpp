/*
 * Spoils good content in small ways and checks that the validators answer with an error saying
 * where the damage is. Document cases edit a private copy of the shared built document and pass it
 * to ValidateDocument; source cases edit a scratch copy of the data folder and load it through the
 * fixture. HasError looks for one fragment among the errors, so further errors do not fail a
 * broken case. Many fragments hold row numbers and ids of the present content and must follow when
 * that content is reordered.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "ContentSource.h"
#include "ContentTestData.h"
#include "StageMap.h"
#include "support/TempDir.h"

namespace volix::content {
namespace {

using nlohmann::json;

using test::HasError;
using test::Joined;

// The baseline for the broken cases: as the untouched document gives no errors, an error seen
// there comes from the edit.
TEST(ContentValidation, BuiltDocumentHasNoProblems) {
    const auto errors = ValidateDocument(test::BuiltDocument());
    EXPECT_TRUE(errors.empty()) << Joined(errors);
}

// One edit and the error it must cause. The name becomes part of the gtest test name, so it has to
// be unique in the list and made of letters, digits or underscores.
struct BrokenCase {
    const char* name;
    std::function<void(json&)> breakIt;
    // A fragment that must lie within a single error, since the errors are searched one by one.
    const char* expected;
    // gtest finds this by argument lookup when it prints a parameter; without it a failure would
    // show the raw bytes of the struct.
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class ContentValidationBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(ContentValidationBroken, NamesTableRowAndKey) {
    // A real copy, not a reference: the built document is one static object shared by the whole
    // test program, and an edit to it would leak into later tests.
    json doc = test::BuiltDocument();
    GetParam().breakIt(doc);
    const auto errors = ValidateDocument(doc);
    EXPECT_TRUE(HasError(errors, GetParam().expected)) << "wanted: " << GetParam().expected << "\ngot:\n"
                                                       << Joined(errors);
}

// An otherwise empty board whose two face tiles are each shut in by stones.
std::string WalledInMap() {
    // The tiles sit at 65 (row 5, column 5) and 116 (row 9, column 8), both away from the edges,
    // so the four neighbours are on the board and in the right rows. For 65 the stones go to 53,
    // 77, 64 and 66. Two face tiles make an even count, so the board fails for want of a path and
    // not for an odd tile.
    BoardCodes codes;
    codes.fill(-1);
    for (int center : {5 * 12 + 5, 9 * 12 + 8}) {
        codes[center] = 0;
        for (int n : {center - 12, center + 12, center - 1, center + 1}) codes[n] = 100;
    }
    return FormatMapText("walled", codes);
}

// A clearable board whose only letters are 601, so its letter goal would never show.
std::string LettersWithoutTheFirstMap() {
    BoardCodes codes;
    codes.fill(-1);
    // Both pairs lie side by side, so they join at once and the missing 600 is the one thing wrong
    // with the board.
    codes[2 * 12 + 2] = codes[2 * 12 + 3] = 601;
    codes[4 * 12 + 2] = codes[4 * 12 + 3] = 0;
    return FormatMapText("letters", codes);
}

// Row numbers in the expected texts count from 0. A lambda that finds no matching row leaves the
// document as it was, and the case then fails because its error does not turn up.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentValidationBroken,
    testing::Values(
        BrokenCase{"MissingKey", [](json& d) { d["r_currency"][0].erase("amount"); },
                   "r_currency row 0 (currency_id 4110101): key \"amount\" is missing"},
        BrokenCase{"NullValue", [](json& d) { d["r_tip"][2]["tip_text"] = nullptr; },
                   "r_tip row 2 (tip_no 3): key \"tip_text\" is missing"},
        BrokenCase{"IntAsText", [](json& d) { d["r_stage_info"][3]["block_count"] = "7"; },
                   "r_stage_info row 3 (stage_id 200110104): key \"block_count\" must be an integer"},
        BrokenCase{"FractionInInt", [](json& d) { d["r_mission"][1]["reward_amount"] = 12.5; },
                   "r_mission row 1 (mission_id 6401011): key \"reward_amount\" must be an integer"},
        BrokenCase{"ByteOutOfRange", [](json& d) { d["r_dialogue"][0]["left_active"] = 256; },
                   "r_dialogue row 0 (dialogue_id 7110101): key \"left_active\" must be a byte"},
        BrokenCase{"BadDate", [](json& d) { d["r_event"][0]["event_startTime"] = "2026/01/01"; },
                   "r_event row 0 (event_id 6510100): key \"event_startTime\" must be a date-time"},
        BrokenCase{"DanglingCurrency", [](json& d) { d["r_mission"][1]["reward_id"] = 4999999; },
                   "r_mission row 1 (mission_id 6401011): key \"reward_id\" names 4999999, which is not in "
                   "r_currency"},
        BrokenCase{"DanglingSkill", [](json& d) { d["r_character_norm"][0]["character_option1"] = 3999999; },
                   "key \"character_option1\" names 3999999, which is not in r_character_skill"},
        BrokenCase{"DanglingPiece", [](json& d) { d["r_stage_info"][0]["reward2_piece1_id"] = 1299999; },
                   "r_stage_info row 0 (stage_id 200110101): key \"reward2_piece1_id\" names 1299999"},
        BrokenCase{"DanglingThemeMember",
                   [](json& d) {
                       // Theme rows are found by their type and not by index, and the break keeps
                       // the damage to the first one.
                       for (auto& r : d["r_collection_reward"])
                           if (r["collection_type"] == 3) {
                               r["thema_character2_id"] = 1119999;
                               break;
                           }
                   },
                   "key \"thema_character2_id\" names 1119999, which is not a character"},
        BrokenCase{"DuplicateKey", [](json& d) { d["r_currency"].push_back(d["r_currency"][0]); },
                   "(currency_id 4110101): the same key as an earlier row"},
        BrokenCase{"MissingTable", [](json& d) { d.erase("r_ranking_randombox"); },
                   "r_ranking_randombox: table is missing"},
        BrokenCase{"TableNotList", [](json& d) { d["r_tip"] = json::object(); },
                   "r_tip: table is not a list of rows"},
        BrokenCase{"ShortMap",
                   [](json& d) {
                       // Cutting at the last comma drops exactly one code, so 156 become 155.
                       std::string m = d["r_stage_info"][0]["map_info"];
                       d["r_stage_info"][0]["map_info"] = m.substr(0, m.rfind(','));
                   },
                   "r_stage_info row 0 (stage_id 200110101): key \"map_info\": the map has 155 codes"},
        BrokenCase{"UnknownTileCode",
                   [](json& d) {
                       // The first "-1" is also the first code of this map, which is why the error
                       // speaks of code 0: that is the position, not the value.
                       std::string m = d["r_tutorial_stage_info"][0]["map_info"];
                       d["r_tutorial_stage_info"][0]["map_info"] = m.replace(m.find("-1"), 2, "404");
                   },
                   "r_tutorial_stage_info row 0 (map_id 290020001): key \"map_info\": code 0 is 404"},
        BrokenCase{"UnsolvableMap", [](json& d) { d["r_stage_info"][5]["map_info"] = WalledInMap(); },
                   "r_stage_info row 5 (stage_id 200110106): key \"map_info\": the board cannot be cleared"},
        BrokenCase{"LetterRunWithoutTheFirst",
                   [](json& d) { d["r_stage_info"][5]["map_info"] = LettersWithoutTheFirstMap(); },
                   "r_stage_info row 5 (stage_id 200110106): key \"map_info\": letter 600 is missing"},
        BrokenCase{"StageOutsideItsCity", [](json& d) { d["r_stage_info"][0]["city_id"] = 2001102; },
                   "key \"stage_id\" must be city_id × 100 + 1 to 10"},
        BrokenCase{"EventMissionNothingCounts", [](json& d) { d["r_event_mission"][0]["mission_type"] = 1; },
                   "r_event_mission 6511001: key \"mission_type\" 1 names no daily counter"},
        BrokenCase{"EventMissionWithoutTarget",
                   [](json& d) { d["r_event_mission"][1]["mission_condition"] = 0; },
                   "r_event_mission 6511002: key \"mission_condition\" must be above 0"},
        BrokenCase{"PlannerGroupOfTwoKinds",
                   [](json& d) { d["r_event_mission"][4]["mission_type"] = 6401011; },
                   "planner group 1 mixes missions of different kinds"},
        BrokenCase{"PlannerLastGroupOfTwoKinds",
                   [](json& d) { d["r_event_mission"][9]["mission_type"] = 6401015; },
                   "planner group 3 mixes missions of different kinds"},
        BrokenCase{"GradeThreeDearerToMakeThanGradeFour",
                   [](json& d) {
                       // The grade 3 price is raised, yet the error lands on the grade 4 row,
                       // because it is that row's price which is now below the grade before it.
                       for (auto& r : d["r_need_piece"])
                           if (r["character_grade"] == 3 && r["character_level"] == 1) r["need_piece"] = 75;
                   },
                   "r_need_piece grade 4 level 1: key \"need_piece\" is below grade 3's"},
        BrokenCase{"NoPriceAtTheCap",
                   [](json& d) {
                       auto& rows = d["r_need_piece"];
                       for (auto it = rows.begin(); it != rows.end(); ++it)
                           if ((*it)["character_grade"] == 1 && (*it)["character_level"] == 16) {
                               // Erasing from a JSON array invalidates the iterator, so the loop
                               // must end here.
                               rows.erase(it);
                               break;
                           }
                   },
                   "r_need_piece grade 1 level 16: the row is missing"},
        BrokenCase{"ExchangeThatTakesMoreThanItPays",
                   [](json& d) {
                       // Only the cost changes. The reward stays as built, and 1500 is enough to
                       // pass it.
                       for (auto& r : d["r_need_piece"])
                           if (r["character_grade"] == 1 && r["character_level"] == 16)
                               r["currency_amount"] = 1500;
                   },
                   "the exchange at the cap takes more gold than its reward_amount pays"},
        BrokenCase{"CapRewardOfAnotherKind",
                   [](json& d) { d["r_character_norm"][0]["max_level_reward"] = 4110102; },
                   "key \"max_level_reward\" must be gold or brand points"},
        BrokenCase{"RandomBoxShownAsPieces",
                   [](json& d) {
                       // The changed rows keep their icon, so they now clash with a row that makes
                       // pieces under the same one.
                       for (auto& b : d["r_buff"])
                           if (b["buff_kind"] == 308) b["buff_kind"] = 304;
                   },
                   "makes pieces with the same icon as r_buff"},
        BrokenCase{"ProductionOfNoKind",
                   [](json& d) {
                       for (auto& b : d["r_buff"])
                           if (b["buff_kind"] == 309) b["buff_kind"] = 311;
                   },
                   "key \"buff_kind\" 311 is no production kind"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// Copies the source to a scratch folder so a case can spoil one file of it.
class ContentSourceBroken : public testing::Test {
protected:
    // gtest makes a new fixture object for each test, so each one starts from a full, unspoiled
    // copy of the source.
    void SetUp() override {
        for (const auto& entry : std::filesystem::directory_iterator(test::ContentDataDir()))
            std::filesystem::copy(entry.path(), dir_.Path() / entry.path().filename());
    }
    // A file that is absent or not JSON makes parse throw, which fails the test before anything is
    // written back.
    json Read(const char* file) {
        std::ifstream in(dir_.Path() / file);
        return json::parse(in);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it. Opening it this way also empties the old file first.
    void Write(const char* file, const json& value) { std::ofstream(dir_.Path() / file) << value.dump(1); }
    std::vector<std::string> Load() {
        std::vector<std::string> errors;
        auto source = LoadContentSource(dir_.Path(), errors);
        // Holds for each source case: the loader returns a value exactly when it reports no
        // errors, so a half-good source cannot come back beside an error list.
        EXPECT_EQ(source.has_value(), errors.empty());
        return errors;
    }

    test::TempDir dir_;
};

TEST_F(ContentSourceBroken, MissingTableFileIsNamed) {
    std::filesystem::remove(dir_.Path() / "r_tip.json");
    // The level-up costs come from a file of their own name.
    std::filesystem::remove(dir_.Path() / "r_level_up_cost.json");
    // Both files are looked for in the errors of one load, so the loader has to go on after the
    // first missing file.
    const auto errors = Load();
    EXPECT_TRUE(HasError(errors, "r_tip.json: missing"));
    EXPECT_TRUE(HasError(errors, "r_level_up_cost.json: missing"));
}

TEST_F(ContentSourceBroken, FileThatIsNotJsonIsNamed) {
    // The text stops inside an object, after a comma, so no JSON parser can accept it.
    std::ofstream(dir_.Path() / "r_gacha.json") << "[{\"gacha_id\": 1,";
    EXPECT_TRUE(HasError(Load(), "r_gacha.json: not valid JSON"));
}

TEST_F(ContentSourceBroken, WorldTemplateKeysAreChecked) {
    json world = Read("world.json");
    // The rest of the template stays whole, and the error must give the section as well as the
    // key.
    world["stage"].erase("seed");
    Write("world.json", world);
    const auto errors = Load();
    EXPECT_TRUE(HasError(errors, "world.json: stage: key \"seed\" is missing")) << Joined(errors);
}

TEST_F(ContentSourceBroken, CityOfTheWrongShapeIsNamed) {
    json world = Read("world.json");
    // A bare string is valid JSON, so only the check of the city's shape can catch it. Both
    // indices count from 0: the second country, its fourth city. Keep this source in UTF-8, as
    // dump throws on other bytes.
    world["countries"][1]["cities"][3] = "서울";
    Write("world.json", world);
    EXPECT_TRUE(HasError(Load(), "world.json: countries[1].cities[3]: a city is"));
}

TEST_F(ContentSourceBroken, MapLinesThatAreNotTextAreNamed) {
    json maps = Read("r_tutorial_stage_info.json");
    maps[2]["map_info"][4] = 7;
    Write("r_tutorial_stage_info.json", maps);
    EXPECT_TRUE(HasError(Load(), "r_tutorial_stage_info row 2: key \"map_info\": line 4 is not text"));
}

TEST_F(ContentSourceBroken, BadRefTimeIsNamed) {
    // Three well-formed numbers, so the split succeeds and it is the hour, 25, that is out of
    // range. The other two keys are given because this replaces the whole file.
    Write("version.json", {{"sqlite_ver", 1}, {"ref_ver", 1}, {"ts_data", "25|0|0"}});
    EXPECT_TRUE(HasError(Load(), "version.json: key \"ts_data\" must be hour|minute|second"));
}

}  // namespace
}  // namespace volix::content

namespace volix::content {
namespace {

// Every slot of the template manager names a template that ships; one that names a missing file
// is refused with the slot and the path.
TEST(ContentValidation, TemplateSlotsNameShippedTemplates) {
    const std::filesystem::path prefabs = std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/prefabs";
    const auto errors = ValidateTemplateSlots(kTemplateSlots, prefabs);
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    // One slot with no template file and one that has its file: a single error shows that the good
    // slot is not refused along with the bad one.
    const TemplateSlot missing[] = {
        {"PF_StorePopup", "Prefabs/Common/PF_StorePopup", TemplateLoad::MainScene},
        {"PF_Tile", "Prefabs/PF_Tile", TemplateLoad::MainScene}};
    const auto refused = ValidateTemplateSlots(missing, prefabs);
    // Has to be an ASSERT, because the message further down reads refused.front(), which is
    // undefined on an empty list.
    ASSERT_EQ(refused.size(), 1u) << Joined(refused);
    EXPECT_TRUE(HasError(refused,
                         "template slot PF_StorePopup: \"Prefabs/Common/PF_StorePopup\" names "
                         "PF_StorePopup.json"))
        << refused.front();
}

}  // namespace
}  // namespace volix::content
