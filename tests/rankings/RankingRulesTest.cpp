/*
 * Checks the ranking rules as plain functions, with no engine or server: play prices, label texts,
 * reward bands, paging and the choice of leaderboard rows. Most tests walk a table of cases placed
 * on both sides of a limit. The row tests build small lists with Row() and compare only the
 * resulting ranks through Ranks().
 */
#include <gtest/gtest.h>

#include "rankings/RankingRules.h"

namespace volix::rankings {
namespace {

// Five rows, from 500 for the first paid play to 2,500 for the fifth.
std::vector<r_world_rank_price> Prices() {
    std::vector<r_world_rank_price> prices;
    for (int play = 1; play <= 5; ++play) {
        r_world_rank_price row;
        row._play_count(play);
        row._currency_amount(500 * play);
        prices.push_back(row);
    }
    return prices;
}

TEST(WorldRankRules, FreePlaysAndThePriceOfTheNextPaidPlay) {
    struct Case {
        int left;
        const char* text;
        std::optional<int> price;
    };
    // The count goes below zero with paid plays, and the next paid play is number 1 - left: 0
    // gives the first at 500, -3 the fourth at 2,000. -10 would be the eleventh, past the table,
    // so the last price holds. The text never shows less than 0.
    const Case cases[] = {
        {5, "[fff000]5[-]/5", std::nullopt}, {4, "[fff000]4[-]/5", std::nullopt}, {0, "[ff0000]0[-]/5", 500},
        {-3, "[ff0000]0[-]/5", 2000},        {-10, "[ff0000]0[-]/5", 2500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FreePlaysText(c.left), c.text) << c.left;
        EXPECT_EQ(PaidPlayPrice(c.left, Prices()), c.price) << c.left;
    }
    EXPECT_EQ(PaidPlayPrice(0, {}), std::nullopt) << "no price row: no price";
}

TEST(WorldRankRules, PeriodTimeLimitAndPercentTexts) {
    // The end date carries a time and the start date does not; both are accepted.
    EXPECT_EQ(PeriodText("2026-12-28", "2027-01-03 00:00:00"), "기간: 12월 28일~01월 03일");
    EXPECT_EQ(TimeLimitText(150), "00:02:30");
    EXPECT_EQ(TimeLimitText(3600), "01:00:00");
    // Part seconds are cut off, not rounded, or this would read one hour. Percentages below do
    // round, to one decimal.
    EXPECT_EQ(TimeLimitText(3599.9f), "00:59:59");
    EXPECT_EQ(PercentText(0.5f), "0.5%");
    EXPECT_EQ(PercentText(15.0f), "15.0%");
    EXPECT_EQ(PercentText(1234.56f), "1,234.6%");
}

TEST(WorldRankRules, RewardBandLabels) {
    struct Case {
        int isPercent, rank, first;
        const char* label;
    };
    // A band runs from first to its reward rank: 4 and 10 give "4~10", and equal ends give a
    // single number. A percent band names only its upper end, and rank 1 has no label.
    const Case cases[] = {
        {0, 1, 0, ""}, {0, 2, 2, "2"}, {0, 3, 3, "3"}, {0, 10, 4, "4~10"}, {1, 10, 11, "~10%"}};
    for (const Case& c : cases) {
        r_ranking_reward band;
        band._is_persent(static_cast<std::uint8_t>(c.isPercent));
        band._reward_rank(c.rank);
        EXPECT_EQ(RewardBandLabel(band, c.first), c.label) << c.rank;
    }
}

TEST(WorldRankRules, PagingStopsAtRankOneHundredAndAfterAShortPage) {
    // With this height the limit is 540: a drag of 541 loads and exactly 540 does not.
    const float h = 110;
    // Ten rows shown: past 5 x h - 10 the next page loads.
    EXPECT_TRUE(ShouldLoadPage(5 * h - 9, h, 10, 10, true));
    EXPECT_FALSE(ShouldLoadPage(5 * h - 10, h, 10, 10, true));
    // The last row at rank 100 ends the board.
    EXPECT_FALSE(ShouldLoadPage(10000, h, 100, 100, true));
    EXPECT_TRUE(ShouldLoadPage(10000, h, 90, 99, true));
    // A short page leaves hidden widgets at the end: no page loads after it, however far dragged.
    EXPECT_FALSE(ShouldLoadPage(10000, h, 20, 0, false));
    EXPECT_FALSE(ShouldLoadPage(10000, h, 0, 0, false));
}

b_player_ranking Row(int rank, int uid) {
    b_player_ranking row;
    row._user_rank(rank);
    row._player_uid(uid);
    return row;
}

std::vector<int> Ranks(const std::vector<b_player_ranking>& rows) {
    std::vector<int> out;
    for (const auto& r : rows) out.push_back(r._user_rank());
    return out;
}

TEST(LeaderboardRows, OwnRankPicksTheRowsBesideIt) {
    const int me = 7;
    const std::vector<b_player_ranking> last3 = {Row(998, 1), Row(999, 2), Row(1000, 3)};
    struct Case {
        int rank, total;
        std::optional<std::string> ownText;
        std::vector<int> others;
    };
    // Up to 997 the three rows on each side are listed. From 998 to 1000 the player is one of the
    // last three, so only the other two remain. Past 1000 the rank turns into a share, 1001 of
    // 10000 giving "10.0%", and a total of 0 gives no share, as there is nothing to divide by.
    const Case cases[] = {
        {997, 10000, std::nullopt, {994, 995, 996, 998, 999, 1000}},
        {998, 10000, std::nullopt, {999, 1000}},
        {1000, 10000, std::nullopt, {998, 999}},
        {1001, 10000, "10.0%", {998, 999, 1000}},
        {1500, 10000, "15.0%", {998, 999, 1000}},
        {1500, 0, std::nullopt, {998, 999, 1000}},
    };
    for (const Case& c : cases) {
        std::vector<b_player_ranking> nearby;
        for (int r = c.rank - 3; r <= c.rank + 3; ++r) nearby.push_back(Row(r, r == c.rank ? me : r));
        std::vector<b_player_ranking> ends = last3;
        // Gives the player's uid to the end row at their rank, so both lists agree on who holds
        // it.
        for (auto& row : ends)
            if (row._user_rank() == c.rank) row._player_uid(me);
        const LeaderboardRows rows = PickLeaderboardRows(Row(c.rank, me), ends, nearby, c.total, me);
        EXPECT_EQ(rows.ownRankText, c.ownText) << c.rank;
        EXPECT_EQ(Ranks(rows.others), c.others) << c.rank;
    }
}

TEST(LeaderboardRows, WithoutAnOwnRowTheLastThreeFollowAndExtraNeighboursAreDropped) {
    const std::vector<b_player_ranking> last3 = {Row(998, 1), Row(999, 2), Row(1000, 3)};
    const LeaderboardRows none = PickLeaderboardRows(std::nullopt, last3, {}, 5000, 7);
    EXPECT_FALSE(none.own);
    EXPECT_EQ(Ranks(none.others), (std::vector<int>{998, 999, 1000}));

    std::vector<b_player_ranking> nearby;
    // Adding 100 keeps the row at rank 7 from getting uid 7, which is the player's.
    for (int r = 1; r <= 10; ++r) nearby.push_back(Row(r, r == 2 ? 7 : r + 100));
    // A neighbour sharing the player's rank is not listed either.
    nearby.push_back(Row(2, 55));
    const LeaderboardRows crowded = PickLeaderboardRows(Row(2, 7), {}, nearby, 10, 7);
    // Nine rows are left once both at rank 2 are dropped, and the list stops at six.
    EXPECT_EQ(Ranks(crowded.others), (std::vector<int>{1, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace volix::rankings
