#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameServices.h"
#include "core/Define.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/FakePlatform.h"
#include "support/LocalServerFixture.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "title/GameSceneManager.h"
#include "title/MainSceneStandIn.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/UISystem.h"

namespace volix::test {

// The game as the program puts it together, against the local server in the test process, with
// the platform's sign-in, web view and other services faked.
// The loading overlay's root and its loading panel, as scene paths.
inline constexpr const char* kOverlay = "SingleTon_GameSceneManager/PF_GameSceneMangerRoot(Clone)";
inline constexpr const char* kLoading =
    "SingleTon_GameSceneManager/PF_GameSceneMangerRoot(Clone)/AnchorCenter/CenterPanel/LoadingObj";

class TitleTest : public SceneTest {
protected:
    TitleTest() {
        RegisterMainSceneStandIn(GetEngine());
        PointAtServer();
    }

    void PointAtServer() {
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        // Scenes after the title reach the server where the launch request pointed it.
        Define::Ins().serverPath = Define::Ins().GameServerUrl();
    }

    // As after a restart of the program: a new engine on the same data folder, set up again.
    void Relaunch() {
        RestartEngine();
        ui::UISystem::Ins().SetScreenSize(1080, 1920);
        InstallGameServices(GetEngine());
        RegisterGameScenes(GetEngine());
        RegisterMainSceneStandIn(GetEngine());
        PointAtServer();
    }

    bool Until(const std::function<bool()>& done, int maxFrames = 900) {
        return StepFramesUntil(GetEngine(), done, maxFrames);
    }

    // Runs a routine on the data manager to its end.
    void Run(engine::Routine routine) {
        auto handle = GameDataManager::Ins().StartRoutine(std::move(routine));
        ASSERT_TRUE(Until([&] { return handle.IsDone(); }));
    }

    // Makes an account for this device on the server, as a sign-in of the given type would.
    void MakeAccount(int loginType, const std::string& signInId, const std::string& nick) {
        GameDataManager& data = GameDataManager::Ins();
        engine::Preferences& prefs = GetEngine().GetPreferences();
        const int stored = prefs.GetInt("LOGINTYPE", -1);
        const auto uid = data.signInUid;
        prefs.SetInt("LOGINTYPE", loginType);
        data.signInUid = signInId;
        if (!data.ServerInfo) Run(data.CoServerInfoRequest(nullptr));
        int rt = 0;
        Run(data.CoCreatePlayer(nick, [&rt](int r) { rt = r; }));
        ASSERT_EQ(rt, 1) << nick;
        prefs.SetInt("LOGINTYPE", stored);
        data.signInUid = uid;
    }

    std::string ActiveScene() { return GetEngine().ActiveScene(); }
    bool InMainScene() { return ActiveScene() == "MainScene"; }

    engine::GameObject* Popup() { return PopUpManager::Instance().GetPopupObject(); }
    std::string PopupText() {
        engine::GameObject* popup = Popup();
        ui::Label* label = popup != nullptr ? popup->Find("Background/Label")->Get<ui::Label>() : nullptr;
        return label != nullptr ? label->Text() : "<no popup>";
    }
    // Presses a button of the shown popup and lets it close.
    void PressPopup(const std::string& button) {
        engine::GameObject* popup = Popup();
        ASSERT_NE(popup, nullptr) << "no popup for " << button;
        engine::GameObject* target = popup->Find(button);
        ASSERT_NE(target, nullptr) << button;
        ASSERT_TRUE(Click(target->Path())) << LastClickFailure();
        StepSeconds(1.0);
    }

    int LoginType() { return GetEngine().GetPreferences().GetInt("LOGINTYPE", -99); }

    LocalServerFixture server;
    ScopedFakePlatform fakes;
};

}  // namespace volix::test
