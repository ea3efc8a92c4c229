#pragma once

// One main-scene panel in a scene of its own, against the in-process local server whose saves
// folder is the engine's data folder, with a player in memory and in the active save.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Accounts.h"
#include "GameServices.h"
#include "ServerState.h"
#include "core/Define.h"
#include "core/EventManager.h"
#include "core/LocalDatabase.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/FakePlatform.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix::test {

inline constexpr int kPanelUid = 7;

class PanelTest : public SceneTest {
protected:
    static constexpr int kUid = kPanelUid;
    static constexpr const char* kScene = "PanelScene";

    PanelTest() { SetUpScene(); }

    // A new engine on the same data folder, as after a restart of the program.
    void Restart() {
        RestartEngine();
        ui::UISystem::Ins().SetScreenSize(1080, 1920);
        InstallGameServices(GetEngine());
        RegisterGameScenes(GetEngine());
        SetUpScene();
    }

    void SetUpScene() {
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
        auto settings = nlohmann::json::parse(in);
        settings[kSettingServerUrl] = server.Server().BaseUrl();
        settings[kSettingContentUrl] = server.Server().BaseUrl();
        EXPECT_TRUE(Define::Ins().ApplySettings(settings));
        GetEngine().RegisterScene(
            kScene, [](engine::Engine& engine) { engine.CreateObject("UI Root").Add<ui::UIRoot>(); });
        LoadScene(kScene);
        manager = &GameDataManager::Ins();
        manager->ServerInfo = std::make_shared<b_server_info>();
        manager->ServerInfo->_client_state(1);
        manager->ServerInfo->_client_key("1.0.0");
    }

    // The window's template under "UI Root", with its controller.
    template <class Ctr>
    Ctr& Open(const char* prefab) {
        engine::GameObject* window = ui::Instantiate(prefab, At("UI Root"));
        EXPECT_NE(window, nullptr) << prefab;
        return window->Add<Ctr>();
    }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }
    // An account on the server; its uid.
    int AddAccount(const std::string& nickname, const std::string& loginType = "guest") {
        localserver::Account account;
        account.accountId = "acct-" + nickname;
        int known = 0;
        server.Server().State().Transaction([&](sqlite3* db) {
            if (auto held = localserver::AccountById(db, account.accountId)) known = held->uid;
            return true;
        });
        if (known != 0) return known;
        account.deviceId = GameDataManager::Ins().DevicePrefixNow();
        account.loginType = loginType;
        account.nickname = nickname;
        account.player._nickname(nickname);
        EXPECT_TRUE(server.Server().State().Transaction(
            [&](sqlite3* db) { return localserver::InsertAccount(db, account, serverNow); }));
        return account.uid;
    }
    // The player in the active save and in memory, with an account of the same uid on the server.
    p_info& MakeSave(p_info player) {
        player._player_uid(AddAccount(player._nickname()));
        SaveFolder::MakeSave(Save(), player);
        manager->PlayerInfo = std::make_shared<p_info>(player);
        return *manager->PlayerInfo;
    }
    std::string Scalar(const std::string& sql) const { return SaveFolder::Scalar(Save(), sql); }

    // Records every post of the given events, in order.
    void Listen(std::initializer_list<EVENT_TYPE> types) {
        engine::Component& owner = GetEngine().CreateObject("Listener").Add<engine::Component>();
        for (EVENT_TYPE type : types)
            EventManager::Ins().AddListener(
                type, OnEvent(owner, [this](EVENT_TYPE t, engine::Component*, const EventParams&) {
                    posted.push_back(t);
                }));
    }

    // The popup shown, its text, and a click on one of its buttons.
    engine::GameObject* Popup() { return PopUpManager::Instance().GetPopupObject(); }
    std::string PopupText() {
        engine::GameObject* popup = Popup();
        engine::GameObject* label = popup != nullptr ? popup->Find("Background/Label") : nullptr;
        return label != nullptr && label->Get<ui::Label>() ? label->Get<ui::Label>()->Text() : "<no popup>";
    }
    bool ClickPopup(const char* button) {
        engine::GameObject* popup = Popup();
        engine::GameObject* target = popup != nullptr ? popup->Find(button) : nullptr;
        return target != nullptr && Click(target->Path());
    }

    void StepUntil(const std::function<bool()>& done) { EXPECT_TRUE(StepFramesUntil(GetEngine(), done)); }
    // Whole seconds of frames one second long, for countdowns of many minutes.
    void StepWholeSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) GetEngine().Tick(1.0);
    }

    DateTime ServerNow() {
        std::lock_guard lock(clockMutex);
        return serverNow;
    }
    void SetServerNow(const DateTime& now) {
        std::lock_guard lock(clockMutex);
        serverNow = now;
    }

    std::mutex clockMutex;
    // The fixture's local time; the server's clock runs apart from it unless a test moves it.
    DateTime serverNow{2026, 1, 1, 9, 0, 0};
    LocalServerFixture server{[this](localserver::ServerOptions& o) {
        o.savesDir = DataDir();
        o.now = [this] { return ServerNow(); };
    }};
    ScopedFakePlatform fakes;
    GameDataManager* manager = nullptr;
    std::vector<EVENT_TYPE> posted;
};

}  // namespace volix::test
