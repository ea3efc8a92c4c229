/*
 * Exercises the player record in two respects: the guard on its totals and the rewards added to it
 * by id. Accessors and the JSON readers write guarded members so that they stay intact, while a
 * write straight into the field is detected and the last proper value is read back. Reward ids are
 * mapped to a column name, and AddToPlayerInfo and PlayerInfoAmount must agree with that mapping.
 */
#include <gtest/gtest.h>

#include <climits>
#include <variant>

#include "core/JsonRows.h"
#include "core/PlayerRecord.h"

namespace volix {
namespace {

// Writes a member the way a memory editor would: straight into the field, past the accessors.
void EditBehindAccessors(p_info& info, std::string_view name, int value) {
    for (const auto& field : p_info::Fields()) {
        // A name that matches no field changes nothing and gives no sign of it. The member must be
        // an int32 one, since std::get throws for another alternative of the variant.
        if (field.name == name) info.*std::get<std::int32_t p_info::*>(field.member) = value;
    }
}

TEST(PlayerRecordGuard, WritesThroughAccessorsStayIntact) {
    p_info info;
    info._player_uid(42);
    info._gem(100);
    info._gold(5000);
    info._star(7);
    info._gem(info._gem() - 30);
    EXPECT_EQ(info._player_uid(), 42);
    EXPECT_EQ(info._gem(), 70);
    EXPECT_EQ(info._gold(), 5000);
    EXPECT_EQ(info._star(), 7);
    EXPECT_FALSE(info.TamperDetected());
}

// Each pass edits one of the four guarded members in a fresh record. The other three must keep
// their values, and the edited one must read as it was before 999999 was put in. The flag is
// looked at after the reads, so this test does not show whether it is raised without one.
TEST(PlayerRecordGuard, EditedTotalsReadBackAsLastWrittenAndMarkTheRecord) {
    for (const char* name : {"player_uid", "gem", "gold", "star"}) {
        p_info info;
        info._player_uid(42);
        info._gem(100);
        info._gold(5000);
        info._star(7);
        EditBehindAccessors(info, name, 999999);
        EXPECT_EQ(info._player_uid(), 42) << name;
        EXPECT_EQ(info._gem(), 100) << name;
        EXPECT_EQ(info._gold(), 5000) << name;
        EXPECT_EQ(info._star(), 7) << name;
        EXPECT_TRUE(info.TamperDetected()) << name;
    }
}

TEST(PlayerRecordGuard, UnguardedMembersAreNotChecked) {
    p_info info;
    EditBehindAccessors(info, "carrier", 55);
    EXPECT_EQ(info._carrier(), 55);
    EXPECT_FALSE(info.TamperDetected());
}

TEST(PlayerRecordGuard, ReadersSealWhatTheyFill) {
    auto json = RowToJson(p_info{});
    json["player_uid"] = 9;
    // A number sent as text is accepted for an int member and sealed like the others.
    json["gem"] = "250";
    json["gold"] = 10;
    json["star"] = 3;
    auto info = RowFromJson<p_info>(json);
    ASSERT_TRUE(info) << info.error().ToString();
    EXPECT_EQ(info.value()._gem(), 250);
    EXPECT_EQ(info.value()._player_uid(), 9);
    EXPECT_FALSE(info.value().TamperDetected());

    // A reply that sends a few members updates them in place, still sealed.
    p_info live = info.value();
    live._buff_level(3);
    // FillRowFromJson returns an error or nothing, so false means success. With PresentKeys,
    // absent keys leave their members alone: gold stays 10 and buff_level stays 3 while gem goes
    // from 250 to 260.
    ASSERT_FALSE(FillRowFromJson(nlohmann::json{{"gem", 260}}, live, JsonRead::PresentKeys));
    EXPECT_EQ(live._gem(), 260);
    EXPECT_EQ(live._gold(), 10);
    EXPECT_EQ(live._buff_level(), 3);
    EXPECT_FALSE(live.TamperDetected());
}

// buff_level has an accessor but no entry among the JSON fields, so the writer leaves it out and
// the reader ignores the 5 put in below. The field count has to be changed along with the member
// list.
TEST(PlayerRecord, LoadedRecordHasBuffLevelZeroAndNoLoginIdMember) {
    auto json = RowToJson(p_info{});
    EXPECT_FALSE(json.contains("buff_level"));
    EXPECT_FALSE(json.contains("login_id"));
    EXPECT_EQ(p_info::Fields().size(), 37u);
    json["buff_level"] = 5;
    auto info = RowFromJson<p_info>(json);
    ASSERT_TRUE(info);
    EXPECT_EQ(info.value()._buff_level(), 0);
}

TEST(PlayerRecordRewards, IdsThatAddToTheRecord) {
    struct Case {
        int id;
        const char* column;
    };
    const Case cases[] = {
        {4110101, "carrier"},
        {4110102, "gem"},
        {4110103, "gold"},
        {4110104, "star"},
        {4110129, "v_point"},
        {4110201, "normal_ticket"},
        {4110202, "premium_ticket"},
        {4310101, "hint_item_count"},
        {4310102, "shuffle_item_count"},
        {4310103, "beak_item_count"},
        {4310104, "beak3_item_count"},
        {4310201, "easymode_item_count"},
        {4310202, "easy_combo_item_count"},
        {4310203, "point_add_item_count"},
        {4310204, "time_add_item_count"},
    };
    for (const auto& c : cases) {
        p_info info;
        EXPECT_EQ(PlayerInfoColumnForReward(c.id), c.column);
        ASSERT_TRUE(AddToPlayerInfo(info, c.id, 5)) << c.id;
        // The second grant shows that amounts add up instead of replacing: 0 + 5 + 2 = 7.
        ASSERT_TRUE(AddToPlayerInfo(info, c.id, 2)) << c.id;
        EXPECT_EQ(PlayerInfoAmount(info, c.id), 7) << c.id;
        // The member that moved is the one named by the column, and only that one.
        const auto json = RowToJson(info);
        for (const auto& [key, value] : json.items()) {
            // Columns that are not whole numbers are passed over; each integer column other than
            // the target must still be 0.
            if (value.is_number_integer()) {
                EXPECT_EQ(value.get<int>(), key == c.column ? 7 : 0) << c.id << " " << key;
            }
        }
        EXPECT_FALSE(info.TamperDetected());
    }
}

TEST(PlayerRecordRewards, OtherIdsAddNothing) {
    // Several of these sit just past an accepted id, such as 4110105 after 4110104 and 4310205
    // after 4310204, so a mapping by range instead of by exact id would fail here.
    for (int id : {0, 1113001, 1213001, 4110105, 4110113, 4110211, 4310205, 4310501, 4320401}) {
        p_info info;
        EXPECT_TRUE(PlayerInfoColumnForReward(id).empty()) << id;
        EXPECT_FALSE(AddToPlayerInfo(info, id, 5)) << id;
        EXPECT_FALSE(PlayerInfoAmount(info, id).has_value()) << id;
        EXPECT_EQ(RowToJson(info), RowToJson(p_info{}));
    }
}

// A sum past the top is held at INT_MAX: INT_MAX - 1 plus 10 does not wrap. There is no floor at
// zero, so a grant of -10 to an empty gem total leaves -10.
TEST(PlayerRecordRewards, GrantsStayWithinTheIntRange) {
    p_info info;
    info._gold(INT_MAX - 1);
    ASSERT_TRUE(AddToPlayerInfo(info, 4110103, 10));
    EXPECT_EQ(info._gold(), INT_MAX);
    ASSERT_TRUE(AddToPlayerInfo(info, 4110102, -10));
    EXPECT_EQ(info._gem(), -10);
}

// Piece starts at 1200000 and Currency at 4000000; each limit belongs to the upper kind.
TEST(RewardIds, ClassifiedByRange) {
    EXPECT_EQ(ClassifyRewardId(1113001), RewardIdKind::Character);
    EXPECT_EQ(ClassifyRewardId(1199999), RewardIdKind::Character);
    EXPECT_EQ(ClassifyRewardId(1200000), RewardIdKind::Piece);
    EXPECT_EQ(ClassifyRewardId(3999999), RewardIdKind::Piece);
    EXPECT_EQ(ClassifyRewardId(4000000), RewardIdKind::Currency);
    EXPECT_EQ(ClassifyRewardId(4310501), RewardIdKind::Currency);
}

}  // namespace
}  // namespace volix
