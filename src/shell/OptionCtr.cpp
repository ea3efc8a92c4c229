#include "shell/OptionCtr.h"

namespace volix {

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
void OptionCtr::Init() {}
void OptionCtr::UpdateOptionPanel() {}
void OptionCtr::SetPlatformIcon() {}
void OptionCtr::SetState() {}
void OptionCtr::ClickOptionClose(engine::GameObject*) {}
void OptionCtr::ClickLogOutButton(engine::GameObject*) {}
void OptionCtr::ClickLanguageButton(engine::GameObject*) {}
void OptionCtr::CloseLanguageButton(engine::GameObject*) {}
void OptionCtr::ClickToggleButton(engine::GameObject*) {}
void OptionCtr::OnLanguageToggleTouch(engine::GameObject*) {}
void OptionCtr::OnChangeLanguageToggle(ui::Toggle&) {}
void OptionCtr::ClickMailButton() {}
void OptionCtr::OnEvent(EVENT_TYPE, engine::Component*, const EventParams&) {}
void OptionCtr::GoogleIdInterlock(engine::GameObject*) {}
engine::Routine OptionCtr::GoogleLogin() {
    co_return;
}
void OptionCtr::GoogleLogin2(engine::GameObject*) {}
engine::Routine OptionCtr::CoGoogleLogin2() {
    co_return;
}
engine::Routine OptionCtr::GoogleLogin3() {
    co_return;
}
void OptionCtr::ChangeUserInfo(int) {}
void OptionCtr::GoogleLoginFailed() {}
void OptionCtr::LogOut() {}
std::string OptionCtr::ReturnLanguageName(std::string_view) {
    return {};
}
std::string OptionCtr::EscapeURL(std::string_view) {
    return {};
}
std::string OptionCtr::MailAddress() {
    return {};
}
void OptionCtr::OnCreate() {}
void OptionCtr::OnDestroy() {}

}  // namespace volix
