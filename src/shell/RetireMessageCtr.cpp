/*
 * Unlocks account deletion behind a typed word and carries it through to the end. Each edit
 * recolors the confirm button; a tap on it checks the word again, waits for the button feedback
 * and sends the request. The reply lands in OnRetired, which clears the saved login type and
 * raises the closing message. Widgets are reached through handles at each use, so an absent label
 * or sprite only drops its own part.
 */
#include "shell/RetireMessageCtr.h"

#include <utility>

#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/PopupAsk.h"
#include "services/SoundManager.h"
#include "shell/ShellHooks.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

namespace {

constexpr const char* kLoginTypeKey = "LOGINTYPE";
constexpr int kGoogle = 1;
const engine::Vector3 kOutOfSight{5000, 0, 0};

}  // namespace

void RetireMessageCtr::OnCreate() {
    GameObject& self = GetGameObject();
    title_ = ui::Find<ui::Label>(self, "InputPopup/TitleLabel");
    info_ = ui::Find<ui::Label>(self, "InputPopup/InfoLabel");
    inputLabel_ = ui::Find<ui::Label>(self, "InputPopup/Input/Label");
    input_ = ui::Find<ui::InputField>(self, "InputPopup/Input");
    confirmButton_ = ui::FindObject(&self, "ConfirmButton");
    confirmSprite_ = ui::Find<ui::Sprite>(self, "ConfirmButton");
    confirmLabel_ = ui::Find<ui::Label>(self, "ConfirmButton/Label");
    blackBG_ = ui::FindObject(&self, "BlackBG");

    const Message& m = Message::Ins();
    if (ui::Label* t = title_.Get()) t->SetText(m.RETIRE_TITLE_LABEL);
    if (ui::Label* i = info_.Get()) {
        // The brackets around the word are shown as typed, not read as a color.
        i->SetSupportEncoding(false);
        i->SetText(m.RETIRE_INFO_LABEL);
    }

    // The callbacks hold a handle instead of this, so one that fires after the popup is gone tests
    // false and does nothing.
    Handle<RetireMessageCtr> me(this);
    if (ui::InputField* field = input_.Get())
        field->onChange.Add([me](const std::string&) {
            if (me) me->InputOnChange();
        });
    ui::WidgetSteps::AddClick(confirmButton_.Get(), [me](GameObject& b) {
        if (me) me->ClickConfirmButton(&b);
    });
    ui::WidgetSteps::AddClick(blackBG_.Get(), [me](GameObject& b) {
        if (me) me->ClickBlackBG(&b);
    });
    InputOnChange();
}

void RetireMessageCtr::ClearTyped() {
    if (ui::InputField* field = input_.Get()) field->SetValue("");
    // Called directly so the button turns gray even if SetValue does not raise onChange.
    InputOnChange();
}

// The field wins over its label, which is read only when no field was found. With neither, the
// empty view fails the word test and the button stays gray.
std::string_view RetireMessageCtr::Typed() const {
    if (ui::InputField* field = input_.Get()) return field->Value();
    if (ui::Label* label = inputLabel_.Get()) return label->Text();
    return {};
}

void RetireMessageCtr::InputOnChange() {
    // Exact, case-sensitive match: VOLIX gives white, while VOLI or volix gives half gray. The
    // color is only a hint; ClickConfirmButton does the blocking.
    const ui::Color color = IsConfirmWord(Typed()) ? ui::Color{1, 1, 1, 1} : ui::Color{0.5f, 0.5f, 0.5f, 1};
    if (ui::Sprite* sprite = confirmSprite_.Get()) sprite->SetColor(color);
    if (ui::Label* label = confirmLabel_.Get()) label->SetColor(color);
}

void RetireMessageCtr::ClickConfirmButton(GameObject* button) {
    if (!IsConfirmWord(Typed())) return;
    // With its collider off, the backdrop takes no tap that would close the popup while the
    // request is under way.
    if (GameObject* bg = blackBG_.Get())
        if (ui::BoxCollider* collider = bg->Get<ui::BoxCollider>()) collider->SetEnabled(false);
    StartRoutine(CoClickConfirmButton(Handle<GameObject>(button)));
}

engine::Routine RetireMessageCtr::CoClickConfirmButton(Handle<GameObject> button) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    Handle<RetireMessageCtr> me(this);
    GameDataManager::Ins().Retire([me](int rt) {
        if (me) me->OnRetired(rt);
    });
}

void RetireMessageCtr::OnRetired(int rt) {
    // -1 keeps the popup and the saved login type as they are; other codes go on as success.
    if (rt == -1) return;
    engine::Preferences& prefs = GetEngine().GetPreferences();
    // Read before the key is overwritten below, since the old value decides whether Google needs
    // signing out. An absent key reads as -1 and skips it.
    if (prefs.GetInt(kLoginTypeKey, -1) == kGoogle) {
        if (ShellHooks::Installed().signOutGoogle)
            ShellHooks::Installed().signOutGoogle();
        else
            engine::LogWarning("account deletion: no sign-in manager to sign out of Google");
    }
    prefs.SetInt(kLoginTypeKey, -1);
    AskPopupUntilShown([] {
        return PopUpManager::Instance().displayPopupMessage(
            Message::Ins().RETIRE_SUCCES, [](GameObject& b) { GameDataManager::Ins().ReturnStartScene(&b); });
    });
    GetGameObject().SetLocalPosition(kOutOfSight);
}

void RetireMessageCtr::ClickBlackBG(GameObject*) {
    StartRoutine(SoundManager::Instance().PlaySFX(SoundManager::SFX_TOUCH_BUTTON));
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_RETIRE_MESSAGE, this);
}

}  // namespace volix
