#include "rewards/RewardWindows.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "rewards/AttendanceEventCtr.h"
#include "rewards/DailyMissionCtr.h"
#include "rewards/MailBoxCtr.h"
#include "rewards/OpenEventCtr.h"
#include "rewards/PlannerEventCtr.h"
#include "rewards/TodayCheckCtr.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;

bool BuildRewardWindow(GameObject& window, std::string_view prefabName) {
    std::shared_ptr<const ui::Prefab> prefab = ui::Prefab::Load(prefabName);
    if (!prefab) return false;
    // The scene's stand-in content makes way for the layout.
    std::vector<GameObject*> standIns;
    for (size_t i = 0; i < window.ChildCount(); ++i) standIns.push_back(window.Child(i));
    for (GameObject* old : standIns) {
        // Destroy waits for the frame's end; renamed, a stand-in child is not found by path meanwhile.
        old->SetName(old->Name() + " (stand-in)");
        old->SetActive(false);
        engine::Destroy(old);
    }
    GameObject& copy = ui::Instantiate(*prefab, window.Parent());
    copy.SetName(std::string(prefabName) + " (emptied)");
    std::vector<GameObject*> children;
    for (size_t i = 0; i < copy.ChildCount(); ++i) children.push_back(copy.Child(i));
    for (GameObject* child : children) child->SetParent(&window);
    // The window draws above the map like its template's panel does.
    // A window of the scene keeps the depth the scene gave it among the others.
    if (window.Get<ui::Panel>() == nullptr) {
        ui::Panel& panel = window.Add<ui::Panel>();
        if (const ui::Panel* templatePanel = copy.Get<ui::Panel>()) panel.SetDepth(templatePanel->Depth());
    }
    engine::Destroy(&copy);
    return true;
}

MailBoxCtr* AttachMailBox(GameObject& window, std::shared_ptr<RewardsLinks> links) {
    if (!BuildRewardWindow(window, "PF_MailBox")) return nullptr;
    MailBoxCtr& ctr = window.Add<MailBoxCtr>();
    ctr.links = std::move(links);
    return &ctr;
}

DailyMissionCtr* AttachDailyMission(GameObject& window) {
    if (!BuildRewardWindow(window, "PF_DailyMission")) return nullptr;
    return &window.Add<DailyMissionCtr>();
}

TodayCheckCtr* AttachTodayCheck(GameObject& window, std::shared_ptr<RewardsLinks> links) {
    if (!BuildRewardWindow(window, "PF_TodayCheck")) return nullptr;
    TodayCheckCtr& ctr = window.Add<TodayCheckCtr>();
    ctr.links = std::move(links);
    return &ctr;
}

AttendanceEventCtr* AttachAttendanceEvent(GameObject& window) {
    if (!BuildRewardWindow(window, "PF_AttendanceEvent")) return nullptr;
    return &window.Add<AttendanceEventCtr>();
}

OpenEventCtr* AttachOpenEvent(GameObject& window) {
    if (!BuildRewardWindow(window, "PF_OpenEvent")) return nullptr;
    return &window.Add<OpenEventCtr>();
}

PlannerEventCtr* AttachPlannerEvent(GameObject& window) {
    if (!BuildRewardWindow(window, "PF_PlannerEvent")) return nullptr;
    return &window.Add<PlannerEventCtr>();
}

}  // namespace volix
