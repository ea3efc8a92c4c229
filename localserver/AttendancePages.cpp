// Area "TodayCheck": the attendance event, kept in the server's own file (14 days of event
// 6520100 by server date, each day's reward a mail), and the daily check-in, kept in the save.

#include "GrantPages.h"
#include "SavePages.h"
#include "core/JsonRows.h"
#include "core/RefEventRows.h"

namespace volix::localserver {

namespace {

constexpr int kAttendanceEvent = 6520100;
constexpr int kAttendanceDays = 14;
// The titles the player reads on the mails of each claim.
constexpr const char* kAttendanceTitle = "출석 이벤트 보상";
constexpr const char* kTodayCheckTitle = "매일 출석 보상";

// The server's own record of claims: one row per player and kind of claim.
constexpr const char* kClaimsSchema =
    "CREATE TABLE IF NOT EXISTS state.event_attendance("
    " player_uid INTEGER PRIMARY KEY, accumulate_days INTEGER, last_day TEXT);"
    "CREATE TABLE IF NOT EXISTS state.today_check(player_uid INTEGER PRIMARY KEY, last_day TEXT);";

// The defaults describe a player who has not claimed yet: zero days and an empty last day, which
// matches no date.
struct Attendance {
    int days = 0;
    std::string lastDay;
};

// Needs a connection with the server's file attached as "state", which the claim handlers ask for
// with the final true passed to Write. IF NOT EXISTS lets each of them call it before touching the
// tables.
bool MakeClaimTables(sqlite3* db) {
    return sqlite3_exec(db, kClaimsSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Tells three cases apart: nullopt when the query fails, an empty string when there is no row or
// the value is NULL, otherwise the text of the first column. The number comes from the second
// column and is written only when a row exists, so the caller's starting value stands for a new
// player. Pass it only with a query that selects two columns.
std::optional<std::string> TextQuery(sqlite3* db, const char* sql, int uid, int* number = nullptr) {
    sqlite3_stmt* statement = nullptr;
    std::optional<std::string> out;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_int(statement, 1, uid) == SQLITE_OK) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            if (number) *number = sqlite3_column_int(statement, 1);
        } else if (step == SQLITE_DONE) {
            out = "";
        }
    }
    sqlite3_finalize(statement);
    return out;
}

// A player without a row gets zero days and an empty last day; nullopt means the read failed, and
// the callers then abandon their write.
std::optional<Attendance> ReadAttendance(sqlite3* db, int uid) {
    Attendance read;
    auto day =
        TextQuery(db, "SELECT last_day, accumulate_days FROM state.event_attendance WHERE player_uid = ?",
                  uid, &read.days);
    if (!day) return std::nullopt;
    read.lastDay = *day;
    return read;
}

bool EventRuns(const ServerOptions& options, int eventId, const DateTime& now) {
    const auto event = ReferenceRow<r_event>(options, "r_event",
                                             [&](const r_event& row) { return row._event_id() == eventId; });
    // Both ends of the event period are included, and an event missing from the reference data
    // counts as not running.
    return event && event->_event_startTime() <= now && now <= event->_event_finishTime();
}

nlohmann::json AttendanceTable(int uid, const Attendance& attendance, const DateTime& now) {
    p_event_attendance row;
    row._player_uid(uid);
    // The flag is worked out from the last claimed day at each request, so it turns back to 0 on
    // the next server day without a write.
    row._isdaycheck(attendance.lastDay == DayOf(now) ? 1 : 0);
    row._accumulate_days(attendance.days);
    return nlohmann::json::array({RowToJson(row)});
}

// Reports progress without claiming. It still goes through Write, since the claim tables may have
// to be created first, and it answers whether or not the event is running.
PageReply CheckEventAttendance(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(
        *uid,
        [&](sqlite3* save) {
            if (!MakeClaimTables(save)) return false;
            const auto attendance = ReadAttendance(save, *uid);
            if (!attendance) return false;
            reply.body["p_event_attendance"] = AttendanceTable(*uid, *attendance, request.now);
            return true;
        },
        true);
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// Today's day of the event: counted in the server's file, its reward mailed into the save, both
// committed at once; the reply carries the save's characters.
PageReply EventAttendance(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    if (!EventRuns(request.options, kAttendanceEvent, request.now))
        return Refused("the attendance event is not on");
    // The rewards are loaded before the write begins, so unreadable reference data refuses the
    // claim before the day is counted.
    const auto document = ReferenceDocument(request.options);
    const auto rewards =
        document ? ReferenceRows<r_event_attendance>(*document, "r_event_attendance") : nullptr;
    if (!rewards) return PageReply::Error(500, "the reference data does not read");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(
        *uid,
        [&](sqlite3* save) {
            if (!MakeClaimTables(save)) return false;
            auto attendance = ReadAttendance(save, *uid);
            if (!attendance) return false;
            // With 13 days counted the claim goes through as day 14; with 14 counted it is
            // refused. The lambda returns false here to stop the write, while the reply already
            // holds the reason for the player.
            if (attendance->lastDay == DayOf(request.now) || attendance->days >= kAttendanceDays) {
                reply = AlreadyDone("today's attendance is taken or the event is complete");
                return false;
            }
            // Days count claims, not dates: after three claims and a missed day, the next claim is
            // day 4 and earns that day's reward.
            const int day = attendance->days + 1;
            const std::string today = DayOf(request.now);
            sqlite3_stmt* statement = nullptr;
            // The first claim inserts the player's row and later ones overwrite it, so one
            // statement serves both. The chain stops at the first failing call.
            bool ok = sqlite3_prepare_v2(
                          save,
                          "INSERT INTO state.event_attendance(player_uid, accumulate_days, last_day)"
                          " VALUES(?, ?, ?) ON CONFLICT(player_uid) DO UPDATE SET"
                          " accumulate_days = excluded.accumulate_days, last_day = excluded.last_day",
                          -1, &statement, nullptr) == SQLITE_OK &&
                      sqlite3_bind_int(statement, 1, *uid) == SQLITE_OK &&
                      sqlite3_bind_int(statement, 2, day) == SQLITE_OK &&
                      sqlite3_bind_text(statement, 3, today.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                      sqlite3_step(statement) == SQLITE_DONE;
            // Runs on success and failure alike; finalizing a null statement, left by a failed
            // prepare, does nothing.
            sqlite3_finalize(statement);
            if (!ok) return false;
            // Each reward row of this event and day gets its own mail, so a day may have several.
            // One failed mail fails the whole write, so the day is not used up without its reward.
            for (const auto& reward : *rewards)
                if (reward._event_id() == kAttendanceEvent && reward._reward_day() == day &&
                    !MailReward(request.options, save, *uid, reward._reward_id(), reward._reward_amount(),
                                kAttendanceTitle, request.now))
                    return false;
            const auto characters = SaveTable<p_character_info>(save, "p_character_info");
            if (!characters) return false;
            reply.body["p_character_info"] = RowsToJson(std::span<const p_character_info>(*characters));
            return true;
        },
        true);
    // This test must come before the one on the result: a refused claim also makes the write fail,
    // and SaveRefusal would then replace the more exact AlreadyDone reply.
    if (reply.status != 200) return reply;
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The save's check-in row; a save without one gets its first row, so memory and save agree.
std::optional<p_today_check> SaveTodayCheck(sqlite3* save, int uid) {
    // The query has no player filter and the first row is used, so the save is expected to hold
    // one player's check-in. Here nullopt means a failed read or insert, not a missing row.
    const auto rows = SaveTable<p_today_check>(save, "p_today_check");
    if (!rows) return std::nullopt;
    if (!rows->empty()) return rows->front();
    if (!SaveExec(save, "INSERT INTO p_today_check(player_uid, isdaycheck, accumulate_days) VALUES(?, 0, 0)",
                  {uid}))
        return std::nullopt;
    p_today_check row;
    row._player_uid(uid);
    return row;
}

PageReply PlayerDayCheck(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    const PlayerSaves saves(request.options);
    // A write even though the page only reports, because SaveTodayCheck may insert the first row.
    // The server's file is not used, so the call leaves out the final true.
    const auto result = saves.Write(*uid, [&](sqlite3* save) {
        const auto row = SaveTodayCheck(save, *uid);
        if (!row) return false;
        reply.body["p_today_check"] = nlohmann::json::array({RowToJson(*row)});
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The day's check-in into the save (the day kept in the server's file), its reward a mail.
PageReply TodayCheck(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    const auto document = ReferenceDocument(request.options);
    const auto rewards = document ? ReferenceRows<r_attendance>(*document, "r_attendance") : nullptr;
    // An empty table is refused as well, since its size is the divisor of the reward cycle below.
    if (!rewards || rewards->empty()) return PageReply::Error(500, "the reference data does not read");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(
        *uid,
        [&](sqlite3* save) {
            if (!MakeClaimTables(save)) return false;
            // The last day comes from the server's file and the running count from the save. A
            // first check-in reads an empty last day, which differs from today and so goes on.
            const auto lastDay =
                TextQuery(save, "SELECT last_day FROM state.today_check WHERE player_uid = ?", *uid);
            const auto row = SaveTodayCheck(save, *uid);
            if (!lastDay || !row) return false;
            const std::string today = DayOf(request.now);
            if (*lastDay == today) {
                reply = AlreadyDone("today's check-in is taken");
                return false;
            }
            // The rewards run in a cycle of the table's days.
            const int day = row->_accumulate_days() + 1;
            // Taking 1 off before the remainder and adding it back keeps the result between 1 and
            // the table size, never 0. With 7 rows, day 7 gives 7 and day 8 gives 1. This expects
            // one row per day, numbered from 1.
            const int cycleDay = (day - 1) % static_cast<int>(rewards->size()) + 1;
            sqlite3_stmt* statement = nullptr;
            // The count in the save and the day in the server's file change in the same write, so
            // a failure of either stops the claim. The UPDATE needs no player filter, as
            // SaveTodayCheck has made sure that the save's row exists.
            bool ok =
                SaveExec(save, "UPDATE p_today_check SET isdaycheck = 1, accumulate_days = ?", {day}) &&
                sqlite3_prepare_v2(save,
                                   "INSERT INTO state.today_check(player_uid, last_day) VALUES(?, ?)"
                                   " ON CONFLICT(player_uid) DO UPDATE SET last_day = excluded.last_day",
                                   -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_bind_int(statement, 1, *uid) == SQLITE_OK &&
                sqlite3_bind_text(statement, 2, today.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_finalize(statement);
            if (!ok) return false;
            // Rewards are matched on the day within the cycle, while the save keeps the full
            // count, which goes on growing past the table's end.
            for (const auto& reward : *rewards)
                if (static_cast<int>(reward._reward_day()) == cycleDay &&
                    !MailReward(request.options, save, *uid, reward._reward_id(), reward._reward_amount(),
                                kTodayCheckTitle, request.now))
                    return false;
            reply.body["RT"] = ResultTable(1);
            return true;
        },
        true);
    // As in EventAttendance, the reply set inside the lambda is checked before the write's own
    // result.
    if (reply.status != 200) return reply;
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

// CheckEventAttendance and PlayerDayCheck report without claiming; EventAttendance and TodayCheck
// each claim a day and mail its reward.
void RegisterAttendancePages(PageRegistry& pages) {
    pages.Add("TodayCheck/CheckEventAttendance", CheckEventAttendance);
    pages.Add("TodayCheck/EventAttendance", EventAttendance);
    pages.Add("TodayCheck/PlayerDayCheck", PlayerDayCheck);
    pages.Add("TodayCheck/TodayCheck", TodayCheck);
}

}  // namespace volix::localserver
