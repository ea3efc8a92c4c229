#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/EventManager.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

namespace ui {
class Label;
class Sprite;
class Toggle;
}  // namespace ui

// The settings window "Option": nickname and sign-in kind, the sound and push switches, the
// display language, terms, support mail, sign-out, the link of a guest account to Google, and
// the account deletion.
class OptionCtr : public engine::Component {
public:
    static constexpr const char* GUEST_ICON = "guest_icon";
    static constexpr const char* GOOGLE_ICON = "google_icon";
    static constexpr const char* FACEBOOK_ICON = "facebook_icon";
    static constexpr const char* TWITTER_ICON = "twitter_icon";
    static constexpr const char* LANGUAGE_TOGGLE_ACTIVE = "language_btn_1";
    static constexpr const char* LANGUAGE_TOGGLE_INACTIVE = "language_btn_2";
    static constexpr const char* kLoginTypeKey = "LOGINTYPE";
    static constexpr const char* kLanguageKey = "Language";

    // One switch of the settings grid: the toggle's parent name and its preference key.
    struct Setting {
        const char* toggle;
        const char* preference;
        bool writeWhenAbsent;  // the sound switches start on and store 1
        const char* topic;     // the push topic, or null for a sound switch
    };
    static const std::array<Setting, 7>& Settings();

    bool sfxState = true, bgmState = true, vibState = true;
    bool pushState = false, nightPushState = false, adsState = false, nightAdsState = false;

    void Init();
    void UpdateOptionPanel();
    void SetPlatformIcon();
    void SetState();

    void ClickOptionClose(engine::GameObject* button);
    void ClickLogOutButton(engine::GameObject* button);
    void ClickLanguageButton(engine::GameObject* button);
    void CloseLanguageButton(engine::GameObject* button);
    void ClickToggleButton(engine::GameObject* button);
    void OnLanguageToggleTouch(engine::GameObject* toggle);
    void OnChangeLanguageToggle(ui::Toggle& toggle);
    void ClickMailButton();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    // Guest to Google: the interlock button, then the routines the sign-in manager resumes.
    void GoogleIdInterlock(engine::GameObject* button);
    engine::Routine GoogleLogin();
    void GoogleLogin2(engine::GameObject* button);
    engine::Routine CoGoogleLogin2();
    engine::Routine GoogleLogin3();
    void ChangeUserInfo(int rt);
    // A Google sign-in started here failed or was cancelled: the account is still a guest one.
    void GoogleLoginFailed();
    // Back to the title scene.
    void LogOut();

    static std::string ReturnLanguageName(std::string_view key);
    // Percent-encodes UTF-8 for a URL query, spaces as "%20".
    static std::string EscapeURL(std::string_view text);
    // The support mail address with its subject and body.
    static std::string MailAddress();

    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> button);
    engine::Routine CoClickToggleButton(engine::Handle<engine::GameObject> button);
    engine::Routine CoClickLanguageButton(engine::Handle<engine::GameObject> button);
    engine::Routine CoCloseLanguageButton(engine::Handle<engine::GameObject> button);
    bool* StateOf(std::string_view toggle);
    void ShowToggle(engine::GameObject& toggle, bool on);
    void ApplySetting(const Setting& setting, bool on);

    engine::Handle<engine::GameObject> panel_, platformPanel_, optionLanguage_, languageGrid_;
    engine::Handle<ui::Label> nickname_, languageLabel_;
    engine::Handle<ui::Sprite> loginIcon_;
};

}  // namespace volix
