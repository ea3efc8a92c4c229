/*
 * Builds the leaderboard list and answers which places on it to show. BoardEntries walks the save
 * directory, has ReadSaveEntry total up each save, then appends the rows of the rival table that
 * SeedRivals fills. Rivals store no stars or weekly score; those are drawn from a generator seeded
 * by uid, so repeated calls give the same figures. RankedBy then filters and sorts the list,
 * RankOf finds a player in that sorted list, and PickRanks works on rank numbers alone. RankOf is
 * meaningful only on RankedBy's result, since it reads the rank from the position.
 */
#include "Boards.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "ServerState.h"
#include "core/PlayerRows.h"
#include "core/SqliteRows.h"

namespace volix::localserver {

namespace {

// Takes the uid out of a file name made of the prefix, digits and the suffix; with 1234 in the
// middle it returns 1234.
std::optional<int> AsideUid(const std::string& name) {
    const std::string prefix = "VOLIX_PlayerDB_", suffix = ".sqlite";
    // The size test comes first because the subtractions below would wrap on a shorter name.
    // Requiring more than both lengths also leaves at least one character for the uid.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits reach at most 999999999, which fits an int, so stoi cannot throw for range.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return std::nullopt;
    return std::stoi(digits);
}

// Adds onto the counts already in entry, so the caller must pass a fresh one. All reads come
// before the first assignment, so a failed read leaves entry untouched.
bool ReadSaveEntry(sqlite3* save, BoardEntry& entry) {
    const auto owner = SavePlayerUid(save);
    if (!owner) return false;
    const auto player = SavePlayer(save, *owner);
    auto characters = ReadTableRows<p_character_info>(save, "p_character_info");
    auto stages = ReadTableRows<p_stage_info>(save, "p_stage_info");
    if (!player || !characters || !stages) return false;
    entry.uid = *owner;
    entry.nickname = player->_nickname();
    for (const p_character_info& c : characters.value()) {
        entry.made += c._character_level() >= 1;
        // With no selected character the three character fields stay 0.
        if (c._is_select() == 1) {
            entry.characterId = c._character_id();
            entry.characterLevel = c._character_level();
            entry.characterGrade = c._character_grade();
        }
    }
    for (const p_stage_info& s : stages.value()) {
        // Rows without a clear time count for nothing: no clear, stars, country score or last
        // stage.
        if (s._clear_time() <= 0) continue;
        ++entry.clears;
        entry.stars += s._get_star();
        // The last stage is the one with the highest id, not the one cleared most recently.
        if (s._stage_id() > entry.lastStageId) {
            entry.lastStageId = s._stage_id();
            entry.lastStageName = s._stage_name();
        }
        entry.countryScore[s._country_id()] += s._score();
        entry.countryContinent[s._country_id()] = s._continent_id();
    }
    return true;
}

// A 32-bit FNV-1a hash over the uid's four bytes and then the salt. The salt gives one rival
// unrelated draws for stars and for different weeks. Changing anything here redraws all those
// figures.
std::uint32_t Seed(int uid, const std::string& salt) {
    std::uint32_t h = 2166136261u;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 16777619u; };
    // Shifting takes the bytes lowest first, so the hash does not depend on the machine's byte
    // order.
    for (int i = 0; i < 4; ++i)
        mix(static_cast<unsigned char>((static_cast<std::uint32_t>(uid) >> (8 * i)) & 0xff));
    for (char c : salt) mix(static_cast<unsigned char>(c));
    return h;
}

}  // namespace

bool SeedRivals(ServerState& state, const std::filesystem::path& contentDir) {
    std::ifstream in(contentDir / "rivals.json", std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text gives a discarded value, which the array test below
    // turns into false.
    const nlohmann::json rows = nlohmann::json::parse(text.str(), nullptr, false);
    if (!rows.is_array()) return false;
    return state.Transaction([&](sqlite3* db) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM rival", -1, &count, nullptr) != SQLITE_OK)
            return false;
        const bool empty = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == 0;
        sqlite3_finalize(count);
        // A table that already has rows counts as success and stays as it is, so later edits to
        // the JSON do not reach it.
        if (!empty) return true;
        for (const nlohmann::json& r : rows) {
            sqlite3_stmt* st = nullptr;
            // The values go in by position, so the bindings must follow the column order of the
            // rival table.
            if (sqlite3_prepare_v2(db, "INSERT INTO rival VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &st,
                                   nullptr) != SQLITE_OK)
                return false;
            const std::string name = r.value("nickname", "");
            sqlite3_bind_int(st, 1, r.value("player_uid", 0));
            sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 3, r.value("character_id", 0));
            sqlite3_bind_int(st, 4, r.value("character_level", 1));
            sqlite3_bind_int(st, 5, r.value("character_grade", 1));
            sqlite3_bind_int(st, 6, r.value("made", 0));
            sqlite3_bind_int(st, 7, r.value("clears", 0));
            const bool done = sqlite3_step(st) == SQLITE_DONE;
            // Finalized before the outcome is judged, so a failed insert does not leak the
            // statement.
            sqlite3_finalize(st);
            if (!done) return false;
        }
        return true;
    });
}

int RivalStars(int uid, int clears) {
    // A negative count would put the lower bound above the upper one, which the distribution does
    // not allow. Above zero, 40 clears draw from 40 to 120 stars.
    if (clears <= 0) return 0;
    std::mt19937 random(Seed(uid, "stars"));
    // One to three stars per clear.
    return std::uniform_int_distribution<int>(clears, 3 * clears)(random);
}

int RivalWeekScore(int uid, const std::string& week) {
    std::mt19937 random(Seed(uid, week));
    return std::uniform_int_distribution<int>(1000, 90000)(random);
}

std::optional<std::vector<BoardEntry>> BoardEntries(const PlayerSaves& saves, ServerState& state) {
    std::vector<BoardEntry> all;
    if (saves.Configured()) {
        std::error_code error;
        // With the error code, a directory that cannot be opened yields an empty loop, and the
        // board then holds rivals alone.
        for (const auto& file : std::filesystem::directory_iterator(saves.Dir(), error)) {
            const std::string name = file.path().filename().string();
            std::optional<int> uid = AsideUid(name);
            // The active save's name carries no uid, so it goes on with uid empty, and the player
            // is learnt from the save itself.
            if (!uid && name != PlayerSaves::kActiveName) continue;
            BoardEntry entry;
            const auto result = saves.Read(uid, [&](sqlite3* save) { return ReadSaveEntry(save, entry); });
            // A missing save is skipped, while another failure gives up the whole board rather
            // than ranking players on a partial list.
            if (result.outcome == PlayerSaves::Outcome::NoSave) continue;
            if (!result.ok()) return std::nullopt;
            // The active save and an aside copy may hold the same player: one entry each.
            if (std::none_of(all.begin(), all.end(), [&](const BoardEntry& e) { return e.uid == entry.uid; }))
                all.push_back(std::move(entry));
        }
    }
    const bool read = state.Transaction([&](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT player_uid, nickname, character_id, character_level, character_grade,"
                               " made, clears FROM rival ORDER BY player_uid",
                               -1, &st, nullptr) != SQLITE_OK)
            return false;
        while (sqlite3_step(st) == SQLITE_ROW) {
            BoardEntry e;
            e.rival = true;
            e.uid = sqlite3_column_int(st, 0);
            const unsigned char* nick = sqlite3_column_text(st, 1);
            e.nickname = nick ? reinterpret_cast<const char*>(nick) : "";
            e.characterId = sqlite3_column_int(st, 2);
            e.characterLevel = sqlite3_column_int(st, 3);
            e.characterGrade = sqlite3_column_int(st, 4);
            e.made = sqlite3_column_int(st, 5);
            e.clears = sqlite3_column_int(st, 6);
            // Derived on each read from uid and clears, so a change in stored clears also changes
            // the stars.
            e.stars = RivalStars(e.uid, e.clears);
            all.push_back(std::move(e));
        }
        sqlite3_finalize(st);
        return true;
    });
    if (!read) return std::nullopt;
    return all;
}

std::vector<BoardEntry> RankedBy(std::vector<BoardEntry> all, int rankingType) {
    std::erase_if(all, [](const BoardEntry& e) { return e.clears <= 0; });
    const bool byStars = rankingType == 2;
    // Comparing uid last leaves no ties between different players, so the order is the same on
    // each call although std::sort is not stable. By clears, 10 clears with 25 stars stands before
    // 10 clears with 22.
    std::sort(all.begin(), all.end(), [byStars](const BoardEntry& a, const BoardEntry& b) {
        const int a1 = byStars ? a.stars : a.clears, b1 = byStars ? b.stars : b.clears;
        if (a1 != b1) return a1 > b1;
        const int a2 = byStars ? a.clears : a.stars, b2 = byStars ? b.clears : b.stars;
        if (a2 != b2) return a2 > b2;
        return a.uid < b.uid;
    });
    return all;
}

int RankOf(const std::vector<BoardEntry>& ranked, int uid) {
    for (std::size_t i = 0; i < ranked.size(); ++i)
        if (ranked[i].uid == uid) return static_cast<int>(i) + 1;
    return 0;
}

BoardPicks PickRanks(int rankedCount, int askerRank) {
    BoardPicks picks;
    for (int r = 1; r <= std::min(3, rankedCount); ++r) picks.top3.push_back(r);
    // A board of 999 gives 998 and 999; one of fewer than 998 gives none.
    for (int r = 998; r <= std::min(1000, rankedCount); ++r) picks.last3.push_back(r);
    if (askerRank <= 0) return picks;
    if (askerRank > 1000) {
        picks.nearby.push_back(askerRank);
        return picks;
    }
    // Seven ranks with the asker among them, as centred as the board's ends allow.
    int from = std::max(1, askerRank - 3);
    int to = std::min(rankedCount, from + 6);
    // Moves the start back when the end was cut short. Rank 9 of 10 first gives 6 to 10 and
    // becomes 4 to 10; rank 2 of 5 gives 1 to 5.
    from = std::max(1, to - 6);
    for (int r = from; r <= to; ++r) picks.nearby.push_back(r);
    return picks;
}

}  // namespace volix::localserver
