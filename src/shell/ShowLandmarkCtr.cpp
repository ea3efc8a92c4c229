/*
 * Puts an outside web page over the game and cleans up after it. ShowWebview, ShowTermsOne and
 * ShowTermsTwo set up the toggle and flags, then meet in OpenPage, which resolves the address,
 * opens the page and moves the panel into view. ClickClose, reached from the close button or a
 * WEBVIEW_CLOSE event, undoes that in one place. The flags stored when the page is shown decide at
 * close time whether the daily check-in follows.
 */
#include "shell/ShowLandmarkCtr.h"

#include <chrono>

#include "core/Define.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "server/GameDataManager.h"
#include "services/SoundManager.h"
#include "shell/MainSceneManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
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
    // At 1920 pixels the margin is 143; at 2400 it is 178.75, cut to 178.
    return static_cast<int>(static_cast<float>(screenHeightPixels) / 1920.0f * kBarUnits);
}

void ShowLandmarkCtr::OnCreate() {
    GameObject& self = GetGameObject();
    buttonClose = ui::Find<GameObject>(&self, "Sprite/buttonClose");
    toggle = ui::Find<ui::Toggle>(&self, "Sprite/Toggle");
    bottomBar = ui::Find<GameObject>(&self, "Sprite");
    uiRoot = GetEngine().FindObject("UI Root");
    engine::Handle<ShowLandmarkCtr> handle(this);
    if (ui::Toggle* t = toggle.Get())
        ui::EventListener::Get(t->GetGameObject()).onClick.Add([handle](GameObject& tapped) {
            if (ui::Toggle* flipped = tapped.Get<ui::Toggle>(); handle && flipped)
                handle->OnChangeToggle(*flipped);
        });
    EventManager::Ins().AddListener(EVENT_TYPE::WEBVIEW_CLOSE, OnEvent::Of(*this));
    addressLabel = ui::Find<ui::Label>(&self, "Address/Label");
    if (GameObject* address = ui::FindObject(&self, "Address"))
        if (ui::Button* button = address->Get<ui::Button>())
            button->onClick.Add([handle](GameObject&) {
                if (handle) handle->OpenInBrowser();
            });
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
    noticeShown_ = true;
    engine::Preferences& prefs = GetEngine().GetPreferences();
    if (ui::Toggle* t = toggle.Get()) {
        // The opt-out toggle appears only when the board opened by itself, not when the player
        // asked for it.
        t->GetGameObject().SetActive(!isButtonPush);
        t->Set(prefs.GetInt(kHideKey, 0) == 1, false);
    }
    prefs.SetInt(kShownKey, 1);
    SetPanelAlpha(1);
    EventManager::Ins().PostNotification(EVENT_TYPE::WEBVIEW_OPEN, this);
    OpenPage(kNoticeUrlSetting);
}

void ShowLandmarkCtr::OnChangeToggle(ui::Toggle& changed) {
    engine::Preferences& prefs = GetEngine().GetPreferences();
    if (changed.Value()) {
        prefs.SetInt(kHideKey, 1);
        prefs.SetString(kHideUntilKey, NextLocalMidnight().ToString());
    } else {
        // Only the flag is reset; a time saved earlier under kHideUntilKey stays behind.
        prefs.SetInt(kHideKey, 0);
    }
}

// Drops the time of day, then adds one day: 18:45:10 on the 31st becomes 00:00:00 that day, then
// 00:00:00 on the 1st. Called exactly at midnight, it gives the following midnight, not the
// current one.
DateTime ShowLandmarkCtr::NextLocalMidnight() {
    using namespace std::chrono;
    const auto now = floor<seconds>(engine::CurrentClock().LocalNow());
    DateTime today = DateTime::FromUnixSeconds(now.time_since_epoch().count());
    today.hour = today.minute = today.second = 0;
    return today.AddDays(1);
}

void ShowLandmarkCtr::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType == EVENT_TYPE::WEBVIEW_CLOSE) ClickClose(nullptr);
}

void ShowLandmarkCtr::OpenInBrowser() {
    if (!page_ || page_->Url().empty()) return;
    if (!GetEngine().GetDevice().OpenUrl(page_->Url()))
        engine::LogWarning("web view: no browser to open the page");
}

void ShowLandmarkCtr::ShowTermsOne() {
    ShowPage(kTermsUrlSetting);
}

void ShowLandmarkCtr::ShowTermsTwo() {
    ShowPage(kPrivacyUrlSetting);
}

void ShowLandmarkCtr::ShowPage(const std::string& settingKey) {
    if (ui::Toggle* t = toggle.Get()) t->GetGameObject().SetActive(false);
    // Keeps ClickClose from going on to the check-in, whatever tutorial and buttonPush still hold
    // from an earlier board.
    noticeShown_ = false;
    SetPanelAlpha(1);
    OpenPage(settingKey);
}

void ShowLandmarkCtr::OpenPage(const std::string& settingKey) {
    GameObject& holder = GetGameObject().AddChild(kWebViewObject);
    holder.SetLocalPosition({0, 0, 0});
    const std::string url = WebPageUrl(GetEngine().GetSettings(), settingKey);
    if (url.empty()) engine::LogWarning("web view: no address set for " + settingKey);
    platform::WebViewMargins margins;
    margins.bottom = BottomMarginFor(GetEngine().GetScreen().height);
    // Frees the old page before opening the next; assignment alone would build the new one while
    // the old still existed.
    page_.reset();
    page_ = platform::Platform::WebViews().Open(url, margins, [](const std::string&) {});
    if (page_) page_->SetVisible(true);
    // Where no page can be drawn in the game, the address is shown and a tap opens the browser.
    if (ui::Label* address = addressLabel.Get()) address->SetText(url);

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
    // Backwards, so removing a child cannot shift the ones still to visit. Matching by name clears
    // the holder of each OpenPage call, not just the last.
    for (std::size_t i = self.ChildCount(); i-- > 0;) {
        GameObject* child = self.Child(i);
        if (child != nullptr && child->Name() == kWebViewObject) GetEngine().Destroy(*child);
    }
    // The anchor ties the bar to the UI Root, so it is let go before the panel moves away.
    if (GameObject* bar = bottomBar.Get())
        if (ui::Anchor* anchor = bar->Get<ui::Anchor>()) anchor->Release();
    self.SetLocalPosition(kParked);
    SetPanelAlpha(0);

    // Only the board chains the check-in: a terms page closes back to the options that opened it.
    const bool notice = noticeShown_;
    // Copied and cleared first, so a second close, such as the event after the button, stops at
    // the check below.
    noticeShown_ = false;
    if (GetEngine().ActiveScene() == "StartScene" || buttonPush || !notice) return;
    const auto stages = GameDataManager::Ins().PlayerStageInfoList;
    // Five listed stages stop here and six go on. A tutorial showing skips the count; otherwise a
    // missing list counts as too few.
    if (!tutorial && (!stages || stages->size() <= kCheckInAfterStages)) return;
    MainSceneManager* main = MainSceneManager::mainSceneManager();
    if (TodayCheckPanel* check = main != nullptr ? main->GetTodaycheckCtr() : nullptr)
        check->Init();
    else
        engine::LogInfo("web view: no daily check-in in this scene to bring up");
}

}  // namespace volix
