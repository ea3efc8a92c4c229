#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "platform/SignIn.h"
#include "server/LoginTypes.h"

namespace volix {

class StartSceneManager;

// What the sign-in manager needs of the options panel while it links a guest account to
// Google: the panel's link routine, which then runs on the sign-in manager.
class OptionCtrLink {
public:
    virtual ~OptionCtrLink() = default;
    virtual engine::Routine GoogleLogin() = 0;
    // The sign-in failed or was cancelled: the account is still what it was.
    virtual void GoogleLoginFailed() {}
};

// Turns the player's choice of login type into a platform user id and hands back to the title
// flow (or the options panel's link); keeps the stored type in "LOGINTYPE". One per scene, on
// "Singleton_LoginManager".
class LoginManager : public engine::Component {
public:
    static constexpr const char* kObjectName = "Singleton_LoginManager";
    static constexpr const char* kLoginTypeKey = "LOGINTYPE";

    static LoginManager& Ins();

    engine::Handle<StartSceneManager> startScene;
    // The user id of this run's latest sign-in; also kept as the data manager's signInUid.
    std::optional<std::string> uid;
    const std::array<std::string, 4>& loginType = kLoginTypeNames;
    platform::GoogleSignInConfig configuration;

    // The options panel while it links a guest account; null otherwise (also once it is gone).
    OptionCtrLink* optionCtr() const { return optionOwner_ ? optionCtr_ : nullptr; }
    void SetOptionCtr(engine::Component* owner, OptionCtrLink* link);

    void Init(StartSceneManager* _startScene);
    void Login(int _state);
    void Logout(int n);
    void OnSignOut();
    std::optional<std::string> getUid() const { return uid; }
    // The stored type's name; none for -1 or any value outside 0 to 3.
    std::optional<std::string> getLoginType() const;

    void OnAuthenticationFinished(const platform::SignInResult& task);
    void TwitterLoginComplete(const platform::TwitterAccount& account);
    void TwitterLoginFailure(int code, const std::string& message);

private:
    int StoredLoginType() const;
    void SetStoredLoginType(int type);
    void SetUid(std::string id);
    void SetUpPush();
    // The title controller, or the one on "@StartSceneManager"; null outside the title scene.
    StartSceneManager* TitleScene() const;

    engine::Handle<engine::Component> optionOwner_;
    OptionCtrLink* optionCtr_ = nullptr;
    // "LOGINTYPE" as it stood before the last Google sign-in began.
    int typeBeforeGoogle_ = -1;
};

}  // namespace volix
