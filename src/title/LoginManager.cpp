/*
 * Signs the player in as a device user, through Google or through Twitter, and remembers which way
 * was used. Login branches on the type number; the platform answers through callbacks, which store
 * the user id and then start the next routine on the title controller or the options panel's link.
 * Init comes first in a title run, since it prepares Twitter and clears the previous user id. The
 * stored type outlives the run in the preferences, while the id is held only in memory, here and
 * in the data manager.
 */
#include "title/LoginManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "platform/Platform.h"
#include "server/GameDataManager.h"
#include "title/StartSceneManager.h"

namespace volix {

namespace {
constexpr const char* kWebClientIdSetting = "google_web_client_id";
}

LoginManager& LoginManager::Ins() {
    return engine::FindOrCreate<LoginManager>(kObjectName, false);
}

// The link is a raw pointer trusted only while the owner's handle is live, so it must live as long
// as the owner does. A null owner drops the link too.
void LoginManager::SetOptionCtr(engine::Component* owner, OptionCtrLink* link) {
    optionOwner_ = owner;
    optionCtr_ = owner != nullptr ? link : nullptr;
}

int LoginManager::StoredLoginType() const {
    return GetEngine().GetPreferences().GetInt(kLoginTypeKey, -1);
}

void LoginManager::SetStoredLoginType(int type) {
    GetEngine().GetPreferences().SetInt(kLoginTypeKey, type);
}

void LoginManager::SetUid(std::string id) {
    // Copied here before the move below empties the parameter.
    uid = id;
    GameDataManager::Ins().signInUid = std::move(id);
}

// Callers test for null, so outside the title scene a finished sign-in keeps its id and starts no
// title routine.
StartSceneManager* LoginManager::TitleScene() const {
    if (StartSceneManager* held = startScene.Get()) return held;
    engine::GameObject* object = GetEngine().FindObject(StartSceneManager::kObjectName);
    return object != nullptr ? object->Get<StartSceneManager>() : nullptr;
}

void LoginManager::Init(StartSceneManager* _startScene) {
    platform::Platform::Twitter().Init();
    engine::Preferences& prefs = GetEngine().GetPreferences();
    // Written only when the key is absent, so a type stored by an earlier run survives.
    if (!prefs.HasKey(kLoginTypeKey)) prefs.SetInt(kLoginTypeKey, -1);
    startScene = _startScene;
    // A new title run starts without a sign-in.
    uid.reset();
    GameDataManager::Ins().signInUid.reset();
}

void LoginManager::Login(int _state) {
    // Platform callbacks can arrive after a scene change has removed this manager; they check this
    // handle first.
    engine::Handle<LoginManager> self(this);
    switch (_state) {
        case 0: {
            SetStoredLoginType(0);
            // The device identifier serves as the user id, so no platform answer is awaited and
            // the title goes on at once.
            SetUid(GetEngine().GetDevice().UniqueIdentifier());
            if (StartSceneManager* title = TitleScene()) StartRoutine(title->SelectLogin());
            break;
        }
        case 1: {
            // Must be read before the next line overwrites it. If type 0 was stored and the player
            // cancels Google, OnAuthenticationFinished puts 0 back.
            typeBeforeGoogle_ = StoredLoginType();
            SetStoredLoginType(1);
            configuration = platform::GoogleSignInConfig{};
            configuration.requestEmail = true;
            configuration.requestIdToken = true;
            configuration.useGameSignIn = false;
            configuration.webClientId = GetEngine().GetSettings().GetString(kWebClientIdSetting);
            SetUpPush();
            platform::GoogleSignIn& google = platform::Platform::Google();
            // The platform keeps the first configuration it is given; later sign-ins fill the
            // member again but do not pass it on.
            if (!google.HasConfiguration()) google.SetConfiguration(configuration);
            google.SignIn([self](const platform::SignInResult& result) {
                if (self) self->OnAuthenticationFinished(result);
            });
            break;
        }
        // Type 3 is stored only in TwitterLoginComplete, so a failed attempt has nothing to
        // restore.
        case 3: {
            platform::TwitterLogin& twitter = platform::Platform::Twitter();
            // An account already signed in finishes within this call, without the platform's login
            // screen.
            if (auto account = twitter.CurrentAccount()) {
                TwitterLoginComplete(*account);
                break;
            }
            twitter.LogIn([self](const platform::SignInResult& result) {
                if (!self) return;
                if (result.status == platform::SignInStatus::Success) {
                    platform::TwitterAccount account;
                    try {
                        // std::stoull throws when no number can be read or the value is too large;
                        // uncaught, that would escape into the platform's callback.
                        account.userId = std::stoull(result.id);
                    } catch (...) {
                        self->TwitterLoginFailure(-1, "the account id is not a number");
                        return;
                    }
                    self->TwitterLoginComplete(account);
                } else {
                    self->TwitterLoginFailure(result.errorCode, result.error);
                }
            });
            break;
        }
        default:
            break;
    }
}

void LoginManager::SetUpPush() {
    // The game keeps neither the token nor the messages; the handlers only need to be there.
    platform::Platform::Push().CheckAvailability([](platform::PushAvailability status) {
        if (status != platform::PushAvailability::Available) return;
        platform::PushClient& push = platform::Platform::Push();
        push.OnTokenReceived([](const std::string&) {});
        push.OnMessageReceived([](const platform::PushMessage&) {});
    });
}

void LoginManager::OnAuthenticationFinished(const platform::SignInResult& task) {
    if (task.status != platform::SignInStatus::Success) {
        // Error or cancel: the player gets the panel back, with the type held before.
        if (task.status == platform::SignInStatus::Error) engine::LogWarning("google sign-in failed");
        // Restored before the panels are told, so whatever they read is the earlier type.
        SetStoredLoginType(typeBeforeGoogle_);
        if (OptionCtrLink* link = optionCtr()) link->GoogleLoginFailed();
        if (StartSceneManager* title = TitleScene()) title->CallLoginPanel();
        return;
    }
    SetUid(task.id);
    // A pending link takes the result alone; the return keeps the title flow from starting as
    // well. Type 1 is already stored, by Login.
    if (OptionCtrLink* link = optionCtr()) {
        StartRoutine(link->GoogleLogin());
        return;
    }
    if (StartSceneManager* title = TitleScene()) StartRoutine(title->CoClickGuest());
}

// The number becomes decimal text, so account 12345 gives the id "12345". From here the path is
// the same as for Google.
void LoginManager::TwitterLoginComplete(const platform::TwitterAccount& account) {
    SetUid(std::to_string(account.userId));
    SetStoredLoginType(3);
    if (StartSceneManager* title = TitleScene()) StartRoutine(title->CoClickGuest());
}

void LoginManager::TwitterLoginFailure(int code, const std::string&) {
    engine::LogWarning("twitter login failed (code " + std::to_string(code) + ")");
    if (StartSceneManager* title = TitleScene()) title->CancelLogin();
}

// Takes the same numbers as Login, and others do nothing. The user id is left in place; Init
// clears it.
void LoginManager::Logout(int n) {
    switch (n) {
        case 0:
            SetStoredLoginType(-1);
            break;
        case 1:
            SetStoredLoginType(-1);
            OnSignOut();
            break;
        case 3: {
            platform::TwitterLogin& twitter = platform::Platform::Twitter();
            if (twitter.CurrentAccount()) {
                SetStoredLoginType(-1);
                twitter.LogOut();
            }
            break;
        }
        default:
            break;
    }
}

void LoginManager::OnSignOut() {
    platform::Platform::Google().SignOut();
}

// Follows the stored type, not the user id, so during a Google sign-in it already names type 1.
std::optional<std::string> LoginManager::getLoginType() const {
    return LoginTypeName(StoredLoginType());
}

}  // namespace volix
