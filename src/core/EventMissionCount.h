#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefEventRows.h"

// Event missions move with the daily counters: an event mission's mission_type names the daily
// mission whose counter it follows, and each time that counter moves, the event mission moves by
// the same amount.

namespace volix {

// The daily counters every place that moves them also moves for event missions.
inline constexpr int kEventMissionKinds[] = {6401011, 6401014, 6401015, 6401016};
bool IsEventMissionKind(int missionType);

// Adds `amount` to every unclaimed event mission of that kind, up to its target (marking it new
// when it gets there), in `rows`; returns the save statements, empty when nothing moved.
std::string CountEventMissions(std::vector<p_event_mission>& rows, std::span<const r_event_mission> refs,
                               int kind, int amount);

// Copies the amounts and new marks of `counted` back onto the rows of the same missions.
void TakeEventMissionCounts(std::vector<p_event_mission>& rows, const std::vector<p_event_mission>& counted);

}  // namespace volix
