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

// The open event's board (6510100) on "UI Root/OpenEvent": banner and three mission slots whose
// buttons show the progress; it claims nothing.
class OpenEventCtr : public engine::Component {
public:
    static constexpr int OPEN_EVENT_ID = 6510100;
    static constexpr const char* ACTIVE_BUTTON = "button_event_get";
    static constexpr const char* INACTIVE_BUTTON = "button_event_getB";
    static constexpr const char* COMPLETE_BUTTON = "none";
    // Its buttons give the press feedback and nothing else, so a reached mission never looks claimable.
    static constexpr bool kPaysOut = false;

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

private:
    engine::Routine CoClickButton(engine::Handle<engine::GameObject> button);
};

}  // namespace volix
