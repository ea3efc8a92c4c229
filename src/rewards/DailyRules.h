#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefEventRows.h"
#include "rewards/MailRules.h"

// The daily rules without the engine: the mission reset and claim, and the check-in's due test,
// payment and board positions. Every time compared here is the game server's.

namespace volix {

// The next reset after the server's date: that date's 00:00 plus a day plus `hours`.
DateTime NextDailyTime(const DateTime& serverTime, int hours);
// A stored preference read back; unreadable text counts as missing.
std::optional<DateTime> ReadStoredTime(std::string_view text);

enum class DailyDecision {
    Wait,    // no server time yet: nothing is due and nothing stored
    Store,   // no stored time: store the next one, nothing else
    NotYet,  // the server time is before the stored one
    Due,     // the server time has reached the stored one
};
DailyDecision DecideDaily(const DateTime& serverTime, std::string_view stored);

// --- Daily missions ---

// The progress row of a mission, paired by id; none when the save has no row for it.
p_mission_progress* ProgressOf(std::vector<p_mission_progress>& rows, int missionId);
const p_mission_progress* ProgressOf(std::span<const p_mission_progress> rows, int missionId);

// A cell's state: 0 claimable, 1 open, 2 done (its iRewardPos); a mission without its row is
// open at 0.
int MissionCellState(const p_mission_progress* progress);
// The cell's object name: state then mission id, sorted by the grid.
std::string MissionCellName(int state, int missionId);

// The reset of every progress row, in memory and as a script.
ClaimScript MissionResetScript(std::vector<p_mission_progress>& rows);

// The reward a mission claim pays: gold, stars or gems; none for any other id.
const WalletColumn* MissionRewardColumn(int rewardId);

// A claim of the mission `ref`: the balance and the claimed flag are raised at the claim and
// written as such, so two claims in one frame both stay; none when the mission is not
// claimable (no row, claimed already, short of its target, or an unpaid reward kind).
std::optional<ClaimScript> PlanMissionClaim(const r_mission& ref, const DateTime& now, p_info& info,
                                            std::vector<p_mission_progress>& missions);

// --- Daily check-in ---

// The day paid after `previous`: previous + 1, back to 1 past 30.
int CheckInDay(int previous);
// Today's cell: acc mod 30 before the claim, acc - 1 after it (-1: none).
int CheckInTodayPosition(int accumulateDays, bool beforeClaim);
// The six kinds a check-in pays into p_info; none for any other id.
const WalletColumn* CheckInRewardColumn(int rewardId);
// The payment of the day after the row's: p_info and the row in memory and in the script.
ClaimScript PlanCheckIn(std::span<const r_attendance> rows, p_today_check& check, p_info& info,
                        popup_reward& paid);

// --- Attendance event ---

struct AttendanceSlots {
    int claimed = 0;           // slots with their day claimed
    std::optional<int> today;  // the slot of day acc + 1
};
AttendanceSlots FillAttendance(std::span<const r_event_attendance> rows, int accumulateDays);

// The reward popup after a stamped day: text and entry; none for acc above 13.
struct AttendancePopup {
    bool lastDay = false;
    popup_reward reward{0, 0};
};
std::optional<AttendancePopup> ChooseAttendancePopup(int accumulateDays, const popup_reward& today,
                                                     std::span<const r_event_attendance> rows,
                                                     std::span<const p_character_info> characters,
                                                     std::span<const r_character_norm> norms,
                                                     std::span<const r_need_piece> needShards);

// --- Event boards ---

enum class BoardButton { Claimed, Claimable, NotReached };
// Only equality counts as claimable; a missing row is not reached. A board that pays nothing never
// shows a claimable button: a green button that gives nothing tells the player a lie.
BoardButton BoardButtonOf(const p_event_mission* progress, bool boardPays);
// The currency's name (the first two words on two lines when asked), a blank, the amount and
// the count word; none without the currency row.
std::string EventRewardText(std::span<const r_currency> currencies, int rewardId, int amount,
                            const std::string& storeCount, bool twoLines);
// Planner condition texts: the coloured form of groups 1 and 2, the separated form of group 3.
std::string PlannerConditionColored(int current, int condition);
std::string PlannerConditionPlain(int current, int condition);

}  // namespace volix
