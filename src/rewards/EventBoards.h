#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefEventRows.h"
#include "core/RefStoreRows.h"
#include "engine/GameObject.h"
#include "ui/Color.h"

// What the two event boards share: their rows and the look of a get button.

namespace volix {

std::optional<r_event> EventRow(int eventId);
std::vector<r_event_mission> EventMissionRows(int eventId);
const p_event_mission* EventProgress(const std::shared_ptr<std::vector<p_event_mission>>& rows,
                                     int missionId);

struct ButtonLook {
    const char* sprite;
    bool collider;
    std::optional<ui::Color> labelColor, outline;
};
// Sets the button's sprite, collider and its child label's colours.
void ApplyButtonLook(engine::GameObject* button, const ButtonLook& look);
// A reward's text (DailyRules' EventRewardText) from the currency table; the row used is kept.
std::string BoardRewardText(int rewardId, int amount, bool twoLines, std::optional<r_currency>& kept);

}  // namespace volix
