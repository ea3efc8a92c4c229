/*
 * Holds the ranking screens' decisions as plain functions, free of widgets and shared state: each
 * result depends on the arguments alone. PaidPlayPrice builds on PaidPlayNumber, and
 * PickLeaderboardRows uses PercentText for low ranks. Missing data mostly comes back as an empty
 * optional or empty text, which the caller has to handle.
 */
#include "rankings/RankingRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/PopupTexts.h"

namespace volix::rankings {

std::string FreePlaysText(int playableCount) {
    if (playableCount >= 1) return "[fff000]" + std::to_string(playableCount) + "[-]/5";
    return "[ff0000]0[-]/5";
}

std::optional<int> PaidPlayNumber(int playableCount) {
    if (playableCount >= 1) return std::nullopt;
    // The count goes below zero as paid plays are used: 0 gives play 1, -1 gives play 2, and from
    // -4 down it stays at 5.
    return std::min(1 - playableCount, 5);
}

std::optional<int> PaidPlayPrice(int playableCount, const std::vector<r_world_rank_price>& prices) {
    const auto play = PaidPlayNumber(playableCount);
    if (!play) return std::nullopt;
    // The first row with a matching number wins.
    for (const r_world_rank_price& row : prices)
        if (row._play_count() == *play) return row._currency_amount();
    return std::nullopt;
}

namespace {

// Month and day of a "yyyy-MM-dd" date, as written.
std::pair<std::string, std::string> MonthDay(std::string date) {
    // Cuts off a time after the blank, which would otherwise end up in the day.
    if (const auto blank = date.find(' '); blank != std::string::npos) date.resize(blank);
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const auto dash = date.find('-', from);
        parts.push_back(date.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
        if (dash == std::string::npos) break;
        from = dash + 1;
    }
    // A text with fewer than three parts yields two empty strings, so PeriodText still returns its
    // frame without numbers.
    if (parts.size() < 3) return {"", ""};
    return {parts[1], parts[2]};
}

}  // namespace

std::string PeriodText(const std::string& startDate, const std::string& endDate) {
    const auto [sm, sd] = MonthDay(startDate);
    const auto [em, ed] = MonthDay(endDate);
    return "기간: " + sm + "월 " + sd + "일~" + em + "월 " + ed + "일";
}

std::string TimeLimitText(float seconds) {
    // Fractions are dropped, and negative values count as 0: 3725.9 becomes 3725, shown as
    // 01:02:05.
    const long long t = seconds > 0 ? static_cast<long long>(seconds) : 0;
    const long long minutes = t / 60, secs = t % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", minutes / 60, minutes % 60, secs);
    return text;
}

std::string GroupedNumber(long long value) {
    return FormatThousands(value);
}

std::string PercentText(float percent) {
    // Rounding to tenths before splitting lets a carry reach the whole part: 9.96 gives 100 tenths
    // and so 10.0%, not 9.10%.
    const double tenths = std::round(static_cast<double>(percent) * 10.0);
    const long long whole = static_cast<long long>(std::trunc(tenths / 10.0));
    const int decimal = static_cast<int>(std::llabs(static_cast<long long>(tenths)) % 10);
    // A whole part of 0 loses its sign, so -0.5 needs the minus added here; -1.5 already has it
    // from the whole part.
    const std::string sign = tenths < 0 && whole == 0 ? "-" : "";
    return sign + GroupedNumber(whole) + "." + std::to_string(decimal) + "%";
}

std::string RewardBandLabel(const r_ranking_reward& band, int firstRank) {
    if (firstRank == 0) return {};
    if (band._is_persent() != 0) return "~" + std::to_string(band._reward_rank()) + "%";
    std::string label = std::to_string(firstRank);
    // Bands ending at rank 4 or lower down show a range, such as 4~10; a band ending at 3 shows
    // its first rank alone.
    if (band._reward_rank() >= 4) label += "~" + std::to_string(band._reward_rank());
    return label;
}

std::vector<std::pair<int, int>> RewardSlots(const r_ranking_reward& band) {
    return {{band._reward_id1(), band._reward_count1()},
            {band._reward_id2(), band._reward_count2()},
            {band._reward_id3(), band._reward_count3()},
            {band._reward_id4(), band._reward_count4()},
            {band._reward_id5(), band._reward_count5()}};
}

bool ShouldLoadPage(float offset, float cellHeight, int widgetCount, int lastRank, bool lastShown) {
    if (widgetCount <= 0 || !lastShown || lastRank <= 0 || lastRank >= 100) return false;
    // The threshold lies five cells before the end, less a margin of 10: with 20 widgets of height
    // 100 the offset must exceed 1490.
    return offset > cellHeight * static_cast<float>(widgetCount - 5) - 10.0f;
}

LeaderboardRows PickLeaderboardRows(const std::optional<b_player_ranking>& own,
                                    const std::vector<b_player_ranking>& last3,
                                    const std::vector<b_player_ranking>& nearby, int total, int playerUid) {
    LeaderboardRows out;
    out.own = own;
    // Applies the six-row limit in one place, so each branch below can offer its whole list.
    auto add = [&out](const b_player_ranking& row) {
        if (static_cast<int>(out.others.size()) < kLeaderboardOtherRows) out.others.push_back(row);
    };
    // Without an own row there is no rank to centre on, so the last three are listed.
    if (!own) {
        for (const b_player_ranking& row : last3) add(row);
        return out;
    }
    const int r = own->_user_rank();
    if (r > 1000) {
        if (total > 0)
            out.ownRankText = PercentText(static_cast<float>(r) / static_cast<float>(total) * 100.0f);
        for (const b_player_ranking& row : last3) add(row);
    } else if (r >= 998) {
        // For ranks 998 to 1000 the player may be among the last three, so their uid is skipped to
        // avoid showing them twice.
        for (const b_player_ranking& row : last3)
            if (row._player_uid() != playerUid) add(row);
    } else {
        // The own row was taken from this list, so its rank is left out here and row 0 isn't
        // repeated.
        for (const b_player_ranking& row : nearby)
            if (row._user_rank() != r) add(row);
    }
    return out;
}

}  // namespace volix::rankings
