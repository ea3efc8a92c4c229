/*
 * Checks the pure production rules with hand-made rows and a fixed clock: how slots are shared
 * out, how times, icons and progress are shown, and which item finishes next. The tests share only
 * the two row builders, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "characters/ProductionRules.h"

namespace volix {
namespace {

using namespace ProductionRules;

r_buff Production(int id, int kind, int level, int condition) {
    r_buff b;
    b._buff_id(id);
    b._buff_kind(kind);
    b._buff_level(level);
    b._buff_condition(condition);
    return b;
}

p_buff_item Running(int id) {
    p_buff_item item;
    item._buff_id(id);
    return item;
}

TEST(ProductionRules, SlotsAreRunningThenLockedThenEmptyUpToSix) {
    const std::vector<r_buff> buffs = {Production(1, 101, 1, 2),  Production(2, 301, 1, 3),
                                       Production(3, 302, 1, 5),  Production(4, 302, 2, 7),
                                       Production(5, 308, 1, 10), Production(6, 309, 1, 1)};
    // Four rows ask for more than 2, yet three are locked, because kind 302 has two of them. With
    // nothing running, 6 - 0 - 3 leaves 3 empty.
    SlotPlan none = PlanSlots({}, buffs, 2);
    ASSERT_EQ(none.locked.size(), 3u);
    EXPECT_EQ(none.locked[0]._buff_condition(), 3);
    EXPECT_EQ(none.locked[2]._buff_condition(), 10);
    EXPECT_EQ(none.empty, 3);
    // With five running the locked slots are dropped, so 6 - 5 leaves one empty.
    SlotPlan five = PlanSlots({Running(1), Running(2), Running(3), Running(4), Running(5)}, buffs, 2);
    EXPECT_TRUE(five.locked.empty());
    EXPECT_EQ(five.empty, 1);
    SlotPlan four = PlanSlots({Running(1), Running(2), Running(3), Running(4)}, buffs, 2);
    EXPECT_EQ(four.locked.size(), 3u);
    EXPECT_EQ(four.empty, 0);  // seven slots stay seven
    EXPECT_EQ(LockText(2, 5), "[fff000]02[-][392612]/05");
}

TEST(ProductionRules, CountdownTextIconsAndProgress) {
    EXPECT_EQ(CountdownText(3724), "01:02:04");
    EXPECT_EQ(CountdownText(0), "00:00:00");
    EXPECT_EQ(CountdownText(360000), "100:00:00");
    EXPECT_EQ(IconName(301), "icon_carrier");
    EXPECT_EQ(IconName(305), "piece_1");
    EXPECT_EQ(IconName(308), "randombox");
    EXPECT_EQ(IconName(311), "");
    // A zero duration counts as complete instead of dividing by zero. The first argument is what
    // remains: 1 - 25/100 is 0.75.
    EXPECT_FLOAT_EQ(Progress(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(Progress(25, 100), 0.75f);
}

TEST(ProductionRules, NextToFinishSkipsFinishedAndCollected) {
    const DateTime now{2026, 1, 1, 12, 0, 0};
    std::vector<p_buff_item> items(3);
    items[0]._finish_time(now.AddSeconds(-5));
    items[1]._finish_time(now.AddSeconds(50));
    items[1]._isReward(1);
    items[2]._finish_time(now.AddSeconds(90));
    // The result points into the vector, so addresses are compared.
    EXPECT_EQ(NextToFinish(items, now), &items[2]);
    items[2]._isReward(1);
    EXPECT_EQ(NextToFinish(items, now), nullptr);
}

}  // namespace
}  // namespace volix
