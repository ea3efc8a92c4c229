#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CollectionBuff.h"

namespace volix {
namespace {

r_buff Buff(int kind, int level, int condition) {
    r_buff b;
    b._buff_id(kind * 100 + level);
    b._buff_kind(kind);
    b._buff_level(level);
    b._buff_condition(condition);
    b._buff_name("kind" + std::to_string(kind));
    return b;
}

// Kind 1: levels 1..3 at 0, 5, 10. Kind 2: levels 1..2 at 3, 12. Kind 3: level 1 at 20.
// Kind 4: levels 14 and 15 at 2 and 4.
std::vector<r_buff> Table() {
    return {Buff(1, 1, 0),  Buff(1, 2, 5),  Buff(1, 3, 10), Buff(2, 1, 3),
            Buff(2, 2, 12), Buff(3, 1, 20), Buff(4, 14, 2), Buff(4, 15, 4)};
}

using Row = std::tuple<int, int, BUFF_STATE>;  // kind, level, state

std::vector<Row> Rows(const CollectionBuffList& list) {
    std::vector<Row> rows;
    for (const auto& e : list.entries) rows.emplace_back(e.buff._buff_kind(), e.buff._buff_level(), e.state);
    return rows;
}

TEST(CollectionBuff, ClassificationByOwnedCount) {
    using S = BUFF_STATE;
    struct Case {
        int owned;
        std::vector<Row> expected;
        int reached;
    };
    const Case cases[] = {
        {0, {{1, 1, S::NEW}, {2, 1, S::LOCK}, {3, 1, S::LOCK}}, 1},
        {3, {{1, 1, S::NEXT}, {2, 1, S::NEW}, {4, 14, S::NEXT}, {3, 1, S::LOCK}}, 3},
        {4, {{1, 1, S::NEXT}, {2, 1, S::NEXT}, {4, 15, S::LEVEL_UP}, {3, 1, S::LOCK}}, 3},
        {5, {{1, 2, S::LEVEL_UP}, {2, 1, S::NEXT}, {4, 15, S::MAX}, {3, 1, S::LOCK}}, 3},
        {11, {{1, 3, S::NORMAL}, {2, 1, S::NEXT}, {4, 15, S::MAX}, {3, 1, S::LOCK}}, 3},
        {20, {{1, 3, S::NORMAL}, {2, 2, S::NORMAL}, {3, 1, S::NEW}, {4, 15, S::MAX}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned);
        CollectionBuffList list = ClassifyCollectionBuffs(Table(), c.owned);
        EXPECT_EQ(Rows(list), c.expected);
        EXPECT_EQ(list.reached, c.reached);
        EXPECT_EQ(list.locked, static_cast<int>(c.expected.size()) - c.reached);
    }
}

TEST(CollectionBuff, ReachedKindsKeepTheirFirstPlaceInTableOrder) {
    // Kind 2's level 1 comes before kind 1's level 2 in the table: each kind keeps the place of its
    // highest reached row.
    std::vector<r_buff> rows = {Buff(1, 1, 0), Buff(2, 1, 0), Buff(1, 2, 1)};
    EXPECT_EQ(Rows(ClassifyCollectionBuffs(rows, 2)),
              (std::vector<Row>{{2, 1, BUFF_STATE::NORMAL}, {1, 2, BUFF_STATE::NORMAL}}));
    EXPECT_TRUE(ClassifyCollectionBuffs({}, 3).entries.empty());
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

BuffRuleRow Rule(int kind, int level, float value, int condition) {
    return {kind, level, value, condition};
}

// Conditions 2, 4, 6, 8 in list order; kinds 101, 102, 101, 109.
std::vector<BuffRuleRow> RuleTable() {
    return {Rule(101, 1, 1.0f, 2), Rule(102, 1, 5.0f, 4), Rule(101, 2, 2.0f, 6), Rule(109, 1, 3.0f, 8)};
}

TEST(CollectionBuffRule, RowCountIsHalfTheConditionFoundForTheMadeCount) {
    struct Case {
        int made;
        int kind;
        float expected;
    };
    const Case cases[] = {
        {0, 101, 0.0f},  {1, 101, 0.0f},                   // one made character or none gives nothing
        {2, 101, 1.0f},  {2, 102, 0.0f},                   // c = 2: the first row only
        {3, 101, 1.0f},  {3, 102, 0.0f},                   // no row 3: the row 2, c = 2
        {4, 102, 5.0f},  {6, 101, 2.0f},                   // c = 6: three rows, level 2 is the third
        {8, 101, 2.0f},  {8, 109, 3.0f},  {9, 109, 3.0f},  // all rows; 9 falls back to 8
        {10, 101, 0.0f}, {20, 101, 0.0f},                  // no row for n or n - 1: nothing
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CheckCollectionBuff(RuleTable(), c.made, c.kind), c.expected)
            << "made " << c.made << " kind " << c.kind;
}

TEST(CollectionBuffRule, EqualTopLevelsTakeTheLaterRowAndListOrderCounts) {
    std::vector<BuffRuleRow> rows = {Rule(101, 1, 1.0f, 2), Rule(101, 1, 4.0f, 4)};
    EXPECT_FLOAT_EQ(CheckCollectionBuff(rows, 4, 101), 4.0f);
    // Unsorted: the first c / 2 rows by position, whatever their conditions.
    std::vector<BuffRuleRow> unsorted = {Rule(109, 1, 9.0f, 8), Rule(101, 1, 1.0f, 2), Rule(101, 2, 2.0f, 4)};
    EXPECT_FLOAT_EQ(CheckCollectionBuff(unsorted, 2, 101), 0.0f);
    EXPECT_FLOAT_EQ(CheckCollectionBuff(unsorted, 2, 109), 9.0f);
}

TEST(CollectionBuffRule, ReferenceRowsGiveTheSameResult) {
    std::vector<r_buff> refs;
    for (const BuffRuleRow& row : RuleTable()) {
        r_buff b;
        b._buff_kind(row.buff_kind);
        b._buff_level(row.buff_level);
        b._buff_value(row.buff_value);
        b._buff_condition(row.buff_condition);
        refs.push_back(b);
    }
    for (int made = 0; made <= 10; ++made)
        EXPECT_FLOAT_EQ(CheckCollectionBuff(refs, made, 101), CheckCollectionBuff(RuleTable(), made, 101));
}

}  // namespace
}  // namespace volix
