/*
 * Handles the ways out of the result screen: replay, next and exit. Each click handler turns its
 * button off, claims the single leave through BeginLeave and starts Leave, which plays the press,
 * announces loading and pause, hides the panel and finally posts the event for the chosen way.
 */
#include "core/EventManager.h"
#include "engine/Log.h"
#include "play/StageFinishCtr.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

// A one-way latch: the first caller gets true, later ones false. GetResultPanelOn claims it too,
// so a button and that path cannot both leave.
bool StageFinishCtr::BeginLeave() {
    if (leaving_) return false;
    leaving_ = true;
    return true;
}

void StageFinishCtr::ReplayerButtonClick(GameObject& goButton) {
    ui::WidgetSteps::SetCollider(&goButton, false);  // no second tap while its press shows
    if (!BeginLeave()) return;
    StartRoutine(CoReplayerButtonClick(Handle<GameObject>(goButton)));
}

void StageFinishCtr::NextButtonClick(GameObject& goButton) {
    ui::WidgetSteps::SetCollider(&goButton, false);  // no second tap while its press shows
    if (!BeginLeave()) return;
    StartRoutine(CoNextButtonClick(Handle<GameObject>(goButton)));
}

void StageFinishCtr::ExitButtonClick(GameObject& goButton) {
    ui::WidgetSteps::SetCollider(&goButton, false);  // no second tap while its press shows
    if (!BeginLeave()) return;
    StartRoutine(CoExitButtonClick(Handle<GameObject>(goButton)));
}

namespace {

enum class LeaveWait { RealSecond, ScaledSecond, None };

// Works through a handle because the screen may be destroyed during a wait; it is tested after the
// waits, before it is used again.
Routine Leave(StageFinishCtr& self, Handle<GameObject> goButton, LeaveWait wait, EVENT_TYPE event) {
    Handle<StageFinishCtr> me(self);
    Routine press = EffectManager::Ins().ClickButton(goButton.Get(), false);
    co_await std::move(press);
    if (!me) co_return;
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_ACTIVE, me.Get());
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_PAUSE, me.Get());
    if (wait == LeaveWait::RealSecond) co_await engine::RealSeconds(1.0);
    if (wait == LeaveWait::ScaledSecond) co_await engine::Seconds(1.0);
    if (!me) co_return;
    // Hidden before the event goes out, so its receivers start with the result already out of
    // sight.
    if (ui::Panel* panel = me->panel.Get()) panel->SetAlpha(0.0f);
    EventManager::Ins().PostNotification(event, me.Get());
}

}  // namespace

Routine StageFinishCtr::CoReplayerButtonClick(Handle<GameObject> goButton) {
    // Passes on Leave's routine; this function is no coroutine itself.
    return Leave(*this, goButton, LeaveWait::RealSecond, EVENT_TYPE::RESULT_REPLAY_BUTTON);
}

Routine StageFinishCtr::CoNextButtonClick(Handle<GameObject> goButton) {
    return Leave(*this, goButton, LeaveWait::ScaledSecond, EVENT_TYPE::RESULT_NEXT_BUTTON);
}

Routine StageFinishCtr::CoExitButtonClick(Handle<GameObject> goButton) {
    return Leave(*this, goButton, LeaveWait::None, EVENT_TYPE::RESULT_EXIT_BUTTON);
}

Routine StageFinishCtr::RequestLoading() {
    Routine loading = CorequestLoading();
    co_await std::move(loading);
}

// Keeps its caller waiting for one real second after the notice.
Routine StageFinishCtr::CorequestLoading() {
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    co_await engine::RealSeconds(1.0);
}

}  // namespace volix
