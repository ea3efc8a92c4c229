#include "shell/ShowLandmarkCtr.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;

namespace {
constexpr const char* kTermsUrlSetting = "terms_url";
constexpr const char* kPrivacyUrlSetting = "privacy_url";
constexpr engine::Vector3 kParked{-10000, 0, 0};
}  // namespace

int ShowLandmarkCtr::BottomMarginFor(int screenHeightPixels) {
    return static_cast<int>(static_cast<float>(screenHeightPixels) / 1920.0f * kBarUnits);
}

void ShowLandmarkCtr::OnCreate() {
    GameObject& self = GetGameObject();
    buttonClose = ui::Find<GameObject>(&self, "Sprite/buttonClose");
    toggle = ui::Find<ui::Toggle>(&self, "Sprite/Toggle");
    bottomBar = ui::Find<GameObject>(&self, "Sprite");
    uiRoot = GetEngine().FindObject("UI Root");
    engine::Handle<ShowLandmarkCtr> handle(this);
    if (GameObject* close = buttonClose.Get()) {
        auto onClose = [handle](GameObject& button) {
            if (handle) handle->ClickClose(&button);
        };
        if (ui::Button* button = close->Get<ui::Button>())
            button->onClick = onClose;
        else
            ui::EventListener::Get(*close).onClick = onClose;
    }
}

void ShowLandmarkCtr::SetPanelAlpha(float alpha) {
    if (ui::Panel* panel = GetGameObject().Get<ui::Panel>()) panel->SetAlpha(alpha);
}

void ShowLandmarkCtr::ShowWebview(bool isTutorial, bool isButtonPush) {
    tutorial = isTutorial;
    buttonPush = isButtonPush;
}

void ShowLandmarkCtr::OnChangeToggle(ui::Toggle&) {}

void ShowLandmarkCtr::OnEvent(EVENT_TYPE, engine::Component*, const EventParams&) {}

void ShowLandmarkCtr::ShowTermsOne() {
    ShowPage(kTermsUrlSetting);
}

void ShowLandmarkCtr::ShowTermsTwo() {
    ShowPage(kPrivacyUrlSetting);
}

void ShowLandmarkCtr::ShowPage(const std::string& settingKey) {
    if (ui::Toggle* t = toggle.Get()) t->GetGameObject().SetActive(false);
    SetPanelAlpha(1);

    GameObject& holder = GetGameObject().AddChild(kWebViewObject);
    holder.SetLocalPosition({0, 0, 0});
    const std::string url = GetEngine().GetSettings().GetString(settingKey);
    if (url.empty()) engine::LogWarning("web view: no address set for " + settingKey);
    platform::WebViewMargins margins;
    margins.bottom = BottomMarginFor(GetEngine().GetScreen().height);
    page_.reset();
    page_ = platform::Platform::WebViews().Open(url, margins, [](const std::string&) {});
    if (page_) page_->SetVisible(true);

    GetGameObject().SetLocalPosition({0, 0, 0});
    GameObject* bar = bottomBar.Get();
    GameObject* root = uiRoot.Get();
    if (bar != nullptr && root != nullptr) {
        ui::Anchor* anchor = bar->Get<ui::Anchor>();
        if (anchor == nullptr) anchor = &bar->Add<ui::Anchor>();
        anchor->SetTarget(root);
        anchor->SetHorizontal(0, -960, 1, 960);
        anchor->SetVertical(0, 0, 0, 300);
        anchor->ResetAndUpdateAnchors();
    }
}

void ShowLandmarkCtr::ClickClose(GameObject*) {
    StartRoutine(SoundManager::Instance().PlaySFX(SFX_TOUCH_BUTTON));
    page_.reset();
    GameObject& self = GetGameObject();
    for (std::size_t i = self.ChildCount(); i-- > 0;) {
        GameObject* child = self.Child(i);
        if (child != nullptr && child->Name() == kWebViewObject) GetEngine().Destroy(*child);
    }
    if (GameObject* bar = bottomBar.Get())
        if (ui::Anchor* anchor = bar->Get<ui::Anchor>()) anchor->Release();
    self.SetLocalPosition(kParked);
    SetPanelAlpha(0);
}

}  // namespace volix
