#pragma once

#include <memory>
#include <string_view>

#include "engine/GameObject.h"
#include "rewards/RewardsLinks.h"

namespace volix::engine {
class Engine;
}

namespace volix {

class MailBoxCtr;
class DailyMissionCtr;
class TodayCheckCtr;
class AttendanceEventCtr;
class OpenEventCtr;
class PlannerEventCtr;

// Lays the window's template "PF_<name>" into the window object (which keeps its name and place)
// and adds the window's controller. False when the template cannot be read.
bool BuildRewardWindow(engine::GameObject& window, std::string_view prefabName);

MailBoxCtr* AttachMailBox(engine::GameObject& window, std::shared_ptr<RewardsLinks> links);
DailyMissionCtr* AttachDailyMission(engine::GameObject& window);
TodayCheckCtr* AttachTodayCheck(engine::GameObject& window, std::shared_ptr<RewardsLinks> links);
AttendanceEventCtr* AttachAttendanceEvent(engine::GameObject& window);
OpenEventCtr* AttachOpenEvent(engine::GameObject& window);
PlannerEventCtr* AttachPlannerEvent(engine::GameObject& window);

// A demonstration scene "RewardsShowcase", not part of the game: the six windows with sample
// mails, missions, days and events; the setting "showcase_panel" (mailbox, claimall, missions,
// checkin, attendance, openevent, planner) opens one.
void RegisterRewardsShowcaseScene(engine::Engine& engine);

}  // namespace volix
