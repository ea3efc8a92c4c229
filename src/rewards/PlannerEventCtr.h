#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefEventRows.h"
#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

// The planner event's board (6540100) on "UI Root/PlannerEvent": seven missions in three groups
// whose get buttons show the progress; it claims nothing.
class PlannerEventCtr : public engine::Component {
public:
    static constexpr int PLANNER_EVENT = 6540100;
    static constexpr const char* ACTIVE_BUTTON = "button_event_getC";
    static constexpr const char* INACTIVE_BUTTON = "button_event_getD";
    static constexpr const char* COMPLETE_BUTTON = "none";
    // Its buttons give the press feedback and nothing else, so a reached mission never looks claimable.
    static constexpr bool kPaysOut = false;
    static constexpr int kTwoLineReward = 4110225;

    std::optional<r_event> refEvent;
    std::vector<r_event_mission> refEventMissionList;
    std::shared_ptr<std::vector<p_event_mission>> playerEventMission;
    std::optional<r_currency> refCurrency;
    std::string currencyAtlas;

    void OnCreate() override;
    void Init();
    std::string SetRewardCount(int reward_id, int reward_amount);
    void SetButton();
    void ClickButton(engine::GameObject* button);

    // The slot object of mission row 0..6.
    static std::string SlotPath(int row);

private:
    engine::Routine CoClickButton(engine::Handle<engine::GameObject> button);
};

}  // namespace volix
