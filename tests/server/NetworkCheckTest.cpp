/*
 * Drives GameDataManager's network check against a loopback HTTP server and looks at what it
 * leaves behind: the connection flag, the server record, the popups and the event that hides the
 * light loading. The fixture answers requests with `body`, loads the main scene and installs fake
 * popups that stay open. A test then changes the body, the scene or the address and steps frames
 * until the check's handle is done. Those changes come before the check starts, because the
 * handler reads `body` while the frames are being stepped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "core/Define.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

// Counts calls without looking at the event type. SetUp registers it for LIGHT_LOADING_INACTIVE
// alone, so the count stands for that event.
class Listener : public engine::Component {
public:
    int lightLoadingHidden = 0;
    void OnEvent(EVENT_TYPE, engine::Component*, const EventParams&) { ++lightLoadingHidden; }
};

// Encodes a reply with one `b_server_info` object per row, in the order given, so a test can tell
// which row was taken. The array comes into being with the first push: with no rows the document
// stays null, which is why the test for an empty table writes its JSON by hand.
std::string ServerInfoBody(const std::vector<std::pair<std::string, int>>& rows) {
    nlohmann::json doc;
    for (const auto& [key, state] : rows)
        doc["b_server_info"].push_back({{"client_key", key},
                                        {"client_state", state},
                                        {"sqlite_ver", 3},
                                        {"maintenance_start_time", "2026-01-02 03:00:00"},
                                        {"maintenance_finish_time", "2026-01-02 05:30:00"},
                                        {"server_path", ""}});
    return Base64Encode(doc.dump());
}

class NetworkCheck : public test::EngineTest {
protected:
    void SetUp() override {
        engine::SetLogEcho(false);
        server_.Http().Get("/page/Init/GetServerInfo.aspx",
                           [this](const httplib::Request&, httplib::Response& res) {
                               ++requests;
                               res.set_content(body, "text/plain");
                           });
        // The route has to be in place before the server starts to answer.
        ASSERT_TRUE(server_.Start());
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
        // The title scene is answered without a request, so the tests start in another scene and
        // load StartScene only where they need it.
        LoadScene("MainScene");
        manager = &GameDataManager::Ins();
        popups = std::make_shared<test::FakePopups>();
        popups->keepOpen = true;
        manager->popups = popups;
        Define::Ins().serverPath = server_.Url("/");
        listener = &GetEngine().CreateObject("listener").Add<Listener>();
        EventManager::Ins().AddListener(EVENT_TYPE::LIGHT_LOADING_INACTIVE, OnEvent::Of(*listener));
    }
    // The server goes on running while the base class tears the engine down, and stops before the
    // members its handler uses, `body` and `requests`, are destroyed.
    void TearDown() override {
        test::EngineTest::TearDown();
        server_.Stop();
        platform::Platform::Reset();
    }
    // Polls the platform on each step before asking the handle. The result tells whether the check
    // finished within the stepping limit, so tests assert it before they read any state.
    bool RunCheck() {
        const auto handle = manager->StartNetworkCheck();
        return test::StepFramesUntil(GetEngine(), [&] {
            platform::Platform::Poll();
            return handle.IsDone();
        });
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : popups->shown) texts.push_back(shown.text);
        return texts;
    }
    // Changes the address only; the loopback server keeps running.
    void GoOffline() { Define::Ins().serverPath = refusing_.Url("/"); }

    test::LoopbackServer server_;
    test::RefusingPort refusing_;
    std::atomic<int> requests{0};
    std::string body = ServerInfoBody({{"1.0.0", 1}});
    GameDataManager* manager = nullptr;
    std::shared_ptr<test::FakePopups> popups;
    Listener* listener = nullptr;
};

// The address refuses connections, so a check that did send a request could not come out online.
TEST_F(NetworkCheck, TitleSceneCountsAsOnlineWithoutARequest) {
    LoadScene("StartScene");
    GoOffline();
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(Common::Ins().isConnectNetwork);
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(popups->shown.empty());
}

TEST_F(NetworkCheck, OnlineRefreshKeepsTheLastRowsFourFields) {
    // Both rows are read in turn and the second overwrites the first: the record ends with "1.2.3"
    // and state 0, not "1.0.0" and 1.
    body = ServerInfoBody({{"1.0.0", 1}, {"1.2.3", 0}});
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(Common::Ins().isConnectNetwork);
    const auto& serverInfo = manager->ServerInfo;
    ASSERT_NE(serverInfo, nullptr);
    EXPECT_EQ(serverInfo->_client_key(), "1.2.3");
    EXPECT_EQ(serverInfo->_client_state(), 0);
    EXPECT_EQ(serverInfo->_maintenance_finish_time().ToString(), "2026-01-02 05:30:00");
    EXPECT_EQ(serverInfo->_sqlite_ver(), 0);  // only the title scene's request fills the rest
    EXPECT_TRUE(popups->shown.empty());
}

TEST_F(NetworkCheck, RefreshUpdatesTheFourFieldsInPlaceAndKeepsTheRest) {
    // The test keeps its own pointer to the record, so it can tell a refresh in place from a new
    // object with the same values.
    auto held = std::make_shared<b_server_info>();
    held->_sqlite_ver(7);
    held->_server_path("http://game.example/");
    held->_system_message1("점검 안내");
    held->_client_key("0.9.0");
    manager->ServerInfo = held;
    // The reply carries sqlite_ver 3, so the 7 that survives below shows the field is left alone
    // rather than copied.
    body = ServerInfoBody({{"1.2.3", 0}});
    ASSERT_TRUE(RunCheck());
    ASSERT_EQ(manager->ServerInfo, held) << "readers of the record see the refresh";
    EXPECT_EQ(held->_client_key(), "1.2.3");
    EXPECT_EQ(held->_client_state(), 0);
    EXPECT_EQ(held->_sqlite_ver(), 7);
    EXPECT_EQ(held->_server_path(), "http://game.example/");
    EXPECT_EQ(held->_system_message1(), "점검 안내");
}

TEST_F(NetworkCheck, BadReplyIsOnlineAndKeepsTheEarlierInformation) {
    for (const char* bad : {"%%% not base64", ""}) {
        body = bad;
        // The second entry only selects a case: it becomes valid base64 of a document whose table
        // has no rows. The loop thus covers text that cannot be decoded and a readable reply with
        // nothing to take.
        if (!*bad) body = Base64Encode(R"({"b_server_info":[]})");
        ASSERT_TRUE(RunCheck());
        EXPECT_TRUE(Common::Ins().isConnectNetwork);
        EXPECT_EQ(manager->ServerInfo, nullptr);
        EXPECT_TRUE(popups->shown.empty());
    }
    EXPECT_TRUE(engine::LogContains(engine::LogLevel::Error, "network check"));
}

// The fake popup stays open, so the later poll finds it there and adds no second one. At least one
// second of engine time passes before the check ends and the event fires once.
TEST_F(NetworkCheck, OfflineShowsOnePopupPollsAgainWaitsThenHidesTheLightLoading) {
    GoOffline();
    const double start = GetEngine().GetTime().time;
    ASSERT_TRUE(RunCheck());
    EXPECT_FALSE(Common::Ins().isConnectNetwork);
    EXPECT_EQ(Texts(), std::vector<std::string>{Message::Ins().NETWORK_NOT_AVAILABLE});
    EXPECT_GE(GetEngine().GetTime().time - start, 1.0);
    EXPECT_EQ(listener->lightLoadingHidden, 1);
}

TEST_F(NetworkCheck, OfflineBehindAnotherPopupHidesTheLightLoadingAtOnce) {
    GoOffline();
    // With a popup already open the check adds none of its own and skips the wait, yet the event
    // must still fire once.
    popups->open = true;  // another screen's popup
    const double start = GetEngine().GetTime().time;
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(popups->shown.empty());
    EXPECT_LT(GetEngine().GetTime().time - start, 1.0);
    EXPECT_EQ(listener->lightLoadingHidden, 1);
}

TEST_F(NetworkCheck, ASceneLoadEndsAWaitingCheckAndTheGateGoesOn) {
    GoOffline();
    popups->keepOpen = false;  // the player closes each popup: the check keeps polling
    // The gate needs a record that lets this client through: state 1 and a key made of the
    // client's three version parts joined by dots.
    manager->ServerInfo = std::make_shared<b_server_info>();
    manager->ServerInfo->_client_state(1);
    manager->ServerInfo->_client_key(Define::Ins().client_major_version + "." +
                                     Define::Ins().client_middle_version + "." +
                                     Define::Ins().client_minor_version);
    int gate = 0;
    auto handle = manager->StartRoutine(manager->CheckNetworkState([&gate](int r) { gate = r; }));
    StepSeconds(2.5);
    EXPECT_FALSE(handle.IsDone()) << "offline, the check is still polling";
    EXPECT_GE(popups->shown.size(), 2u);
    // The check would go on polling while offline; loading a scene is what ends it, and the
    // routine around it must then finish within the short limit of 10.
    LoadScene("StartScene");
    ASSERT_TRUE(test::StepFramesUntil(
        GetEngine(), [&] { return handle.IsDone(); }, 10));
    EXPECT_EQ(gate, 0) << "the gate's own tests passed";
}

}  // namespace
}  // namespace volix
