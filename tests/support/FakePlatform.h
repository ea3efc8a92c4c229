#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

// Scriptable stand-ins of the platform services for tests. Each outcome is scripted ahead (or the
// default is used) and, like the real services, reaches the game only during Platform::Poll().
namespace volix::test {

class FakeGoogleSignIn final : public platform::GoogleSignIn {
public:
    // The outcome of the next sign-in; without a script every sign-in succeeds with defaultUserId.
    void Script(platform::SignInResult outcome) { script_.push_back(std::move(outcome)); }

    bool HasConfiguration() const override { return config.has_value(); }
    void SetConfiguration(const platform::GoogleSignInConfig& c) override { config = c; }
    void SignIn(platform::SignInCallback done) override;
    void SignOut() override { ++signOuts; }
    void Poll() override { queue_.Drain(); }

    std::string defaultUserId = "104857600000000000001";
    std::optional<platform::GoogleSignInConfig> config;
    int signIns = 0;
    int signOuts = 0;

private:
    std::deque<platform::SignInResult> script_;
    platform::MainThreadQueue queue_;
};

class FakeTwitterLogin final : public platform::TwitterLogin {
public:
    // A scripted success carries the numeric id as text; by default logins succeed with defaultUserId.
    void Script(platform::SignInResult outcome) { script_.push_back(std::move(outcome)); }

    void Init() override { ++inits; }
    std::optional<platform::TwitterAccount> CurrentAccount() const override;
    void LogIn(platform::SignInCallback done) override;
    void LogOut() override {
        ++logOuts;
        current.reset();
    }
    void Poll() override { queue_.Drain(); }

    std::uint64_t defaultUserId = 987654321012345678ULL;
    std::optional<platform::TwitterAccount> current;
    int inits = 0;
    int logIns = 0;
    int logOuts = 0;

private:
    std::deque<platform::SignInResult> script_;
    platform::MainThreadQueue queue_;
};

class FakePushClient final : public platform::PushClientBase {
public:
    void CheckAvailability(std::function<void(platform::PushAvailability)> done) override;
    void Subscribe(const std::string& topic) override;
    void Unsubscribe(const std::string& topic) override;

    // A new token for every listener; later listeners get it too.
    void SendToken(std::string token);
    void SendMessage(platform::PushMessage message) { PostMessage(std::move(message)); }

    platform::PushAvailability availability = platform::PushAvailability::Available;
    int availabilityChecks = 0;
    // Every call in order, as "+topic" or "-topic".
    std::vector<std::string> topicCalls;

protected:
    std::string CurrentToken() override { return token_; }

private:
    std::string token_;
};

class FakeLocalNotifications final : public platform::LocalNotifications {
public:
    void Schedule(const platform::LocalNotification& n) override;
    void CancelAll() override {
        ++cancelAlls;
        scheduled.clear();
    }
    std::vector<platform::LocalNotification> Scheduled() const override { return scheduled; }

    std::vector<platform::LocalNotification> scheduled;
    int cancelAlls = 0;
};

class FakeRewardedAds final : public platform::RewardedAds {
public:
    enum class View { Rewarded, NotRewarded, RewardedAfterClose };

    // Outcome of the next load: loaded, or failed with this message. Default: loaded.
    void ScriptLoad(std::optional<std::string> failure) { loads_.push_back(std::move(failure)); }
    // Outcome of the next shown video. Default: rewarded, then closed.
    void ScriptView(View view) { views_.push_back(view); }

    void Initialize(const std::string& appId) override { initializedWith.push_back(appId); }
    void Load(const platform::AdRequest& request, const std::string& unitId) override;
    bool IsLoaded() const override { return loaded_; }
    void Show() override;

    platform::AdReward reward{"Reward", 1};
    std::vector<std::string> initializedWith;
    std::vector<std::string> loadedUnits;
    std::vector<platform::AdRequest> requests;
    int shows = 0;

private:
    std::deque<std::optional<std::string>> loads_;
    std::deque<View> views_;
};

class FakeAnalytics final : public platform::Analytics {
public:
    // Outcome of the next tracked event: true tracked, false failed (with willRetry). Default: tracked.
    void ScriptEvent(bool tracked, bool willRetry = false) { outcomes_.push_back({tracked, willRetry}); }
    void SendAttribution(platform::AnalyticsAttribution attribution);
    void SendDeeplink(std::optional<std::string> url);

    void Start(const platform::AnalyticsConfig& c) override;
    bool Started() const override { return config.has_value(); }
    void Track(const platform::AnalyticsEvent& event) override;
    void Poll() override { queue_.Drain(); }

    std::optional<platform::AnalyticsConfig> config;
    int starts = 0;
    std::vector<platform::AnalyticsEvent> tracked;

private:
    struct Outcome {
        bool tracked;
        bool willRetry;
    };
    std::deque<Outcome> outcomes_;
    platform::MainThreadQueue queue_;
};

class FakeWebView final : public platform::WebView {
public:
    // What the test sees of one opening, also after the game closed the page.
    struct Opening {
        std::string url;
        platform::WebViewMargins margins;
        bool visible = false;
        bool closed = false;
        platform::WebPageMessage onMessage;
    };

    std::unique_ptr<platform::WebPage> Open(const std::string& url, const platform::WebViewMargins& margins,
                                            platform::WebPageMessage onMessage) override;
    void Poll() override { queue_.Drain(); }

    // A message from the page of opening i, delivered on the next poll unless the page closed by then.
    void SendMessage(std::size_t i, std::string message);
    int OpenPages() const;

    std::vector<std::shared_ptr<Opening>> openings;

private:
    platform::MainThreadQueue queue_;
};

class FakeCommunityWidget final : public platform::CommunityWidget {
public:
    void Open() override { ++openings; }
    int openings = 0;
};

// Installs a fake of every service for the life of the object, then drops them all again.
class ScopedFakePlatform {
public:
    ScopedFakePlatform();
    ~ScopedFakePlatform();
    ScopedFakePlatform(const ScopedFakePlatform&) = delete;
    ScopedFakePlatform& operator=(const ScopedFakePlatform&) = delete;

    FakeGoogleSignIn& google;
    FakeTwitterLogin& twitter;
    FakePushClient& push;
    FakeLocalNotifications& notifications;
    FakeRewardedAds& ads;
    FakeAnalytics& analytics;
    FakeWebView& webView;
    FakeCommunityWidget& community;
};

}  // namespace volix::test
