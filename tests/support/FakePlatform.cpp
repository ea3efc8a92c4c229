/*
 * Plays the platform services for tests: calls are counted or recorded at once, while answers are
 * posted for a later poll. Scripted outcomes are used oldest first, one per call, and a default
 * stands in when none is left. ScopedFakePlatform installs the fakes and keeps references to them,
 * through which a test scripts and inspects them.
 */
#include "support/FakePlatform.h"

#include <charconv>

namespace volix::test {

using namespace volix::platform;

namespace {

// Takes the oldest outcome off the script, or returns the fallback when the script is empty. With
// one failure scripted, the first sign-in fails and the second succeeds with the default id.
SignInResult Next(std::deque<SignInResult>& script, SignInResult fallback) {
    if (script.empty()) return fallback;
    SignInResult next = std::move(script.front());
    script.pop_front();
    return next;
}

}  // namespace

void FakeGoogleSignIn::SignIn(SignInCallback done) {
    ++signIns;
    // The outcome is picked during the call, not on delivery, so a script added before the poll
    // doesn't change a sign-in already under way.
    queue_.Post([outcome = Next(script_, SignInResult::Succeeded(defaultUserId)), done = std::move(done)] {
        if (done) done(outcome);
    });
}

std::optional<TwitterAccount> FakeTwitterLogin::CurrentAccount() const {
    return current;
}

void FakeTwitterLogin::LogIn(SignInCallback done) {
    ++logIns;
    SignInResult outcome = Next(script_, SignInResult::Succeeded(std::to_string(defaultUserId)));
    // The account is set on delivery and before the callback: CurrentAccount keeps its old value
    // until the poll, and the callback already sees the new one.
    queue_.Post([this, outcome, done = std::move(done)] {
        if (outcome.status == SignInStatus::Success) {
            std::uint64_t id = 0;
            // Text that doesn't start with a digit leaves id at 0, and the login still counts as a
            // success.
            std::from_chars(outcome.id.data(), outcome.id.data() + outcome.id.size(), id);
            current = TwitterAccount{id, "fake"};
        }
        if (done) done(outcome);
    });
}

void FakePushClient::CheckAvailability(std::function<void(PushAvailability)> done) {
    ++availabilityChecks;
    // Captures the availability as it is now; changing the field before the poll affects only
    // later checks.
    queue_.Post([status = availability, done = std::move(done)] {
        if (done) done(status);
    });
}

void FakePushClient::Subscribe(const std::string& topic) {
    topicCalls.push_back("+" + topic);
    PushClientBase::Subscribe(topic);
}

void FakePushClient::Unsubscribe(const std::string& topic) {
    topicCalls.push_back("-" + topic);
    PushClientBase::Unsubscribe(topic);
}

void FakePushClient::SendToken(std::string token) {
    // Stored as well as posted, because CurrentToken returns it from now on. It is copied here
    // since the next line moves the string away.
    token_ = token;
    PostToken(std::move(token));
}

void FakeLocalNotifications::Schedule(const LocalNotification& n) {
    // Scheduling an id again drops the earlier entry, so the new one replaces it and goes to the
    // end of the list.
    std::erase_if(scheduled, [&](const LocalNotification& s) { return s.id == n.id; });
    scheduled.push_back(n);
}

void FakeRewardedAds::Load(const AdRequest& request, const std::string& unitId) {
    requests.push_back(request);
    loadedUnits.push_back(unitId);
    std::optional<std::string> failure;
    // An entry without a message is a scripted success. It must be popped like a failure, or it
    // would answer the following loads too.
    if (!loads_.empty()) {
        failure = std::move(loads_.front());
        loads_.pop_front();
    }
    if (failure)
        PostFailedToLoad(*failure);
    else
        PostLoaded();
}

void FakeRewardedAds::Show() {
    // Without a loaded video the call neither counts as a show nor uses up a scripted view.
    // Showing clears loaded_, so each show needs its own load.
    if (!loaded_) return;
    ++shows;
    loaded_ = false;
    View view = View::Rewarded;
    if (!views_.empty()) {
        view = views_.front();
        views_.pop_front();
    }
    switch (view) {
        case View::Rewarded:
            PostRewarded(reward);
            PostClosed();
            break;
        case View::NotRewarded:
            PostClosed();
            break;
        case View::RewardedAfterClose:
            // Posts the close first, to exercise callers that must still accept a reward arriving
            // after it.
            PostClosed();
            PostRewarded(reward);
            break;
    }
}

void FakeAnalytics::Start(const AnalyticsConfig& c) {
    ++starts;
    config = c;
    queue_.Post([done = c.callbacks.sessionSucceeded] {
        if (done) done(AnalyticsNotice{"session tracked", "2026-01-01T00:00:00.000Z", {}, false});
    });
}

void FakeAnalytics::Track(const AnalyticsEvent& event) {
    // Before Start there are no callbacks to answer, so the event isn't recorded and its scripted
    // outcome stays for a later one.
    if (!config) return;
    tracked.push_back(event);
    Outcome outcome{true, false};
    if (!outcomes_.empty()) {
        outcome = outcomes_.front();
        outcomes_.pop_front();
    }
    const AnalyticsCallbacks& cb = config->callbacks;
    // A copy of the callback goes into the queued answer, so a later Start that replaces config
    // doesn't redirect it.
    auto done = outcome.tracked ? cb.eventSucceeded : cb.eventFailed;
    queue_.Post([done, outcome, token = event.token] {
        if (done)
            done(AnalyticsNotice{outcome.tracked ? "event tracked" : "event failed",
                                 "2026-01-01T00:00:00.000Z", token, outcome.willRetry});
    });
}

void FakeAnalytics::SendAttribution(AnalyticsAttribution attribution) {
    if (!config) return;
    queue_.Post([done = config->callbacks.attributionChanged, attribution] {
        if (done) done(attribution);
    });
}

void FakeAnalytics::SendDeeplink(std::optional<std::string> url) {
    if (!config) return;
    queue_.Post([done = config->callbacks.deferredDeeplink, url] {
        if (done) done(url);
    });
}

namespace {

// The caller's end of one opening. It shares the record with FakeWebView, and destroying the page
// is what marks that record closed.
class FakeWebPage final : public WebPage {
public:
    explicit FakeWebPage(std::shared_ptr<FakeWebView::Opening> opening) : opening_(std::move(opening)) {}
    ~FakeWebPage() override { opening_->closed = true; }
    const std::string& Url() const override { return opening_->url; }
    void SetVisible(bool visible) override { opening_->visible = visible; }
    bool Visible() const override { return opening_->visible; }

private:
    std::shared_ptr<FakeWebView::Opening> opening_;
};

}  // namespace

std::unique_ptr<WebPage> FakeWebView::Open(const std::string& url, const WebViewMargins& margins,
                                           WebPageMessage onMessage) {
    auto opening = std::make_shared<Opening>();
    opening->url = url;
    opening->margins = margins;
    opening->onMessage = std::move(onMessage);
    openings.push_back(opening);
    return std::make_unique<FakeWebPage>(opening);
}

void FakeWebView::SendMessage(std::size_t i, std::string message) {
    // The index is looked up now, so one out of range throws here and not during the poll. The
    // queued message shares ownership of the record, whereas closed is read only on delivery.
    queue_.Post([opening = openings.at(i), message = std::move(message)] {
        if (!opening->closed && opening->onMessage) opening->onMessage(message);
    });
}

int FakeWebView::OpenPages() const {
    int open = 0;
    for (const auto& o : openings) open += o->closed ? 0 : 1;
    return open;
}

// Each fake is handed over to Platform, so these references must not be used after the
// destructor's Reset.
ScopedFakePlatform::ScopedFakePlatform()
    : google(Platform::Use(std::make_unique<FakeGoogleSignIn>())),
      twitter(Platform::Use(std::make_unique<FakeTwitterLogin>())),
      push(Platform::Use(std::make_unique<FakePushClient>())),
      notifications(Platform::Use(std::make_unique<FakeLocalNotifications>())),
      ads(Platform::Use(std::make_unique<FakeRewardedAds>())),
      analytics(Platform::Use(std::make_unique<FakeAnalytics>())),
      webView(Platform::Use(std::make_unique<FakeWebView>())),
      community(Platform::Use(std::make_unique<FakeCommunityWidget>())) {}

ScopedFakePlatform::~ScopedFakePlatform() {
    Platform::Reset();
}

}  // namespace volix::test
