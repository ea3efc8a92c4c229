#pragma once

#include <functional>

#include "collections/CollectionRules.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

// The parts of a claim that differ per list.
struct ClaimSteps {
    // After the claim rows are reloaded: the list's events, popup and refresh, in its order.
    std::function<engine::Routine()> finish;
    // The claim wrote nothing (no currency row, or the save failed): the list shows its row again.
    std::function<void()> failed;
};

// Takes the reward in flight unless a claim row pays it already or a claim of it is under way;
// false when refused.
bool BeginCollectionClaim(const CollectionRules::ClaimRequest& request);

// Writes one claim (mail, claim row, mail badge) of a reward that BeginCollectionClaim took,
// reloads the claim rows and runs the list's finish; the reward leaves the flight at the end or
// on a failure.
engine::Routine RunCollectionClaim(engine::Component& host, CollectionRules::ClaimRequest request,
                                   ClaimSteps steps);

// A step that does nothing.
engine::Routine NoCollectionStep();

// The collection reward popup; false when another popup shows.
bool ShowCollectionRewardPopup(const popup_reward& reward);

}  // namespace volix
