/*
 * Tests the functions that work out popup contents without building a popup: coloured value and
 * cost texts, reward kinds by id, cell positions and piece sprite names. The functions take plain
 * values, with the unit words passed in by the caller, so each test is a table of inputs and exact
 * results. Inputs outside a rule yield an empty text, an empty list or no value.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PopupTexts.h"

namespace volix {
namespace {

const UnitTexts kUnits{"개", "시간", "초"};

TEST(PopupTexts, UnitNamingColoursByOptionTypeAndUnitsByCalculationType) {
    struct Case {
        int calculation;
        int option;
        float rate;
        const char* expected;
    };
    // Option type 1 or 2 picks the colour tag and 0 gives none. Calculation type picks the sign
    // and unit: 2 is a percentage, 1 a count, 3 hours without a plus sign, 4 seconds. Type 0
    // leaves the colour tag alone. Rates print without padding or an exponent: 10.0 gives 10, and
    // 1000000 is written out in full.
    const Case cases[] = {
        {2, 1, 10.0f, "[FFEB00] +10%"},
        {2, 2, 1.5f, "[00FECC] +1.5%"},
        {1, 2, 3.0f, "[00FECC] +3개"},
        {3, 1, 2.0f, "[FFEB00] 2시간"},
        {4, 1, 0.5f, "[FFEB00] +0.5초"},
        {4, 0, 12.0f, " +12초"},
        {5, 3, 10.0f, ""},
        {0, 1, 10.0f, "[FFEB00]"},
        {2, 2, 0.1f, "[00FECC] +0.1%"},
        {1, 1, 1000000.0f, "[FFEB00] +1000000개"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.calculation) + "/" + std::to_string(c.option));
        EXPECT_EQ(UnitNaming(c.calculation, c.option, c.rate, kUnits), c.expected);
    }
}

TEST(PopupTexts, CostLabelCarriesNameAmountWithSeparatorsAndCount) {
    struct Case {
        int id;
        int amount;
        const char* expected;
    };
    // Separators go in every three digits and the minus sign does not count as one: 999 has none,
    // and -2500 becomes -2,500.
    const Case cases[] = {
        {4110101, 1500, "[ffea00]골드 1,500개[-]"},
        {4110101, 0, "[ffea00]골드 0개[-]"},
        {4110101, 999, "[ffea00]골드 999개[-]"},
        {4110101, 1000000, "[ffea00]골드 1,000,000개[-]"},
        {4110101, -2500, "[ffea00]골드 -2,500개[-]"},
        {4310301, 1500, "[ffea00]골드"},  // shown by name only, the colour left open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(RewardCostText(c.id, "골드", c.amount, "개"), c.expected);
    }
}

TEST(PopupTexts, RewardIdRangesWithTheirBoundaries) {
    struct Case {
        int id;
        RewardKind kind;
    };
    // Nothing is rejected at the low end: 0 falls below 1200000 and so counts as Character.
    const Case cases[] = {
        {1111001, RewardKind::Character}, {1199999, RewardKind::Character}, {1200000, RewardKind::Piece},
        {1211000, RewardKind::Piece},     {1211001, RewardKind::Piece},     {3999999, RewardKind::Piece},
        {4000000, RewardKind::Currency},  {4110101, RewardKind::Currency},  {0, RewardKind::Character},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ClassifyReward(c.id), c.kind);
    }
}

TEST(PopupTexts, PackageCellsPlacedByHandPastThree) {
    // An empty list means that no cell is placed by hand. Four cells put the last one alone in the
    // middle of the lower row; five put three above and two below, at x -85 and 85.
    EXPECT_TRUE(PackageCellPositions(3).empty());
    EXPECT_TRUE(PackageCellPositions(0).empty());
    auto four = PackageCellPositions(4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(*four[3], (engine::Vector3{0, -90, 0}));
    auto five = PackageCellPositions(5);
    ASSERT_EQ(five.size(), 5u);
    const engine::Vector3 expected[] = {{-170, 90, 0}, {0, 90, 0}, {170, 90, 0}, {-85, -90, 0}, {85, -90, 0}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*five[i], expected[i]) << i;
    auto six = PackageCellPositions(6);
    ASSERT_EQ(six.size(), 6u);
    // With six cells the list has full length, but the last three entries carry no position, so a
    // caller must test an entry before using it.
    EXPECT_FALSE(six[3] || six[4] || six[5]);
}

TEST(PopupTexts, PieceMarkForGradesOneToFive) {
    EXPECT_EQ(PieceSpriteName(1), "piece_1");
    EXPECT_EQ(PieceSpriteName(5), "piece_5");
    EXPECT_FALSE(PieceSpriteName(0));
    EXPECT_FALSE(PieceSpriteName(6));
}

}  // namespace
}  // namespace volix
