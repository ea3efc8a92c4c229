/*
 * Drives the title screen as a chain of coroutines. OnCreate resolves the scene objects and wires
 * their clicks; OnStart enables the title tween, whose end leads to the server information, then
 * the reference data, then the account check. UserLogin branches on that check, and the login
 * roads inside this class meet in LoginAndEnterMainScene. Callbacks hold a Handle to the component
 * and test it, so a late result does nothing once the component is gone. Fields such as
 * grt_result, isPrivacyAndTermDone and retryAnswer_ carry answers from callbacks and clicks to the
 * routines that need them.
 */
#include "title/StartSceneManager.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/EventManager.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "core/SceneRecords.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "title/AdsScript.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "title/LoginManager.h"
#include "title/PrefabManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/TweenScale.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

using ui::WidgetSteps::SetActive;

}  // namespace

// Only the panel's alpha changes; the object stays active, and repeating the call has no further
// effect. OnCreate and GetInitRefDataFinish both make it.
void StartSceneManager::HideProgressBar() {
    if (ui::ProgressBar* bar = progressBarSprite.Get())
        if (ui::Panel* panel = bar->GetGameObject().Get<ui::Panel>()) panel->SetAlpha(0);
}

// Assigns the handler rather than adding it, so binding the same object again, as SetPlatformIcon
// does, still gives one call per press. An object without a Button takes its clicks through an
// EventListener. A null object is skipped and stays unbound.
void StartSceneManager::BindClick(GameObject* object, void (StartSceneManager::*handler)(GameObject&)) {
    if (object == nullptr) return;
    Handle<StartSceneManager> self(this);
    auto call = [self, handler](GameObject& pressed) {
        if (self) (self.Get()->*handler)(pressed);
    };
    if (ui::Button* button = object->Get<ui::Button>())
        button->onClick = call;
    else
        ui::EventListener::Get(*object).onClick = call;
}

// Resolves handles by path, so renaming or moving an object in the layout must be matched here. It
// has to run before the BindClick calls in OnCreate, which read these handles.
void StartSceneManager::FindObjects() {
    engine::Engine& engine = GetEngine();
    GameObject* root = engine.FindObject("UI Root");
    uiRoot = root;
    if (root == nullptr) {
        engine::LogError("title: the scene has no \"UI Root\"");
        return;
    }
    byteLabel = ui::Find<ui::Label>(root, "AnchorCenter/InputPanel/InputPopup/ByteLabel");
    skeletonOfUnit = ui::Find<ui::SkeletonAnimation>(root, "AnchorCenter/spine");
    loginPanel = ui::Find<GameObject>(root, "AnchorCenter/LoginPanel");
    buttonGuest = ui::Find<GameObject>(root, "AnchorCenter/LoginPanel/BG/Panel/buttonGuest");
    goInputPanel = ui::Find<GameObject>(root, "AnchorCenter/InputPanel");
    goTermsPanel = ui::Find<GameObject>(root, "AnchorCenter/TermsPanel");
    goStartButton = ui::Find<GameObject>(root, "AnchorCenter/TermsPanel/Popup/ConfirmButton");
    goServiceButton = ui::Find<GameObject>(root, "AnchorCenter/TermsPanel/Popup/ServiceLabel");
    goInformationButton = ui::Find<GameObject>(root, "AnchorCenter/TermsPanel/Popup/InformationLabel");
    goErrorPopup = ui::Find<GameObject>(root, "AnchorCenter/PopupPanel");
    goErrorLabel = ui::Find<ui::Label>(root, "AnchorCenter/PopupPanel/ErrorPopup/InfoLabel");
    input = ui::Find<ui::InputField>(root, "AnchorCenter/InputPanel/InputPopup/Input");
    inputLabel = ui::Find<ui::Label>(root, "AnchorCenter/InputPanel/InputPopup/Input/Label");
    goConfirmButton = ui::Find<GameObject>(root, "AnchorCenter/InputPanel/ConfirmButton");
    goErrorPopupCloseButton = ui::Find<GameObject>(root, "AnchorCenter/PopupPanel/ConfirmButton");
    progressBarSprite = ui::Find<ui::ProgressBar>(root, "AnchorCenter/Panel/LoadingProgressBar");
    // The skeleton is found by component type beneath the holder, so its own object name is not
    // fixed here.
    if (GameObject* holder = ui::Find<GameObject>(root, "AnchorCenter/Panel/SpineCharacter"))
        spineCharacter = holder->FindInChildren<ui::SkeletonAnimation>(true);
    title = ui::Find<GameObject>(root, "AnchorCenter/Panel/Title");
    TitleImage = title;
    // The panel's further buttons stand beside the guest button.
    const char* const base = "AnchorCenter/LoginPanel/BG/Panel/";
    buttonFace = ui::Find<GameObject>(root, std::string(base) + "buttonFace");
    buttonGoogle = ui::Find<GameObject>(root, std::string(base) + "buttonGoogle");
    buttonTwitter = ui::Find<GameObject>(root, std::string(base) + "buttonTwitter");
    buttonAds = ui::Find<GameObject>(root, std::string(base) + "buttonAds");
    buttonBuy = ui::Find<GameObject>(root, std::string(base) + "buttonBuy");
}

// Runs from OnCreate and again from SetPlatformIcon, which refreshes these handles before it binds
// the clicks and draws the icon.
void StartSceneManager::FindLoginFaces() {
    GameObject* root = uiRoot.Get();
    goPanelBG = ui::Find<GameObject>(root, "AnchorCenter/LoginPanel/BG");
    goPanelBG2 = ui::Find<GameObject>(root, "AnchorCenter/LoginPanel/BG2");
    goLogoutButton = ui::Find<GameObject>(root, "AnchorCenter/LoginPanel/BG2/LogoutButton");
    platformSprite = ui::Find<ui::Sprite>(root, "AnchorCenter/LoginPanel/BG2/LogoutButton/Sprite");
}

void StartSceneManager::OnCreate() {
    engine::Engine& engine = GetEngine();
    // Whichever way the game came back here (a cancelled retry, a sign-out), the old road's
    // outage asks nothing more.
    GameDataManager::Ins().DropPendingRetries();
    engine.GetScreen().targetFrameRate = 60;
    engine.GetScreen().keepAwake = true;
    AtlasManager::Ins().LoadAtlasPrefab();
    engine.GetInput().SetMultiTouchEnabled(false);
    engine.GetPreferences().SetInt("FirstConnect", 0);
    PrefabManager::Ins().LoadStartSceneItem();

    FindObjects();
    BindClick(buttonGuest.Get(), &StartSceneManager::ClickGuest);
    BindClick(goConfirmButton.Get(), &StartSceneManager::ClickConfirmButton);
    BindClick(goErrorPopupCloseButton.Get(), &StartSceneManager::CloseErrorPopup);
    BindClick(goStartButton.Get(), &StartSceneManager::CloseTermsPopup);
    BindClick(goServiceButton.Get(), &StartSceneManager::ClickServiceButton);
    BindClick(goInformationButton.Get(), &StartSceneManager::ClickInformationButton);

    LoginManager& login = LoginManager::Ins();
    login.Init(this);
    login.SetOptionCtr(nullptr, nullptr);
    AdsScript::Ins().Init();

    // These buttons share one handler; PlaySFX tells them apart by object name, so the names in
    // the layout are part of the contract.
    for (const Handle<GameObject>* button :
         {&buttonGoogle, &buttonFace, &buttonTwitter, &buttonAds, &buttonBuy})
        BindClick(button->Get(), &StartSceneManager::ClickBtn);
    FindLoginFaces();
    BindClick(goPanelBG2.Get(), &StartSceneManager::ClickBtn);
    BindClick(goLogoutButton.Get(), &StartSceneManager::ClickBtn);

    HideProgressBar();
    if (GameObject* root = uiRoot.Get()) Common::SetScreenResolutionConvertScale(*root);
    platform::Platform::Notifications().CancelAll();

    Handle<StartSceneManager> self(this);
    if (ui::InputField* field = input.Get())
        field->onChange = [self](const std::string&) {
            if (self) self->onChangeInput();
        };
    if (GameObject* t = title.Get())
        if (ui::TweenScale* tween = t->Get<ui::TweenScale>())
            tween->onFinished = [self] {
                if (self) self->OnScaleFinished();
            };
}

// Enabling the tween is enough to begin the launch, because OnCreate has already set its
// onFinished. With runFlow false the tween is left as it is and the panels wait to be opened from
// outside.
void StartSceneManager::OnStart() {
    if (!runFlow) return;
    GameObject* t = title.Get();
    ui::TweenScale* tween = t != nullptr ? t->Get<ui::TweenScale>() : nullptr;
    if (tween == nullptr) {
        // Without the show there is nothing to wait for.
        OnScaleFinished();
        return;
    }
    tween->SetEnabled(true);
}

void StartSceneManager::OnScaleFinished() {
    StartRoutine(CoOnScaleFinished());
}

// The callback carries no result, so the road continues without knowing how the request went;
// LoadMapDataFinish allows for a missing ServerInfo.
Routine StartSceneManager::CoOnScaleFinished() {
    co_await engine::NextFrame();
    Handle<StartSceneManager> self(this);
    // Built outside the co_await: its temporaries would otherwise be destroyed twice (GCC 12).
    Routine request = GameDataManager::Ins().CoServerInfoRequest([self] {
        if (self) self->OnServerInfoRequestFinished();
    });
    co_await std::move(request);
}

bool IsWebViewHidden(const std::optional<std::string>& initHideWebViewTime, const DateTime& now) {
    if (!initHideWebViewTime) return false;
    const auto until = DateTime::Parse(*initHideWebViewTime);
    // With a stored time of 10:00, a clock at 10:00 gives !(false) and hides the view, while 10:01
    // gives !(true) and shows it. Text that does not parse leaves until empty, which settles the
    // result before it is dereferenced.
    return until && !(*until < now);
}

// Works the hidden flag out again from the local clock on each run, so a hiding period ends by
// itself once its time has passed. isShowWebView returns to 0 whatever the outcome.
void StartSceneManager::SetWebViewPreferences() {
    engine::Preferences& prefs = GetEngine().GetPreferences();
    std::optional<std::string> stored;
    if (prefs.HasKey("initHideWebViewTime")) stored = prefs.GetString("initHideWebViewTime");
    const DateTime now = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
    prefs.SetInt("isHideWebView", IsWebViewHidden(stored, now) ? 1 : 0);
    prefs.SetInt("isShowWebView", 0);
}

void StartSceneManager::OnServerInfoRequestFinished() {
    if (ui::SkeletonAnimation* character = spineCharacter.Get()) character->Play("Idle", true);
    // The music runs as its own routine, so the loading below does not wait for it.
    StartRoutine(SoundManager::Instance().PlayBGM(BGM_TITLE, true));
    SetWebViewPreferences();
    StartRoutine(LoadMapDataFinish());
}

// Each question gets a new integer, -1 while it is open. A button of an earlier popup still holds
// the earlier integer, so a late press cannot answer the current question. Callers read
// *retryAnswer_ after the await.
Routine StartSceneManager::AskRetry() {
    // The popup outlives this scene, so its buttons hold the shared answer, not this frame.
    retryAnswer_ = std::make_shared<int>(-1);
    std::shared_ptr<RequestPopups> popups = GameDataManager::Ins().popups;
    if (!popups) {
        engine::LogError("title: no popup service to ask for a retry");
        *retryAnswer_ = 0;
        co_return;
    }
    const std::shared_ptr<int> answer = retryAnswer_;
    popups->PopUp_YesORNo(
        Message::Ins().REQUEST_FAIL, [answer] { *answer = 1; }, [answer] { *answer = 0; }, 2);
    co_await engine::Until([this] { return *retryAnswer_ >= 0; });
}

Routine StartSceneManager::LoadMapDataFinish() {
    GameDataManager& data = GameDataManager::Ins();
    LocalDatabaseAccess& db = LocalDatabaseAccess::Ins();
    for (;;) {
        // Without server information the install is asked for version 0.
        const int version = data.ServerInfo ? data.ServerInfo->_sqlite_ver() : 0;
        co_await db.InstallDB(version);
        if (db.LastOutcome()) {
            // Named before the await for the reason given in CoOnScaleFinished.
            Routine load = db.LoadRefInitData(
                [](std::string_view document) { return GameDataManager::Ins().GetInitRefData(document); });
            co_await std::move(load);
        }
        // One test covers both steps: after a failed install the load was skipped and LastOutcome
        // still holds the install's error, otherwise it holds the load's result.
        if (db.LastOutcome()) break;
        engine::LogError("title: the reference data did not load: " + db.LastOutcome().what);
        co_await AskRetry();
        if (*retryAnswer_ != 1) {
            data.ReturnStartScene();
            co_return;
        }
        // A damaged file would pass the version check again; fetch it anew.
        std::error_code ignored;
        // This overload reports through the error code instead of throwing, so a file that is
        // absent or cannot be removed simply leads to another pass.
        std::filesystem::remove(GetEngine().GetDevice().DataDir() / LocalDatabaseAccess::DB_NAME, ignored);
    }
    co_await GetInitRefDataFinish();
}

// Awaiting CoClickGuest covers the account check only. The check's callback starts UserLogin as a
// separate routine, so the overlay lookup below does not wait for the terms, a nickname or a
// login.
Routine StartSceneManager::GetInitRefDataFinish() {
    HideProgressBar();
    co_await CoClickGuest();
    if (GameObject* managerObject = GetEngine().FindObject(GameSceneManager::kObjectName)) {
        if (GameSceneManager* manager = managerObject->Get<GameSceneManager>())
            manager->ContrainUIRoot(managerObject->Find(GameSceneManager::kRootName));
    }
    co_await engine::NextFrame();
}

// Clears grt_result first, so until the check reports, the guest button answers with the
// no-account message. The callback stores grt before it starts UserLogin, because that road may
// open the login panel, where PlaySFX reads the value.
Routine StartSceneManager::CoClickGuest() {
    grt_result = 0;
    Handle<StartSceneManager> self(this);
    Routine check = GameDataManager::Ins().CheckNewPlayer([self](int rt, int grt) {
        if (!self) return;
        self->grt_result = grt;
        self->StartRoutine(self->UserLogin(rt));
    });
    co_await std::move(check);
}

// A result of 0 asks for the terms and then a nickname, 1 logs in at once, and 2 or more leaves
// the choice to SetLoginPanel. A negative result opens nothing here.
Routine StartSceneManager::UserLogin(int aRT) {
    if (aRT == 0) {
        // Cleared before the panel shows: a true left from an earlier acceptance would end the
        // loop below at once. CloseTermsPopup sets it.
        isPrivacyAndTermDone = false;
        SetActive(goTermsPanel, true);
        while (!isPrivacyAndTermDone) co_await engine::NextFrame();
        SetActive(goInputPanel, true);
        co_return;
    }
    if (aRT == 1) {
        co_await SelectLogin();
        co_return;
    }
    if (aRT >= 2) SetLoginPanel();
}

// The lookup gives -1 when no login type is stored, and then the player is asked. A stored type
// such as 0 goes straight to the login.
void StartSceneManager::SetLoginPanel() {
    if (GetEngine().GetPreferences().GetInt(LoginManager::kLoginTypeKey, -1) == -1)
        CallLoginPanel();
    else
        StartRoutine(SelectLogin());
}

// The overlay is fetched before LOADING_ACTIVE is posted, because it is the one listening for that
// event.
Routine StartSceneManager::SelectLogin() {
    GameSceneManager& overlay = GameSceneManager::Ins();
    overlay.SceneLoadComplete();
    overlay.SceneLoadMessage();
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
    co_await LoginAndEnterMainScene(false);
}

// Only localLoginSucceeded leads on to the main scene. For example, if the first pass ends with
// playerLoginSucceeded false, it waits for that flag to turn true, posts LOADING_ACTIVE again, and
// the second pass repeats both InstallPDB and SQLitePlayerLogin.
Routine StartSceneManager::LoginAndEnterMainScene(bool accountCreated) {
    GameDataManager& data = GameDataManager::Ins();
    for (;;) {
        co_await LocalDatabaseAccess::Ins().InstallPDB();
        co_await data.SQLitePlayerLogin();
        if (data.localLoginSucceeded) break;
        if (!data.playerLoginSucceeded) {
            // The server login failed and its retry popup is up; its retry runs on the data
            // manager, so wait for that login (a cancel leaves for the title and ends us).
            co_await engine::Until([] { return GameDataManager::Ins().playerLoginSucceeded; });
        } else {
            // Here the server login held and only the local step failed, so the question is asked
            // from here. A yes falls through to another pass.
            co_await AskRetry();
            if (*retryAnswer_ != 1) {
                data.ReturnStartScene();
                co_return;
            }
        }
        EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
    }
    // Only a new account has these counters set to 0, under keys that depend on its login type; a
    // returning player's values are left alone. Types other than these two reset nothing.
    if (accountCreated && data.PlayerInfo) {
        engine::Preferences& prefs = GetEngine().GetPreferences();
        const std::string type = data.PlayerInfo->_login_type();
        if (type == "guest") {
            prefs.SetInt("LandmarkCheckCount", 0);
            prefs.SetInt("LandmarkCheckNew", 0);
        } else if (type == "google") {
            prefs.SetInt("LandmarkCheckCountGoogle", 0);
            prefs.SetInt("LandmarkCheckNewGoogle", 0);
        }
    }
    // Set before the load is requested, so it is in place when the main scene starts; each entry
    // gets a new object.
    data.G_IntoMainScene = std::make_shared<g_IntoMainScene>();
    GetEngine().LoadScene(GameSceneManager::S_MAIN);
}

void StartSceneManager::CallLoginPanel() {
    SetActive(loginPanel, true);
}

// Turns the login panel back from its BG2 side to the BG side with the separate login buttons. The
// stored login type is not changed here.
void StartSceneManager::CancelLogin() {
    SetActive(loginPanel, true);
    SetActive(goPanelBG2, false);
    SetActive(goPanelBG, true);
}

void StartSceneManager::SetPlatformIcon() {
    FindLoginFaces();
    BindClick(goPanelBG2.Get(), &StartSceneManager::ClickBtn);
    BindClick(goLogoutButton.Get(), &StartSceneManager::ClickBtn);
    ui::Sprite* icon = platformSprite.Get();
    if (icon == nullptr) return;
    // The order must match the numbers PlaySFX passes to Login: 0 guest, 1 Google, 2 Facebook, 3
    // Twitter. A stored 2 therefore picks FACEBOOK_ICON.
    static const char* const kIcons[] = {GUEST_ICON, GOOGLE_ICON, FACEBOOK_ICON, TWITTER_ICON};
    const int type = GetEngine().GetPreferences().GetInt(LoginManager::kLoginTypeKey, -1);
    // The range test keeps -1, the value for no stored type, from indexing the array; the sprite
    // then keeps its current name.
    if (type >= 0 && type < 4) icon->SetSpriteName(kIcons[type]);
}

void StartSceneManager::ClickGuest(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

void StartSceneManager::ClickBtn(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

// Plays the press feedback to its end, then acts on the button's name. BG2 gets only the sound,
// while the others go through EffectManager. The login branches hide the panel before calling
// Login, so it cannot be pressed again meanwhile.
Routine StartSceneManager::PlaySFX(Handle<GameObject> goButton) {
    if (!goButton) co_return;
    // Copied before the await, because the button may be gone when the effect ends and the routing
    // below still needs its name.
    const std::string name = goButton->Name();
    if (name == "BG2")
        co_await SoundManager::Instance().PlaySFX(SFX_TOUCH_BUTTON);
    else
        co_await EffectManager::Ins().ClickButton(goButton.Get(), true);

    LoginManager& login = LoginManager::Ins();
    if (name == "buttonGuest") {
        // Zero means the account check reported no guest account, or has not reported yet. The
        // panel then stays open so another button can be chosen.
        if (grt_result != 0) {
            SetActive(loginPanel, false);
            login.startScene = this;
            login.Login(0);
        } else {
            PopUpManager::Instance().displayPopupMessage(Message::Ins().START_NO_GUEST_ACCOUNT, nullptr);
        }
    } else if (name == "buttonGoogle") {
        SetActive(loginPanel, false);
        login.Login(1);
    } else if (name == "buttonTwitter") {
        SetActive(loginPanel, false);
        login.Login(3);
    } else if (name == "buttonFace") {
        SetActive(loginPanel, false);
        login.Login(2);
    } else if (name == "BG2") {
        SetActive(loginPanel, false);
        login.Login(GetEngine().GetPreferences().GetInt(LoginManager::kLoginTypeKey, -1));
    } else if (name == "LogoutButton") {
        CancelLogin();
    }
}

// Accepting the terms also switches all four notification and advertising preferences on. Setting
// the flag releases UserLogin, which polls it each frame and then opens the nickname panel.
void StartSceneManager::CloseTermsPopup(GameObject&) {
    StartRoutine(SoundManager::Instance().PlaySFX(SFX_TOUCH_BUTTON));
    engine::Preferences& prefs = GetEngine().GetPreferences();
    for (const char* key : {"PUSH", "ADS", "NIGHT_PUSH", "NIGHT_ADS"}) prefs.SetInt(key, 1);
    SetActive(goTermsPanel, false);
    isPrivacyAndTermDone = true;
}

void StartSceneManager::ClickServiceButton(GameObject&) {
    ShowTerms(false);
}

void StartSceneManager::ClickInformationButton(GameObject&) {
    ShowTerms(true);
}

// The hook is optional; without it a press on either terms link only logs a warning.
void StartSceneManager::ShowTerms(bool privacy) {
    const PopupHooks& hooks = PopUpManager::Instance().hooks;
    if (hooks.showTerms)
        hooks.showTerms(privacy);
    else
        engine::LogWarning("title: no web view for the terms pages");
}

// --- Nickname entry and account creation ---

void StartSceneManager::SetWeight(const NicknameWeight& weight) {
    indexKorean = weight.indexKorean;
    indexEnglish = weight.indexEnglish;
    indexInteger = weight.indexInteger;
    indexOther = weight.indexOther;
}

void StartSceneManager::onChangeInput() {
    ui::InputField* field = input.Get();
    if (field == nullptr) return;
    // CleanNicknameInput must leave its own output unchanged, since writing the text back
    // re-enters this method; otherwise the calls would not settle.
    const std::string cleaned = CleanNicknameInput(field->Value());
    // Writing the cleaned text back notifies again; the second pass changes nothing.
    if (cleaned != field->Value()) field->SetValue(cleaned);
    const NicknameWeight weight = WeighNickname(cleaned);
    SetWeight(weight);
    if (ui::Label* label = byteLabel.Get())
        label->SetText(std::to_string(weight.Weight()) + Message::Ins().NICK_BYTE);
}

void StartSceneManager::ClickConfirmButton(GameObject& goButton) {
    StartRoutine(EffectManager::Ins().ClickButton(&goButton, false));
    // The field's value, not the label that shows the prompt while it is empty: an empty name
    // weighs 0 and is refused.
    ui::InputField* field = input.Get();
    nickName = RemoveSpaces(field != nullptr ? field->Value() : std::string());
    StartRoutine(CoCheckNickName());
}

// Only an accepted name goes on to the server. Both refusals hand the popup a callback that
// empties the field, so the player starts again from nothing.
Routine StartSceneManager::CoCheckNickName() {
    const NicknameWeight weight = WeighNickname(nickName);
    SetWeight(weight);
    Handle<StartSceneManager> self(this);
    auto clear = [self](GameObject& button) {
        if (self) self->ClearNicknameLabel(&button);
    };
    switch (CheckNickname(weight)) {
        case NicknameVerdict::OutOfBounds:
            PopUpManager::Instance().displayPopupMessage(Message::Ins().NICKNAME_EXCEPTION_NOT_ALLOW, clear);
            break;
        case NicknameVerdict::SpecialCharacter:
            PopUpManager::Instance().displayPopupMessage(Message::Ins().CANT_USE_SPECIAL_CHARACTER, clear);
            break;
        case NicknameVerdict::Accepted:
            StartRoutine(CoClickConfirmButton());
            break;
    }
    co_return;
}

// The creation result is handled in CreateUser, started as its own routine from the callback, so
// this routine ends with the request and not with the login that follows.
Routine StartSceneManager::CoClickConfirmButton() {
    ui::InputField* field = input.Get();
    nickName = field != nullptr ? field->Value() : nickName;
    Handle<StartSceneManager> self(this);
    Routine create = GameDataManager::Ins().CoCreatePlayer(nickName, [self](int rt) {
        if (self) self->StartRoutine(self->CreateUser(rt));
    });
    co_await std::move(create);
}

// Only 1 means the account was created. -1 shows the forbidden-word text and any other value, 0
// for instance, shows the already-used text. The input panel gives way to the error popup until
// CoCloseErrorPopup swaps them back.
Routine StartSceneManager::CreateUser(int aRT) {
    if (aRT != 1) {
        if (ui::Label* label = goErrorLabel.Get())
            label->SetText(aRT == -1 ? Message::Ins().NICK_IS_NG_WORD : Message::Ins().NICK_ALREADY_USE);
        SetActive(goInputPanel, false);
        SetActive(goErrorPopup, true);
        co_return;
    }
    // After a return to the title the overlay still listens on the bus of the scene it was made
    // in; without this the post below would be lost.
    if (GameSceneManager* existing = GameSceneManager::Existing()) existing->RegisterEvent();
    GameSceneManager::Ins().SceneLoadMessage();
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, this);
    GameDataManager& data = GameDataManager::Ins();
    // The outcome is not examined here; LoginAndEnterMainScene reads playerLoginSucceeded and
    // waits if this login failed.
    Routine login = data.PlayerLogin(nullptr);
    co_await std::move(login);
    // The account exists now: a failure from here on tries the login again, never the creation.
    co_await LoginAndEnterMainScene(true);
}

void StartSceneManager::CloseErrorPopup(GameObject& goButton) {
    StartRoutine(CoCloseErrorPopup(Handle<GameObject>(&goButton)));
}

Routine StartSceneManager::CoCloseErrorPopup(Handle<GameObject> goButton) {
    co_await EffectManager::Ins().ClickButton(goButton.Get(), false);
    SetActive(goErrorPopup, false);
    // Setting the value notifies onChangeInput, so the byte counter returns to 0 along with the
    // text before the panel is shown again.
    if (ui::InputField* field = input.Get()) field->SetValue("");
    SetActive(goInputPanel, true);
}

// Used as the callback of the refusal popups. It also restores the label's text colour and gives
// its effect colour an alpha of 0, so the effect does not show.
void StartSceneManager::ClearNicknameLabel(GameObject*) {
    nickName.clear();
    if (ui::InputField* field = input.Get()) field->SetValue("");
    if (ui::Label* label = inputLabel.Get()) {
        label->SetColor(ui::Color::Bytes(208, 198, 149, 255));
        label->SetEffectColor(ui::Color::Bytes(52, 52, 52, 0));
    }
}

}  // namespace volix
