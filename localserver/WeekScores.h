#pragma once

// The weekly world-rank scores in the server's own file (table world_rank). Each function runs
// on an open connection where that file is `schema` ("main", or "state" when attached to a save).

#include <sqlite3.h>

#include <optional>
#include <string>

#include "core/DateTime.h"

namespace volix::localserver {

// The Monday that starts the week of `now`, as "yyyy-MM-dd".
std::string WeekStart(const DateTime& now);

// Records one play of the week: the best score stays, the play count grows.
bool KeepWeekBest(sqlite3* db, const std::string& schema, int uid, const std::string& week, int score,
                  float clearTime);

struct WeekStanding {
    int rank = 0;     // 1 for the best score; ties share a rank
    int players = 0;  // players with a score this week
    int score = 0;    // the player's best
};
// None when the player has no score this week, or the read failed.
std::optional<WeekStanding> WeekStandingOf(sqlite3* db, const std::string& schema, int uid,
                                           const std::string& week);

}  // namespace volix::localserver
