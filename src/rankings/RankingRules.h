#pragma once

// The rules of the ranking screens that need no widgets: texts, prices, paging and which rows a
// leaderboard shows.

#include <optional>
#include <string>
#include <vector>

#include "core/RefCollectionRows.h"
#include "core/RefStageRows.h"
#include "core/ServerRows.h"

namespace volix::rankings {

// The free-plays badge: "[fff000]n[-]/5" while plays are left, a red zero after.
std::string FreePlaysText(int playableCount);
// The number (1 to 5) of the next paid play for the plays left; none while a free one is left.
std::optional<int> PaidPlayNumber(int playableCount);
// The price of that play; none while free or when no price row has that number.
std::optional<int> PaidPlayPrice(int playableCount, const std::vector<r_world_rank_price>& prices);

// "기간: MM월 DD일~MM월 DD일" from two "yyyy-MM-dd" dates (anything after a blank dropped).
std::string PeriodText(const std::string& startDate, const std::string& endDate);
// A time limit in seconds as "hh:mm:ss".
std::string TimeLimitText(float seconds);
// One decimal with group separators, then "%".
std::string PercentText(float percent);
// A whole number with group separators.
std::string GroupedNumber(long long value);

// The label of a reward band that starts at `firstRank` (empty for the top band, whose label is
// part of its layout).
std::string RewardBandLabel(const r_ranking_reward& band, int firstRank);
// The five reward slots of a band, as (id, amount).
std::vector<std::pair<int, int>> RewardSlots(const r_ranking_reward& band);

// Whether a drag that ended at `offset` loads the next page: past the list's end and only while
// the last row widget shows a rank under 100 (a hidden widget shows none, so a short page ends
// the paging).
bool ShouldLoadPage(float offset, float cellHeight, int widgetCount, int lastRank, bool lastShown);

// What the leaderboard's list shows for ranking type 1 (clears) or 2 (stars).
struct LeaderboardRows {
    // Row 0: the own row (none: the local row built from the save).
    std::optional<b_player_ranking> own;
    // Row 0's rank text replaced by this, when set.
    std::optional<std::string> ownRankText;
    // Rows 1 to 6, in order.
    std::vector<b_player_ranking> others;
};
// The list rows hold six rows besides the own one; more are dropped. Past rank 1000 the own rank
// shows as a share of `total` (the rank itself when the total is 0).
LeaderboardRows PickLeaderboardRows(const std::optional<b_player_ranking>& own,
                                    const std::vector<b_player_ranking>& last3,
                                    const std::vector<b_player_ranking>& nearby, int total, int playerUid);

inline constexpr int kLeaderboardOtherRows = 6;

}  // namespace volix::rankings
