/*
 * Checks the result screen's rules as plain values, with no engine or scene running. Small
 * builders turn a few numbers into reward records and ranking rows, and small readers boil a score
 * roll or a planned grid down to short lists that can be compared whole. The rolls are stepped by
 * hand until they stop, so their timing depends on the step passed in and not on a clock. The
 * remaining rules are called once per input and compared with fixed answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "play/ResultRules.h"

namespace volix {
namespace {

// The digit count of every tick of a roll of 1.8 s at the engine's fixed step, as (first time
// the count shows, count).
std::vector<std::pair<float, int>> Schedule(int maxDigit, float endTime = 1.8f, float step = 0.02f) {
    ScoreRoll roll(endTime, maxDigit);
    std::vector<std::pair<float, int>> changes;
    while (roll.Running()) {
        // Read before Step, so a change is stamped with the start of its tick and the first entry
        // lands on 0. Read after it, the whole schedule would shift by one step of 0.02.
        const float at = roll.ShowTime();
        const int digits = roll.Step(step);
        // An entry is added whenever the count differs from the last one, upward or downward. A
        // count that fell back would therefore lengthen the list and fail the size checks below.
        if (changes.empty() || changes.back().second != digits) changes.push_back({at, digits});
    }
    return changes;
}

TEST(ScoreRollTest, ASixDigitScoreGrowsADigitAtEachThreshold) {
    const auto changes = Schedule(6);
    // Must hold before the loop, which indexes six entries.
    ASSERT_EQ(changes.size(), 6u);
    // One digit in the first tick, then two until 0.22 s, three until 0.42, four until 0.75,
    // five until 1.24 and six to the end.
    const float expectedFrom[] = {0.0f, 0.02f, 0.22f, 0.42f, 0.76f, 1.26f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(changes[i].second, i + 1);
        // The tolerance is just over half a tick, so a change one tick early or late fails. The
        // limit of 0.75 lies between the ticks at 0.74 and 0.76, which is why five digits are
        // expected from 0.76.
        EXPECT_NEAR(changes[i].first, expectedFrom[i], 0.011f) << "digit " << i + 1;
    }
}

TEST(ScoreRollTest, AOneDigitScoreRollsTwoDigitNumbersAfterTheFirstTick) {
    const auto changes = Schedule(1);
    // A maximum of one digit does not hold the roll at one digit: the count still goes to two at
    // the second tick, 0.02 s in.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].second, 1);
    EXPECT_EQ(changes[1].second, 2);
    EXPECT_NEAR(changes[1].first, 0.02f, 1e-4f);
}

TEST(ScoreRollTest, RandomRangesFollowTheDigitCount) {
    EXPECT_EQ(ScoreRoll::Low(1), 1);
    EXPECT_EQ(ScoreRoll::High(1), 9);  // exclusive: 1 to 8
    EXPECT_EQ(ScoreRoll::Low(2), 10);
    // With the same exclusive upper end, two digits give 10 to 98.
    EXPECT_EQ(ScoreRoll::High(2), 99);
}

TEST(RankDigitRollTest, DigitsSettleFromTheOnesAndHighPlacesHide) {
    RankDigitRoll roll(4321);
    int settledBefore = roll.Settled();
    while (roll.Running()) {
        roll.Step(1.0f / 60);
        // The settled count may stay the same over a frame but may not drop, or a digit already at
        // rest would start rolling again.
        EXPECT_GE(roll.Settled(), settledBefore);
        settledBefore = roll.Settled();
    }
    // Places count from the ones: for 4321 place 0 is 1 and place 3 is 4. Place 4 lies beyond the
    // number and reads 0 instead of failing.
    EXPECT_EQ(roll.ShownPlaces(), 4);
    EXPECT_EQ(roll.DigitAt(0), 1);
    EXPECT_EQ(roll.DigitAt(3), 4);
    EXPECT_EQ(roll.DigitAt(4), 0);
}

TEST(RankCountdownTest, OneHundredTwentyToTwentyStepsAsTheBoardShows) {
    // The list leaves out the starting rank and ends on the target. The drops grow towards the
    // end: 120 to 110 first, then 1, 1, 2, 2, 4, 5, 8, 17 and finally 50.
    EXPECT_EQ(RankCountdown(120, 20), (std::vector<int>{110, 109, 108, 106, 104, 100, 95, 87, 70, 20}));
    EXPECT_EQ(RankCountdown(5, 4).back(), 4);
}

TEST(ResultTextTest, NumbersAndBonusRates) {
    EXPECT_EQ(N0(0), "0");
    EXPECT_EQ(N0(123456), "123,456");
    EXPECT_EQ(BonusPercentText(0), "0%");
    EXPECT_EQ(BonusPercentText(10), "10%");
    EXPECT_EQ(BonusPercentText(12.5f), "12.5%");
    // 7.25 is exact in binary, so it is a true tie at one decimal and goes to the even digit.
    // Rounding halves up would give 7.3.
    EXPECT_EQ(BonusPercentText(7.25f), "7.2%");
    // The number is the last two digits without a leading zero: 03 gives 3, while 10 keeps both.
    EXPECT_EQ(StageNumberText(200110103), "3");
    EXPECT_EQ(StageNumberText(200111010), "10");
    // The suffix brings its own leading space and the function adds one more, hence two spaces in
    // the expected text.
    EXPECT_EQ(RewardCountText("x", 1500, " 획득!"), "x1,500  획득!");
}

p_stage_reward Reward(int gold, int goldBonus, int pieceId, int pieceCount, int gemId, int gemCount) {
    p_stage_reward r;
    // No gold means no gold id either. The piece and gem ids are passed through as given, so a
    // case can pair an id with an amount of 0.
    r._reward1_id(gold ? 4110103 : 0);
    r._reward1_amount(gold);
    r._gold_bonus(goldBonus);
    r._reward2_id(pieceId);
    r._reward2_amount(pieceCount);
    r._reward3_id(gemId);
    r._reward3_amount(gemCount);
    return r;
}

TEST(RewardCellsTest, CellsAndPopupFollowTheRecord) {
    struct Case {
        const char* what;
        p_stage_reward reward;
        bool gold, gem, piece;
        RewardCells::Popup popup;
    };
    // A cell needs an amount, but the gem pop-up goes by the gem's id: id 4110102 with amount 0
    // pops without a cell. A piece needs an amount for both, and gives way to a gem when the two
    // come together.
    const Case cases[] = {
        {"nothing at all", Reward(0, 0, 0, 0, 0, 0), false, false, false, RewardCells::Popup::None},
        {"gold only", Reward(300, 0, 0, 0, 0, 0), true, false, false, RewardCells::Popup::None},
        {"gem and piece: both cells, the gem pops", Reward(300, 0, 1211101, 2, 4110102, 5), true, true, true,
         RewardCells::Popup::Gem},
        {"gem id with amount 0: no cell, yet the pop-up", Reward(300, 0, 0, 0, 4110102, 0), true, false,
         false, RewardCells::Popup::Gem},
        {"piece with amount 0 and no gem: nothing", Reward(300, 0, 1211101, 0, 0, 0), true, false, false,
         RewardCells::Popup::None},
        {"piece alone pops", Reward(0, 0, 1211101, 1, 0, 0), false, false, true, RewardCells::Popup::Piece},
    };
    for (const Case& c : cases) {
        const RewardCells cells = RewardCellsOf(c.reward);
        EXPECT_EQ(cells.gold, c.gold) << c.what;
        EXPECT_EQ(cells.gem, c.gem) << c.what;
        EXPECT_EQ(cells.piece, c.piece) << c.what;
        EXPECT_EQ(cells.popup, c.popup) << c.what;
        EXPECT_EQ(cells.Any(), c.gold || c.gem || c.piece) << c.what;
    }
    // The bonus is shown beside the amount and not added to it: 1300 stays 1,300, not 1,600.
    EXPECT_EQ(RewardCellsOf(Reward(1300, 300, 0, 0, 0, 0)).goldText, "1,300 (+300)");
    EXPECT_EQ(RewardCellsOf(Reward(0, 0, 0, 0, 4110102, 1500)).gemText, "1500") << "gems are not grouped";
}

// Rank and score are text in the record, as ParseRankNumber expects. The score falls as the rank
// number rises, so rank 12 gets 9988.
b_stage_ranking Row(int rank, int uid) {
    b_stage_ranking r;
    r._user_rank(std::to_string(rank));
    r._player_uid(uid);
    r._nickname("p" + std::to_string(uid));
    r._score(std::to_string(10000 - rank));
    return r;
}

// "3" a listed row by index, "b4" a blank row ranked 4, "*1" the own row from index 1.
std::vector<std::string> Describe(const std::vector<RankingRowPlan>& plan) {
    std::vector<std::string> out;
    for (const RankingRowPlan& p : plan) {
        // Blanks are sorted out first because the other branch dereferences listIndex. A blank is
        // described by its rank, a listed row by its place in the reply.
        if (p.isNull())
            out.push_back("b" + std::to_string(p.blankRank));
        else
            out.push_back((p.isPlayer ? "*" : "") + std::to_string(*p.listIndex));
    }
    return out;
}

TEST(RankingGridTest, RowsForEachKindOfReply) {
    constexpr int me = 77;
    struct Case {
        const char* what;
        std::vector<b_stage_ranking> rows;
        std::vector<std::string> grid;
    };
    // The grid has at least four rows, and blanks take the ranks of the places they fill. An own
    // row past the fourth is added as a fifth: listed at index 5, it follows 0 to 3 and index 4 is
    // dropped.
    const Case cases[] = {
        {"empty reply: four blanks", {}, {"b1", "b2", "b3", "b4"}},
        {"two rows, neither mine", {Row(1, 1), Row(2, 2)}, {"0", "1", "b3", "b4"}},
        {"me second of six",
         {Row(1, 1), Row(2, me), Row(3, 3), Row(4, 4), Row(5, 5), Row(12, 6)},
         {"0", "*1", "2", "3"}},
        {"me ranked 12, listed sixth",
         {Row(1, 1), Row(2, 2), Row(3, 3), Row(4, 4), Row(5, 5), Row(12, me)},
         {"0", "1", "2", "3", "*5"}},
        {"me ranked 4, listed fourth", {Row(1, 1), Row(2, 2), Row(3, 3), Row(4, me)}, {"0", "1", "2", "*3"}},
        {"me alone and first", {Row(1, me)}, {"*0", "b2", "b3", "b4"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(PlanRankingGrid(c.rows, me)), c.grid) << c.what;
}

TEST(RankingGridTest, RankTextsMustBeWholeNumbers) {
    EXPECT_EQ(ParseRankNumber("12"), 12);
    EXPECT_EQ(ParseRankNumber("-"), std::nullopt);
    EXPECT_EQ(ParseRankNumber(""), std::nullopt);
    // The whole text has to be a number. Reading just the leading digits would turn this into 12,
    // and "1,200" below into 1.
    EXPECT_EQ(ParseRankNumber("12a"), std::nullopt);
    EXPECT_EQ(ParseRankNumber("1,200"), std::nullopt);
}

}  // namespace
}  // namespace volix
