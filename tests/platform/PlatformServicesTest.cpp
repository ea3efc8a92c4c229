#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "platform/DataFile.h"
#include "platform/Platform.h"
#include "support/EngineTest.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"

namespace volix::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// An absent file reads as "<missing>", so a comparison fails with a readable text instead of on an
// empty optional.
std::string Read(const std::filesystem::path& path) {
    return engine::ReadWholeFile(path).value_or("<missing>");
}

// ---- Desktop stand-ins ----

class DesktopStandInTest : public ::testing::Test {
protected:
    // Points the registry at a folder of this test's own; TearDown resets it while that folder
    // still exists, because members are destroyed later.
    void SetUp() override { Platform::SetDataFolder(folder.Path()); }
    void TearDown() override { Platform::Reset(); }
    test::TempDir folder;
};

TEST_F(DesktopStandInTest, GoogleSignInKeepsOneStableIdPerDataFolder) {
    // Builds a new object for each call, so an id that repeats can only have come from the data
    // folder.
    auto signInOnce = [](const std::filesystem::path& dataFolder) {
        DesktopGoogleSignIn google(dataFolder);
        std::optional<SignInResult> result;
        google.SignIn([&](const SignInResult& r) { result = r; });
        EXPECT_FALSE(result) << "completes only in a poll";
        google.Poll();
        EXPECT_TRUE(google.SignedIn());
        // If the callback never ran, a failed result is returned and the caller's checks report
        // it, with no access to an empty optional.
        return result.value_or(SignInResult::Failed("no result"));
    };
    SignInResult first = signInOnce(folder.Path());
    ASSERT_EQ(first.status, SignInStatus::Success);
    EXPECT_EQ(first.id.size(), 21u);
    EXPECT_TRUE(AllDigits(first.id));
    EXPECT_EQ(signInOnce(folder.Path()).id, first.id);

    test::TempDir other;
    EXPECT_NE(signInOnce(other.Path()).id, first.id);

    // A damaged id file is replaced rather than handed on.
    { std::ofstream(StandInFolder(folder.Path()) / "google_account_id") << "garbage"; }
    // The braces above closed the stream, so this sign-in reads "garbage" from disk. It must
    // produce a new well-formed id and also store it, which the sign-in after it confirms.
    SignInResult replaced = signInOnce(folder.Path());
    EXPECT_EQ(replaced.id.size(), 21u);
    EXPECT_EQ(signInOnce(folder.Path()).id, replaced.id);
}

TEST_F(DesktopStandInTest, TwitterLoginGivesAStableNumericIdAndKeepsTheSession) {
    DesktopTwitterLogin twitter(folder.Path());
    twitter.Init();
    EXPECT_FALSE(twitter.CurrentAccount());
    std::string id;
    twitter.LogIn([&](const SignInResult& r) { id = r.id; });
    twitter.Poll();
    std::optional<TwitterAccount> account = twitter.CurrentAccount();
    ASSERT_TRUE(account.has_value());
    // The account holds the id as a number and the sign-in result as text; both must name the same
    // user.
    EXPECT_EQ(std::to_string(account->userId), id);
    twitter.LogOut();
    EXPECT_FALSE(twitter.CurrentAccount());

    // Logging out ended the session but did not discard the id: a new object on the same folder
    // gives it again.
    DesktopTwitterLogin again(folder.Path());
    std::string second;
    again.LogIn([&](const SignInResult& r) { second = r.id; });
    again.Poll();
    EXPECT_EQ(second, id);
}

TEST_F(DesktopStandInTest, PushIsAvailableWithAStableTokenAndRemembersTopics) {
    std::string token;
    std::optional<PushAvailability> status;
    {
        // Lives only inside this block, so the topics and the token seen by the later client must
        // come from the folder.
        DesktopPushClient push(folder.Path());
        push.CheckAvailability([&](PushAvailability s) { status = s; });
        push.OnTokenReceived([&](const std::string& t) { token = t; });
        EXPECT_FALSE(status);
        EXPECT_EQ(token, "");
        push.Poll();
        // A single poll delivers both the availability and the token, although only the first was
        // asked for explicitly.
        EXPECT_EQ(status, PushAvailability::Available);
        EXPECT_EQ(token.size(), 64u);

        // Subscribing twice keeps one entry, and leaving a topic that was never joined changes
        // nothing, so two topics remain.
        push.Subscribe(kTopicPush);
        push.Subscribe(kTopicNightAds);
        push.Subscribe(kTopicPush);
        push.Unsubscribe(kTopicNightPush);
    }
    DesktopPushClient later(folder.Path());
    EXPECT_EQ(later.Topics(), (std::set<std::string>{"/topics/nightads", "/topics/push"}));
    std::string laterToken;
    later.OnTokenReceived([&](const std::string& t) { laterToken = t; });
    later.Poll();
    EXPECT_EQ(laterToken, token);
}

TEST_F(DesktopStandInTest, NotificationsAreRecordedReplacedByIdAndCancelled) {
    DesktopLocalNotifications notifications(folder.Path());
    LocalNotification full{7,    3600, "캐리어가 모두 회복됐어요!", "다시 한 번", true, true,
                           true, "",   {{1, 0.3f, 0.15f, 1}}};
    notifications.Schedule(full);
    // Differs from the first in id, sound, icon and colour, so the record can be checked for
    // values that are set and for one that is absent.
    LocalNotification quiet = full;
    quiet.id = 8;
    quiet.sound = false;
    quiet.smallIcon = "notify_icon_small";
    quiet.color.reset();
    notifications.Schedule(quiet);
    LocalNotification later = full;
    later.delaySeconds = 7200;
    notifications.Schedule(later);  // same id as `full`: replaces it

    // Replacing drops the old entry and appends the new one: the order 7, 8 becomes 8, 7, and the
    // file record below follows it.
    EXPECT_THAT(notifications.Scheduled(), ElementsAre(quiet, later));
    auto record = nlohmann::json::parse(Read(notifications.RecordFile()));
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0]["id"], 8);
    EXPECT_EQ(record[0]["sound"], false);
    // An unset colour is left out of the record entirely, not written as null.
    EXPECT_FALSE(record[0].contains("color"));
    EXPECT_EQ(record[1]["delaySeconds"], 7200);
    EXPECT_EQ(record[1]["title"], "캐리어가 모두 회복됐어요!");
    // Compared as a float because the value has been through JSON text.
    EXPECT_FLOAT_EQ(record[1]["color"][1].get<float>(), 0.3f);

    notifications.CancelAll();
    EXPECT_TRUE(notifications.Scheduled().empty());
    // Cancelling leaves a valid empty list on disk. Were the file deleted, Read would give
    // "<missing>" and parse would throw.
    EXPECT_EQ(nlohmann::json::parse(Read(notifications.RecordFile())).size(), 0u);
}

TEST_F(DesktopStandInTest, RewardedAdsLoadShowAndNotifyOnlyInAPoll) {
    DesktopRewardedAds ads;
    std::vector<std::string> notices;
    ads.OnRewarded([&](const AdReward& r) { notices.push_back("rewarded " + r.type); });
    ads.OnClosed([&] { notices.push_back("closed"); });
    ads.OnFailedToLoad([&](const std::string& m) { notices.push_back("failed " + m); });

    // Loading before Initialize is reported through the failure callback, and that too arrives
    // only in the poll.
    ads.Load({}, "unit");
    ads.Poll();
    EXPECT_THAT(notices, ElementsAre(HasSubstr("failed")));  // not initialised yet
    EXPECT_FALSE(ads.IsLoaded());
    notices.clear();

    ads.Initialize("app");
    ads.Show();  // nothing loaded: nothing happens
    ads.Load({{"SIMULATOR"}}, "unit");
    EXPECT_FALSE(ads.IsLoaded());
    ads.Poll();
    ASSERT_TRUE(ads.IsLoaded());
    ads.Show();
    // Showing uses the ad up at once, while the reward and close notices wait for the next poll.
    // The empty list also proves that the earlier Show without an ad left nothing behind.
    EXPECT_FALSE(ads.IsLoaded());
    EXPECT_TRUE(notices.empty());
    ads.Poll();
    EXPECT_THAT(notices, ElementsAre("rewarded Reward", "closed"));

    notices.clear();
    // Stands for a viewer who leaves early: the ad closes and no reward is given.
    ads.SetRewardOnShow(false);
    ads.Load({}, "unit");
    ads.Poll();
    ads.Show();
    ads.Poll();
    EXPECT_THAT(notices, ElementsAre("closed"));
}

TEST_F(DesktopStandInTest, AnalyticsRecordsStartAndEventsButNoToken) {
    DesktopAnalytics analytics(folder.Path());
    // This event must turn up neither in the notices nor in the record file checked below.
    analytics.Track({"early1", std::nullopt});  // before start: dropped

    std::vector<std::string> notices;
    AnalyticsConfig config;
    config.appToken = "secretapptok";
    config.callbacks.log = [&](const std::string& line) { notices.push_back("log " + line); };
    config.callbacks.sessionSucceeded = [&](const AnalyticsNotice&) { notices.push_back("session"); };
    config.callbacks.eventSucceeded = [&](const AnalyticsNotice& n) {
        notices.push_back("event " + n.eventToken);
    };
    analytics.Start(config);
    analytics.Track({"abc123", AnalyticsRevenue{5900, "KRW"}});
    analytics.Track({"def456", std::nullopt});
    EXPECT_TRUE(notices.empty());
    analytics.Poll();
    // One poll delivers everything in the order of the calls, with the log line of each event
    // ahead of its success callback.
    EXPECT_THAT(notices, ElementsAre(HasSubstr("log"), "session", "log event tracked", "event abc123",
                                     "log event tracked", "event def456"));

    std::string record = Read(analytics.RecordFile());
    // Compared in full, so an extra line or a stray field fails too. Revenue appears only for the
    // event that carried one, and the app token is not written.
    EXPECT_EQ(record,
              "start environment=production logLevel=info\n"
              "event abc123 revenue=5900 KRW\n"
              "event def456\n");
    EXPECT_THAT(record, Not(HasSubstr("secretapptok")));
}

TEST_F(DesktopStandInTest, RegistryMakesStandInsOnTheDataFolder) {
    std::string id;
    Platform::Google().SignIn([&](const SignInResult& r) { id = r.id; });
    Platform::Poll();
    // The stored line is the id followed by a newline, and it lies in the folder that SetUp gave
    // to the registry.
    EXPECT_EQ(Read(StandInFolder(folder.Path()) / "google_account_id"), id + "\n");

    Platform::Community().Open();
    // The cast to a reference throws if the registry made another type. The count of 1 also shows
    // that both calls reached the same object.
    EXPECT_EQ(dynamic_cast<DesktopCommunityWidget&>(Platform::Community()).Openings(), 1);
    EXPECT_NE(dynamic_cast<DesktopRewardedAds*>(&Platform::Ads()), nullptr);
}

// ---- Fakes and the registry ----

class FakePlatformTest : public ::testing::Test {
protected:
    // Stands in for the real services while it lives: the tests script outcomes through its
    // members and make their calls through Platform.
    test::ScopedFakePlatform fakes;
};

TEST_F(FakePlatformTest, ScriptedSignInOutcomesArriveInOrderDuringAPoll) {
    struct Case {
        SignInResult scripted;
        SignInStatus status;
        std::string id;
    };
    const Case cases[] = {
        {SignInResult::Succeeded("111"), SignInStatus::Success, "111"},
        {SignInResult::Failed("network"), SignInStatus::Error, ""},
        {SignInResult::Cancelled(), SignInStatus::Cancelled, ""},
    };
    // Outcomes are queued ahead, and each sign-in takes the next one, so the loop below meets the
    // cases in order.
    for (const Case& c : cases) fakes.google.Script(c.scripted);
    for (const Case& c : cases) fakes.twitter.Script(c.scripted);

    std::vector<SignInResult> google, twitter;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Platform::Google().SignIn([&](const SignInResult& r) { google.push_back(r); });
        Platform::Twitter().LogIn([&](const SignInResult& r) {
            twitter.push_back(r);
            // Checked inside the callback: on success the account must already be set by the time
            // the app is told.
            EXPECT_EQ(Platform::Twitter().CurrentAccount().has_value(), r.status == SignInStatus::Success);
        });
        // Before the poll only the results of earlier passes are there; the poll adds exactly one.
        EXPECT_EQ(google.size(), i);
        Platform::Poll();
        ASSERT_EQ(google.size(), i + 1);
        // Ends the session from a successful pass; otherwise the failed and cancelled passes would
        // still find an account.
        fakes.twitter.LogOut();
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const auto* got : {&google[i], &twitter[i]}) {
            EXPECT_EQ(got->status, cases[i].status) << i;
            EXPECT_EQ(got->id, cases[i].id) << i;
            // Only the Error outcome carries a text; a cancelled sign-in leaves it empty like a
            // success.
            EXPECT_EQ(got->error.empty(), cases[i].status != SignInStatus::Error) << i;
        }
    }

    // Unscripted: the defaults succeed.
    std::string id;
    Platform::Google().SignIn([&](const SignInResult& r) { id = r.id; });
    Platform::Poll();
    EXPECT_EQ(id, fakes.google.defaultUserId);
    // Three scripted sign-ins and the unscripted one.
    EXPECT_EQ(fakes.google.signIns, 4);
}

TEST_F(FakePlatformTest, ScriptedAdViewsGiveTheirNotices) {
    struct Case {
        test::FakeRewardedAds::View view;
        std::vector<std::string> notices;
    };
    // The third view has the reward arrive after the close notice, so code that settles the matter
    // on closing would miss it.
    const Case cases[] = {
        {test::FakeRewardedAds::View::Rewarded, {"rewarded", "closed"}},
        {test::FakeRewardedAds::View::NotRewarded, {"closed"}},
        {test::FakeRewardedAds::View::RewardedAfterClose, {"closed", "rewarded"}},
    };
    RewardedAds& ads = Platform::Ads();
    std::vector<std::string> notices;
    ads.OnRewarded([&](const AdReward&) { notices.push_back("rewarded"); });
    ads.OnClosed([&] { notices.push_back("closed"); });
    ads.OnFailedToLoad([&](const std::string& m) { notices.push_back("failed " + m); });
    ads.Initialize("app");
    for (const Case& c : cases) {
        notices.clear();
        fakes.ads.ScriptView(c.view);
        ads.Load({{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}}, "unit/1");
        // This poll completes the load. Without it Show would have no ad to present, and the
        // notices expected after the second poll would not come.
        Platform::Poll();
        ads.Show();
        EXPECT_TRUE(notices.empty());
        Platform::Poll();
        EXPECT_EQ(notices, c.notices);
    }

    notices.clear();
    // The load fails, so the Show that follows must do nothing: shows stays at the three scripted
    // views.
    fakes.ads.ScriptLoad("no fill");
    ads.Load({}, "unit/1");
    Platform::Poll();
    ads.Show();
    Platform::Poll();
    EXPECT_THAT(notices, ElementsAre("failed no fill"));
    EXPECT_EQ(fakes.ads.shows, 3);
    // The first request must carry the list of test devices unchanged and in order.
    EXPECT_THAT(fakes.ads.requests[0].testDevices,
                ElementsAre("SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"));
}

TEST_F(FakePlatformTest, PushTokenMessagesAndTopicsGoThroughTheRegistry) {
    PushClient& push = Platform::Push();
    std::vector<std::string> seen;
    fakes.push.availability = PushAvailability::Unavailable;
    push.CheckAvailability([&](PushAvailability s) { seen.push_back("status " + std::to_string(int(s))); });
    ListenerId first = push.OnTokenReceived([&](const std::string& t) { seen.push_back("first " + t); });
    push.OnMessageReceived([&](const PushMessage& m) { seen.push_back("message " + m.body); });
    fakes.push.SendToken("tok");
    fakes.push.SendMessage({"sender", "1", "title", "body", {}});
    EXPECT_TRUE(seen.empty());
    Platform::Poll();
    // The 1 is the enum value of Unavailable cast to int, so renumbering the enum changes this
    // text.
    EXPECT_THAT(seen, ElementsAre("status 1", "first tok", "message body"));

    // A listener added later still learns the token; a removed one hears nothing more.
    seen.clear();
    push.RemoveListener(first);
    push.OnTokenReceived([&](const std::string& t) { seen.push_back("second " + t); });
    Platform::Poll();
    EXPECT_THAT(seen, ElementsAre("second tok"));

    push.Subscribe(kTopicAds);
    push.Unsubscribe(kTopicAds);
    push.Subscribe(kTopicNightPush);
    // The fake logs each call with its sign, including the pair that cancels out, whereas Topics
    // holds only what is left.
    EXPECT_THAT(fakes.push.topicCalls, ElementsAre("+/topics/ads", "-/topics/ads", "+/topics/nightpush"));
    EXPECT_EQ(push.Topics(), std::set<std::string>{"/topics/nightpush"});
}

TEST_F(FakePlatformTest, AnalyticsNoticesFollowTheScript) {
    std::vector<std::string> seen;
    AnalyticsConfig config;
    config.callbacks.eventSucceeded = [&](const AnalyticsNotice& n) { seen.push_back("ok " + n.eventToken); };
    config.callbacks.eventFailed = [&](const AnalyticsNotice& n) {
        seen.push_back("failed " + n.eventToken + (n.willRetry ? " retry" : ""));
    };
    config.callbacks.attributionChanged = [&](const AnalyticsAttribution& a) {
        seen.push_back("attr " + a.network);
    };
    config.callbacks.deferredDeeplink = [&](const std::optional<std::string>& url) {
        seen.push_back("link " + url.value_or("none"));
    };
    // Sent before Start, so it must be dropped: only two events are counted as tracked at the end.
    Platform::Attribution().Track({"before", std::nullopt});
    Platform::Attribution().Start(config);
    // Scripts are used in the order of the events: aaa111 succeeds, bbb222 fails. The second
    // argument arrives as willRetry and adds " retry" to the text.
    fakes.analytics.ScriptEvent(true);
    fakes.analytics.ScriptEvent(false, true);
    Platform::Attribution().Track({"aaa111", AnalyticsRevenue{600, "JPY"}});
    Platform::Attribution().Track({"bbb222", std::nullopt});
    fakes.analytics.SendAttribution({"tracker", "organic", "", "", "", ""});
    fakes.analytics.SendDeeplink(std::nullopt);
    Platform::Poll();
    EXPECT_THAT(seen, ElementsAre("ok aaa111", "failed bbb222 retry", "attr organic", "link none"));
    ASSERT_EQ(fakes.analytics.tracked.size(), 2u);
    EXPECT_EQ(fakes.analytics.tracked[0].revenue, (AnalyticsRevenue{600, "JPY"}));
}

TEST_F(FakePlatformTest, WebViewAndNotificationsAreRecorded) {
    std::vector<std::string> messages;
    auto page = Platform::WebViews().Open("https://example.org/terms", {0, 0, 0, 80},
                                          [&](const std::string& m) { messages.push_back(m); });
    page->SetVisible(true);
    // The index picks the page by order of opening; 0 is the one just opened.
    fakes.webView.SendMessage(0, "loaded");
    Platform::Poll();
    EXPECT_THAT(messages, ElementsAre("loaded"));
    ASSERT_EQ(fakes.webView.openings.size(), 1u);
    EXPECT_EQ(fakes.webView.openings[0]->margins, (WebViewMargins{0, 0, 0, 80}));
    EXPECT_TRUE(fakes.webView.openings[0]->visible);
    EXPECT_EQ(fakes.webView.OpenPages(), 1);

    // Queued while the page is open but delivered after it has closed. The poll must drop it,
    // since its receiver has gone.
    fakes.webView.SendMessage(0, "late");
    page.reset();
    Platform::Poll();
    EXPECT_THAT(messages, ElementsAre("loaded"));
    EXPECT_EQ(fakes.webView.OpenPages(), 0);

    LocalNotification notification;
    notification.id = 1;
    notification.delaySeconds = 60;
    Platform::Notifications().Schedule(notification);
    // Cancelling is counted and also clears the notification scheduled just before.
    Platform::Notifications().CancelAll();
    Platform::Community().Open();
    EXPECT_EQ(fakes.notifications.cancelAlls, 1);
    EXPECT_TRUE(fakes.notifications.scheduled.empty());
    EXPECT_EQ(fakes.community.openings, 1);
}

// ---- Dispatch ----

TEST(DispatchTest, AThrowingCallbackStaysInsideThePoll) {
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.Post([&] { ran.push_back(1); });
    // The exception must be caught for each callback on its own: the one after it still runs,
    // which is why 3 follows 1.
    queue.Post([] { throw std::runtime_error("boom"); });
    queue.Post([&] {
        ran.push_back(3);
        queue.Post([&] { ran.push_back(4); });  // posted while draining: next poll
    });
    EXPECT_NO_THROW(queue.Drain());
    EXPECT_THAT(ran, ElementsAre(1, 3));
    queue.Drain();
    // The callback posted while draining ran only in the second drain. Running it in the first
    // would let a callback that posts itself keep a poll from ending.
    EXPECT_THAT(ran, ElementsAre(1, 3, 4));
}

TEST(DispatchTest, ListenersRemovedDuringAnEmitAreNotCalled) {
    Signal<int> signal;
    std::vector<std::string> calls;
    // Captured by reference because the id is known only after the second Add returns, later than
    // the lambda that uses it.
    ListenerId second = 0;
    // Changes the listener list while it is being called: a removed listener is skipped at once,
    // an added one waits for the next emit. In the second emit "added" appears once, although the
    // first listener adds another during that same emit.
    signal.Add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        signal.Remove(second);
        signal.Add([&](int) { calls.push_back("added"); });
    });
    second = signal.Add([&](int) { calls.push_back("second"); });
    signal.Emit("test", 5);
    EXPECT_THAT(calls, ElementsAre("first 5"));
    calls.clear();
    signal.Emit("test", 6);
    EXPECT_THAT(calls, ElementsAre("first 6", "added"));
}

}  // namespace
}  // namespace volix::platform

namespace volix::platform {
namespace {

// ---- Inside the engine ----

class PlatformInEngineTest : public test::EngineTest {
protected:
    // Clears the registry while the engine in the base class is still alive.
    ~PlatformInEngineTest() override { Platform::Reset(); }
};

TEST_F(PlatformInEngineTest, DesktopWebViewOpensOnlyWebAddressesInTheBrowser) {
    DesktopWebView view;
    std::vector<std::string> messages;
    auto page = view.Open("https://example.org/lounge", {0, 0, 0, 80},
                          [&](const std::string& m) { messages.push_back(m); });
    EXPECT_EQ(page->Url(), "https://example.org/lounge");
    page->SetVisible(true);
    EXPECT_TRUE(page->Visible());

    // A refused address still returns without calling back; the complaint comes with the poll, and
    // the device's list of opened addresses gains nothing.
    auto refused = view.Open("file:///etc/passwd", {}, [&](const std::string& m) { messages.push_back(m); });
    view.Poll();
    EXPECT_THAT(GetEngine().GetDevice().OpenedUrls(), ElementsAre("https://example.org/lounge"));
    EXPECT_THAT(messages, ElementsAre(HasSubstr("not a web address")));

    // A message for a page closed in the meantime goes nowhere.
    messages.clear();
    auto closedEarly =
        view.Open("javascript:alert(1)", {}, [&](const std::string& m) { messages.push_back(m); });
    // Closes the page between the refusal and the poll, which is when its message would have been
    // delivered.
    closedEarly.reset();
    view.Poll();
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlatformInEngineTest, WithoutADataFolderStandInsKeepStateForTheRunOnly) {
    // A second engine beside the one from the fixture. The assertion after it shows that the
    // registry now follows this engine and its empty folder.
    engine::Engine bare;  // no data folder
    ASSERT_TRUE(Platform::DataFolder().empty());
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i) {
        Platform::Google().SignIn([&](const SignInResult& r) { ids.push_back(r.id); });
        Platform::Twitter().LogIn([&](const SignInResult& r) { ids.push_back(r.id); });
        // The frame must belong to the bare engine, as that is the one polling now.
        test::StepFrames(bare, 1);
    }
    ASSERT_EQ(ids.size(), 4u);
    // Each pass adds a Google id and then a Twitter id, so 0 and 2 are from one service, 1 and 3
    // from the other.
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(ids[1], ids[3]);
    Platform::Push().Subscribe(kTopicPush);
    Platform::Notifications().Schedule(LocalNotification{});
    EXPECT_EQ(Platform::Notifications().Scheduled().size(), 1u);
    // An empty folder joined with a name would give a relative path; this makes sure no such
    // folder appears in the working directory.
    EXPECT_FALSE(std::filesystem::exists("platform"));
    EXPECT_FALSE(engine::LogContains(engine::LogLevel::Warning, "cannot store"));
}

TEST_F(PlatformInEngineTest, NoticesArriveInTheEnginesFrame) {
    test::ScopedFakePlatform fakes;
    int calls = 0;
    Platform::Google().SignIn([&](const SignInResult&) { ++calls; });
    Platform::Ads().OnClosed([&] { ++calls; });
    Platform::Ads().Load({}, "unit");
    EXPECT_EQ(calls, 0);
    // One frame delivers the sign-in notice and also completes the ad load, without which Show
    // would have nothing to present.
    StepFrames(1);
    Platform::Ads().Show();
    // Show by itself does not notify; the close notice comes with the next frame and makes it 2.
    EXPECT_EQ(calls, 1);
    StepFrames(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(PlatformInEngineTest, StandInsKeepTheirStateInTheRunningEnginesDataFolder) {
    // Steps the fixture's own engine, so an id comes back only while the registry is polled by
    // that engine.
    auto signIn = [this] {
        std::string id;
        Platform::Google().SignIn([&](const SignInResult& r) { id = r.id; });
        StepFrames(1);
        return id;
    };
    std::string id = signIn();
    EXPECT_EQ(Read(StandInFolder(DataDir()) / "google_account_id"), id + "\n");

    RestartEngine();
    EXPECT_EQ(signIn(), id);

    // Another engine on another folder gets stand-ins of its own; polling moves with it.
    test::TempDir otherFolder;
    {
        engine::Engine other(test::HeadlessOptions(otherFolder.Path()));
        std::string otherId;
        Platform::Google().SignIn([&](const SignInResult& r) { otherId = r.id; });
        test::StepFrames(other, 1);
        EXPECT_NE(otherId, "");
        EXPECT_NE(otherId, id);
    }
    // With the other engine gone, both polling and the data folder are back with the first, which
    // finds its old id.
    EXPECT_EQ(signIn(), id);
}

}  // namespace
}  // namespace volix::platform
