#pragma once

// The leaderboards of the stage clears, the stars and the countries: every player whose save
// this server reads (with at least one clear) and the rivals of the server's own file.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PlayerSaves.h"

namespace volix::localserver {

class ServerState;

struct BoardEntry {
    int uid = 0;
    std::string nickname;
    int clears = 0;
    int stars = 0;
    int made = 0;  // characters made (level 1 or more)
    int characterId = 0, characterLevel = 0, characterGrade = 0;
    int lastStageId = 0;
    std::string lastStageName = "-";
    // Summed best scores per country, and the continent of each country.
    std::map<int, long long> countryScore;
    std::map<int, int> countryContinent;
    bool rival = false;
};

// Rivals' uids start here; a player account never reaches them.
inline constexpr int kFirstRivalUid = 900000000;

// Every save's player and every rival; none when a save could not be read.
std::optional<std::vector<BoardEntry>> BoardEntries(const PlayerSaves& saves, ServerState& state);

// Ranking type 1 orders by clears, 2 by stars; ties by the other figure, then by uid. Only
// entries with a clear are ranked.
std::vector<BoardEntry> RankedBy(std::vector<BoardEntry> all, int rankingType);

// The rank of the asker (1 for the best) among `ranked`, or 0 when not there.
int RankOf(const std::vector<BoardEntry>& ranked, int uid);

// Which ranks the list rows of a board show: the first three; ranks 998 to 1000 that exist; and
// the asker with up to six ranks around it (alone past rank 1000; nothing when unranked).
struct BoardPicks {
    std::vector<int> top3, last3, nearby;
};
BoardPicks PickRanks(int rankedCount, int askerRank);

// Fills the rival table of the server's file from the content's "rivals.json" while the table is
// empty; false when that file does not read.
bool SeedRivals(ServerState& state, const std::filesystem::path& contentDir);

// A rival's stars and weekly score, drawn from a generator seeded by uid (and week).
int RivalStars(int uid, int clears);
int RivalWeekScore(int uid, const std::string& week);

}  // namespace volix::localserver
