/*
 * Checks what a tutorial skip grants, both as SQL statements and as changes to the rows in memory.
 * The table-driven cases build a player, at most one owned character and at most one draw mission,
 * and hand them to ApplySkipGrants. They then compare the returned script line by line, and the
 * same rows as the call left them. The last test runs such a script on a real save through
 * TutorialFixture and reads the rows back, which covers the inserted values that the table does
 * not compare.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TutorialFixture.h"
#include "tutorial/TutorialDrawGrants.h"
#include "tutorial/TutorialStep.h"

namespace volix {
namespace {

// Cases fill these fields by position, so a field added in the middle shifts every value after it.
// The two mission expectations are read just when drawMission is set; cases without one carry 0
// and false there.
struct GrantCase {
    const char* name;
    int gem;
    std::optional<int> ownedPieces;                  // none: not owned
    std::optional<std::pair<int, int>> drawMission;  // current of condition
    int expectedGem;
    std::vector<std::string> expectedLines;
    int expectedPieces, expectedLevel, expectedMission;
    bool expectedMissionNew, expectedCharacterNew;
};

// The piece id, grade and theme set here come back in the save test's query as 1213001, 3 and
// 9001, so a change here needs the same change in that expected string.
r_character_norm Norm(std::string name) {
    r_character_norm norm;
    norm._character_id(kTutorialCharacterId);
    norm._piece_id(1213001);
    norm._character_name(std::move(name));
    norm._character_grade(3);
    norm._character_type(1);
    norm._theme_id(9001);
    return norm;
}

// The grade has to match the one in Norm. Two levels with different needs make a wrong pick
// visible: a character made at level 1 must carry 30, not 50.
std::vector<r_need_piece> NeedPieces() {
    std::vector<r_need_piece> rows;
    for (int level : {1, 2}) {
        r_need_piece row;
        row._character_grade(3);
        row._character_level(level);
        row._need_piece(level == 1 ? 30 : 50);
        rows.push_back(row);
    }
    return rows;
}

// Cuts the script after each line break and drops the break. For "A;\nB;\n" the breaks are found
// at 2 and 5, from ends at 6, and 6 is the script's size, so the check below holds. Text after the
// last break would not be returned, but it fails that check. An empty script gives no lines and
// passes. A value holding a line break would be split in two.
std::vector<std::string> Lines(const std::string& script) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = script.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(script.substr(from, at - from));
    EXPECT_EQ(from, script.size()) << "every statement ends with a line break";
    return lines;
}

// An insert is compared by this opening alone, and the table writes the word INSERT in its place.
// The values that follow are checked by the save test.
const char* kInsertHead = "INSERT INTO p_character_info(player_uid, character_id, piece_id, need_piece, ";

class SkipGrants : public ::testing::TestWithParam<GrantCase> {};

TEST_P(SkipGrants, ChargeCountAndGrantInTheSaveAndInMemory) {
    const GrantCase& c = GetParam();
    p_info player;
    player._player_uid(7);
    player._gem(c.gem);
    std::vector<p_character_info> characters;
    // The owned row gets an id and a piece count but no level, so the cases that use it still
    // expect level 0 after the grant.
    if (c.ownedPieces) {
        p_character_info owned;
        owned._character_id(kTutorialCharacterId);
        owned._piece_count(*c.ownedPieces);
        characters.push_back(owned);
    }
    std::vector<p_mission_progress> missions;
    // The skip counts as one draw. 9 of 10 becomes 10, meets the condition and sets new_get, while
    // 3 of 10 becomes 4 and leaves new_get out of the statement.
    if (c.drawMission) {
        p_mission_progress m;
        m._mission_id(kDrawMissionId);
        m._current_amount(c.drawMission->first);
        m._condition_amount(c.drawMission->second);
        missions.push_back(m);
    }
    p_newcheck newcheck;
    const std::vector<r_character_norm> norms = {Norm("야구 피블")};
    const std::vector<r_need_piece> needs = NeedPieces();

    const std::vector<std::string> lines =
        Lines(ApplySkipGrants({player, characters, missions, &newcheck}, {&norms, &needs}));
    // Fatal on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(lines.size(), c.expectedLines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (c.expectedLines[i] == "INSERT")
            EXPECT_EQ(lines[i].rfind(kInsertHead, 0), 0u) << lines[i];
        else
            EXPECT_EQ(lines[i], c.expectedLines[i]);
    }
    EXPECT_EQ(player._gem(), c.expectedGem);
    EXPECT_EQ(player._tutorial(), 3);
    EXPECT_EQ(player._is_first_gacha(), 1);
    // One row is expected either way: the owned one changed in place, or a new one added to the
    // empty list. The lines below index it, so the test stops here if it is absent.
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]._piece_count(), c.expectedPieces);
    EXPECT_EQ(characters[0]._character_level(), c.expectedLevel);
    EXPECT_EQ(newcheck._character_new() == 1, c.expectedCharacterNew);
    if (c.drawMission) {
        EXPECT_EQ(missions[0]._current_amount(), c.expectedMission);
        EXPECT_EQ(missions[0]._new_get() == 1, c.expectedMissionNew);
    }
}

// The price is 20 gems: 100 leaves 80, 25 leaves 5, and 10 stops at 0 instead of going negative.
// An owned character gains 60 pieces, so 35 becomes 95. The order of the expected lines matters
// too: player, then mission, then character, then the new-character mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkipGrants,
    ::testing::Values(
        GrantCase{"OwnedCharacterGetsSixtyPieces",
                  100,
                  35,
                  std::nullopt,
                  80,
                  {"UPDATE p_info SET tutorial = 3, is_first_gacha = 1, gem = 80;",
                   "UPDATE p_character_info SET piece_count = 95 WHERE character_id = 1113001;"},
                  95,
                  0,
                  0,
                  false,
                  false},
        GrantCase{"NewCharacterIsMadeAtLevelOne",
                  25,
                  std::nullopt,
                  std::nullopt,
                  5,
                  {"UPDATE p_info SET tutorial = 3, is_first_gacha = 1, gem = 5;", "INSERT",
                   "UPDATE p_newcheck SET character_new = 1;"},
                  0,
                  1,
                  0,
                  false,
                  true},
        GrantCase{
            "DrawMissionReachedIsMarkedNew",
            100,
            35,
            std::pair{9, 10},
            80,
            {"UPDATE p_info SET tutorial = 3, is_first_gacha = 1, gem = 80;",
             "UPDATE p_mission_progress SET current_amount = 10, new_get = 1 WHERE mission_id = 6401016;",
             "UPDATE p_character_info SET piece_count = 95 WHERE character_id = 1113001;"},
            95,
            0,
            10,
            true,
            false},
        GrantCase{"DrawMissionCounted",
                  100,
                  35,
                  std::pair{3, 10},
                  80,
                  {"UPDATE p_info SET tutorial = 3, is_first_gacha = 1, gem = 80;",
                   "UPDATE p_mission_progress SET current_amount = 4 WHERE mission_id = 6401016;",
                   "UPDATE p_character_info SET piece_count = 95 WHERE character_id = 1113001;"},
                  95,
                  0,
                  4,
                  false,
                  false},
        GrantCase{"FewerGemsThanThePriceLeaveNone",
                  10,
                  0,
                  std::nullopt,
                  0,
                  {"UPDATE p_info SET tutorial = 3, is_first_gacha = 1, gem = 0;",
                   "UPDATE p_character_info SET piece_count = 60 WHERE character_id = 1113001;"},
                  60,
                  0,
                  0,
                  false,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// The new character's statement against the real save: a name with a quote mark stays a value.
class SkipGrantSave : public test::TutorialFixture {};

// The script writes results, not differences: gem becomes 5 from the 25 held in memory here,
// although the fixture's save starts at 100.
TEST_F(SkipGrantSave, TheNewCharacterRowIsWrittenWholeWithAQuotedName) {
    p_info player;
    player._player_uid(7);
    player._gem(25);
    std::vector<p_character_info> characters;
    std::vector<p_mission_progress> missions;
    const std::vector<r_character_norm> norms = {Norm("Pibble's bat")};
    const std::vector<r_need_piece> needs = NeedPieces();
    const std::string script = ApplySkipGrants({player, characters, missions, nullptr}, {&norms, &needs});
    Run(TutorialStep::RunSave(script));
    EXPECT_EQ(Query("SELECT gem, tutorial, is_first_gacha FROM p_info"), "5,3,1;");
    // Query gives the columns joined by commas and a semicolon after the row. The 30 is the level
    // 1 need from NeedPieces.
    EXPECT_EQ(
        Query("SELECT character_name, character_level, need_piece, piece_count, new_get, piece_id, "
              "character_grade, theme_id, is_select_sub1 FROM p_character_info WHERE character_id = 1113001"),
        "Pibble's bat,1,30,0,1,1213001,3,9001,0;");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM p_character_info"), "1;");
}

}  // namespace
}  // namespace volix
