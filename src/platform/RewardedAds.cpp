/*
 * Imitates an ad service with flags and queued notices; a load takes effect only when the queue
 * drains.
 */
#include "platform/RewardedAds.h"

#include "engine/Log.h"

namespace volix::platform {

void DesktopRewardedAds::Initialize(const std::string&) {
    initialized_ = true;
    engine::LogInfo("rewarded ads stand-in ready");
}

void DesktopRewardedAds::Load(const AdRequest&, const std::string&) {
    if (!initialized_) {
        PostFailedToLoad("ad service not initialised");
        return;
    }
    PostLoaded();
}

void DesktopRewardedAds::Show() {
    if (!loaded_) return;
    // Cleared at once, so a second Show before another load completes does nothing.
    loaded_ = false;
    if (rewardOnShow_) PostRewarded({"Reward", 1});
    PostClosed();
}

}  // namespace volix::platform
