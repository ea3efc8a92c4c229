#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dispatch.h"

namespace volix::platform {

struct AdRequest {
    std::vector<std::string> testDevices;
};

struct AdReward {
    std::string type;
    double amount = 0;
};

// The process's one rewarded-video object. Rewarded, closed and failed-to-load notices reach their
// listeners during a poll, never inside Load or Show.
class RewardedAds {
public:
    virtual ~RewardedAds() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual void Load(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    // Does nothing while no video is loaded.
    virtual void Show() = 0;

    ListenerId OnRewarded(std::function<void(const AdReward&)> listener) {
        return rewarded_.Add(std::move(listener));
    }
    ListenerId OnClosed(std::function<void()> listener) { return closed_.Add(std::move(listener)); }
    ListenerId OnFailedToLoad(std::function<void(const std::string&)> listener) {
        return failedToLoad_.Add(std::move(listener));
    }
    void RemoveListener(ListenerId id) {
        rewarded_.Remove(id);
        closed_.Remove(id);
        failedToLoad_.Remove(id);
    }

    void Poll() { queue_.Drain(); }

protected:
    void PostRewarded(AdReward reward) {
        queue_.Post([this, reward = std::move(reward)] { rewarded_.Emit("ad rewarded listener", reward); });
    }
    void PostClosed() {
        queue_.Post([this] { closed_.Emit("ad closed listener"); });
    }
    void PostFailedToLoad(std::string message) {
        queue_.Post(
            [this, message = std::move(message)] { failedToLoad_.Emit("ad load-failed listener", message); });
    }
    void PostLoaded() {
        queue_.Post([this] { loaded_ = true; });
    }

    MainThreadQueue queue_;
    bool loaded_ = false;

private:
    Signal<AdReward> rewarded_;
    Signal<> closed_;
    Signal<std::string> failedToLoad_;
};

// Desktop stand-in: a load is ready on the next poll; showing "plays" at once and, as set, rewards
// the player before the close.
class DesktopRewardedAds final : public RewardedAds {
public:
    explicit DesktopRewardedAds(bool rewardOnShow = true) : rewardOnShow_(rewardOnShow) {}
    void Initialize(const std::string& appId) override;
    void Load(const AdRequest& request, const std::string& unitId) override;
    bool IsLoaded() const override { return loaded_; }
    void Show() override;

    void SetRewardOnShow(bool reward) { rewardOnShow_ = reward; }

private:
    bool initialized_ = false;
    bool rewardOnShow_;
};

}  // namespace volix::platform
