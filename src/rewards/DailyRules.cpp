/*
 * Decides what is due, payable or shown for the daily missions, the check-in, the attendance event
 * and the event boards, working on rows the caller passes in. The functions that return a
 * ClaimScript change those rows in memory at once; the script carries the matching SQL, still to
 * be saved, and undo steps that look their rows up again in the ClaimLists they are given. Rewards
 * reach p_info through two column tables, so an id without an entry there pays nothing into the
 * wallet.
 */
#include "rewards/DailyRules.h"

#include <algorithm>

#include "core/PopupTexts.h"
#include "core/SqlScript.h"

namespace volix {

namespace {

// Each p_info accessor is named twice because the name is overloaded: the member pointer's type
// picks the getter for one field and the setter for the other.
const WalletColumn kMissionRewards[] = {
    {4110103, "gold", &p_info::_gold, &p_info::_gold},
    {4110104, "star", &p_info::_star, &p_info::_star},
    {4110102, "gem", &p_info::_gem, &p_info::_gem},
};

const WalletColumn kCheckInRewards[] = {
    {4110101, "carrier", &p_info::_carrier, &p_info::_carrier},
    {4110102, "gem", &p_info::_gem, &p_info::_gem},
    {4110103, "gold", &p_info::_gold, &p_info::_gold},
    {4110104, "star", &p_info::_star, &p_info::_star},
    {4110201, "normal_ticket", &p_info::_normal_ticket, &p_info::_normal_ticket},
    {4110202, "premium_ticket", &p_info::_premium_ticket, &p_info::_premium_ticket},
};

// The result points into a table of static lifetime, so the undo steps may keep it after the
// planning call has returned.
template <size_t N>
const WalletColumn* Lookup(const WalletColumn (&table)[N], int id) {
    for (const WalletColumn& c : table)
        if (c.item_id == id) return &c;
    return nullptr;
}

}  // namespace

// Dropping the time of day first makes the result the same for the whole date: day 10 at 14:30
// with hours 5 gives day 11 at 05:00, and so does day 10 at 23:59.
DateTime NextDailyTime(const DateTime& serverTime, int hours) {
    DateTime midnight{serverTime.year, serverTime.month, serverTime.day, 0, 0, 0};
    return midnight.AddDays(1).AddSeconds(std::int64_t{hours} * 3600);
}

std::optional<DateTime> ReadStoredTime(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return DateTime::Parse(text);
}

// The missing server time is tested first, so that no reset time is worked out and stored from
// DateTime::Min. A server time equal to the stored one counts as Due.
DailyDecision DecideDaily(const DateTime& serverTime, std::string_view stored) {
    if (serverTime == DateTime::Min()) return DailyDecision::Wait;
    const std::optional<DateTime> due = ReadStoredTime(stored);
    if (!due) return DailyDecision::Store;
    return serverTime < *due ? DailyDecision::NotYet : DailyDecision::Due;
}

// The pointer leads into the vector itself; adding or removing rows can invalidate it, which is
// why undo steps keep the id and search again.
p_mission_progress* ProgressOf(std::vector<p_mission_progress>& rows, int missionId) {
    const auto it = std::find_if(rows.begin(), rows.end(), [missionId](const p_mission_progress& m) {
        return m._mission_id() == missionId;
    });
    return it == rows.end() ? nullptr : &*it;
}

const p_mission_progress* ProgressOf(std::span<const p_mission_progress> rows, int missionId) {
    const auto it = std::find_if(rows.begin(), rows.end(), [missionId](const p_mission_progress& m) {
        return m._mission_id() == missionId;
    });
    return it == rows.end() ? nullptr : &*it;
}

// The claimed flag is tested before the amounts, since a claimed row still holds its full amount:
// 3 of 3 with the flag set is 2, 3 of 3 without it is 0, and 2 of 3 is 1.
int MissionCellState(const p_mission_progress* progress) {
    if (progress == nullptr) return 1;
    if (progress->_isRewarded() != 0) return 2;
    if (progress->_current_amount() < progress->_condition_amount()) return 1;
    return 0;
}

// The state is the leading digit, so in a text sort claimable cells come first and done ones last:
// state 0 with mission 12 gives "012", state 2 gives "212".
std::string MissionCellName(int state, int missionId) {
    return std::to_string(state) + std::to_string(missionId);
}

ClaimScript MissionResetScript(std::vector<p_mission_progress>& rows) {
    ClaimScript out;
    for (p_mission_progress& row : rows) {
        // A full copy taken before the three setters, so the undo brings back the amount, the flag
        // and new_get together. A row that has left the list by then is skipped.
        const p_mission_progress before = row;
        row._current_amount(0);
        row._isRewarded(0);
        row._new_get(0);
        out.script += UpdateLine("p_mission_progress")
                          .Int("current_amount", 0)
                          .Int("isRewarded", 0)
                          .Int("new_get", 0)
                          .Where("mission_id", row._mission_id())
                          .Line();
        out.script += "UPDATE p_newcheck SET mission_new = 0;\n";
        out.undo.push_back([before](ClaimLists& l) {
            if (p_mission_progress* r = ProgressOf(l.missions, before._mission_id())) *r = before;
        });
    }
    return out;
}

const WalletColumn* MissionRewardColumn(int rewardId) {
    return Lookup(kMissionRewards, rewardId);
}

// Everything that can refuse the claim is checked before the first change, so a refusal leaves
// both the rows and the wallet as they were.
std::optional<ClaimScript> PlanMissionClaim(const r_mission& ref, const DateTime& now, p_info& info,
                                            std::vector<p_mission_progress>& missions) {
    const WalletColumn* column = MissionRewardColumn(ref._reward_id());
    p_mission_progress* progress = ProgressOf(missions, ref._mission_id());
    // A missing row has state 1, so this test also guarantees that progress is not null further
    // down.
    if (column == nullptr || MissionCellState(progress) != 0) return std::nullopt;
    ClaimScript out;
    const int add = ref._reward_amount();
    // The script writes the resulting balance, not a difference. With 100 gold and a reward of 50
    // it writes 150, and a second claim of 30 starts from the raised value in memory and writes
    // 180.
    const int balance = (info.*column->get)() + add;
    out.script += UpdateLine("p_info").Int(column->column, balance).Line();
    (info.*column->set)(balance);
    // Undo subtracts this claim's amount instead of restoring the old balance, which would wipe
    // out later claims: 180 less the 50 of the first claim leaves 130.
    out.undo.push_back(
        [column, add](ClaimLists& l) { (l.info.*column->set)((l.info.*column->get)() - add); });

    RaiseEarnedMission(ref._reward_id(), add, missions, out);

    const int id = ref._mission_id();
    // The old time is read before the setter below replaces it; the undo needs it.
    const DateTime before = progress->_rewardTime();
    out.script += UpdateLine("p_mission_progress")
                      .Int("isRewarded", 1)
                      .Date("rewardTime", now)
                      .Where("mission_id", id)
                      .Line();
    progress->_isRewarded(1);
    progress->_rewardTime(now);
    out.undo.push_back([id, before](ClaimLists& l) {
        if (p_mission_progress* r = ProgressOf(l.missions, id)) {
            r->_isRewarded(0);
            r->_rewardTime(before);
        }
    });

    // The counter stops at 5: at 4 it is still raised, at 5 neither the row nor the script
    // changes. The undo is added inside the same branch, so it takes back a step only when one was
    // made.
    if (p_mission_progress* count = ProgressOf(missions, kClaimedTodayMission);
        count && count->_current_amount() <= 4) {
        out.script += UpdateLine("p_mission_progress")
                          .Int("current_amount", count->_current_amount() + 1)
                          .Where("mission_id", kClaimedTodayMission)
                          .Line();
        count->_current_amount(count->_current_amount() + 1);
        out.undo.push_back([](ClaimLists& l) {
            if (p_mission_progress* r = ProgressOf(l.missions, kClaimedTodayMission))
                r->_current_amount(r->_current_amount() - 1);
        });
    }
    return out;
}

// 29 gives 30, and 30 gives 1 again.
int CheckInDay(int previous) {
    const int d = previous + 1;
    return d > 30 ? 1 : d;
}

// Both forms name the same zero-based cell around one claim: 4 days before the claim give 4, and
// the 5 days after it give 4 too. Before a claim, 30 days wrap to cell 0.
int CheckInTodayPosition(int accumulateDays, bool beforeClaim) {
    return beforeClaim ? accumulateDays % 30 : accumulateDays - 1;
}

const WalletColumn* CheckInRewardColumn(int rewardId) {
    return Lookup(kCheckInRewards, rewardId);
}

// The day is stamped even when no reference row exists for it. In that case `paid` keeps the
// caller's value; with a row it is filled for the popup even if the reward kind has no wallet
// column.
ClaimScript PlanCheckIn(std::span<const r_attendance> rows, p_today_check& check, p_info& info,
                        popup_reward& paid) {
    ClaimScript out;
    const int day = CheckInDay(check._accumulate_days());
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [day](const r_attendance& r) { return r._reward_day() == day; });
    if (row != rows.end()) {
        paid = popup_reward(row->_reward_id(), row->_reward_amount());
        if (const WalletColumn* column = CheckInRewardColumn(row->_reward_id())) {
            const int add = row->_reward_amount();
            const int balance = (info.*column->get)() + add;
            out.script += UpdateLine("p_info").Int(column->column, balance).Line();
            (info.*column->set)(balance);
            out.undo.push_back(
                [column, add](ClaimLists& l) { (l.info.*column->set)((l.info.*column->get)() - add); });
        }
    }
    out.script += UpdateLine("p_today_check").Int("isdaycheck", 1).Int("accumulate_days", day).Line();
    check._isdaycheck(1);
    check._accumulate_days(day);
    return out;
}

// `claimed` is counted by day number over all rows, while `today` is a position among the first
// seven rows and stays empty when day accumulateDays + 1 is not among them.
AttendanceSlots FillAttendance(std::span<const r_event_attendance> rows, int accumulateDays) {
    AttendanceSlots out;
    for (const r_event_attendance& r : rows)
        if (r._reward_day() <= accumulateDays) ++out.claimed;
    const size_t slots = std::min<size_t>(rows.size(), 7);
    for (size_t k = 0; k < slots; ++k)
        if (rows[k]._reward_day() == accumulateDays + 1) out.today = static_cast<int>(k);
    return out;
}

// With 13 days behind, day 14 is the one shown. Its reward id is read as a character id, and a
// player who owns that character is shown pieces instead. Each lookup that fails before that falls
// back to today's reward, with lastDay already set.
std::optional<AttendancePopup> ChooseAttendancePopup(int accumulateDays, const popup_reward& today,
                                                     std::span<const r_event_attendance> rows,
                                                     std::span<const p_character_info> characters,
                                                     std::span<const r_character_norm> norms,
                                                     std::span<const r_need_piece> needShards) {
    if (accumulateDays > 13) return std::nullopt;
    AttendancePopup out;
    out.reward = today;
    if (accumulateDays < 13) return out;
    out.lastDay = true;
    const auto last = std::find_if(rows.begin(), rows.end(),
                                   [](const r_event_attendance& r) { return r._reward_day() == 14; });
    if (last == rows.end()) return out;
    const int characterId = last->_reward_id();
    const bool owned =
        std::any_of(characters.begin(), characters.end(),
                    [characterId](const p_character_info& c) { return c._character_id() == characterId; });
    if (!owned) return out;
    const auto norm = std::find_if(norms.begin(), norms.end(), [characterId](const r_character_norm& n) {
        return n._character_id() == characterId;
    });
    if (norm == norms.end()) return out;
    // The piece count is the need of the character's grade at level 1; without such a row the
    // popup shows 0 pieces.
    const auto need = std::find_if(needShards.begin(), needShards.end(), [&](const r_need_piece& r) {
        return r._character_grade() == norm->_character_grade() && r._character_level() == 1;
    });
    out.reward = popup_reward(norm->_piece_id(), need != needShards.end() ? need->_need_piece() : 0);
    return out;
}

// The claimed flag is tested first, so a claimed mission stays Claimed even on a board that pays
// nothing.
BoardButton BoardButtonOf(const p_event_mission* progress, bool boardPays) {
    if (progress == nullptr) return BoardButton::NotReached;
    if (progress->_isRewarded() == 1) return BoardButton::Claimed;
    return boardPays && progress->_current_amount() == progress->_condition_amount()
               ? BoardButton::Claimable
               : BoardButton::NotReached;
}

std::string EventRewardText(std::span<const r_currency> currencies, int rewardId, int amount,
                            const std::string& storeCount, bool twoLines) {
    const auto row = std::find_if(currencies.begin(), currencies.end(),
                                  [rewardId](const r_currency& c) { return c._currency_id() == rewardId; });
    if (row == currencies.end()) return {};
    std::string name = row->_currency_name();
    if (twoLines) {
        std::vector<std::string> words;
        size_t start = 0;
        // The bound includes name.size(), so an empty name or a trailing blank still yields an
        // empty word and words[0] exists. Words past the second are dropped: "A B C" becomes A and
        // B on two lines.
        while (start <= name.size()) {
            const size_t space = name.find(' ', start);
            words.push_back(
                name.substr(start, space == std::string::npos ? std::string::npos : space - start));
            if (space == std::string::npos) break;
            start = space + 1;
        }
        name = words.size() >= 2 ? words[0] + "\n" + words[1] : words[0];
    }
    return name + " " + std::to_string(amount) + storeCount;
}

// Progress 3 of 10 gives "[EC341FFF]3[-][514F4FFF]/10": the first colour is closed before the
// slash, the second runs to the end of the text.
std::string PlannerConditionColored(int current, int condition) {
    return "[EC341FFF]" + std::to_string(current) + "[-][514F4FFF]" + "/" + std::to_string(condition);
}

std::string PlannerConditionPlain(int current, int condition) {
    return FormatThousands(current) + "/" + FormatThousands(condition);
}

}  // namespace volix
