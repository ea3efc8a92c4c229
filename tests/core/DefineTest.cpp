/*
 * Checks the Define record on a running engine: how it is filled from the settings, that it
 * outlives a scene change, that a second one gives way, and how server and web page addresses are
 * derived. The tests reach it through Define::Ins(), and ApplySettings reports by its result and
 * the log whether the settings were usable.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/CipherSettings.h"
#include "core/Define.h"
#include "engine/Log.h"
#include "support/EngineTest.h"

namespace volix {
namespace {

class DefineTest : public test::EngineTest {};

TEST_F(DefineTest, MadeOnceFromTheSettingsAndKeptAcrossScenes) {
    Define& d = Define::Ins();
    EXPECT_EQ(d.GetGameObject().Name(), "_DefineManager");
    EXPECT_TRUE(d.GetGameObject().KeepsAcrossScenes());
    EXPECT_EQ(d.cdnPath, GetEngine().GetSettings().GetString(kSettingContentUrl));
    EXPECT_EQ(d.GameServerUrl(), GetEngine().GetSettings().GetString(kSettingServerUrl));
    // The version is held as three separate fields, and joining them with dots must give back the
    // setting.
    EXPECT_EQ(d.client_major_version + "." + d.client_middle_version + "." + d.client_minor_version,
              GetEngine().GetSettings().GetString(kSettingClientVersion));
    EXPECT_TRUE(ReplyTablesWhole(d));
    EXPECT_EQ(d.aesKey.size(), 32u);
    for (const auto& id : d.enableDeviceID) EXPECT_EQ(id.size(), 10u);

    GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
    LoadScene("MainScene");
    // Comparing addresses asks for the very same object, not for a new one with equal fields.
    EXPECT_EQ(&Define::Ins(), &d);
}

TEST_F(DefineTest, ASecondRecordGivesWayToTheFirst) {
    Define& first = Define::Ins();
    GetEngine().RegisterScene("StartScene",
                              [](engine::Engine& e) { e.CreateObject("TitleDefine").Add<Define>(); });
    LoadScene("StartScene");
    // A frame is run before the look-up, so that a removal put off until then has taken effect.
    StepFrames(1);
    EXPECT_EQ(&Define::Ins(), &first);
    EXPECT_EQ(GetEngine().FindObject("TitleDefine"), nullptr);
}

TEST_F(DefineTest, SetServerPointsAtTheGameServerOnlyForItsNumbers) {
    const struct {
        int number;
        bool sets;
    } cases[] = {{0, true}, {1, true}, {-1, true}, {2, false}, {-2, false}};
    Define& d = Define::Ins();
    for (const auto& c : cases) {
        // Reset for each case, since an earlier number may have set the game server's address and
        // a later 2 or -2 would then seem to set it.
        d.serverPath = "elsewhere/";
        d.SetServer(c.number);
        EXPECT_EQ(d.serverPath, c.sets ? d.GameServerUrl() : "elsewhere/") << c.number;
    }
    d.serverIP = LOGIN_SERVER_IP::DEV;
    d.serverPath = "elsewhere/";
    d.SetServer(0);
    EXPECT_EQ(d.serverPath, d.GameServerUrl());
}

TEST_F(DefineTest, MissingSettingsAreNamedButNoValueIsLogged) {
    engine::SetLogEcho(false);
    Define& d = Define::Ins();
    // Copied before ApplySettings runs, so the log is searched for the loaded key even if the call
    // changes the field.
    const std::string key = d.aesKey;
    auto settings = GetEngine().GetSettings().Values();
    settings.erase("salt");
    settings[kSettingClientVersion] = "1.0";
    // Cleared after the set-up, so a match below stems from the call being tested.
    engine::ClearLogHistory();
    EXPECT_FALSE(d.ApplySettings(settings));
    EXPECT_TRUE(engine::LogContains("salt"));
    EXPECT_FALSE(engine::LogContains(key));
    EXPECT_TRUE(d.ApplySettings(GetEngine().GetSettings().Values()));
}

// A web page's setting is a path under the game server's address, or a full address kept as it
// stands for a deployment whose pages live elsewhere.
TEST_F(DefineTest, WebPagesFollowTheGameServerUnlessGivenInFull) {
    engine::Settings& settings = GetEngine().GetSettings();
    struct Case {
        const char* server;
        const char* page;
        const char* url;
    };
    // The first two rows must give exactly one slash at the join, whichever side brings it. An
    // empty page gives an empty address and not the bare server address.
    const Case cases[] = {
        {"http://127.0.0.1:40123/", "board/terms", "http://127.0.0.1:40123/board/terms"},
        {"http://127.0.0.1:40123", "/board/notice", "http://127.0.0.1:40123/board/notice"},
        {"http://127.0.0.1:40123/", "https://example.org/terms", "https://example.org/terms"},
        {"http://127.0.0.1:40123/", "", ""},
    };
    for (const Case& c : cases) {
        settings.Set(kSettingServerUrl, c.server);
        settings.Set("terms_url", c.page);
        EXPECT_EQ(WebPageUrl(settings, "terms_url"), c.url) << c.page;
    }
}

}  // namespace
}  // namespace volix
