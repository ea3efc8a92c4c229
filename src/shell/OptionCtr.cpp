/*
 * Runs the settings window: it shows the stored preferences, reacts to clicks and writes changes
 * back. OnCreate finds the widgets and binds the buttons, and Init, called after it, fills them
 * in. A button click starts a routine that waits for the button feedback and then acts, so code
 * after the wait looks its objects up again through handles. Preferences hold the lasting state;
 * the seven bool members mirror the switches. Linking a guest account goes through the sign-in
 * hooks: GoogleIdInterlock hands this panel over, and the steps from GoogleLogin to ChangeUserInfo
 * move the login type to Google or back to guest.
 */
#include "shell/OptionCtr.h"

#include <cstdio>
#include <utility>

#include "core/Message.h"
#include "core/PlayerRecord.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/PopupAsk.h"
#include "services/SoundManager.h"
#include "shell/MainSceneManager.h"
#include "shell/ShellHooks.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

// Values stored under kLoginTypeKey. Reads pass -1 as the default, so an absent key matches none
// of them.
constexpr int kGuest = 0;
constexpr int kGoogle = 1;
constexpr int kFacebook = 2;
constexpr int kTwitter = 3;
constexpr const char* kDefaultLanguage = "Korean";
constexpr float kOpenSeconds = 0.3f;
const ui::Color kSelectedOutline = ui::Color::Bytes(35, 96, 109, 255);
const ui::Color kSelectedText = ui::Color::Bytes(255, 255, 255, 255);
const ui::Color kUnselectedText = ui::Color::Bytes(159, 138, 86, 255);

// The key is at once the value stored in preferences and the name of the entry's object in the
// language grid, so renaming either one breaks the selection. The name is what the button shows.
struct Language {
    const char* key;
    const char* name;
};
constexpr Language kLanguages[] = {
    {"Korean", "한국어"},
    {"English", "English"},
    {"Japanese", "日本語"},
    {"ChineseSimplified", "中文(簡體)"},
    {"ChineseTraditional", "中文(繁體)"},
    {"German", "Deutsch"},
    {"French", "le français"},
    {"Spanish", "el español"},
    {"Portuguese", "Português"},
    {"Italian", "Italiano"},
    {"Russian", "Русский"},
    {"Thai", "ภาษาไทย"},
    {"Vietnamese", "Tiếng Việt"},
    {"BahasaIndonesia", "Bahasa Indonesia"},
};

engine::Preferences& Prefs() {
    return engine::Engine::Current()->GetPreferences();
}

void SetWidgetAlpha(GameObject* toggle, std::string_view path, float alpha) {
    if (GameObject* o = toggle != nullptr ? toggle->Find(path) : nullptr)
        if (ui::Widget* w = o->Get<ui::Widget>()) w->SetAlpha(alpha);
}

}  // namespace

// The toggle name must match the object under "Panel/Grid" and a branch of StateOf. The preference
// key may differ from it, as PUSH_N is stored under NIGHT_PUSH. The topic is null for SFX, BGM and
// VIB, which ApplySetting handles by name.
const std::array<OptionCtr::Setting, 7>& OptionCtr::Settings() {
    static const std::array<Setting, 7> kSettings = {{
        {"SFX", "SFX", true, nullptr},
        {"BGM", "BGM", true, nullptr},
        {"VIB", "VIB", true, nullptr},
        {"PUSH", "PUSH", false, "/topics/push"},
        {"PUSH_N", "NIGHT_PUSH", false, "/topics/nightpush"},
        {"ADS", "ADS", false, "/topics/ads"},
        {"ADS_N", "NIGHT_ADS", false, "/topics/nightads"},
    }};
    return kSettings;
}

void OptionCtr::OnCreate() {
    GameObject& self = GetGameObject();
    panel_ = ui::FindObject(&self, "Panel");
    platformPanel_ = ui::FindObject(&self, "PlatformPanel");
    optionLanguage_ = ui::FindObject(&self, "OptionLanguage");
    languageGrid_ = ui::FindObject(&self, "OptionLanguage/Panel/Grid");
    nickname_ = ui::Find<ui::Label>(self, "Panel/Nickname/Label");
    languageLabel_ = ui::Find<ui::Label>(self, "Panel/Grid/Language/SelectButton/Label");
    loginIcon_ = ui::Find<ui::Sprite>(self, "Panel/LogoutButton/Sprite");

    // The callbacks hold a Handle instead of a bare this, so a click that arrives after the window
    // is destroyed is dropped.
    Handle<OptionCtr> me(this);
    auto bind = [&](std::string_view path, void (OptionCtr::*handler)(GameObject*)) {
        ui::WidgetSteps::AddClick(ui::FindObject(&self, path), [me, handler](GameObject& button) {
            if (me) (me.Get()->*handler)(&button);
        });
    };
    bind("Panel/AuthButton", &OptionCtr::GoogleIdInterlock);
    for (std::string_view path : {"Panel/MailButton", "Panel/TermsButton", "Panel/CloseButton",
                                  "Panel/SaveButton", "Panel/RetireButton", "PlatformPanel/CloseButton",
                                  "PlatformPanel/Panel/buttonGoogle", "PlatformPanel/Panel/buttonFace",
                                  "PlatformPanel/Panel/buttonTwitter", "PlatformPanel/Panel/buttonGuest"})
        bind(path, &OptionCtr::ClickOptionClose);
    bind("Panel/LogoutButton", &OptionCtr::ClickLogOutButton);
    bind("Panel/Grid/Language/SelectButton", &OptionCtr::ClickLanguageButton);
    bind("OptionLanguage/Panel/CloseButton", &OptionCtr::CloseLanguageButton);
    for (const Setting& setting : Settings())
        bind(std::string("Panel/Grid/") + setting.toggle + "/ToggleSprite", &OptionCtr::ClickToggleButton);
    if (GameObject* grid = languageGrid_.Get()) {
        for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
            ui::Toggle* toggle = ui::Find<ui::Toggle>(grid->Child(i), "Toggle");
            if (toggle == nullptr) continue;
            ui::WidgetSteps::AddClick(&toggle->GetGameObject(), [me](GameObject& t) {
                if (me) me->OnLanguageToggleTouch(&t);
            });
            Handle<ui::Toggle> held(toggle);
            toggle->onChange.Add([me, held](bool) {
                if (me && held) me->OnChangeLanguageToggle(*held.Get());
            });
        }
    }
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_OPTION_LANG, OnEvent::Of(*this));
}

void OptionCtr::OnDestroy() {
    // The sign-in manager may still hold this panel for a link it resumes.
    if (ShellHooks::Installed().setOptionCtr) ShellHooks::Installed().setOptionCtr(nullptr);
}

void OptionCtr::Init() {
    if (GameObject* panel = panel_.Get()) {
        // The present scale is read as the target before the animation starts from 0.7, so a panel
        // scaled other than 1 ends at its own size.
        const engine::Vector3 present = panel->LocalScale();
        ui::ScaleFromTo(*panel, {0.7f, 0.7f, 1}, present, kOpenSeconds);
    }
    UpdateOptionPanel();
}

void OptionCtr::UpdateOptionPanel() {
    SetPlatformIcon();
    if (ui::Label* label = nickname_.Get())
        if (auto info = GameDataManager::Ins().PlayerInfo) label->SetText(info->_nickname());
    SetState();
}

void OptionCtr::SetPlatformIcon() {
    ui::Sprite* icon = loginIcon_.Get();
    if (icon == nullptr) return;
    switch (Prefs().GetInt(kLoginTypeKey, -1)) {
        case kGuest:
            icon->SetSpriteName(GUEST_ICON);
            break;
        case kGoogle:
            icon->SetSpriteName(GOOGLE_ICON);
            break;
        case kFacebook:
            icon->SetSpriteName(FACEBOOK_ICON);
            break;
        case kTwitter:
            icon->SetSpriteName(TWITTER_ICON);
            break;
        default:
            break;
    }
}

// Returns a pointer to the member so callers can read and write it. SetState and
// CoClickToggleButton dereference the result without a null test, so each row of Settings needs a
// branch here.
bool* OptionCtr::StateOf(std::string_view toggle) {
    if (toggle == "SFX") return &sfxState;
    if (toggle == "BGM") return &bgmState;
    if (toggle == "VIB") return &vibState;
    if (toggle == "PUSH") return &pushState;
    if (toggle == "PUSH_N") return &nightPushState;
    if (toggle == "ADS") return &adsState;
    if (toggle == "ADS_N") return &nightAdsState;
    return nullptr;
}

// Both looks of the switch stay in place and only their alpha is swapped: on gives the Highlight
// parts 1 and the plain parts 0, off the reverse.
void OptionCtr::ShowToggle(GameObject& toggle, bool on) {
    SetWidgetAlpha(&toggle, "Highlight/Sprite", on ? 1.0f : 0.0f);
    SetWidgetAlpha(&toggle, "Highlight/Label", on ? 1.0f : 0.0f);
    SetWidgetAlpha(&toggle, "Sprite", on ? 0.0f : 1.0f);
    SetWidgetAlpha(&toggle, "Label", on ? 0.0f : 1.0f);
}

// Loads the preferences into the window. With no stored language, Korean is shown and stored;
// absent SFX, BGM and VIB keys are stored as 1. Absent push and ad switches show off, but their
// keys stay absent until the player clicks them. A missing toggle object is skipped after its
// state member has been updated.
void OptionCtr::SetState() {
    engine::Preferences& prefs = Prefs();
    if (prefs.HasKey(kLanguageKey)) {
        if (ui::Label* label = languageLabel_.Get())
            label->SetText(ReturnLanguageName(prefs.GetString(kLanguageKey)));
    } else {
        if (ui::Label* label = languageLabel_.Get()) label->SetText(ReturnLanguageName(kDefaultLanguage));
        if (ui::Toggle* korean = ui::Find<ui::Toggle>(optionLanguage_.Get(), "Panel/Grid/Korean/Toggle"))
            korean->Set(true);
        prefs.SetString(kLanguageKey, kDefaultLanguage);
    }
    for (const Setting& setting : Settings()) {
        bool* state = StateOf(setting.toggle);
        if (!prefs.HasKey(setting.preference)) {
            *state = setting.writeWhenAbsent;
            if (setting.writeWhenAbsent) prefs.SetInt(setting.preference, 1);
        } else {
            // Any stored value but 0 and 1 leaves the shown state as it was.
            const int stored = prefs.GetInt(setting.preference);
            if (stored == 0 || stored == 1) *state = stored == 1;
        }
        GameObject* toggle = panel_.Get() != nullptr
                                 ? panel_.Get()->Find(std::string("Grid/") + setting.toggle + "/ToggleSprite")
                                 : nullptr;
        if (toggle == nullptr) continue;
        if (ui::Toggle* t = toggle->Get<ui::Toggle>()) t->Set(*state, false);
        ShowToggle(*toggle, *state);
    }
}

void OptionCtr::ClickOptionClose(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button)));
}

void OptionCtr::ClickLogOutButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button)));
}

// Waits for the click feedback, then acts on the button's name. The button is read from its handle
// again after the wait, as it may have been destroyed meanwhile; in that case nothing more
// happens.
Routine OptionCtr::PlaySFX(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    GameObject* pressed = button.Get();
    if (pressed == nullptr) co_return;
    const std::string name = pressed->Name();
    // Two of the buttons that come here are called CloseButton, so the parent tells them apart:
    // the one directly under PlatformPanel goes back to the main panel, the other asks to close
    // the whole window.
    const bool inPlatformPanel = pressed->Parent() != nullptr && pressed->Parent()->Name() == "PlatformPanel";
    if (name == "CloseButton" && inPlatformPanel) {
        if (GameObject* panel = panel_.Get()) {
            panel->SetActive(true);
            if (GameObject* platform = platformPanel_.Get()) platform->SetActive(false);
            ui::ScaleFromTo(*panel, {1, 0, 1}, panel->LocalScale(), kOpenSeconds);
        }
    } else if (name == "CloseButton") {
        EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_OPTION, this);
    } else if (name == "LogoutButton") {
        // The sign-out hook runs before the popup is asked for. Without a hook only a warning is
        // logged and the popup still follows; its callback loads the start scene.
        if (ShellHooks::Installed().logout)
            ShellHooks::Installed().logout(Prefs().GetInt(kLoginTypeKey, -1));
        else
            engine::LogWarning("options: no sign-in manager to sign out of");
        Handle<OptionCtr> me(this);
        AskPopupUntilShown([me] {
            return PopUpManager::Instance().displayPopupMessage(Message::Ins().LOGOUT_MSG, [me](GameObject&) {
                if (me) me->LogOut();
            });
        });
    } else if (name == "TermsButton") {
        PopUpManager::Instance().DisplayTerms(nullptr);
    } else if (name == "MailButton") {
        ClickMailButton();
    } else if (name == "RetireButton") {
        EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_RETIRE_MESSAGE, this);
    }
}

void OptionCtr::LogOut() {
    GetEngine().LoadScene("StartScene");
}

void OptionCtr::ClickToggleButton(GameObject* button) {
    StartRoutine(CoClickToggleButton(Handle<GameObject>(button)));
}

// The clicked object is the ToggleSprite; its parent carries the switch name, such as "BGM". That
// name is copied before the wait, while the new value is read from the toggle after it. The value
// then goes to the look, the state member, the preference and the live setting, in that order.
Routine OptionCtr::CoClickToggleButton(Handle<GameObject> button) {
    GameObject* toggle = button.Get();
    if (toggle == nullptr || toggle->Parent() == nullptr) co_return;
    const std::string key = toggle->Parent()->Name();
    Routine feedback = EffectManager::Ins().ClickButton(toggle, false);
    co_await std::move(feedback);
    toggle = button.Get();
    if (toggle == nullptr) co_return;
    ui::Toggle* widget = toggle->Get<ui::Toggle>();
    if (widget == nullptr) co_return;
    const bool on = widget->Value();
    ShowToggle(*toggle, on);
    for (const Setting& setting : Settings()) {
        if (key != setting.toggle) continue;
        *StateOf(setting.toggle) = on;
        Prefs().SetInt(setting.preference, on ? 1 : 0);
        ApplySetting(setting, on);
    }
}

// Makes a change take effect at once; storing it is left to the caller. SetState does not call
// this, so loading the window changes no push subscription.
void OptionCtr::ApplySetting(const Setting& setting, bool on) {
    const std::string_view key = setting.toggle;
    SoundManager& sound = SoundManager::Instance();
    if (key == "SFX") {
        sound.effectOnOff = on;
    } else if (key == "BGM") {
        sound.bgmOnOFF = on;
        sound.ToggleBGM();
    } else if (key == "VIB") {
        sound.vibOnOff = on;
    } else if (setting.topic != nullptr) {
        if (on)
            platform::Platform::Push().Subscribe(setting.topic);
        else
            platform::Platform::Push().Unsubscribe(setting.topic);
    }
}

// Maps a stored key to the name shown: "German" gives "Deutsch". An unknown key gives an empty
// string, so the label is blank.
std::string OptionCtr::ReturnLanguageName(std::string_view key) {
    for (const Language& l : kLanguages)
        if (key == l.key) return l.name;
    return {};
}

void OptionCtr::ClickLanguageButton(GameObject* button) {
    StartRoutine(CoClickLanguageButton(Handle<GameObject>(button)));
}

// Brings the list in line with the stored language before it becomes visible. Entries are compared
// by object name, so with "Thai" stored the entry called Thai is marked and the others are
// cleared. With no stored key or no grid the list opens as it is.
Routine OptionCtr::CoClickLanguageButton(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    engine::Preferences& prefs = Prefs();
    GameObject* grid = languageGrid_.Get();
    if (prefs.HasKey(kLanguageKey) && grid != nullptr) {
        const std::string stored = prefs.GetString(kLanguageKey);
        for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
            GameObject* entry = grid->Child(i);
            const bool selected = entry->Name() == stored;
            if (ui::Sprite* sprite = entry->Get<ui::Sprite>())
                sprite->SetSpriteName(selected ? LANGUAGE_TOGGLE_ACTIVE : LANGUAGE_TOGGLE_INACTIVE);
            if (ui::Toggle* toggle = ui::Find<ui::Toggle>(entry, "Toggle")) toggle->Set(selected);
        }
    }
    if (GameObject* list = optionLanguage_.Get()) list->SetActive(true);
}

void OptionCtr::OnLanguageToggleTouch(GameObject*) {
    StartRoutine(SoundManager::Instance().PlaySFX(SoundManager::SFX_TILE_SELECT));
}

// Handles a toggle turned on as well as one turned off. Turning one on clears the others, restyles
// the entry, stores its object name as the language and updates the label in the main panel.
// Turning one off only restyles it, so the stored language is kept.
void OptionCtr::OnChangeLanguageToggle(ui::Toggle& toggle) {
    GameObject* entry = toggle.GetGameObject().Parent();
    if (entry == nullptr) return;
    ui::Sprite* sprite = entry->Get<ui::Sprite>();
    ui::Label* label = ui::Find<ui::Label>(entry, "Label");
    if (toggle.Value()) {
        // One language at a time: the entries' toggles sit apart, so their group is kept here.
        if (GameObject* grid = entry->Parent())
            for (std::size_t i = 0; i < grid->ChildCount(); ++i)
                if (ui::Toggle* other = ui::Find<ui::Toggle>(grid->Child(i), "Toggle");
                    other != nullptr && other != &toggle && other->Value())
                    other->Set(false);
        if (sprite != nullptr) sprite->SetSpriteName(LANGUAGE_TOGGLE_ACTIVE);
        if (label != nullptr) {
            label->SetOutline(kSelectedOutline, 2);
            label->SetColor(kSelectedText);
        }
        Prefs().SetString(kLanguageKey, entry->Name());
        if (ui::Label* button = languageLabel_.Get()) button->SetText(ReturnLanguageName(entry->Name()));
    } else {
        if (sprite != nullptr) sprite->SetSpriteName(LANGUAGE_TOGGLE_INACTIVE);
        if (label != nullptr) {
            label->SetEffect(ui::LabelEffect::None);
            label->SetColor(kUnselectedText);
        }
    }
}

void OptionCtr::CloseLanguageButton(GameObject* button) {
    StartRoutine(CoCloseLanguageButton(Handle<GameObject>(button)));
}

// Posts the event rather than closing the list here, so this button and any other sender of
// CLOSE_OPTION_LANG take the same way through OnEvent.
Routine OptionCtr::CoCloseLanguageButton(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_OPTION_LANG, this);
}

void OptionCtr::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType != EVENT_TYPE::CLOSE_OPTION_LANG) return;
    if (GameObject* list = optionLanguage_.Get())
        EffectManager::Ins().StartRoutine(EffectManager::Ins().CloseWindow(list, nullptr));
}

// Keeps ASCII letters, digits and - _ . * and encodes the other bytes one by one. "A&B" becomes
// "A%26B", so text cannot be taken for a query separator; "é", the bytes C3 A9 in UTF-8, becomes
// "%C3%A9".
std::string OptionCtr::EscapeURL(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Only the subject and body are encoded; the ?subject= and &body= separators must stay literal for
// the mail program to split the link.
std::string OptionCtr::MailAddress() {
    const Message& m = Message::Ins();
    return "mailto:" + m.FAQ_MAIL + "?subject=" + EscapeURL(m.FAQ_SUBJECT) + "&body=" + EscapeURL(m.FAQ_BODY);
}

void OptionCtr::ClickMailButton() {
    if (!GetEngine().GetDevice().OpenUrl(MailAddress()))
        engine::LogWarning("options: no mail program to open");
}

// Starts the link only for a stored guest login, so an absent key, read as -1, is refused too.
// Both hooks are tested before either is used.
void OptionCtr::GoogleIdInterlock(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button)));
    if (Prefs().GetInt(kLoginTypeKey, -1) != kGuest) return;
    ShellHooks& hooks = ShellHooks::Installed();
    if (!hooks.login || !hooks.setOptionCtr) {
        engine::LogWarning("options: no sign-in manager to link the account with");
        return;
    }
    // The panel is handed over before the sign-in starts, so it is already registered if the
    // result comes back at once.
    hooks.setOptionCtr(this);
    hooks.login(kGoogle);
}

// The callback first writes the guest type, even when the window is gone, so the stored type stays
// guest until the link goes on. An answer of 1 asks the player and continues from Yes; any other
// answer continues without asking.
Routine OptionCtr::GoogleLogin() {
    Handle<OptionCtr> me(this);
    Routine check = GameDataManager::Ins().ChangeLoginTypeCheck([me](int rt) {
        Prefs().SetInt(kLoginTypeKey, kGuest);
        if (!me) return;
        if (rt == 1) {
            PopUpManager::Instance().PopUp_YesORNo(
                Message::Ins().LOGINTYPE_CHANGE,
                [me](GameObject& yes) {
                    if (me) me->GoogleLogin2(&yes);
                },
                nullptr, 0);
        } else {
            me->StartRoutine(me->CoGoogleLogin2());
        }
    });
    co_await std::move(check);
}

void OptionCtr::GoogleLogin2(GameObject*) {
    StartRoutine(CoGoogleLogin2());
}

// After a wait of 0.35 seconds the Google type is stored ahead of the change request;
// ChangeUserInfo puts the guest type back if the answer is not 1.
Routine OptionCtr::CoGoogleLogin2() {
    co_await engine::Seconds(0.35);
    Prefs().SetInt(kLoginTypeKey, kGoogle);
    StartRoutine(GoogleLogin3());
}

Routine OptionCtr::GoogleLogin3() {
    Handle<OptionCtr> me(this);
    Routine change = GameDataManager::Ins().ChangeLoginType([me](int rt) {
        if (me) me->ChangeUserInfo(rt);
    });
    co_await std::move(change);
}

// Only 1 counts as success. Then this panel is taken out of the sign-in hook and a popup is
// requested, whose callback returns to the start scene; the stored type remains Google, as
// CoGoogleLogin2 left it.
void OptionCtr::ChangeUserInfo(int rt) {
    if (rt != 1) {
        // The link did not happen: the account is still the guest one.
        Prefs().SetInt(kLoginTypeKey, kGuest);
        return;
    }
    if (ShellHooks::Installed().setOptionCtr) ShellHooks::Installed().setOptionCtr(nullptr);
    Handle<OptionCtr> me(this);
    AskPopupUntilShown([me] {
        return PopUpManager::Instance().displayPopupMessage(Message::Ins().LOGINTYPE_CHANGE_SUCCESS,
                                                            [me](GameObject&) {
                                                                if (me) me->LogOut();
                                                            });
    });
}

// Ends an attempt begun by GoogleIdInterlock: with the type guest again, that button can start a
// new one, and clearing the hook drops the panel registered there.
void OptionCtr::GoogleLoginFailed() {
    Prefs().SetInt(kLoginTypeKey, kGuest);
    if (ShellHooks::Installed().setOptionCtr) ShellHooks::Installed().setOptionCtr(nullptr);
}

}  // namespace volix
