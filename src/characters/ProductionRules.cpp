/*
 * Pure calculations behind the production slots: texts, icon names, time differences, and the
 * choice of what fills the places. PlanSlots decides the make-up of the popup, NextToFinish the
 * production to wait for. The functions take their data as arguments and keep no state.
 */
#include "characters/ProductionRules.h"

#include <cstdio>

#include "characters/CharacterRules.h"

namespace volix::ProductionRules {

// 3725 seconds give 1 hour, 62 - 60 = 2 minutes and 5 seconds: "01:02:05". Negative input reads as
// zero.
std::string CountdownText(std::int64_t remaining) {
    if (remaining < 0) remaining = 0;
    const std::int64_t hours = remaining / 3600;
    const std::int64_t minutes = remaining / 60 - hours * 60;
    const std::int64_t seconds = remaining % 60;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds));
    return buffer;
}

std::string IconName(int kind) {
    if (kind == 301) return "icon_carrier";
    if (kind == 302) return "icon_gold";
    if (kind >= 303 && kind <= 307) return "piece_1";
    if (kind == 308) return "randombox";
    if (kind == 309) return "icon_generalTicket";
    if (kind == 310) return "icon_star";
    return "";
}

std::int64_t SecondsLeft(const DateTime& until, const DateTime& now) {
    return until.ToSeconds() - now.ToSeconds();
}

float Progress(std::int64_t remaining, std::int64_t span) {
    // Also keeps the division below from dividing by zero.
    if (span <= 0) return 1.0f;
    return 1.0f - static_cast<float>(remaining) / static_cast<float>(span);
}

std::string LockText(int madeCount, int condition) {
    return "[fff000]" + CharacterRules::TwoDigits(madeCount) + "[-][392612]/" +
           CharacterRules::TwoDigits(condition);
}

SlotPlan PlanSlots(const std::vector<p_buff_item>& items, const std::vector<r_buff>& buffs, int madeCount) {
    SlotPlan plan;
    plan.running = items;
    if (static_cast<int>(plan.running.size()) <= kMaxRunningForLocks) {
        // A condition equal to the made count is met, so with 5 made characters a condition of 5
        // is left out and 6 is locked.
        for (const r_buff& buff : buffs)
            if (buff._buff_kind() > 300 && buff._buff_level() == 1 && buff._buff_condition() > madeCount)
                plan.locked.push_back(buff);
    }
    const int used = static_cast<int>(plan.running.size() + plan.locked.size());
    // 3 running and 1 locked leave 2 empty; the result never drops below 0.
    plan.empty = used < kSlotCount ? kSlotCount - used : 0;
    return plan;
}

// Returns a pointer into `items`, valid only while that vector is unchanged. On equal finish times
// the earlier entry wins.
const p_buff_item* NextToFinish(const std::vector<p_buff_item>& items, const DateTime& now) {
    const p_buff_item* best = nullptr;
    for (const p_buff_item& item : items) {
        if (item._isReward() != 0 || !(item._finish_time() > now)) continue;
        if (best == nullptr || item._finish_time() < best->_finish_time()) best = &item;
    }
    return best;
}

}  // namespace volix::ProductionRules
