#include "ShellPanelsWiring.h"

#include "engine/GameObject.h"
#include "shell/OptionCtr.h"
#include "shell/ShellHooks.h"
#include "title/LoginManager.h"

namespace volix {

namespace {

// Sits on the options window while a Google link runs, so that the sign-in manager can resume
// the panel (or tell it the sign-in did not happen) without the title knowing the shell.
class OptionLoginLink final : public engine::Component, public OptionCtrLink {
public:
    engine::Routine GoogleLogin() override {
        OptionCtr* panel = GetGameObject().Get<OptionCtr>();
        if (panel == nullptr) return {};
        return panel->GoogleLogin();
    }
    void GoogleLoginFailed() override {
        if (OptionCtr* panel = GetGameObject().Get<OptionCtr>()) panel->GoogleLoginFailed();
    }
};

}  // namespace

void InstallShellPanelsWiring() {
    ShellHooks& hooks = ShellHooks::Installed();
    hooks.login = [](int kind) { LoginManager::Ins().Login(kind); };
    hooks.logout = [](int kind) { LoginManager::Ins().Logout(kind); };
    hooks.signOutGoogle = [] { LoginManager::Ins().OnSignOut(); };
    hooks.setOptionCtr = [](OptionCtr* panel) {
        if (panel == nullptr) {
            LoginManager::Ins().SetOptionCtr(nullptr, nullptr);
            return;
        }
        engine::GameObject& window = panel->GetGameObject();
        OptionLoginLink* link = window.Get<OptionLoginLink>();
        if (link == nullptr) link = &window.Add<OptionLoginLink>();
        LoginManager::Ins().SetOptionCtr(link, link);
    };
}

}  // namespace volix
