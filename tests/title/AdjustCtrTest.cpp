/*
 * Tests which purchases become attribution events, with what token and revenue, and what gets
 * logged about them. The first fixture runs the tracker alone on a fake platform; the second buys
 * through a local server and the data manager, so the whole path to the fake service is covered.
 * Expected tokens are looked up in the settings by key, so the tests hold whatever values are
 * configured there.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/Define.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "support/FakePlatform.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "title/AdjustCtr.h"

namespace volix {
namespace {

class AdjustCtrTest : public test::EngineTest {
protected:
    std::string TokenOf(const std::string& key) {
        return GetEngine().GetSettings().Values()["analytics_event_tokens"][key].get<std::string>();
    }
    void Start() {
        GetEngine().CreateObject("Adjust").Add<AdjustCtr>();
        StepFrames(2);
    }

    // Stands in for the platform's services and records the configuration and events handed to
    // analytics, which the tests then read.
    test::ScopedFakePlatform fakes;
};

TEST_F(AdjustCtrTest, StoreCatalogueByCurrencyIdAndLanguage) {
    // One row is an item and what it should report. Several ids may share a key, as the ones
    // marked carrier and gold do.
    struct Case {
        int id;
        const char* key;  // empty: nothing tracked
        double krw;       // 0: no revenue
        double jpy;
    } cases[] = {
        {4110114, "4110114", 1200, 120},
        {4110115, "4110115", 3900, 360},
        {4110116, "4110116", 5900, 600},
        {4110117, "4110117", 11000, 1190},
        {4110130, "4110130", 37000, 3580},
        {4110131, "4110131", 65000, 6000},
        {4320501, "4320501", 3900, 360},
        {4320502, "4320502", 2500, 240},
        {4320503, "4320503", 1200, 120},
        {4110108, "carrier", 0, 0},
        {4110110, "carrier", 0, 0},
        {4110112, "carrier", 0, 0},
        {4110124, "gold", 0, 0},
        {4110128, "gold", 0, 0},
        {4320401, "4320401", 0, 0},
        {4110123, "", 0, 0},
        {4110129, "", 0, 0},
        {4110113, "", 0, 0},
        {4310101, "", 0, 0},
    };
    for (const Case& c : cases) {
        for (const char* language : {"Korean", "Japanese", "English"}) {
            std::optional<platform::AnalyticsEvent> event = AdjustCtr::StoreEvent(c.id, language);
            // With no key there must be no event in any language, and the checks below would have
            // nothing to read.
            if (*c.key == '\0') {
                EXPECT_FALSE(event) << c.id;
                continue;
            }
            // An assertion that stops the test, because the event is dereferenced next.
            ASSERT_TRUE(event) << c.id;
            EXPECT_EQ(event->token, TokenOf(c.key)) << c.id;
            if (c.krw == 0) {
                EXPECT_FALSE(event->revenue) << c.id;
                continue;
            }
            // Only Japanese is priced in yen; English falls to won like Korean. So 4110114 is 120
            // JPY in Japanese and 1200 KRW in the other two.
            const bool japanese = std::string(language) == "Japanese";
            EXPECT_EQ(event->revenue,
                      (platform::AnalyticsRevenue{japanese ? c.jpy : c.krw, japanese ? "JPY" : "KRW"}))
                << c.id << " " << language;
        }
    }
}

TEST_F(AdjustCtrTest, EveryCatalogueEntryHasItsOwnToken) {
    std::set<std::string> tokens;
    // Of the ids expected to share the carrier token only 4110108 is listed, since a second one
    // would add nothing to the set.
    for (int id : {4110114, 4110115, 4110116, 4110117, 4110130, 4110131, 4320501, 4320502, 4320503, 4110108,
                   4110125, 4320401}) {
        tokens.insert(AdjustCtr::StoreEvent(id, "Korean")->token);
    }
    for (int id : {4310101, 4310102, 4310103, 4310104, 4310201, 4310202, 4310203, 4310204}) {
        tokens.insert(AdjustCtr::PlayItemEvent(id)->token);
    }
    // An empty token is taken out, so it cannot pass for a real one. Twelve store ids and eight
    // play items then give 20 only if each token is filled in and different.
    tokens.erase("");
    EXPECT_EQ(tokens.size(), 20u);
}

TEST_F(AdjustCtrTest, StartsInProductionAndTracksPurchasesOncePerUnit) {
    Start();
    ASSERT_TRUE(fakes.analytics.config);
    EXPECT_EQ(fakes.analytics.config->appToken, GetEngine().GetSettings().GetString("analytics_app_token"));
    EXPECT_EQ(fakes.analytics.config->environment, platform::AnalyticsEnvironment::Production);
    EXPECT_EQ(fakes.analytics.config->logLevel, platform::AnalyticsLogLevel::Info);

    // The language is changed between two purchases of the same item to show that the currency
    // follows the language at the time of each purchase.
    GetEngine().GetDevice().SetSystemLanguage("Japanese");
    AdjustCtr::TrackStorePurchase(4110116);
    GetEngine().GetDevice().SetSystemLanguage("Korean");
    AdjustCtr::TrackStorePurchase(4110116);
    AdjustCtr::TrackStorePurchase(4110110);
    AdjustCtr::TrackStorePurchase(4110112);
    AdjustCtr::TrackPlayItemPurchase(4310203, 2);
    AdjustCtr::TrackPlayItemPurchase(4310205, 1);
    AdjustCtr::TrackStorePurchase(4110101);

    const std::vector<platform::AnalyticsEvent>& tracked = fakes.analytics.tracked;
    // Two purchases of 4110116, two carrier items and two units of 4310203 make six; 4310205 and
    // 4110101 add nothing. The assertion also guards the indexes below.
    ASSERT_EQ(tracked.size(), 6u);
    EXPECT_EQ(tracked[0].revenue, (platform::AnalyticsRevenue{600, "JPY"}));
    EXPECT_EQ(tracked[1].revenue, (platform::AnalyticsRevenue{5900, "KRW"}));
    EXPECT_EQ(tracked[2], tracked[3]);
    EXPECT_EQ(tracked[2].token, TokenOf("carrier"));
    EXPECT_FALSE(tracked[2].revenue);
    EXPECT_EQ(tracked[4].token, TokenOf("4310203"));
    // A purchase of two units is sent as two equal events, not as one event with a count.
    EXPECT_EQ(tracked[5], tracked[4]);
}

TEST_F(AdjustCtrTest, NoticesAreLoggedWithoutAnyToken) {
    Start();
    // The script covers one event: the first purchase is reported as failed with a retry, the
    // second as tracked.
    fakes.analytics.ScriptEvent(false, true);
    AdjustCtr::TrackStorePurchase(4110114);
    AdjustCtr::TrackPlayItemPurchase(4310101, 1);
    fakes.analytics.SendAttribution({"tracker", "network", "campaign", "adgroup", "creative", "label"});
    fakes.analytics.SendDeeplink(std::nullopt);
    StepFrames(2);
    EXPECT_TRUE(engine::LogContains("Session tracked successfully!"));
    EXPECT_TRUE(engine::LogContains("Event tracking failed!"));
    EXPECT_TRUE(engine::LogContains("WillRetry: true"));
    EXPECT_TRUE(engine::LogContains("Event tracked successfully!"));
    EXPECT_TRUE(engine::LogContains("Attribution changed!"));
    EXPECT_TRUE(engine::LogContains("Network: network"));
    EXPECT_TRUE(engine::LogContains("Deeplink URL is null!"));
    const nlohmann::json& values = GetEngine().GetSettings().Values();
    EXPECT_FALSE(engine::LogContains(values["analytics_app_token"].get<std::string>()));
    for (const auto& [key, token] : values["analytics_event_tokens"].items()) {
        // The message names the settings key, so a failure does not print the token itself.
        EXPECT_FALSE(engine::LogContains(token.get<std::string>())) << key;
    }
}

// The game as the program puts it together: a play item bought from the server is reported
// through the data manager's tracker to the attribution service.
class PlayItemTrackingTest : public test::SceneTest {
protected:
    // The order matters: the addresses go into the settings before Define reads them, and the game
    // server's address is taken from Define after that. The save and the player in memory are
    // built from the same values, so server and client start out agreeing.
    PlayItemTrackingTest() {
        test::SaveFolder::MakeSave(saves.Active(), test::SaveFolder::Player(7, 1000));
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        Define::Ins().serverPath = Define::Ins().GameServerUrl();
        GameDataManager& data = GameDataManager::Ins();
        data.PlayerInfo = std::make_shared<p_info>(test::SaveFolder::Player(7, 1000));
        Run(data.CoServerInfoRequest(nullptr));
        Run(data.GetInitRefData(std::function<void()>{}));
        AdjustCtr::StartService();  // as the title scene starts it
    }
    // Runs a routine to its end within StepFramesUntil's default 600 frames. A failed assertion
    // returns from this method only, so the caller still goes on.
    void Run(engine::Routine routine) {
        auto handle = GameDataManager::Ins().StartRoutine(std::move(routine));
        ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return handle.IsDone(); }));
    }

    // Declared before the server, whose options take the folder's path; members are built in this
    // order and destroyed in reverse, so the folder outlives the server.
    test::SaveFolder saves;
    test::LocalServerFixture server{[this](localserver::ServerOptions& o) { o.savesDir = saves.Path(); }};
    test::ScopedFakePlatform fakes;
};

TEST_F(PlayItemTrackingTest, ThreeBoughtShufflesAreThreeEvents) {
    constexpr int kShuffle = 4310102;
    // Starts at 0, so a callback that is never called fails the check for 1.
    int rt = 0;
    Run(GameDataManager::Ins().CoItemBuy(kShuffle, 0, 3, [&rt](int code) { rt = code; }));
    ASSERT_EQ(rt, 1);
    const auto event = AdjustCtr::PlayItemEvent(kShuffle);
    ASSERT_TRUE(event);
    // The comparison covers the whole list, so an extra event fails as surely as a missing one.
    EXPECT_EQ(fakes.analytics.tracked, std::vector<platform::AnalyticsEvent>(3, *event));
}

}  // namespace
}  // namespace volix
