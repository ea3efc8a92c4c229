/*
 * Builds the modal popups from templates, wires their buttons and closes them. A display call goes
 * through Open, fills in texts and buttons, sets buttonClose, and ends with RegisterEvent, which
 * needs both popupObject and buttonClose to be set. A popup closes either by a button, through
 * DestroyPopUp with its press feedback, or by the POPUP_MAN_CLOSE event, through OnEvent without
 * it; both end in BeginClose. popupObject marks the service as busy until the fade is over, and
 * ButtonEvent holds the callback that the close event runs in place of a button press.
 */
#include "services/PopUpManager.h"

#include <cstdio>
#include <string>

#include "core/Define.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "services/AnimationWidgets.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"
#include "ui/Window.h"

namespace volix {

namespace {

using engine::GameObject;
using engine::Handle;

// The click callbacks of a closing button: its button's, else a plain listener's.
ui::ClickEvent& ClickEventOf(GameObject& button) {
    if (ui::Button* b = button.Get<ui::Button>()) return b->onClick;
    return ui::EventListener::Get(button).onClick;
}

GameObject* Child(GameObject& popup, std::string_view path) {
    return ui::Find<GameObject>(popup, path);
}

// A missing object or label is skipped, so a template without that child still gives a usable
// popup.
void SetText(GameObject* object, const std::string& text) {
    if (ui::Label* label = object != nullptr ? object->Get<ui::Label>() : nullptr) label->SetText(text);
}

// Adds to the callbacks already on the button and does not replace them.
void OnClick(GameObject* button, std::function<void(GameObject&)> onClick) {
    if (button != nullptr) ClickEventOf(*button).Add(std::move(onClick));
}

void MoveTo(GameObject* object, engine::Vector3 position) {
    if (object != nullptr) object->SetLocalPosition(position);
}

std::string TwoDigits(int value) {
    char buffer[8];
    // Pads to at least two digits, so 7 becomes "07". Longer values are not shortened to two.
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// "yyyy-MM-dd HH:mm~HH:mm" of the maintenance window.
std::string MaintenanceWindow(const DateTime& start, const DateTime& finish) {
    // Only the start carries a date; the finish is given as a time of day, as in "09:05~11:30".
    return std::to_string(start.year) + "-" + TwoDigits(start.month) + "-" + TwoDigits(start.day) + " " +
           TwoDigits(start.hour) + ":" + TwoDigits(start.minute) + "~" + TwoDigits(finish.hour) + ":" +
           TwoDigits(finish.minute);
}

}  // namespace

PopUpManager& PopUpManager::Instance() {
    return engine::FindOrCreate<PopUpManager>("SingleTon_PopupManager", true);
}

void PopUpManager::OnCreate() {
    for (PopUpManager* other : GetEngine().FindComponents<PopUpManager>()) {
        if (other != this) {
            // The first service stays; a later one removes itself.
            engine::Destroy(this);
            // Returns before KeepAcrossScenes, so a duplicate does not make its object outlive the
            // scene.
            return;
        }
    }
    GetGameObject().KeepAcrossScenes();
}

GameObject& PopUpManager::CenterPanel() {
    if (hooks.centerPanel) {
        // The hook may be installed and still return null, in which case the service's own root is
        // used.
        if (GameObject* panel = hooks.centerPanel()) return *panel;
    }
    // Until the persistent screen root exists, popups sit on a root of the service's own.
    if (!ownRoot_) {
        GameObject* root = ui::Instantiate("PF_PopupRoot", nullptr);
        // Without the root template a bare object serves as the parent, so popups can still be
        // created.
        if (root == nullptr) root = &GetEngine().CreateObject("PopupRoot");
        root->KeepAcrossScenes();
        ownRoot_ = root;
    }
    GameObject* center = ownRoot_->Find("CenterPanel");
    // A root without a "CenterPanel" child is itself the parent.
    return center != nullptr ? *center : *ownRoot_;
}

GameObject* PopUpManager::Open(std::string_view prefab, std::string_view what, const PopupCallback* event) {
    // Also refuses while the previous popup fades out, because the handle is cleared only when the
    // fade has finished.
    if (popupObject) {
        engine::LogWarning("popup: " + std::string(what) + " not shown, \"" + popupObject->Name() +
                           "\" is still open");
        return nullptr;
    }
    // Loaded before anything is posted or stored, so a missing template leaves the service as it
    // was.
    auto templ = ui::Prefab::Load(prefab);
    if (!templ) {
        engine::LogError("popup: " + std::string(what) + " not shown, no template \"" + std::string(prefab) +
                         "\"");
        return nullptr;
    }
    EventManager::Ins().PostNotification(EVENT_TYPE::POPUP_MAN_OPEN, this);
    // A null event leaves ButtonEvent untouched; the yes/no question passes null and sets its own
    // callback afterwards.
    if (event != nullptr) ButtonEvent = *event;
    GameObject& popup = ui::Instantiate(*templ, &CenterPanel());
    popup.SetLocalScale({1, 1, 1});
    // A window of the popup layer: drawn above whatever is up, and no tap reaches beneath it.
    ui::Window& window = popup.Get<ui::Window>() ? *popup.Get<ui::Window>() : popup.Add<ui::Window>();
    window.SetKey("POPUP_MAN_OPEN");
    window.SetLayer(ui::WindowLayer::Popup);
    popupObject = &popup;
    // Cleared so that the previous popup's button cannot be taken for this one's. The caller sets
    // the new button before RegisterEvent.
    buttonClose = nullptr;
    return &popup;
}

void PopUpManager::Place(GameObject& popup, const engine::Vector3* position, int layer) {
    // A null position keeps the template's own, and a negative layer keeps the template's layer;
    // layer 0 is applied.
    if (position != nullptr) popup.SetLocalPosition(*position);
    if (layer >= 0) popup.SetLayer(layer);
}

void PopUpManager::WireClose(GameObject* button, PopupCallback event) {
    if (button == nullptr) return;
    ui::ClickEvent& click = ClickEventOf(*button);
    // DestroyPopUp also empties ButtonEvent, so a close event arriving during the feedback or the
    // fade does not run the caller's callback a second time.
    click.Add([this](GameObject& pressed) { DestroyPopUp(&pressed); });
    if (event) click.Add(std::move(event));
}

void PopUpManager::RegisterEvent() {
    // The popup is wired: its window names the button the back key stands for.
    GameObject* popup = popupObject.Get();
    GameObject* close = buttonClose.Get();
    if (ui::Window* window = popup != nullptr ? popup->Get<ui::Window>() : nullptr) {
        // The path is stored relative to the popup: "Root/Popup/Background/ConfirmButton" under
        // "Root/Popup" becomes "Background/ConfirmButton". The trailing slash keeps a sibling such
        // as "Root/Popup2" from matching. A missing button or one outside the popup gives an empty
        // path.
        const std::string prefix = popup->Path() + "/";
        window->SetCloseButtonPath(close != nullptr && close->Path().starts_with(prefix)
                                       ? close->Path().substr(prefix.size())
                                       : std::string());
    }
    EventManager& bus = EventManager::Ins();
    // Every popup registers again on the same service, so the old registration is removed first;
    // otherwise one event would be handled several times.
    bus.RemoveEvent(EVENT_TYPE::POPUP_MAN_CLOSE);
    bus.AddListener(EVENT_TYPE::POPUP_MAN_CLOSE, ::volix::OnEvent::Of(*this));
}

bool PopUpManager::displayPopupMessage(const std::string& aPopupMessage, PopupCallback aEvent) {
    // The callback is stored twice: here in ButtonEvent for the close event, and below on the
    // confirm button.
    GameObject* popup = Open("PF_PopupMessage", "message", &aEvent);
    if (popup == nullptr) return false;
    Place(*popup, &popupPosition, -1);
    GameObject* label = Child(*popup, "Background/Label");
    MoveTo(label, {-5, 65, 0});
    SetText(label, aPopupMessage);
    GameObject* confirm = Child(*popup, "ConfirmButton");
    buttonClose = confirm;
    WireClose(confirm, aEvent);
    RegisterEvent();
    return true;
}

bool PopUpManager::DisplayMaintenancePopupMessage(const std::string& aPopupMessage, PopupCallback aEvent) {
    GameObject* popup = Open("PF_MaintenancePopupMessage", "maintenance notice", &aEvent);
    if (popup == nullptr) return false;
    Place(*popup, &popupPosition, -1);
    const b_server_info* info = data ? data->ServerInfo() : nullptr;
    // Stands in when there is no data provider or no server record, so the notice still appears,
    // with the times of a default record.
    const b_server_info none;
    if (info == nullptr) info = &none;
    GameObject* label = Child(*popup, "Background/Label");
    MoveTo(label, {-5, 65, 0});
    SetText(label, aPopupMessage + "\n(" +
                       MaintenanceWindow(info->_maintenance_start_time(), info->_maintenance_finish_time()) +
                       ")");
    GameObject* confirm = Child(*popup, "ConfirmButton");
    buttonClose = confirm;
    SetText(Child(*popup, "ConfirmButton/Label"), Message::Ins().EXIT);
    // With a callback the confirm button closes the popup and reports back. Without one it quits
    // the game instead, and the notice button is wired to open the notice page.
    if (aEvent) {
        WireClose(confirm, aEvent);
    } else {
        OnClick(confirm, [this](GameObject& b) { ExitGame(b); });
        OnClick(Child(*popup, "NoticeButton"), [this](GameObject& b) { CallNotice(b); });
    }
    RegisterEvent();
    return true;
}

bool PopUpManager::DisplayTerms(PopupCallback aEvent) {
    GameObject* popup = Open("PF_TermsPanel", "terms", &aEvent);
    if (popup == nullptr) return false;
    Place(*popup, &popupPosition, -1);
    // The two page links do not close the popup; the player still has to confirm.
    OnClick(Child(*popup, "Popup/ServiceLabel"), [this](GameObject& b) { ClickServiceButton(b); });
    OnClick(Child(*popup, "Popup/InformationLabel"), [this](GameObject& b) { ClickInformationButton(b); });
    GameObject* confirm = Child(*popup, "Popup/ConfirmButton");
    buttonClose = confirm;
    WireClose(confirm, aEvent);
    RegisterEvent();
    return true;
}

bool PopUpManager::PopUp_YesORNo(const std::string& aPopupMessage, PopupCallback onClickYes,
                                 PopupCallback onClickNo, int labelType) {
    GameObject* popup = Open("PF_PopupYesOrNo", "yes/no question", nullptr);
    if (popup == nullptr) return false;
    Place(*popup, &popupPosition, -1);
    GameObject* label = Child(*popup, "Background/Label");
    // The retry question, type 2, sets its text 15 units higher than the other types.
    MoveTo(label, {-5, labelType == 2 ? 80.0f : 65.0f, 0});
    SetText(label, aPopupMessage);

    GameObject* yes = Child(*popup, "YesButton");
    GameObject* no = Child(*popup, "NoButton");
    const Message& texts = Message::Ins();
    // Used for types 1 and 2 only; any other type keeps the captions of the template.
    auto caption = [](GameObject* button, const std::string& text) {
        if (button == nullptr) return;
        if (ui::Label* l = button->FindInChildren<ui::Label>(true)) l->SetText(text);
    };
    if (labelType == 2) {
        caption(yes, texts.LABEL_RETRY);
        caption(no, texts.LABEL_CANCLE);
    } else if (labelType == 1) {
        caption(yes, texts.LABEL_OK);
        caption(no, texts.LABEL_CANCLE);
    }
    if (yes != nullptr) {
        ui::ClickEvent& yesClick = ClickEventOf(*yes);
        // Set replaces callbacks already on the button. The answer runs first and the close
        // follows, which drops ButtonEvent, so a later close event cannot also report a no.
        yesClick.Set(onClickYes);
        yesClick.Add([this](GameObject& pressed) { DestroyPopUp(&pressed); });
    }
    if (no != nullptr) {
        ui::ClickEvent& noClick = ClickEventOf(*no);
        // Here the close starts first and the no callback follows, the reverse of the yes button.
        noClick.Set([this](GameObject& pressed) { DestroyPopUp(&pressed); });
        noClick.Add(onClickNo);
    }
    buttonClose = no;
    // The back key stands for the no button, so a question never leaves its asker waiting.
    ButtonEvent = onClickNo;
    RegisterEvent();
    return true;
}

bool PopUpManager::displayGetStemp(const std::string& aPopupMessage, STEMP_STATE aStempState, int country_id,
                                   int city_id, PopupCallback aEvent) {
    GameObject* popup = Open("PF_GetStempPopup", "stamp", &aEvent);
    if (popup == nullptr) return false;
    // Unlike the other popups, this one keeps its template's position.
    Place(*popup, nullptr, -1);
    SetText(Child(*popup, "Label"), aPopupMessage);
    ui::Sprite* sprite = ui::Find<ui::Sprite>(*popup, "Sprite");
    GameObject* name = Child(*popup, "Name");
    // Empty when the data is missing, in which case the name label keeps the template's text.
    const auto& landmarks = List(&PopupData::RefLandmarkInfo);
    if (aStempState == STEMP_STATE::CITY) {
        if (sprite != nullptr) {
            // Without the hook the atlas name is built from the country id, so 21002 gives
            // "Landmark_21002".
            sprite->SetAtlas(hooks.landmarkAtlas ? hooks.landmarkAtlas(country_id)
                                                 : "Landmark_" + std::to_string(country_id));
            sprite->SetSpriteName(std::to_string(city_id));
        }
        for (const r_landmark_info& row : landmarks) {
            // The loop does not stop at a match, so the last matching row supplies the name.
            if (row._city_id() == city_id) SetText(name, row._landmark_name());
        }
    } else {
        const char* mini = country_id == 21001   ? "hongkong_mini"
                           : country_id == 21002 ? "korea_mini"
                           : country_id == 21003 ? "japan_mini"
                                                 : nullptr;
        // For a country outside the three above, the template's sprite stays, while its name is
        // still looked up.
        if (sprite != nullptr && mini != nullptr) sprite->SetSpriteName(mini);
        for (const r_landmark_info& row : landmarks) {
            if (row._country_id() == country_id && row._text_type() == 0) SetText(name, row._region_name());
        }
    }
    // Comes after the sprite name is set, so the size is taken from the new picture.
    if (sprite != nullptr) sprite->MakePixelPerfect();
    GameObject* confirm = Child(*popup, "ConfirmButton");
    buttonClose = confirm;
    WireClose(confirm, aEvent);
    RegisterEvent();
    return true;
}

void PopUpManager::DestroyPopUp(GameObject* goButton) {
    // The navigation stack is popped at the press, before the feedback and the fade, and only in
    // "MainScene".
    if (GetEngine().ActiveScene() == "MainScene" && hooks.popStack) hooks.popStack();
    ButtonEvent = nullptr;
    // The popup is passed along as it is now, so the delayed close acts on this one even if
    // popupObject has changed by then.
    StartRoutine(CoDestroyPopUp(Handle<GameObject>(goButton), popupObject));
}

engine::Routine PopUpManager::CoDestroyPopUp(Handle<GameObject> button, Handle<GameObject> closing) {
    co_await EffectManager::Ins().ClickButton(button.Get(), true);
    // Reached only after the press feedback has finished.
    BeginClose(closing);
}

void PopUpManager::BeginClose(Handle<GameObject> closing) {
    // A show still running stops with its popup.
    if (reveal_.IsRunning() && closing == popupObject.Get()) StopRoutine(reveal_);
    // The popup may already have been destroyed during the feedback, for example by
    // DestroyAllPopUp.
    if (!closing) return;
    StartRoutine(EffectManager::Ins().CloseWindow(closing.Get(), [this, closing] {
        // Runs once the fade is over, or at once when the popup has no panel. The handle is read
        // again because the popup can disappear in the meantime.
        if (GameObject* popup = closing.Get()) engine::Destroy(popup);
        // Only the popup this close began with; a later one keeps its place.
        if (popupObject == closing.Get()) {
            popupObject = nullptr;
            buttonClose = nullptr;
        }
    }));
}

void PopUpManager::DestroyAllPopUp() {
    if (reveal_.IsRunning()) StopRoutine(reveal_);
    if (GameObject* popup = popupObject.Get()) engine::Destroy(popup);
    // Cleared right away instead of after a fade, so a new popup can be opened immediately after
    // this call.
    popupObject = nullptr;
    buttonClose = nullptr;
    ButtonEvent = nullptr;
}

void PopUpManager::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType != EVENT_TYPE::POPUP_MAN_CLOSE) return;
    if (ButtonEvent) {
        // Moved out and cleared before the call, so a second close event raised from inside the
        // callback does not run it again.
        PopupCallback event = std::move(ButtonEvent);
        ButtonEvent = nullptr;
        // The callback needs a button as its argument, so it is dropped when the closing button no
        // longer exists.
        if (GameObject* button = buttonClose.Get()) event(*button);
    }
    if (hooks.popStack) hooks.popStack();
    ButtonEvent = nullptr;
    // Goes straight to the fade: no button was pressed, so there is no press feedback to wait for.
    BeginClose(popupObject);
}

void PopUpManager::ExitGame(GameObject&) {
    GetEngine().Quit();
}

void PopUpManager::CallNotice(GameObject&) {
    const std::string url = WebPageUrl(GetEngine().GetSettings(), "notice_url");
    engine::LogInfo("popup: opening the notice board");
    // An empty address opens nothing, and the popup stays up in either case.
    if (!url.empty()) GetEngine().GetDevice().OpenUrl(url);
}

void PopUpManager::ClickServiceButton(GameObject&) {
    // Without a web view hook the press only logs a warning, and the terms popup remains open.
    if (hooks.showTerms) {
        hooks.showTerms(false);
    } else {
        engine::LogWarning("popup: no web view for the terms of service");
    }
}

void PopUpManager::ClickInformationButton(GameObject&) {
    if (hooks.showTerms) {
        hooks.showTerms(true);
    } else {
        engine::LogWarning("popup: no web view for the privacy policy");
    }
}

}  // namespace volix
