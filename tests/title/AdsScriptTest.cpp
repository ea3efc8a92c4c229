/*
 * Tests rewarded videos from the request to the grant, with fake ads and a local server whose
 * clock stands still. A view closes the store and, if rewarded, brings up a popup; closing that
 * popup leads to the grant, which is written to the player in memory and to the save. A component
 * listening on the event bus records the order of what is posted, and the tests use that record
 * both to wait and to compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Define.h"
#include "core/EventManager.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqliteQuery.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/FakePlatform.h"
#include "support/LocalServerFixture.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "title/AdsScript.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

using engine::GameObject;

// Writes down the bus events a view posts.
class EventTrace : public engine::Component {
public:
    // The sender and parameters are ignored; the type and the order of arrival are what the tests
    // compare.
    void OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) { posted.push_back(type); }
    std::vector<EVENT_TYPE> posted;
};

// Only these types are recorded, so the POPUP_MAN_CLOSE that BackKey posts does not appear in the
// expected lists.
constexpr EVENT_TYPE kWatched[] = {EVENT_TYPE::CLOSE_STORE_POPUP,    EVENT_TYPE::UPDATE_USER_INFO,
                                   EVENT_TYPE::REFRESH_FREE_GEM,     EVENT_TYPE::UPDATE_GEM_INFO,
                                   EVENT_TYPE::REFRESH_FREE_CARRIER, EVENT_TYPE::UPDATE_CARRIER_INFO};

// A player with a save on the device, the local server's clock at 12:00:00, fake ads.
class AdsScriptTest : public test::SceneTest {
protected:
    AdsScriptTest()
        : server([](localserver::ServerOptions& options) {
              // A fixed clock makes the saved times exact: the grants below are all stamped
              // 12:00:10, ten seconds after it.
              options.now = [] { return DateTime{2026, 3, 14, 12, 0, 0}; };
          }) {
        LoadScene("StartScene");
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        GameDataManager& data = GameDataManager::Ins();
        // The database has to be installed first, since the insert needs its p_info table.
        Run(LocalDatabaseAccess::Ins().InstallPDB());
        Exec(
            "INSERT INTO p_info (player_uid, gem, ads, ads_time, carrier, carrier_ads, carrier_ads_time) "
            "VALUES (7, 5, 10, '2026-01-01 00:00:00', 3, 10, '2026-01-01 00:00:00')");
        // The same values as the row just saved, so a test can check memory and save separately
        // against one starting point.
        auto player = std::make_shared<p_info>();
        player->_gem(5);
        player->_ads(10);
        player->_ads_time({2026, 1, 1, 0, 0, 0});
        player->_carrier(3);
        player->_carrier_ads(10);
        player->_carrier_ads_time({2026, 1, 1, 0, 0, 0});
        data.PlayerInfo = player;
        data.RefCurrency = NewRowList<r_currency>();
        // ShowReward needs a currency row for its kind. The amount of 1 is what the grants add:
        // gems go from 5 to 6 and carriers from 3 to 4.
        for (int id : {AdsScript::kFreeGem, AdsScript::kFreeCarrier}) {
            r_currency row;
            row._currency_id(id);
            row._amount(1);
            data.RefCurrency->push_back(row);
        }
        trace = &GetEngine().CreateObject("Trace").Add<EventTrace>();
        // The listeners are in place before Init, so nothing posted from then on is missed.
        for (EVENT_TYPE type : kWatched) EventManager::Ins().AddListener(type, ::volix::OnEvent::Of(*trace));
        ads().Init();
        StepFrames(1);  // the first video loads
    }

    static AdsScript& ads() { return AdsScript::Ins(); }
    p_info& player() { return *GameDataManager::Ins().PlayerInfo; }

    // Steps until the routine ends, for at most 1200 frames. A failure is recorded but does not
    // stop the constructor that called it.
    void Run(engine::Routine routine) {
        auto handle = GameDataManager::Ins().StartRoutine(std::move(routine));
        ASSERT_TRUE(test::StepFramesUntil(
            GetEngine(), [&] { return handle.IsDone(); }, 1200));
    }
    void Exec(const std::string& sql) { test::ExecSql(DataDir() / GameDataManager::PDB_NAME, sql); }
    // Reads straight from the database file, past the game's own copy. Columns are joined by
    // commas and a row ends in a semicolon, as in "6,9,2026-03-14 12:00:10,3;".
    std::string Saved(const std::string& columns) {
        return test::QuerySql(DataDir() / GameDataManager::PDB_NAME, "SELECT " + columns + " FROM p_info");
    }

    // Null when no popup is open, which the tests use as the sign that none was shown.
    GameObject* Shown() { return PopUpManager::Instance().GetPopupObject(); }
    void BackKey() { EventManager::Ins().PostNotification(EVENT_TYPE::POPUP_MAN_CLOSE, nullptr); }
    // Shows the video and steps past the close routine's pause.
    void Watch(int kind) {
        ads().ShowReward(kind);
        StepSeconds(0.3);
    }
    // A granted reward posts five events in all, two at the close of the video and three after the
    // popup closes. Waiting for four and stepping two more frames lets the last one arrive.
    void WaitForGrant() {
        ASSERT_TRUE(test::StepFramesUntil(
            GetEngine(), [&] { return trace->posted.size() >= 4; }, 1200));
        StepFrames(2);
    }

    test::ScopedFakePlatform fakes;
    test::LocalServerFixture server;
    // Points at a component that belongs to the engine's Trace object; the fixture does not own
    // it.
    EventTrace* trace = nullptr;
};

TEST_F(AdsScriptTest, InitStartsTheServiceOnceAndListsTheTestDevices) {
    AdsScript& first = ads();
    // The fixture has already called Init, so a count of one below shows that the second call
    // starts no service and asks for no video.
    first.Init();
    StepFrames(1);
    ASSERT_EQ(fakes.ads.initializedWith.size(), 1u);
    EXPECT_EQ(fakes.ads.initializedWith[0], GetEngine().GetSettings().GetString("ads_app_id"));
    ASSERT_EQ(fakes.ads.requests.size(), 1u);
    EXPECT_EQ(fakes.ads.requests[0].testDevices.size(), 2u);
    EXPECT_EQ(fakes.ads.loadedUnits[0], GetEngine().GetSettings().GetString("ads_unit_id"));
    // An empty scene is loaded to show that the instance outlives a change of scene.
    GetEngine().RegisterScene("Other", [](engine::Engine&) {});
    LoadScene("Other");
    EXPECT_EQ(&AdsScript::Ins(), &first);
    EXPECT_TRUE(ads().isAdsBannerSet);
}

TEST_F(AdsScriptTest, CloseWithoutTheRewardClosesTheStoreAndGrantsNothing) {
    ads().Init();  // a title scene made again: still one close routine per close
    fakes.ads.ScriptView(test::FakeRewardedAds::View::NotRewarded);
    Watch(AdsScript::kFreeGem);
    // The exact list matters: a second close routine left by the repeated Init would post the
    // event twice.
    EXPECT_EQ(trace->posted, (std::vector<EVENT_TYPE>{EVENT_TYPE::CLOSE_STORE_POPUP}));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(engine::LogContains("failed(canceled)"));
    EXPECT_EQ(player()._gem(), 5);
    // One request came from the fixture's Init and one from the close of this video.
    EXPECT_EQ(fakes.ads.requests.size(), 2u);  // the next video is on its way
}

TEST_F(AdsScriptTest, GemRewardClosedByTheBackKeyGrantsInMemoryAndInTheSave) {
    Watch(AdsScript::kFreeGem);
    ASSERT_NE(Shown(), nullptr);
    // Only these two have been posted while the popup is still open; the other three follow its
    // closing.
    EXPECT_EQ(trace->posted,
              (std::vector<EVENT_TYPE>{EVENT_TYPE::CLOSE_STORE_POPUP, EVENT_TYPE::UPDATE_USER_INFO}));
    BackKey();
    WaitForGrant();
    // One gem is added (5 to 6) and one view is used up (10 to 9). The carrier count in the saved
    // row stays 3.
    EXPECT_EQ(player()._gem(), 6);
    EXPECT_EQ(player()._ads(), 9);
    EXPECT_EQ(player()._ads_time(), (DateTime{2026, 3, 14, 12, 0, 10}));
    EXPECT_EQ(Saved("gem, ads, ads_time, carrier"), "6,9,2026-03-14 12:00:10,3;");
    EXPECT_EQ(trace->posted,
              (std::vector<EVENT_TYPE>{EVENT_TYPE::CLOSE_STORE_POPUP, EVENT_TYPE::UPDATE_USER_INFO,
                                       EVENT_TYPE::UPDATE_USER_INFO, EVENT_TYPE::REFRESH_FREE_GEM,
                                       EVENT_TYPE::UPDATE_GEM_INFO}));
}

TEST_F(AdsScriptTest, CarrierRewardLateNoticeStillCountsAndTheButtonGrants) {
    // The reward notice arrives after the video has closed, the reverse of the usual order, and
    // must still lead to a grant.
    fakes.ads.ScriptView(test::FakeRewardedAds::View::RewardedAfterClose);
    Watch(AdsScript::kFreeCarrier);
    ASSERT_NE(Shown(), nullptr);
    GameObject* go = Shown()->Find("Panel/GoButton");
    ASSERT_NE(go, nullptr);
    // The late notice's reward popup grows in once the grant is known.
    ASSERT_TRUE(test::StepFramesUntil(
        GetEngine(), [&] { return go->Parent()->LocalScale().x >= 1; }, 600));
    // Clicked only once the popup has reached full scale. This test closes it by its button, where
    // the gem test uses the back key.
    ASSERT_TRUE(Click(*go)) << LastClickFailure();
    WaitForGrant();
    EXPECT_EQ(player()._carrier(), 4);
    EXPECT_EQ(player()._carrier_ads(), 9);
    // The gem count at the end of the row is still 5, so the carrier reward touched only its own
    // columns.
    EXPECT_EQ(Saved("carrier, carrier_ads, carrier_ads_time, gem"), "4,9,2026-03-14 12:00:10,5;");
    EXPECT_EQ(trace->posted.back(), EVENT_TYPE::UPDATE_CARRIER_INFO);
}

TEST_F(AdsScriptTest, FailedSaveTakesTheGrantBackAndPostsNothing) {
    // Without the table the save cannot be written, while the player in memory is still there to
    // be changed and put back.
    Exec("DROP TABLE p_info");
    Watch(AdsScript::kFreeGem);
    BackKey();
    // The log line is the signal to wait for, because a failed save never reaches the four events
    // WaitForGrant needs.
    ASSERT_TRUE(test::StepFramesUntil(
        GetEngine(), [] { return engine::LogContains("reward not saved"); }, 1200));
    // Gives a stray event time to arrive before the list is compared.
    StepFrames(2);
    EXPECT_EQ(player()._gem(), 5);
    EXPECT_EQ(player()._ads(), 10);
    EXPECT_EQ(player()._ads_time(), (DateTime{2026, 1, 1, 0, 0, 0}));
    EXPECT_EQ(trace->posted,
              (std::vector<EVENT_TYPE>{EVENT_TYPE::CLOSE_STORE_POPUP, EVENT_TYPE::UPDATE_USER_INFO}));
}

TEST_F(AdsScriptTest, RewardPopupDroppedForAnOpenOneIsShownOnceThatCloses) {
    // An open message occupies the popup slot before the video is watched.
    ASSERT_TRUE(PopUpManager::Instance().displayPopupMessage("점검", nullptr));
    GameObject* message = Shown();
    Watch(AdsScript::kFreeGem);
    // The same object is still up after the video, so the reward popup neither replaced nor
    // covered it.
    EXPECT_EQ(Shown(), message);
    ASSERT_TRUE(Click(*message->Find("ConfirmButton"))) << LastClickFailure();
    // The reward popup is recognised by its object name, since a popup merely being open could
    // also be the old message.
    ASSERT_TRUE(test::StepFramesUntil(
        GetEngine(), [&] { return Shown() != nullptr && Shown()->Name() == "PF_PopupReward_Normal"; }, 120));
    BackKey();
    WaitForGrant();
    EXPECT_EQ(player()._gem(), 6);
}

TEST_F(AdsScriptTest, NoVideoOrNoCurrencyRowShowsNothing) {
    // With no rows left the video must not be shown at all, and the log names the id that was
    // looked up.
    GameDataManager::Ins().RefCurrency->clear();
    ads().ShowReward(AdsScript::kFreeGem);
    EXPECT_EQ(fakes.ads.shows, 0);
    EXPECT_TRUE(engine::LogContains("no currency row 4110113"));
    // Another kind only records itself.
    ads().ShowReward(4110999);
    // The kind is stored even though no video is shown for it.
    EXPECT_EQ(ads().sceneIndex, 4110999);
    EXPECT_EQ(fakes.ads.shows, 0);
    // Makes the next load fail with this reason, which should then turn up in the log.
    fakes.ads.ScriptLoad("no fill");
    ads().RewardAdsLoading();
    StepFrames(2);
    EXPECT_TRUE(engine::LogContains("AD Load Fail     no fill"));
    // One request from the fixture, one from the call above and one after the failure make at
    // least three.
    EXPECT_GE(fakes.ads.requests.size(), 3u);  // failed, then asked again at once
}

}  // namespace
}  // namespace volix
