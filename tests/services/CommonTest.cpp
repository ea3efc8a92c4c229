#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/Define.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "services/Common.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"
#include "support/WebSteps.h"
#include "ui/Widget.h"

namespace volix {
namespace {

class Listener : public engine::Component {
public:
    int lightLoadingHidden = 0;
    void OnEvent(EVENT_TYPE, engine::Component*, const EventParams&) { ++lightLoadingHidden; }
};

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
        ASSERT_TRUE(server_.Start());
        Common::Hooks() = {};
        Common::Hooks().setServerInfo = [this](std::shared_ptr<b_server_info> info) {
            serverInfo = std::move(info);
        };
        Common::Hooks().popupShown = [this] { return !popups.empty(); };
        Common::Hooks().showMessagePopup = [this](const std::string& text) { popups.push_back(text); };
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
        LoadScene("MainScene");
        Define::Ins().serverPath = server_.Url("/");
        listener = &GetEngine().CreateObject("listener").Add<Listener>();
        EventManager::Ins().AddListener(EVENT_TYPE::LIGHT_LOADING_INACTIVE, OnEvent::Of(*listener));
    }
    void TearDown() override {
        test::EngineTest::TearDown();
        Common::Hooks() = {};
        server_.Stop();
        platform::Platform::Reset();
    }
    bool Run(engine::Routine routine) {
        auto handle = Common::Ins().StartRoutine(std::move(routine));
        return test::StepFramesUntil(GetEngine(), [&] {
            platform::Platform::Poll();
            return handle.IsDone();
        });
    }
    void GoOffline() { Define::Ins().serverPath = refusing_.Url("/"); }

    test::LoopbackServer server_;
    test::RefusingPort refusing_;
    std::atomic<int> requests{0};
    std::string body = ServerInfoBody({{"1.0.0", 1}});
    std::shared_ptr<b_server_info> serverInfo;
    std::vector<std::string> popups;
    Listener* listener = nullptr;
};

TEST_F(NetworkCheck, TitleSceneCountsAsOnlineWithoutARequest) {
    LoadScene("StartScene");
    GoOffline();
    ASSERT_TRUE(Run(Common::Ins().VerifyNetworkStateAndServerState()));
    EXPECT_TRUE(Common::Ins().isConnectNetwork);
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(popups.empty());
}

TEST_F(NetworkCheck, OnlineRefreshKeepsTheLastRowsFourFields) {
    body = ServerInfoBody({{"1.0.0", 1}, {"1.2.3", 0}});
    ASSERT_TRUE(Run(Common::Ins().VerifyNetworkStateAndServerState()));
    EXPECT_TRUE(Common::Ins().isConnectNetwork);
    ASSERT_NE(serverInfo, nullptr);
    EXPECT_EQ(serverInfo->_client_key(), "1.2.3");
    EXPECT_EQ(serverInfo->_client_state(), 0);
    EXPECT_EQ(serverInfo->_maintenance_finish_time().ToString(), "2026-01-02 05:30:00");
    EXPECT_EQ(serverInfo->_sqlite_ver(), 0);  // only the title scene's request fills the rest
    EXPECT_TRUE(popups.empty());
}

TEST_F(NetworkCheck, BadReplyIsOnlineAndKeepsTheEarlierInformation) {
    body = "%%% not base64";
    ASSERT_TRUE(Run(Common::Ins().VerifyNetworkStateAndServerState()));
    EXPECT_TRUE(Common::Ins().isConnectNetwork);
    EXPECT_EQ(serverInfo, nullptr);
    EXPECT_TRUE(engine::LogContains(engine::LogLevel::Error, "network check"));
}

TEST_F(NetworkCheck, OfflineShowsOnePopupPollsAgainWaitsThenHidesTheLightLoading) {
    GoOffline();
    const double start = GetEngine().GetTime().time;
    ASSERT_TRUE(Run(Common::Ins().VerifyNetworkStateAndServerState()));
    EXPECT_FALSE(Common::Ins().isConnectNetwork);
    EXPECT_EQ(popups, std::vector<std::string>{Message::Ins().NETWORK_NOT_AVAILABLE});
    EXPECT_GE(GetEngine().GetTime().time - start, 1.0);
    EXPECT_EQ(listener->lightLoadingHidden, 1);
}

TEST_F(NetworkCheck, OfflineBehindAnotherPopupHidesTheLightLoadingAtOnce) {
    GoOffline();
    popups.push_back("another screen's popup");
    const double start = GetEngine().GetTime().time;
    ASSERT_TRUE(Run(Common::Ins().VerifyNetworkStateAndServerState()));
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_LT(GetEngine().GetTime().time - start, 1.0);
    EXPECT_EQ(listener->lightLoadingHidden, 1);
}

TEST(ScreenFit, TallScreensFitTheWidth) {
    const struct {
        int w, h;
        bool fitWidth;
    } cases[] = {{1080, 1920, true}, {1536, 2048, false}, {1000, 1700, true}, {1000, 1699, false}};
    for (const auto& c : cases) {
        const auto fit = Common::ScreenFitFor(c.w, c.h);
        EXPECT_EQ(fit.fitWidth, c.fitWidth) << c.w << "x" << c.h;
        EXPECT_EQ(fit.fitHeight, !c.fitWidth);
    }
}

class ScreenFitRoot : public test::EngineTest {};

TEST_F(ScreenFitRoot, TheRootFollowsTheScreenShape) {
    engine::GameObject& root = GetEngine().CreateObject("UI Root");
    auto& uiRoot = root.Add<ui::UIRoot>();
    const struct {
        int w, h;
        bool fitWidth;
    } cases[] = {{1080, 1920, true}, {1536, 2048, false}};
    for (const auto& c : cases) {
        GetEngine().GetScreen().width = c.w;
        GetEngine().GetScreen().height = c.h;
        Common::SetScreenResolutionConvertScale(root);
        EXPECT_EQ(uiRoot.fitWidth, c.fitWidth) << c.w << "x" << c.h;
        EXPECT_EQ(uiRoot.fitHeight, !c.fitWidth) << c.w << "x" << c.h;
    }
    engine::GameObject& plain = GetEngine().CreateObject("NotARoot");
    Common::SetScreenResolutionConvertScale(plain);  // no root: nothing to do, no crash
}

}  // namespace
}  // namespace volix
