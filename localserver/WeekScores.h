#pragma once

// The weekly world-rank scores in the server's own file (table world_rank, with the names in
// world_rank_player and the rivals of table rival). Each function runs on an open connection
// where that file is `schema` ("main", or "state" when attached to a save).

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"

namespace volix {
class r_ranking_reward;
}

namespace volix::localserver {

// The Monday that starts the week of `now`, as "yyyy-MM-dd".
std::string WeekStart(const DateTime& now);

// A week runs from Monday 00:00 to Sunday 23:00; the last hour is for settling it.
struct WeekTimes {
    std::string start, end;  // Monday and Sunday, "yyyy-MM-dd"
    long long index = 0;     // weeks since the first Monday of 1970
    bool settling = false;
};
WeekTimes WeekOf(const DateTime& now);

// Sets aside one of the week's plays: free plays count down from 5, then below zero.
// Returns the count before this play.
std::optional<int> PlaysLeft(sqlite3* db, const std::string& schema, int uid, const std::string& week);
bool TakePlay(sqlite3* db, const std::string& schema, int uid, const std::string& week);
// The name and picture the boards show for a player.
bool KeepWeekPlayer(sqlite3* db, const std::string& schema, int uid, const std::string& nickname,
                    int characterId);

// Records one finished play of the week: the best score stays (with its time).
bool KeepWeekBest(sqlite3* db, const std::string& schema, int uid, const std::string& week, int score,
                  float clearTime);

struct WeekRow {
    int uid = 0;
    int score = 0;
    float clearTime = 0;
    std::string nickname;
    int characterId = 0;
    int playsLeft = 5;
    bool rival = false;
};
// The week's ranked players, best first: score, then the shorter time, then the uid. Every
// rival is ranked each week with a drawn score.
std::optional<std::vector<WeekRow>> WeekBoard(sqlite3* db, const std::string& schema,
                                              const std::string& week);

struct WeekStanding {
    int rank = 0;     // 1 for the best score
    int players = 0;  // players ranked this week
    int score = 0;    // the player's best
};
// None when the player has no score this week, or the read failed.
std::optional<WeekStanding> WeekStandingOf(sqlite3* db, const std::string& schema, int uid,
                                           const std::string& week);

// The number of the next paid play (1 to 5, the fifth price from then on) for the free plays
// left, zero or below.
int PaidPlayNumber(int playsLeft);

// The first band of the weekly rewards, in table order, that holds the rank: a rank band by
// rank, a percent band by 100 x rank / ranked. None past the last band.
const r_ranking_reward* RewardBandOf(const std::vector<r_ranking_reward>& bands, int rank, int ranked);

}  // namespace volix::localserver
