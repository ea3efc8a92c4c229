/*
 * Checks the book's rules as plain functions over hand-built rows, with no scene, server or
 * database. Small builders make reference rows, claim rows, characters and stages, and the tests
 * pass these to the rules and compare whole results. The groups follow a reward's life: the checks
 * that raise a mark, the state a row shows, the tab and buff display, and at last the guards and
 * the SQL script of a claim. Many expectations sit in case tables, where a new rule is best added
 * as one more line.
 */
#include <gtest/gtest.h>

#include "collections/CollectionRules.h"
#include "core/CollectionBuff.h"
#include "core/Message.h"

namespace volix {
namespace {

namespace R = CollectionRules;

// Sets only the id and the kind. The other builders start from this row and fill the fields that
// their kind reads, leaving the rest at their defaults.
r_collection_reward Ref(int id, int type) {
    r_collection_reward r;
    r._collection_id(id);
    r._collection_type(type);
    return r;
}

// The three needs are star counts and are given in rising order. Each slot has its own reward id
// and amount, so a script or a claim can be traced back to the slot it came from.
r_collection_reward Country(int id, int country, int n1, int n2, int n3) {
    r_collection_reward r = Ref(id, R::kCountry);
    r._country_id(country);
    r._reward1_need_count(n1);
    r._reward2_need_count(n2);
    r._reward3_need_count(n3);
    r._reward1_id(4110102);
    r._reward1_amount(50);
    r._reward2_id(4110202);
    r._reward2_amount(2);
    r._reward3_id(4110103);
    r._reward3_amount(300);
    return r;
}

// A member id of 0 means an unused place. Only the first reward slot is filled.
r_collection_reward Theme(int id, int m1, int m2, int m3, int m4) {
    r_collection_reward r = Ref(id, R::kTheme);
    r._thema_character_id1(m1);
    r._thema_character_id2(m2);
    r._thema_character_id3(m3);
    r._thema_character_id4(m4);
    r._reward1_id(4110102);
    r._reward1_amount(30);
    return r;
}

// A landmark row keeps its city id in the first theme member field, so that field holds a
// character or a city depending on the kind.
r_collection_reward Landmark(int id, int city) {
    r_collection_reward r = Ref(id, R::kLandmark);
    r._thema_character_id1(city);
    r._reward1_id(4110102);
    r._reward1_amount(30);
    return r;
}

// Level rows use the need counts as a key: the first holds the grade and the second the level. The
// reward itself is in slot 1.
r_collection_reward LevelRow(int id, int grade, int level) {
    r_collection_reward r = Ref(id, R::kLevel);
    r._reward1_need_count(grade);
    r._reward2_need_count(level);
    r._reward1_id(4110103);
    r._reward1_amount(1000);
    return r;
}

// One row stands for one claim, and the slot is told by which reward id is not zero; the value 1
// is only a marker. Kinds without slots use the default, and `character` matters for level claims
// alone.
p_collection_info Claim(int id, int type, int character = 0, int slot = 1) {
    p_collection_info c;
    c._collection_id(id);
    c._collection_type(type);
    c._character_id(character);
    if (slot == 1) c._reward1_id(1);
    if (slot == 2) c._reward2_id(1);
    if (slot == 3) c._reward3_id(1);
    return c;
}

// Level 0 means that the character is owned in pieces but not made, and the rules treat it as
// missing.
p_character_info Char(int id, int level, int grade = 1) {
    p_character_info c;
    c._character_id(id);
    c._character_level(level);
    c._character_grade(grade);
    return c;
}

// A clear time of 0 means the stage has not been cleared, whatever its stars say.
p_stage_info Stage(int country, int city, int stars, float clear) {
    p_stage_info s;
    s._country_id(country);
    s._city_id(city);
    s._get_star(stars);
    s._clear_time(clear);
    return s;
}

// Builds the ten stages of one city in country 21001, the first `cleared` of them with stars and a
// clear time. CityStages(2001101, 3) thus holds 3 times 3, or 9 stars.
R::Stages CityStages(int city, int cleared, int stars = 3) {
    R::Stages out;
    for (int i = 0; i < 10; ++i)
        out.push_back(Stage(21001, city, i < cleared ? stars : 0, i < cleared ? 20.0f : 0.0f));
    return out;
}

// --- The four checks ---

TEST(CollectionChecks, CountryNeedFollowsTheClaimCount) {
    const R::Refs refs = {Country(1, 21001, 9, 18, 30), Country(2, 21002, 3, 6, 9)};
    const R::Stages nine = CityStages(2001101, 3);  // 9 stars in 21001
    struct Case {
        const char* what;
        R::Claims claims;
        R::Stages stages;
        bool expected;
    };
    // The number of claims for a country picks the need to compare: none takes the first, one the
    // second, and three leave nothing to check. With 9 stars the need of 9 is met, and after one
    // claim 9 falls short of 18.
    const Case cases[] = {
        {"no claim, stars equal to the first need", {}, nine, true},
        {"one claim: the second need (18) is not met", {Claim(1, 2, 0, 1)}, nine, false},
        {"all three claimed: passed over, the next country has none",
         {Claim(1, 2), Claim(1, 2), Claim(1, 2)},
         nine,
         false},
        {"no stars at all", {}, {}, false},
        {"stars of uncleared stages count too", {}, {Stage(21001, 2001101, 9, 0)}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(R::CheckCountry(refs, c.claims, c.stages), c.expected) << c.what;

    // The first country is done; the second one's stars raise the mark.
    R::Stages both = nine;
    // Three stars in 21002 equal that country's first need, so the search has to go on past the
    // finished country to find them.
    both.push_back(Stage(21002, 2002101, 3, 10));
    EXPECT_TRUE(R::CheckCountry(refs, {Claim(1, 2), Claim(1, 2), Claim(1, 2)}, both));
}

TEST(CollectionChecks, ThemeLandmarkAndLevel) {
    const R::Refs refs = {Theme(10, 100, 101, 102, 0), Theme(11, 0, 0, 0, 0), Landmark(20, 2001101)};
    const R::Characters made3 = {Char(100, 1), Char(101, 2), Char(102, 1)};
    // A set with a zero fourth member is complete with the first three made.
    EXPECT_TRUE(R::CheckTheme({refs[0]}, {}, made3));
    // A member with pieces only keeps the set incomplete.
    EXPECT_FALSE(R::CheckTheme({refs[0]}, {}, {Char(100, 1), Char(101, 0), Char(102, 1)}));
    // A claimed set never raises the mark; an empty set counts as complete.
    EXPECT_FALSE(R::CheckTheme({refs[0]}, {Claim(10, 3)}, made3));
    EXPECT_TRUE(R::CheckTheme({refs[1]}, {}, {}));

    // A landmark needs all ten stages of its city, so nine are not enough. The theme rows in the
    // same list must be ignored by their kind.
    EXPECT_FALSE(R::CheckLandmark(refs, {}, CityStages(2001101, 9)));
    EXPECT_TRUE(R::CheckLandmark(refs, {}, CityStages(2001101, 10)));
    EXPECT_FALSE(R::CheckLandmark(refs, {Claim(20, 4)}, CityStages(2001101, 10)));

    // Level: a level-3 character with two claims raises the mark, with three it does not.
    EXPECT_TRUE(R::CheckLevel({Claim(5, 5, 100), Claim(6, 5, 100)}, {Char(100, 3)}));
    EXPECT_FALSE(R::CheckLevel({Claim(5, 5, 100), Claim(6, 5, 100), Claim(7, 5, 100)}, {Char(100, 3)}));
    // The rule compares a character's claim count with its level: 2 is below 3 and raises the
    // mark, 3 against 3 does not, and neither does 0 against 0. A character that is not made can
    // therefore never raise it.
    EXPECT_FALSE(R::CheckLevel({}, {Char(100, 0)}));
    // One character with an unclaimed level is enough, even behind one that has none.
    EXPECT_TRUE(R::CheckLevel({}, {Char(100, 0), Char(101, 1)}));
}

TEST(CollectionChecks, ThemeCheckNewCountsTheMadeCharacter) {
    // Character 101 is in both theme sets and 102 only in the first. The rule takes the asked
    // character as made and looks for a set containing it whose other members are made, so the two
    // get different answers from the same rows.
    const R::Refs refs = {Theme(10, 100, 101, 102, 0), Theme(11, 200, 101, 0, 0), Ref(12, R::kLandmark)};
    // 101 is still at level 0 in memory: the make has not landed yet.
    const R::Characters chars = {Char(100, 1), Char(101, 0), Char(102, 0), Char(200, 2)};
    EXPECT_TRUE(R::ThemeCompletedBy(refs, chars, 101));   // set 11 is then complete
    EXPECT_FALSE(R::ThemeCompletedBy(refs, chars, 102));  // set 10 still misses 101
    EXPECT_FALSE(R::ThemeCompletedBy(refs, chars, 999));  // in no set
    // Claim rows are not consulted.
    EXPECT_TRUE(R::ThemeCompletedBy({refs[1]}, chars, 101));
}

// --- Row states ---

TEST(CollectionRows, CountrySlotsLockFromTheFirstMissedNeed) {
    using S = R::SlotState;
    const r_collection_reward ref = Country(1, 21001, 9, 18, 30);
    struct Case {
        int stars;
        R::Claims claims;
        std::array<S, 3> expected;
    };
    // With 18 stars the needs 9 and 18 are met and 30 is not, so only the last slot is locked. A
    // claimed slot shows as claimed without changing its neighbours.
    const Case cases[] = {
        {0, {}, {S::Locked, S::Locked, S::Locked}},
        {18, {}, {S::Open, S::Open, S::Locked}},
        {30, {}, {S::Open, S::Open, S::Open}},
        // Milestone 2 claimed first: slot 1 stays claimable.
        {18, {Claim(1, 2, 0, 2)}, {S::Open, S::Claimed, S::Locked}},
        {30, {Claim(1, 2, 0, 1), Claim(1, 2, 0, 2), Claim(1, 2, 0, 3)}, {S::Claimed, S::Claimed, S::Claimed}},
        // Another country's claim changes nothing.
        {30, {Claim(2, 2, 0, 1)}, {S::Open, S::Open, S::Open}},
    };
    for (const Case& c : cases) EXPECT_EQ(R::CountrySlots(ref, c.stars, c.claims), c.expected) << c.stars;
}

TEST(CollectionRows, ThemeLandmarkAndLevelStates) {
    using S = R::SlotState;
    const r_collection_reward set = Theme(10, 100, 101, 0, 0);
    EXPECT_EQ(R::ThemeState(set, {Char(100, 1)}, {}), S::Locked);
    EXPECT_EQ(R::ThemeState(set, {Char(100, 1), Char(101, 1)}, {}), S::Open);
    // A claim row decides before the members do: the set shows as claimed even though no character
    // is passed in.
    EXPECT_EQ(R::ThemeState(set, {}, {Claim(10, 3)}), S::Claimed);

    const r_collection_reward city = Landmark(20, 2001101);
    // The second argument is the number of cleared stages in the city, counted by the caller.
    EXPECT_EQ(R::LandmarkState(city, 9, {}), S::Locked);
    EXPECT_EQ(R::LandmarkState(city, 10, {}), S::Open);
    EXPECT_EQ(R::LandmarkState(city, 10, {Claim(20, 4)}), S::Claimed);

    struct LevelCase {
        int claims, level;
        S state;
        int next;
    };
    // The next level is the claim count plus one, held at 15. After 1 claim it is 2, which is
    // locked at level 1 and open at level 2; from 15 claims on the row is finished, and a surplus
    // claim changes nothing.
    const LevelCase levels[] = {
        {0, 1, S::Open, 1},    {1, 1, S::Locked, 2},     {1, 2, S::Open, 2},
        {14, 15, S::Open, 15}, {15, 15, S::Claimed, 15}, {16, 15, S::Claimed, 15},
    };
    for (const LevelCase& c : levels) {
        EXPECT_EQ(R::LevelState(c.claims, c.level), c.state) << c.claims;
        EXPECT_EQ(R::NextLevel(c.claims), c.next) << c.claims;
    }
}

TEST(CollectionRows, LevelSortNamesAndOrder) {
    using O = R::LevelOrder;
    // The names fit 10 minus the level and 5 minus the grade for descending order: level 3 and
    // grade 2 give 7 and 3, written "73". A level above 10 makes the first number negative, so
    // level 12 and grade 5 give "-20".
    EXPECT_EQ(R::LevelSortName(R::LevelSortPair(O::Level, 3, 2)), "73");
    EXPECT_EQ(R::LevelSortName(R::LevelSortPair(O::LevelAscend, 3, 2)), "33");
    EXPECT_EQ(R::LevelSortName(R::LevelSortPair(O::Grade, 3, 2)), "37");
    EXPECT_EQ(R::LevelSortName(R::LevelSortPair(O::GradeAscend, 3, 2)), "23");
    EXPECT_EQ(R::LevelSortName(R::LevelSortPair(O::Level, 12, 5)), "-20");
    // The rows are ordered by the pair: as text "102" (level 10, ascending) would sort before "21".
    EXPECT_LT(R::LevelSortPair(O::Level, 12, 5), R::LevelSortPair(O::Level, 1, 1));
    // Compared as numbers, 2 comes before 10. In the descending order level 12 likewise comes
    // before level 1, because -2 is less than 9.
    EXPECT_LT(R::LevelSortPair(O::LevelAscend, 2, 1), R::LevelSortPair(O::LevelAscend, 10, 1));
}

TEST(CollectionRows, LevelRewardRowByGradeAndLevel) {
    const R::Refs refs = {LevelRow(1, 1, 5), LevelRow(2, 2, 5), Theme(3, 0, 0, 0, 0)};
    // Asserted, not just expected, because the next line dereferences the result. Grade and level
    // must both match, and without such a row the result is empty.
    ASSERT_TRUE(R::LevelReward(refs, 2, 5));
    EXPECT_EQ(R::LevelReward(refs, 2, 5)->_collection_id(), 2);
    EXPECT_FALSE(R::LevelReward(refs, 2, 4));
}

// --- Tab dispatch ---

TEST(CollectionTabs, DispatchByNameAndParent) {
    using P = R::Panel;
    struct Case {
        const char* name;
        bool underChar, underStamp;
        P open;
        bool changeTabs, refreshChar, refreshStamp, feedback, squash;
    };
    // A name alone does not always decide: NormalCollectionButton opens the normal panel under the
    // character tab, the country panel under the stamp tab, and nothing without either parent. The
    // two upper tabs switch tabs and give feedback without the squash, while the two "New" names
    // refresh their side and open no panel.
    const Case cases[] = {
        {"CharacterTap", false, false, P::Normal, true, true, false, true, false},
        {"CharNormal", false, false, P::Normal, false, true, false, true, true},
        {"NormalCollectionButton", true, false, P::Normal, false, true, false, true, true},
        {"ThemaCollectionButton", false, false, P::Theme, false, true, false, true, true},
        {"LevelCollectionButton", false, false, P::Level, false, true, false, true, true},
        {"goCharNew", false, false, P::None, false, true, false, true, true},
        {"StempTap", false, false, P::Landmark, true, false, true, true, false},
        {"LandmarkCollectionButton", false, false, P::Landmark, false, false, true, true, true},
        {"CountryNormal", false, false, P::Country, false, false, true, true, true},
        {"NormalCollectionButton", false, true, P::Country, false, false, true, true, true},
        {"goStampNew", false, false, P::None, false, false, true, true, true},
        {"ButtonEffect", false, false, P::None, false, false, false, true, true},
        {"NormalCollectionButton", false, false, P::None, false, false, false, false, false},
        {"Other", false, false, P::None, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const R::TabAction a = R::DispatchTab(c.name, c.underChar, c.underStamp);
        EXPECT_EQ(a.open, c.open) << c.name;
        EXPECT_EQ(a.changeTabs, c.changeTabs) << c.name;
        EXPECT_EQ(a.refreshChar, c.refreshChar) << c.name;
        EXPECT_EQ(a.refreshStamp, c.refreshStamp) << c.name;
        EXPECT_EQ(a.feedback, c.feedback) << c.name;
        // Without feedback there is nothing to squash, so the value is left open in that case.
        if (c.feedback) {
            EXPECT_EQ(a.squash, c.squash) << c.name;
        }
    }
}

TEST(CollectionTabs, ClearStatements) {
    EXPECT_EQ(R::ClearStatement(R::kNormal), "update p_collection_newcheck SET normal_new = 0;\n");
    EXPECT_EQ(R::ClearStatement(R::kCountry), "update p_collection_newcheck SET country_new = 0;\n");
    EXPECT_EQ(R::ClearStatement(R::kTheme), "update p_collection_newcheck SET theme_new = 0;\n");
    EXPECT_EQ(R::ClearStatement(R::kLandmark), "update p_collection_newcheck SET landmark_new = 0;\n");
    EXPECT_EQ(R::ClearStatement(R::kLevel), "update p_collection_newcheck SET level_new = 0;\n");
    // A number that is none of the five kinds gives an empty string and so no statement to run.
    EXPECT_EQ(R::ClearStatement(6), "");
}

// --- Buffs ---

r_buff Buff(int id, int kind, int level, int condition, float value, int calc = 2) {
    r_buff b;
    b._buff_id(id);
    b._buff_name("B" + std::to_string(id));
    b._buff_kind(kind);
    b._buff_level(level);
    b._buff_condition(condition);
    b._buff_value(value);
    b._calculation_type(calc);
    return b;
}

TEST(CollectionBuffs, ViewForMadeCounts) {
    // The sample table's shape: one row each at 2, 4, 6, ...; kind 101 levels at 2 and 6.
    const std::vector<r_buff> rows = {Buff(3, 101, 1, 2, 1), Buff(1, 301, 1, 4, 4, 3),
                                      Buff(4, 102, 1, 6, 5, 1), Buff(2, 101, 2, 6, 2), Buff(5, 103, 1, 8, 3)};
    // `count` belongs to the buffs in force and `nextCount` to the step ahead. The flag in `next`
    // is true for a buff that the player has not reached yet.
    struct Case {
        int n;
        std::string count;
        std::vector<int> current;  // by buff_id
        bool hasNext;
        std::string nextCount;
        std::vector<std::pair<int, bool>> next;
    };
    // Below the first condition the count shows the made characters over 01; after that both sides
    // show the highest condition reached. With 3 made that is 02/02, while the next text keeps the
    // real count, 03/04. The rows are passed in out of order, and the lists must come back sorted
    // by buff id. At 8 the last condition is reached and there is no next step.
    const Case cases[] = {
        {0, "[FFEF3B]00[-]/01", {}, true, "[FFEF3B]00[-]/02", {{3, true}}},
        {1, "[FFEF3B]01[-]/01", {}, true, "[FFEF3B]01[-]/02", {{3, true}}},
        {2, "[FFEF3B]02[-]/02", {3}, true, "[FFEF3B]02[-]/04", {{1, true}, {3, false}}},
        {3, "[FFEF3B]02[-]/02", {3}, true, "[FFEF3B]03[-]/04", {{1, true}, {3, false}}},
        // Kind 101 at level 2 replaces level 1; the next list runs to 7.
        {5, "[FFEF3B]04[-]/04", {1, 3}, true, "[FFEF3B]05[-]/06", {{1, false}, {2, true}, {4, true}}},
        {7,
         "[FFEF3B]06[-]/06",
         {1, 2, 4},
         true,
         "[FFEF3B]07[-]/08",
         {{1, false}, {2, false}, {4, false}, {5, true}}},
        {8, "[FFEF3B]08[-]/08", {1, 2, 4, 5}, false, "", {}},
    };
    for (const Case& c : cases) {
        const R::BuffView v = R::ViewBuffs(rows, c.n);
        EXPECT_EQ(v.countText, c.count) << c.n;
        std::vector<int> current;
        for (const r_buff& b : v.current) current.push_back(b._buff_id());
        EXPECT_EQ(current, c.current) << c.n;
        EXPECT_EQ(v.hasNext, c.hasNext) << c.n;
        EXPECT_EQ(v.nextCountText, c.nextCount) << c.n;
        std::vector<std::pair<int, bool>> next;
        for (const auto& [b, ahead] : v.next) next.emplace_back(b._buff_id(), ahead);
        EXPECT_EQ(next, c.next) << c.n;
    }
}

TEST(CollectionBuffs, ReductionIsTheOneTheBuffPopupUses) {
    // Rows 1 and 3 share kind 101, so only row 3 with the higher level survives, and row 2 comes
    // before it by id.
    const std::vector<r_buff> rows = {Buff(1, 101, 1, 2, 1), Buff(2, 102, 1, 4, 1), Buff(3, 101, 2, 6, 2)};
    const auto reduced = R::ReduceBuffs(rows);
    ASSERT_EQ(reduced.size(), 2u);
    EXPECT_EQ(reduced[0]._buff_id(), 2);
    EXPECT_EQ(reduced[1]._buff_id(), 3);
    const CollectionBuffList classified = ClassifyCollectionBuffs(rows, 6);
    // Six made characters meet all three conditions, yet two buffs count as reached, because the
    // replaced level is left out here as well. The two functions have to agree on content and
    // order.
    ASSERT_EQ(classified.reached, 2);
    EXPECT_EQ(classified.entries[0].buff._buff_id(), 2);
    EXPECT_EQ(classified.entries[1].buff._buff_id(), 3);
}

TEST(CollectionBuffs, ValueTexts) {
    const UnitTexts units{"개", "시간", "초"};
    struct Case {
        int calc;
        float value;
        const char* text;
    };
    // The calculation type picks the unit: 1 is a count, 2 a percentage, 3 hours without a plus
    // sign, 4 seconds, and an unknown type gives no text. Values have at most two decimals. The
    // fractions 0.125 and 0.375 are exact in binary, so they are true ties and go to the even
    // digit, 0.12 and 0.38.
    const Case cases[] = {
        {1, 5, " +5개"},
        {2, 0.125f, " +0.12%"},
        {2, 0.375f, " +0.38%"},
        {2, 1.25f, " +1.25%"},
        {3, 4, " 4시간"},
        {4, 0.5f, " +0.5초"},
        {7, 3, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(R::BuffValueText(c.calc, c.value, units), c.text) << c.value;
    // The made count is padded to two digits, so 7 becomes 07.
    EXPECT_EQ(R::MadeCountText(7, 30, "/"), "[3bff4d]07[-]/30");
    EXPECT_EQ(R::MadeCountText(12, 130, "/"), "[3bff4d]12[-]/130");
}

// --- Claims ---

TEST(CollectionClaims, MailedRewardAndScriptPerKind) {
    r_collection_reward country = Country(4720001, 21001, 9, 18, 30);
    const DateTime now{2026, 3, 4, 5, 6, 7};
    // The two texts arrive in different forms: the currency name is raw and gets its quotes from
    // the script, while the mail title is already a quoted literal and must be inserted as it is.
    R::ClaimScriptInputs in{77, now, "보석", "'컬렉션 달성 보상'"};

    // Country: the chosen slot alone, mailed always.
    const std::string c2 = R::ClaimScript({R::kCountry, country, 2, 0}, in);
    EXPECT_NE(c2.find("INSERT INTO p_mailbox_info"), std::string::npos);
    EXPECT_NE(c2.find("4110202"), std::string::npos);
    // The values are player, collection, kind and character, then three pairs of reward id and
    // amount, then the time. Slot 2 fills the middle pair only, and the zeros around it show that
    // the other milestones were not claimed along with it.
    EXPECT_NE(c2.find("VALUES(77, 4720001, 2, 0, 0, 0, 4110202, 2, 0, 0, '2026-03-04 05:06:07');"),
              std::string::npos)
        << c2;
    EXPECT_NE(c2.find("'컬렉션 달성 보상'"), std::string::npos);
    EXPECT_EQ(c2.find("''컬렉션"), std::string::npos);
    // The mail carries a second date exactly one year after the claim.
    EXPECT_NE(c2.find("'2027-03-04 05:06:07'"), std::string::npos);
    // Order: mail, claim row, badge.
    EXPECT_LT(c2.find("p_mailbox_info"), c2.find("p_collection_info"));
    EXPECT_LT(c2.find("p_collection_info"), c2.find("UPDATE p_newcheck SET mail_new = 1;"));

    // Level: the character's id and all six values; an all-zero row mails nothing.
    r_collection_reward level = LevelRow(4750001, 1, 5);
    const std::string l = R::ClaimScript({R::kLevel, level, 0, 1111001}, in);
    // Here the fourth value is the character, since one level row is claimed once per character.
    // Slot 0 selects no single pair, so the row's own values are written, zeros included.
    EXPECT_NE(l.find("VALUES(77, 4750001, 5, 1111001, 4110103, 1000, 0, 0, 0, 0,"), std::string::npos) << l;
    r_collection_reward empty = Landmark(4740001, 2001101);
    empty._reward1_id(0);
    empty._reward1_amount(0);
    EXPECT_FALSE(R::MailedReward({R::kLandmark, empty, 0, 0}));
    const std::string e = R::ClaimScript({R::kLandmark, empty, 0, 0}, in);
    // Only the mail is left out for an empty reward. The claim row and the badge update are still
    // written, so the landmark counts as claimed afterwards.
    EXPECT_EQ(e.find("p_mailbox_info"), std::string::npos);
    EXPECT_NE(e.find("VALUES(77, 4740001, 4, 0, 0, 0, 0, 0, 0, 0,"), std::string::npos) << e;
    EXPECT_NE(e.find("mail_new = 1"), std::string::npos);

    // The first slot with an id is mailed.
    r_collection_reward second = Theme(4730001, 1, 0, 0, 0);
    second._reward1_id(0);
    second._reward2_id(4110103);
    second._reward2_amount(9);
    ASSERT_TRUE(R::MailedReward({R::kTheme, second, 0, 0}));
    // Slot 1 has the id 0 and is skipped, so the id of slot 2 is returned.
    EXPECT_EQ(R::MailedReward({R::kTheme, second, 0, 0})->id, 4110103);

    // A quote in a currency name stays inside its literal.
    in.currencyName = "O'Brien";
    // The quote is doubled as SQL requires; a single one would end the literal early and break the
    // rest of the script.
    EXPECT_NE(R::ClaimScript({R::kTheme, second, 0, 0}, in).find("'O''Brien'"), std::string::npos);
}

TEST(CollectionClaims, OneGuardForAllFourKinds) {
    R::ClaimsInFlight flight;
    const r_collection_reward country = Country(1, 21001, 1, 2, 3);
    const r_collection_reward level = LevelRow(5, 1, 1);
    const r_collection_reward city = Landmark(4, 2001101);
    // In flight: a second press is refused until the claim ends.
    EXPECT_TRUE(flight.TryBegin({R::kCountry, country, 2, 0}, {}));
    EXPECT_FALSE(flight.TryBegin({R::kCountry, country, 2, 0}, {}));
    // Another slot of the same country is its own reward.
    EXPECT_TRUE(flight.TryBegin({R::kCountry, country, 1, 0}, {}));
    // Ends slot 2 alone; slot 1 was begun separately and is not released by this call.
    flight.End({R::kCountry, country, 2, 0});
    EXPECT_TRUE(flight.TryBegin({R::kCountry, country, 2, 0}, {}));
    // A claim row refuses: the country's slot, the level row's character, any landmark row.
    EXPECT_FALSE(flight.TryBegin({R::kCountry, country, 3, 0}, {Claim(1, 2, 0, 3)}));
    // The saved claim is for slot 1, so slot 3 is still free.
    EXPECT_TRUE(flight.TryBegin({R::kCountry, country, 3, 0}, {Claim(1, 2, 0, 1)}));
    EXPECT_FALSE(flight.TryBegin({R::kLevel, level, 0, 100}, {Claim(5, 5, 100)}));
    // The same level row is free for character 101, because the saved claim belongs to 100.
    EXPECT_TRUE(flight.TryBegin({R::kLevel, level, 0, 101}, {Claim(5, 5, 100)}));
    EXPECT_FALSE(flight.TryBegin({R::kLandmark, city, 0, 0}, {Claim(4, 4)}));
}

TEST(CollectionClaims, ProgressGuards) {
    const r_collection_reward country = Country(1, 21001, 9, 18, 30);
    // Stars of cleared stages only.
    R::Stages stages = CityStages(2001101, 3);
    stages.push_back(Stage(21001, 2001101, 3, 0));
    // Three cleared stages with 3 stars each give 9, which meets the first need of 9 but not the
    // second of 18.
    EXPECT_TRUE(R::ProgressReached({R::kCountry, country, 1, 0}, stages, {}));
    EXPECT_FALSE(R::ProgressReached({R::kCountry, country, 2, 0}, stages, {}));
    const r_collection_reward city = Landmark(4, 2001101);
    EXPECT_FALSE(R::ProgressReached({R::kLandmark, city, 0, 0}, CityStages(2001101, 9), {}));
    EXPECT_TRUE(R::ProgressReached({R::kLandmark, city, 0, 0}, CityStages(2001101, 10), {}));
    const r_collection_reward level = LevelRow(5, 1, 4);
    // The level row asks for level 4, so 3 is refused and 4 is accepted. An id that the player
    // does not own is refused as well.
    EXPECT_FALSE(R::ProgressReached({R::kLevel, level, 0, 100}, {}, {Char(100, 3)}));
    EXPECT_TRUE(R::ProgressReached({R::kLevel, level, 0, 100}, {}, {Char(100, 4)}));
    EXPECT_FALSE(R::ProgressReached({R::kLevel, level, 0, 999}, {}, {Char(100, 4)}));
    // Member 101 is missing from the characters, and one made member out of two does not complete
    // the set.
    EXPECT_FALSE(R::ProgressReached({R::kTheme, Theme(3, 100, 101, 0, 0), 0, 0}, {}, {Char(100, 4)}));
}

}  // namespace
}  // namespace volix
