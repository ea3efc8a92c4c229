// Area "Common": the new-mark flags. The first three come from the player's save; marks 4
// (event missions) and 5 (planner) show while their event runs until the player confirmed them,
// which the server's own file keeps. All five are written back to the save so that the client's
// memory and the save agree after each reply.

#include <algorithm>

#include "GrantPages.h"
#include "SavePages.h"
#include "core/JsonRows.h"
#include "core/RefEventRows.h"

namespace volix::localserver {

namespace {

enum Mark { kCharacterMark = 1, kEventMissionMark = 4, kPlannerMark = 5 };
// The event kinds whose boards marks 4 and 5 announce.
constexpr int kOpenEventType = 1;
constexpr int kPlannerEventType = 3;

constexpr const char* kConfirmSchema =
    "CREATE TABLE IF NOT EXISTS state.newmark_confirm("
    " player_uid INTEGER, mark INTEGER, event_id INTEGER, PRIMARY KEY(player_uid, mark, event_id));";

// The running event of `eventType`, or 0.
int RunningEvent(const std::vector<r_event>& events, int eventType, const DateTime& now) {
    for (const auto& event : events)
        if (event._event_type() == eventType && event._event_startTime() <= now &&
            now <= event._event_finishTime())
            return event._event_id();
    return 0;
}

bool Confirmed(sqlite3* db, int uid, int mark, int eventId, bool& confirmed) {
    sqlite3_stmt* statement = nullptr;
    bool ok =
        sqlite3_prepare_v2(
            db, "SELECT 1 FROM state.newmark_confirm WHERE player_uid = ? AND mark = ? AND event_id = ?", -1,
            &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_int(statement, 1, uid) == SQLITE_OK &&
        sqlite3_bind_int(statement, 2, mark) == SQLITE_OK &&
        sqlite3_bind_int(statement, 3, eventId) == SQLITE_OK;
    const int step = ok ? sqlite3_step(statement) : SQLITE_ERROR;
    sqlite3_finalize(statement);
    confirmed = step == SQLITE_ROW;
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

// Marks 4 and 5 as they stand now: 1 while the event runs and the player has not confirmed it.
bool EventMark(sqlite3* db, int uid, int mark, int eventId, int& flag) {
    flag = 0;
    if (eventId == 0) return true;
    bool confirmed = false;
    if (!Confirmed(db, uid, mark, eventId, confirmed)) return false;
    flag = confirmed ? 0 : 1;
    return true;
}

// `confirm` 0 reads the flags; 1, 4 or 5 confirms that mark first.
PageReply NewMarks(const PageRequest& request, bool confirming) {
    const auto uid = IdField(request, "player_uid");
    const auto type = IdField(request, "confirm_type");
    if (!uid || !type || (*type != kCharacterMark && *type != kEventMissionMark && *type != kPlannerMark))
        return PageReply::Error(400, "a new-mark field is missing or bad");
    const auto document = ReferenceDocument(request.options);
    const auto events = document ? ReferenceRows<r_event>(*document, "r_event") : nullptr;
    if (!events) return PageReply::Error(500, "the reference data does not read");
    const int openEvent = RunningEvent(*events, kOpenEventType, request.now);
    const int plannerEvent = RunningEvent(*events, kPlannerEventType, request.now);
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(
        *uid,
        [&](sqlite3* save) {
            if (sqlite3_exec(save, kConfirmSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
            if (!SaveExec(save,
                          "INSERT INTO p_newcheck(player_uid, character_new, mail_new, mission_new, "
                          "event_mission_new,"
                          " planner_new) SELECT ?, 0, 0, 0, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM p_newcheck)",
                          {*uid}))
                return false;
            if (confirming) {
                if (*type == kCharacterMark) {
                    if (!SaveExec(save, "UPDATE p_newcheck SET character_new = 0")) return false;
                } else {
                    const int eventId = *type == kEventMissionMark ? openEvent : plannerEvent;
                    if (eventId != 0 &&
                        !SaveExec(save,
                                  "INSERT OR IGNORE INTO state.newmark_confirm(player_uid, mark, event_id)"
                                  " VALUES(?, ?, ?)",
                                  {*uid, *type, eventId}))
                        return false;
                }
            }
            int eventMissionNew = 0;
            int plannerNew = 0;
            if (!EventMark(save, *uid, kEventMissionMark, openEvent, eventMissionNew) ||
                !EventMark(save, *uid, kPlannerMark, plannerEvent, plannerNew) ||
                !SaveExec(save, "UPDATE p_newcheck SET event_mission_new = ?, planner_new = ?",
                          {eventMissionNew, plannerNew}))
                return false;
            const auto rows = SaveTable<p_newcheck>(save, "p_newcheck");
            if (!rows || rows->empty()) return false;
            reply.body["p_newcheck"] = nlohmann::json::array({RowToJson(rows->front())});
            return true;
        },
        true);
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

void RegisterNewMarkPages(PageRegistry& pages) {
    pages.Add("Common/ConfirmNewMark", [](const PageRequest& request) { return NewMarks(request, true); });
    pages.Add("Common/GetNewMark", [](const PageRequest& request) { return NewMarks(request, false); });
}

}  // namespace volix::localserver
