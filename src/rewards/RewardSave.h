#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/DateTime.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "rewards/MailRules.h"

namespace volix {

// The player's lists as the data manager holds them now; none before a player is loaded.
std::optional<ClaimLists> CurrentClaimLists();
ClaimRefs CurrentClaimRefs();

// The engine clock's local time: every "now" of the reward screens.
DateTime LocalNow();

// Runs a save script on the next frame. On success `saved` runs; on a failure the claim's memory
// changes are taken back, `failed` runs and no popup shows.
engine::Routine SaveClaim(ClaimScript claim, std::function<void()> saved, std::function<void()> failed);

// The reward popup; while another popup is open it is asked again once that one has closed.
engine::Routine ShowRewardPopupWhenFree(std::string title, std::string text, popup_reward reward,
                                        std::function<void()> confirmed);

}  // namespace volix
