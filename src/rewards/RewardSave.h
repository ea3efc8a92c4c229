#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/DateTime.h"
#include "core/EventManager.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "rewards/MailRules.h"
#include "ui/WidgetSteps.h"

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
void AskRewardPopup(std::string title, std::string text, popup_reward reward,
                    std::function<void()> confirmed);

// Binds a button's click (its Button, else its plain click listener), replacing what it had.
using ui::WidgetSteps::BindClick;

// The press feedback on the button, then `post` from `sender` when the button is named "CloseButton".
engine::Routine PressThenClose(engine::Handle<engine::GameObject> button, EVENT_TYPE post,
                               engine::Handle<engine::Component> sender);

namespace ui {
class TweenScale;
}

// The stamping show's first part: the board squashes in after 0.6 s, with the touch sound.
engine::Routine SquashIn(engine::Handle<engine::GameObject> panel);
// Its second part: today's stamp falls and the camera shakes.
engine::Routine StampToday(engine::Handle<ui::TweenScale> stamp);

}  // namespace volix
