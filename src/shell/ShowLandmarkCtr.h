#pragma once

#include <memory>
#include <string>

#include "core/DateTime.h"
#include "core/EventManager.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "platform/WebView.h"

namespace volix::ui {
class Toggle;
class Label;
class Panel;
}  // namespace volix::ui

namespace volix {

// The web-view popup on "PF_ShowLandmark": an outside page in the in-app web view above a
// bottom bar with the close button. Hidden it sits far off screen at alpha 0.
class ShowLandmarkCtr : public engine::Component {
public:
    static constexpr int SFX_TOUCH_BUTTON = 8200001;
    static constexpr const char* kWebViewObject = "WebViewObject";
    // The bar's height on a 1920-unit screen; the page ends above it.
    static constexpr int kBarUnits = 143;

    engine::Handle<engine::GameObject> buttonClose;
    engine::Handle<ui::Toggle> toggle;
    engine::Handle<engine::GameObject> bottomBar;
    engine::Handle<engine::GameObject> uiRoot;
    engine::Handle<ui::Label> addressLabel;
    bool tutorial = false;
    bool buttonPush = false;

    static constexpr const char* kNoticeUrlSetting = "notice_url";
    static constexpr const char* kShownKey = "isShowWebView";
    static constexpr const char* kHideKey = "isHideWebView";
    static constexpr const char* kHideUntilKey = "initHideWebViewTime";
    // Closing the notice board brings up the daily check-in for players past this many stages.
    static constexpr std::size_t kCheckInAfterStages = 5;

    // 00:00 of the next day on the device's clock.
    static DateTime NextLocalMidnight();

    // The community notice board; `isButtonPush` when the player tapped the notice button.
    void ShowWebview(bool isTutorial, bool isButtonPush);
    void ShowTermsOne();
    void ShowTermsTwo();
    void ClickClose(engine::GameObject* button);
    void OnChangeToggle(ui::Toggle& toggle);
    // Opens the page shown in the desktop's browser.
    void OpenInBrowser();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    // The page's bottom margin for a screen height in pixels.
    static int BottomMarginFor(int screenHeightPixels);
    // The page shown now, or null.
    const platform::WebPage* Page() const { return page_.get(); }

    void OnCreate() override;
    void OnDestroy() override { page_.reset(); }

private:
    void ShowPage(const std::string& settingKey);
    void OpenPage(const std::string& settingKey);
    void SetPanelAlpha(float alpha);

    std::unique_ptr<platform::WebPage> page_;
    bool noticeShown_ = false;  // the open page is the board, not a terms page
};

}  // namespace volix
