#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/DateTime.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "core/NicknameRule.h"
#include "ui/Color.h"

namespace volix::ui {
class Label;
class Sprite;
class InputField;
class ProgressBar;
class SkeletonAnimation;
class TweenScale;
}  // namespace volix::ui

namespace volix {

// Whether the notice web view stays hidden this launch: a stored "initHideWebViewTime" that has
// not passed yet (equal to now counts as not passed); absent or unreadable, it shows.
bool IsWebViewHidden(const std::optional<std::string>& initHideWebViewTime, const DateTime& now);

// The title scene's controller: the launch road from the title tween through the server
// information, the reference data, the account check, the terms, the nickname or the login
// panel, to the local login and the hand-off to "MainScene" behind the loading overlay.
class StartSceneManager : public engine::Component {
public:
    static constexpr const char* kObjectName = "@StartSceneManager";
    static constexpr int BGM_TITLE = 8100001;
    static constexpr int SFX_TOUCH_BUTTON = 8200001;
    static constexpr const char* GUEST_ICON = "guest_icon";
    static constexpr const char* GOOGLE_ICON = "google_icon";
    static constexpr const char* TWITTER_ICON = "twitter_icon";
    static constexpr const char* FACEBOOK_ICON = "facebook_icon";

    engine::Handle<ui::Label> byteLabel;
    engine::Handle<engine::GameObject> TitleImage;
    int indexKorean = 0, indexEnglish = 0, indexInteger = 0, indexOther = 0;
    engine::Handle<ui::SkeletonAnimation> skeletonOfUnit;
    engine::Handle<engine::GameObject> uiRoot;
    engine::Handle<engine::GameObject> loginPanel;
    engine::Handle<engine::GameObject> buttonGuest;
    engine::Handle<engine::GameObject> goInputPanel;
    bool isPrivacyAndTermDone = false;
    engine::Handle<engine::GameObject> goTermsPanel;
    engine::Handle<engine::GameObject> goStartButton;
    engine::Handle<engine::GameObject> goServiceButton;
    engine::Handle<engine::GameObject> goInformationButton;
    engine::Handle<engine::GameObject> goErrorPopup;
    engine::Handle<ui::Label> goErrorLabel;
    engine::Handle<ui::InputField> input;
    engine::Handle<ui::Label> inputLabel;
    std::string nickName;
    engine::Handle<engine::GameObject> goConfirmButton;
    engine::Handle<engine::GameObject> goErrorPopupCloseButton;
    engine::Handle<ui::ProgressBar> progressBarSprite;
    engine::Handle<ui::SkeletonAnimation> spineCharacter;
    const ui::Color whiteColor = ui::Color::White();
    engine::Handle<engine::GameObject> buttonFace, buttonGoogle, buttonTwitter, buttonAds, buttonBuy;
    engine::Handle<engine::GameObject> goPanelBG;
    engine::Handle<engine::GameObject> goPanelBG2;
    engine::Handle<engine::GameObject> goLogoutButton;
    engine::Handle<ui::Sprite> platformSprite;
    engine::Handle<engine::GameObject> title;
    int grt_result = 0;

    // Cleared by a showcase before the first frame: the scene is drawn but the road not taken.
    bool runFlow = true;

    void OnScaleFinished();
    engine::Routine CoOnScaleFinished();
    void OnServerInfoRequestFinished();
    engine::Routine LoadMapDataFinish();
    engine::Routine GetInitRefDataFinish();
    engine::Routine CoClickGuest();
    engine::Routine UserLogin(int aRT);
    void SetLoginPanel();
    engine::Routine SelectLogin();
    void CallLoginPanel();
    void CancelLogin();
    void SetPlatformIcon();
    void ClickGuest(engine::GameObject& goButton);
    void ClickBtn(engine::GameObject& goButton);
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> goButton);
    void CloseTermsPopup(engine::GameObject& goButton);
    void ClickServiceButton(engine::GameObject& goButton);
    void ClickInformationButton(engine::GameObject& goButton);

    // Nickname entry and account creation.
    void onChangeInput();
    void ClickConfirmButton(engine::GameObject& goButton);
    engine::Routine CoCheckNickName();
    engine::Routine CoClickConfirmButton();
    engine::Routine CreateUser(int aRT);
    void CloseErrorPopup(engine::GameObject& goButton);
    engine::Routine CoCloseErrorPopup(engine::Handle<engine::GameObject> goButton);
    void ClearNicknameLabel(engine::GameObject* goButton);

    void OnCreate() override;
    void OnStart() override;

private:
    void FindObjects();
    void HideProgressBar();
    void ShowTerms(bool privacy);
    void FindLoginFaces();
    void BindClick(engine::GameObject* object, void (StartSceneManager::*handler)(engine::GameObject&));
    void SetWeight(const NicknameWeight& weight);
    void SetWebViewPreferences();
    // The shared end of every road: the local login until it holds, then "MainScene". A failed
    // server login waits for the retry popup's login; a failed local load asks to try again.
    // A new account also gets its first-visit preferences.
    engine::Routine LoginAndEnterMainScene(bool accountCreated);
    // Asks the request-failure question; retryAnswer_ ends as 1 (yes) or 0 (no, or no popup
    // service to ask with).
    engine::Routine AskRetry();
    std::shared_ptr<int> retryAnswer_;
};

}  // namespace volix
