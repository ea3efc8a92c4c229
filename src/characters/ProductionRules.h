#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"

// The production popup's rules, free of the engine.
namespace volix::ProductionRules {

constexpr int kSlotCount = 6;
constexpr int kMaxRunningForLocks = 4;

// "HH:MM:SS" of whole seconds (hours past 99 in full).
std::string CountdownText(std::int64_t remaining);
// The icon of a production kind; empty for an unknown kind.
std::string IconName(int buffKind);
// Whole seconds from `now` to `until`, cut toward zero.
std::int64_t SecondsLeft(const DateTime& until, const DateTime& now);
// 1 - remaining / span; a span of 0 or less counts as done.
float Progress(std::int64_t remaining, std::int64_t span);
// "[fff000]NN[-][392612]/CC".
std::string LockText(int madeCount, int condition);

struct SlotPlan {
    std::vector<p_buff_item> running;
    std::vector<r_buff> locked;
    int empty = 0;
};
// The running productions, then (with at most four running) the level-1 productions the made
// count has not reached, then empty slots up to six.
SlotPlan PlanSlots(const std::vector<p_buff_item>& items, const std::vector<r_buff>& buffs, int madeCount);

// The earliest running production still to finish after `now` (not collected), or none.
const p_buff_item* NextToFinish(const std::vector<p_buff_item>& items, const DateTime& now);

}  // namespace volix::ProductionRules
