/*
 * Keeps and ranks the weekly scores through SQL on a connection the caller has opened. The Monday
 * date that WeekOf or WeekStart derives from a time is the key of a player's row for that week.
 * TakePlay lowers the play count in that row and KeepWeekBest raises its score; WeekBoard then
 * joins the scored rows with the rivals and sorts them, and WeekStandingOf reads a rank off that
 * board. No function here begins or commits a transaction, so grouping several changes into one is
 * up to the caller.
 */
#include "WeekScores.h"

#include <algorithm>

#include "Boards.h"

namespace volix::localserver {

namespace {

// A schema name cannot be a bound parameter and is joined into the SQL text, so each query
// function first refuses any name but these two.
bool IsSchema(const std::string& schema) {
    return schema == "main" || schema == "state";
}

// Finalizes on every way out of a function; after a failed prepare the pointer is null, which
// sqlite3_finalize accepts as a no-op.
struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

// SQL NULL becomes an empty string, as for the nickname of a scored player without a
// world_rank_player row.
std::string Text(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Rounds down where C++ division rounds toward zero: one second before 1970 gives 0 - 1 = day -1,
// not day 0.
std::int64_t DaysOf(const DateTime& now) {
    const std::int64_t seconds = now.ToUnixSeconds();
    return seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
}

}  // namespace

// Day 0 gives (0 + 3) % 7 = 3, so its week starts on day -3, 1969-12-29. The second remainder
// keeps the result in 0 to 6 for days before 1970.
std::string WeekStart(const DateTime& now) {
    const std::int64_t days = DaysOf(now);
    // 1970-01-01 was a Thursday: three days after a Monday.
    const std::int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;
    return DateTime::FromUnixSeconds((days - sinceMonday) * 86400).ToDateString();
}

WeekTimes WeekOf(const DateTime& now) {
    const std::int64_t days = DaysOf(now);
    const std::int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;
    const std::int64_t monday = days - sinceMonday;
    WeekTimes week;
    week.start = DateTime::FromUnixSeconds(monday * 86400).ToDateString();
    week.end = DateTime::FromUnixSeconds((monday + 6) * 86400).ToDateString();
    // The sum is a multiple of 7, so the division is exact for negative days too: Monday -3 gives
    // 0 and Monday 4 gives 1.
    week.index = (monday + 3) / 7;
    week.settling = now.ToUnixSeconds() >= (monday + 6) * 86400 + 23 * 3600;
    return week;
}

// No row for the week, or a NULL count, means all five plays are left; nullopt is kept for a
// refused schema or a failed query.
std::optional<int> PlaysLeft(sqlite3* db, const std::string& schema, int uid, const std::string& week) {
    if (!IsSchema(schema)) return std::nullopt;
    const std::string sql =
        "SELECT playable_count FROM " + schema + ".world_rank WHERE player_uid = ?1 AND week_start = ?2";
    Statement st;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return std::nullopt;
    sqlite3_bind_int(st.s, 1, uid);
    sqlite3_bind_text(st.s, 2, week.c_str(), -1, SQLITE_TRANSIENT);
    const int step = sqlite3_step(st.s);
    if (step == SQLITE_DONE) return 5;
    if (step != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_type(st.s, 0) == SQLITE_NULL ? 5 : sqlite3_column_int(st.s, 0);
}

// A first play inserts 4, which is 5 less this one; later plays subtract 1 with no lower limit, so
// 0 becomes -1. PaidPlayNumber needs those negative counts, and PlaysLeft must be read before this
// call to price the play.
bool TakePlay(sqlite3* db, const std::string& schema, int uid, const std::string& week) {
    if (!IsSchema(schema)) return false;
    const std::string sql = "INSERT INTO " + schema +
                            ".world_rank(player_uid, week_start, playable_count) VALUES(?1, ?2, 4) "
                            "ON CONFLICT(player_uid, week_start) DO UPDATE SET playable_count = "
                            "COALESCE(playable_count, 5) - 1";
    Statement st;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int(st.s, 1, uid);
    sqlite3_bind_text(st.s, 2, week.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

bool KeepWeekPlayer(sqlite3* db, const std::string& schema, int uid, const std::string& nickname,
                    int characterId) {
    if (!IsSchema(schema)) return false;
    const std::string sql = "INSERT INTO " + schema +
                            ".world_rank_player(player_uid, nickname, character_id) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(player_uid) DO UPDATE SET nickname = excluded.nickname, "
                            "character_id = excluded.character_id";
    Statement st;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int(st.s, 1, uid);
    sqlite3_bind_text(st.s, 2, nickname.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st.s, 3, characterId);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

// Both CASE and MAX see the row as it was before the update, so time and score change together.
// With 900 in 40 s saved, a report of 900 in 30 s changes nothing, since only a higher score
// replaces the time. COALESCE covers a row made by TakePlay, whose score is still NULL and would
// make MAX return NULL. An existing play count is left alone.
bool KeepWeekBest(sqlite3* db, const std::string& schema, int uid, const std::string& week, int score,
                  float clearTime) {
    if (!IsSchema(schema)) return false;
    // A finish without a recorded play still counts as one.
    const std::string sql =
        "INSERT INTO " + schema +
        ".world_rank(player_uid, week_start, max_score, clear_time, playable_count) "
        "VALUES(?1, ?2, ?3, ?4, 4) ON CONFLICT(player_uid, week_start) DO UPDATE SET "
        "clear_time = CASE WHEN max_score IS NULL OR excluded.max_score > max_score THEN excluded.clear_time "
        "ELSE clear_time END, max_score = MAX(COALESCE(max_score, excluded.max_score), excluded.max_score)";
    Statement st;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int(st.s, 1, uid);
    sqlite3_bind_text(st.s, 2, week.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st.s, 3, score);
    sqlite3_bind_double(st.s, 4, clearTime);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

std::optional<std::vector<WeekRow>> WeekBoard(sqlite3* db, const std::string& schema,
                                              const std::string& week) {
    if (!IsSchema(schema)) return std::nullopt;
    std::vector<WeekRow> rows;
    {
        // Players who took a play but have no score yet are left out; the LEFT JOIN keeps scored
        // players who have no name row.
        const std::string sql =
            "SELECT w.player_uid, w.max_score, w.clear_time, p.nickname, p.character_id, "
            "w.playable_count FROM " +
            schema + ".world_rank w LEFT JOIN " + schema +
            ".world_rank_player p ON p.player_uid = w.player_uid "
            "WHERE w.week_start = ?1 AND w.max_score IS NOT NULL";
        Statement st;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return std::nullopt;
        sqlite3_bind_text(st.s, 1, week.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st.s) == SQLITE_ROW) {
            WeekRow row;
            row.uid = sqlite3_column_int(st.s, 0);
            row.score = sqlite3_column_int(st.s, 1);
            row.clearTime = static_cast<float>(sqlite3_column_double(st.s, 2));
            row.nickname = Text(st.s, 3);
            row.characterId = sqlite3_column_int(st.s, 4);
            row.playsLeft = sqlite3_column_type(st.s, 5) == SQLITE_NULL ? 5 : sqlite3_column_int(st.s, 5);
            rows.push_back(std::move(row));
        }
    }
    {
        const std::string sql = "SELECT player_uid, nickname, character_id FROM " + schema + ".rival";
        Statement st;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return std::nullopt;
        while (sqlite3_step(st.s) == SQLITE_ROW) {
            WeekRow row;
            row.rival = true;
            row.uid = sqlite3_column_int(st.s, 0);
            row.score = RivalWeekScore(row.uid, week);
            // The time follows from the score, so it needs no storage: a score of 12345 leaves 105
            // and gives 165 seconds.
            row.clearTime = 60.0f + static_cast<float>(row.score % 120);
            row.nickname = Text(st.s, 1);
            row.characterId = sqlite3_column_int(st.s, 2);
            rows.push_back(std::move(row));
        }
    }
    // The uid settles full ties, so equal results keep the same ranks from one read to the next.
    std::sort(rows.begin(), rows.end(), [](const WeekRow& a, const WeekRow& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.clearTime != b.clearTime) return a.clearTime < b.clearTime;
        return a.uid < b.uid;
    });
    return rows;
}

// Builds and sorts the whole board for one player, so rivals count in both the rank and the number
// of players. A rank taken right after KeepWeekBest on the same connection already includes that
// score.
std::optional<WeekStanding> WeekStandingOf(sqlite3* db, const std::string& schema, int uid,
                                           const std::string& week) {
    const auto board = WeekBoard(db, schema, week);
    if (!board) return std::nullopt;
    for (std::size_t i = 0; i < board->size(); ++i)
        if ((*board)[i].uid == uid)
            return WeekStanding{static_cast<int>(i) + 1, static_cast<int>(board->size()), (*board)[i].score};
    return std::nullopt;
}

}  // namespace volix::localserver
