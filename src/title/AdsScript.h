#pragma once

#include <memory>
#include <string>

#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "platform/Dispatch.h"

namespace volix {

// The glue between the game and the rewarded-video service: a watched video grants one free gem
// or one free carrier. Process-wide, on "Singleton_AdsManager".
class AdsScript : public engine::Component {
public:
    static constexpr int kFreeGem = 4110113;
    static constexpr int kFreeCarrier = 4110105;
    static constexpr int kRevival = 1;

    static AdsScript& Ins();

    // The offer being shown; fills the reward popup.
    std::shared_ptr<const r_currency> refCurrency;
    bool isAdsBannerSet = false;
    bool isAdsCompleted = false;
    int sceneIndex = 0;

    // Starts the service and loads the first video; only the first call in a process does
    // anything.
    void Init();
    void RewardAdsLoading();
    // Shows the loaded video for a kind (4110113 or 4110105). Nothing while no video is loaded,
    // or when the reference data lacks the kind's currency row.
    void ShowReward(int kind);

    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();
    void HandleOnAdFailedToLoad(const std::string& message);

    engine::Routine CoAdFinished();
    // The reward popup's close callbacks; each starts its grant.
    void RefreshGemInfo(engine::GameObject& button);
    void RefreshCarrierInfo(engine::GameObject& button);
    engine::Routine ResetGemInfo();
    engine::Routine ResetCarrierInfo();

    void OnDestroy() override;

private:
    struct Grant;
    engine::Routine CoGrant(const Grant& grant);
    engine::Routine CoShowRewardPopup(int kind, std::shared_ptr<const r_currency> currency);

    platform::ListenerId rewardedListener_ = 0;
    platform::ListenerId closedListener_ = 0;
    platform::ListenerId failedListener_ = 0;
};

}  // namespace volix
