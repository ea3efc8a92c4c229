/*
 * Runs the launch requests of the manager against a real server in the same process and checks the
 * launch gate, the maintenance stop and the server time. The constructor points the settings at
 * that server before the manager is made, and each test steps frames until its result or a popup
 * appears.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/Define.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "support/LocalServerFixture.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

// The client's own requests against the in-process local server, not a stub.
class LocalServerLinkTest : public test::EngineTest {
protected:
    LocalServerLinkTest() {
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        LoadScene("StartScene");
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
        auto settings = nlohmann::json::parse(in);
        // Members are initialised before the constructor body, so the server already has its
        // address here. The rest of the settings stay as the project's config file has them.
        settings[kSettingServerUrl] = server.Server().BaseUrl();
        settings[kSettingContentUrl] = server.Server().BaseUrl();
        EXPECT_TRUE(Define::Ins().ApplySettings(settings));
        manager = &GameDataManager::Ins();
        popups = std::make_shared<test::FakePopups>();
        manager->popups = popups;
    }

    // The clock is fixed, so the server time test can compare to the exact second.
    test::LocalServerFixture server{
        [](localserver::ServerOptions& o) { o.now = [] { return DateTime{2026, 12, 27, 9, 8, 7}; }; }};
    GameDataManager* manager = nullptr;
    std::shared_ptr<test::FakePopups> popups;
};

TEST_F(LocalServerLinkTest, ServerInformationPassesTheLaunchGateWithTheBuiltContentVersion) {
    bool finished = false;
    manager->StartRoutine(manager->CoServerInfoRequest([&] { finished = true; }));
    // Waiting for a popup too means a refused launch ends the loop and fails at the assert below.
    test::StepFramesUntil(GetEngine(), [&] { return finished || !popups->shown.empty(); });
    ASSERT_TRUE(finished) << "the gate let the launch go on";
    ASSERT_TRUE(manager->ServerInfo);
    EXPECT_EQ(manager->ServerInfo->_client_state(), 1);
    EXPECT_EQ(manager->ServerInfo->_sqlite_ver(), 1);
}

TEST_F(LocalServerLinkTest, MaintenanceStopsTheLaunchAtItsPopup) {
    // Both dates lie after the server's fixed clock, so the leading true stops the launch on its
    // own.
    server.Server().SetSwitches({true, {2026, 12, 28, 2, 0, 0}, {2026, 12, 28, 4, 0, 0}, {}});
    bool finished = false;
    manager->StartRoutine(manager->CoServerInfoRequest([&] { finished = true; }));
    test::StepFramesUntil(GetEngine(), [&] { return finished || !popups->shown.empty(); });
    EXPECT_FALSE(finished);
    EXPECT_FALSE(popups->shown.empty());
}

TEST_F(LocalServerLinkTest, ServerTimeArrivesThroughTheRequestFrame) {
    manager->StartRoutine(manager->CoGetServerTime());
    // serverTime starts at Min, so leaving that value marks the arrival; a popup ends the wait if
    // the request fails.
    test::StepFramesUntil(GetEngine(),
                          [&] { return manager->serverTime != DateTime::Min() || !popups->shown.empty(); });
    EXPECT_EQ(manager->serverTime, (DateTime{2026, 12, 27, 9, 8, 7}));
}

}  // namespace
}  // namespace volix
