#include "WeekScores.h"

namespace volix::localserver {

namespace {

bool IsSchema(const std::string& schema) {
    return schema == "main" || schema == "state";
}

struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

}  // namespace

std::string WeekStart(const DateTime& now) {
    const std::int64_t days = now.ToUnixSeconds() / 86400 - (now.ToUnixSeconds() % 86400 < 0 ? 1 : 0);
    // 1970-01-01 was a Thursday: three days after a Monday.
    const std::int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;
    return DateTime::FromUnixSeconds((days - sinceMonday) * 86400).ToDateString();
}

bool KeepWeekBest(sqlite3* db, const std::string& schema, int uid, const std::string& week, int score,
                  float clearTime) {
    if (!IsSchema(schema)) return false;
    const std::string sql = "INSERT INTO " + schema +
                            ".world_rank(player_uid, week_start, max_score, clear_time, playable_count) "
                            "VALUES(?1, ?2, ?3, ?4, 1) ON CONFLICT(player_uid, week_start) DO UPDATE SET "
                            "clear_time = CASE WHEN excluded.max_score > max_score THEN excluded.clear_time "
                            "ELSE clear_time END, max_score = MAX(max_score, excluded.max_score), "
                            "playable_count = playable_count + 1";
    Statement st;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int(st.s, 1, uid);
    sqlite3_bind_text(st.s, 2, week.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st.s, 3, score);
    sqlite3_bind_double(st.s, 4, clearTime);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

std::optional<WeekStanding> WeekStandingOf(sqlite3* db, const std::string& schema, int uid,
                                           const std::string& week) {
    if (!IsSchema(schema)) return std::nullopt;
    const std::string table = schema + ".world_rank";
    const std::string sql =
        "SELECT me.max_score, "
        "(SELECT COUNT(*) FROM " +
        table +
        " o WHERE o.week_start = ?2 AND o.max_score > me.max_score), "
        "(SELECT COUNT(*) FROM " +
        table +
        " o WHERE o.week_start = ?2) "
        "FROM " +
        table + " me WHERE me.player_uid = ?1 AND me.week_start = ?2";
    Statement st;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return std::nullopt;
    sqlite3_bind_int(st.s, 1, uid);
    sqlite3_bind_text(st.s, 2, week.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    WeekStanding standing;
    standing.score = sqlite3_column_int(st.s, 0);
    standing.rank = sqlite3_column_int(st.s, 1) + 1;
    standing.players = sqlite3_column_int(st.s, 2);
    return standing;
}

}  // namespace volix::localserver
