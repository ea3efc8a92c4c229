/*
 * Moves event missions along with a counter and reports what changed as SQL. CountEventMissions
 * changes the given rows in memory and appends one update statement for each row it moved, so rows
 * and script describe the same step. TakeEventMissionCounts then carries such results over to
 * another set of rows, matched by mission id.
 */
#include "core/EventMissionCount.h"

#include <algorithm>

#include "core/SqlScript.h"

namespace volix {

bool IsEventMissionKind(int missionType) {
    return std::find(std::begin(kEventMissionKinds), std::end(kEventMissionKinds), missionType) !=
           std::end(kEventMissionKinds);
}

std::string CountEventMissions(std::vector<p_event_mission>& rows, std::span<const r_event_mission> refs,
                               int kind, int amount) {
    std::string script;
    if (amount <= 0) return script;
    for (p_event_mission& row : rows) {
        const auto ref = std::find_if(refs.begin(), refs.end(), [&row](const r_event_mission& r) {
            return r._mission_id() == row._mission_id();
        });
        // The kind is known only from the reference row, so a mission without one is skipped, as
        // is one already rewarded.
        if (ref == refs.end() || ref->_mission_type() != kind || row._isRewarded() != 0) continue;
        const int target = row._condition_amount();
        if (row._current_amount() >= target) continue;
        // With 8 of 10 reached and an amount of 5, the row stops at 10. Rows already at the target
        // were skipped above, so new_get is set only on the step that gets there.
        const int reached = std::min(row._current_amount() + amount, target);
        row._current_amount(reached);
        UpdateLine line("p_event_mission");
        line.Int("current_amount", reached);
        if (reached == target) {
            row._new_get(1);
            line.Int("new_get", 1);
        }
        script += line.Where("mission_id", row._mission_id()).Line();
    }
    return script;
}

// Rows without a counterpart in `counted` stay as they are, and the rewarded state is not copied.
void TakeEventMissionCounts(std::vector<p_event_mission>& rows, const std::vector<p_event_mission>& counted) {
    for (const p_event_mission& c : counted)
        for (p_event_mission& row : rows)
            if (row._mission_id() == c._mission_id()) {
                row._current_amount(c._current_amount());
                row._new_get(c._new_get());
            }
}

}  // namespace volix
