#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/Dispatch.h"

namespace volix::platform {

// The topics the options panel lets the player follow.
inline constexpr const char* kTopicPush = "/topics/push";
inline constexpr const char* kTopicNightPush = "/topics/nightpush";
inline constexpr const char* kTopicAds = "/topics/ads";
inline constexpr const char* kTopicNightAds = "/topics/nightads";

// 0 is "available", as the game checks it.
enum class PushAvailability { Available = 0, Unavailable = 1, UpdateRequired = 2 };

struct PushMessage {
    std::string from;
    std::string messageId;
    std::string title;
    std::string body;
    std::map<std::string, std::string> data;
};

// A push-messaging client. Every notice reaches its listeners during a poll.
class PushClient {
public:
    virtual ~PushClient() = default;
    virtual void CheckAvailability(std::function<void(PushAvailability)> done) = 0;
    // A new listener also gets the current token, if there is one, on the next poll.
    virtual ListenerId OnTokenReceived(std::function<void(const std::string&)> listener) = 0;
    virtual ListenerId OnMessageReceived(std::function<void(const PushMessage&)> listener) = 0;
    virtual void RemoveListener(ListenerId id) = 0;
    virtual void Subscribe(const std::string& topic) = 0;
    virtual void Unsubscribe(const std::string& topic) = 0;
    virtual std::set<std::string> Topics() const = 0;
    virtual void Poll() = 0;
};

// Shared by the desktop stand-in and the test fake: listeners, topics and the poll queue.
class PushClientBase : public PushClient {
public:
    ListenerId OnTokenReceived(std::function<void(const std::string&)> listener) override;
    ListenerId OnMessageReceived(std::function<void(const PushMessage&)> listener) override;
    void RemoveListener(ListenerId id) override;
    void Subscribe(const std::string& topic) override;
    void Unsubscribe(const std::string& topic) override;
    std::set<std::string> Topics() const override { return topics_; }
    void Poll() override { queue_.Drain(); }

protected:
    // The token a new listener gets; empty means none yet.
    virtual std::string CurrentToken() = 0;
    virtual void TopicsChanged() {}
    void PostToken(std::string token);
    void PostMessage(PushMessage message);

    MainThreadQueue queue_;
    std::set<std::string> topics_;

private:
    Signal<std::string> tokenListeners_;
    Signal<PushMessage> messageListeners_;
};

// Desktop stand-in: always available, a stable token kept in the data folder, the followed topics
// kept there too (a push service remembers them across launches). No message ever arrives.
class DesktopPushClient final : public PushClientBase {
public:
    explicit DesktopPushClient(std::filesystem::path dataFolder);
    void CheckAvailability(std::function<void(PushAvailability)> done) override;

protected:
    std::string CurrentToken() override;
    void TopicsChanged() override;

private:
    std::filesystem::path dataFolder_;
    std::string token_;
};

}  // namespace volix::platform
