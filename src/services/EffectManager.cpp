/*
 * Runs the shared motion effects as routines that other code starts or waits for: button feedback,
 * window open and close, reward particles and camera movement. Objects are held through handles
 * and checked again after waits, because a scene change or a close can destroy them in between.
 * The two camera effects share CamTrn and CoCamShake, and both go through StartCamera, which stops
 * the running one before the next begins. Each of them moves the camera around local position zero
 * and puts it back there at its end.
 */
#include "services/EffectManager.h"

#include <cmath>
#include <string>

#include "core/EventManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vector3;

void PlayRewardParticles(GameObject& window) {
    GameObject* effect = window.Find("RewardEffect");
    if (effect == nullptr) {
        engine::LogWarning("effects: \"" + window.Name() + "\" has no child \"RewardEffect\"");
        return;
    }
    for (ui::ParticleSystem* particles : effect->FindAllInChildren<ui::ParticleSystem>(true))
        particles->Play();
}

// Multiplies the button's own scale instead of replacing it, so a button laid out at 0.8 squashes
// around 0.8 and ends there again. The z scale stays as it is.
Vector3 Scaled(Vector3 own, float x, float y) {
    return {own.x * x, own.y * y, own.z};
}

}  // namespace

EffectManager& EffectManager::Ins() {
    return engine::FindOrCreate<EffectManager>("_EffectManager", true);
}

void EffectManager::OnCreate() {
    GetGameObject().KeepAcrossScenes();
}

engine::Routine EffectManager::ClickButton(GameObject* go, bool aIsNewAnimation) {
    const Handle<GameObject> button(go);
    EventManager::Ins().PostNotification(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    // Without an installed tutorialState the state counts as 0, which gives the normal feedback.
    const int tutorial = tutorialState ? tutorialState() : 0;
    // The touch block has already been posted by now, so a press without a button or in one of
    // these two tutorials still posts it, but gets no sound, squash or wait.
    if (!button || tutorial == kTUTORIAL_1 || tutorial == kTUTORIAL_3) co_return;

    const bool closing = button->Name() == "NoButton" || button->Name() == "CloseButton";
    StartRoutine(SoundManager::Instance().PlaySFX(closing ? SoundManager::SFX_CLOSE_POPUP
                                                          : SoundManager::SFX_TOUCH_BUTTON));

    // Read once before the first tween, since every step below is a factor of this resting scale
    // and the last step returns to it.
    const Vector3 own = button->LocalScale();
    // The collider goes back on only if the feedback switched it off and nobody has switched it
    // since: a button disabled while it squashes (a reward just claimed) stays disabled. It is a
    // guard, so a press stopped half way (a skip stops its screen's routines) leaves no dead button.
    struct Restore {
        Handle<ui::BoxCollider> collider;
        bool switchedOff = false;
        unsigned requests = 0;
        ~Restore() {
            if (switchedOff && collider && collider->EnableRequests() == requests) collider->SetEnabled(true);
        }
    } restore{Handle<ui::BoxCollider>(button->Get<ui::BoxCollider>())};
    if (restore.collider && restore.collider->IsEnabled()) {
        restore.collider->SetEnabled(false);
        restore.switchedOff = true;
        // Read after the switch-off, so this routine's own request is part of the remembered
        // count. Any request made later changes the count, and the guard then leaves the collider
        // alone.
        restore.requests = restore.collider->EnableRequests();
    }

    // Real time throughout, so a paused game clock does not hold a press.
    if (aIsNewAnimation) {
        // Each pair holds the x and y factors of one step: the button goes flat, then tall, in
        // shrinking swings until it rests at 1.
        static const float kSteps[][2] = {
            {1.15f, 0.70f}, {0.85f, 1.30f}, {1.05f, 0.90f}, {0.95f, 1.05f}, {1, 1}};
        ui::SequenceBuilder sequence = ui::Sequence();
        for (const auto& step : kSteps) {
            sequence.Append(ui::ScaleTo(*button, Scaled(own, step[0], step[1]), 0.1f));
        }
        sequence.Handle().SetRealTime();
        // The five steps of 0.1 add up to 0.5 seconds, but the routine waits only 0.08, so the
        // caller acts while the squash is still playing.
        co_await engine::RealSeconds(0.08);
    } else {
        // Each pair holds one factor for both axes and the wait after it. The waits are longer
        // than the 0.05 second tween, so a step ends before the next starts, and the caller goes
        // on after about 0.2 seconds.
        static const float kSteps[][2] = {{0.9f, 0.06f}, {1.05f, 0.06f}, {1.0f, 0.08f}};
        for (const auto& step : kSteps) {
            // The button may have been destroyed during the previous wait.
            if (!button) co_return;
            ui::ScaleTo(*button, Scaled(own, step[0], step[0]), 0.05f).SetRealTime();
            co_await engine::RealSeconds(step[1]);
        }
    }
}

engine::Routine EffectManager::CloseWindow(GameObject* go, std::function<void()> FinshAction) {
    const Handle<GameObject> window(go);
    if (!window) co_return;
    if (ui::Panel* found = window->Get<ui::Panel>()) {
        // The fade's setter holds the panel by handle, as the panel can go away while the tween
        // still runs.
        const Handle<ui::Panel> panel(found);
        // Real time: windows closed while the game clock stands still still close.
        ui::TweenHandle fade = ui::TweenValue(
            found->Alpha(), 0.0f, 0.1f,
            [panel](float a) {
                if (panel) panel->SetAlpha(a);
            },
            window.Get());
        fade.SetRealTime();
        co_await fade;
        // A window destroyed while it faded ends here, without the callback.
        if (!window || window->IsDestroying()) co_return;
        // Hidden before the alpha returns to 1, so the faded window does not flash up again. The
        // resets leave it ready to be shown once more.
        window->SetActive(false);
        window->SetLocalScale({1, 1, 1});
        if (panel) panel->SetAlpha(1);
    }
    // A window without a panel comes straight here and is neither hidden nor reset, so hiding it
    // is left to the callback.
    if (FinshAction) FinshAction();
}

engine::Routine EffectManager::OpenWindowEffect(GameObject* go, bool isReward) {
    const Handle<GameObject> window(go);
    if (!window) co_return;
    window->SetActive(true);
    window->SetLocalScale({0.2f, 0.2f, 1});
    ui::SequenceBuilder sequence = ui::Sequence();
    // Growing takes 0.2 seconds and settling 0.15. The routine does not wait for the 0.35 seconds
    // to pass, so its end does not mean that the window has come to rest.
    sequence.Append(ui::ScaleTo(*window, {1.2f, 1.2f, 1}, 0.2f))
        .Append(ui::ScaleTo(*window, {1, 1, 1}, 0.15f));
    sequence.Handle().SetRealTime();
    if (!isReward) co_return;
    // The particles start at 0.15 seconds, while the window is still growing towards 1.2.
    co_await engine::RealSeconds(0.15);
    if (window) PlayRewardParticles(*window);
}

void EffectManager::RewardEffect(GameObject* go) {
    if (go != nullptr) PlayRewardParticles(*go);
}

bool EffectManager::StartCamera() {
    GameObject* camera = GetEngine().FindObject("Camera");
    if (camera == nullptr) {
        engine::LogWarning("effects: no scene object \"Camera\" to move");
        return false;
    }
    // Looked up anew for each effect, so the handle follows the camera of the current scene.
    CamTrn = camera;
    if (CoCamShake.IsRunning()) {
        StopRoutine(CoCamShake);
        // A stopped routine never reaches its own reset, so the offset it left is cleared here.
        camera->SetLocalPosition({0, 0, 0});
    }
    return true;
}

float EffectManager::CameraScale() const {
    return CamTrn && CamTrn->FindInParents<ui::UIRoot>() != nullptr ? kScreenCameraScale : 1.0f;
}

void EffectManager::CameraZigzag(int type, float endTime, int rCount, float amp) {
    // Both values are divisors in Zigzag. Leaving before StartCamera also lets a shake that is
    // already running go on.
    if (endTime == 0 || rCount <= 0) return;
    if (!StartCamera()) return;
    // Types 0 and 1 give the same horizontal motion. Any other type starts nothing, though
    // StartCamera has already stopped the previous effect.
    if (type == 0 || type == 1) CoCamShake = StartRoutine(Zigzag(endTime, rCount, amp));
}

engine::Routine EffectManager::Zigzag(float endTime, int rCount, float amp) {
    const float step = endTime / static_cast<float>(rCount);
    const float scale = CameraScale();
    float dir = 1;
    for (int i = 0; i < rCount; ++i) {
        if (!CamTrn) co_return;
        // The swing shrinks linearly with the time left. With endTime 1, rCount 4, amp 10 and
        // scale 1, the positions are 0.1, -0.075, 0.05 and -0.025, each held for 0.25 seconds.
        const float x = amp * ((endTime - step * static_cast<float>(i)) * dir / endTime) * 0.01f * scale;
        CamTrn->SetLocalPosition({x, 0, 0});
        dir = -dir;
        co_await engine::RealSeconds(step);
    }
    if (CamTrn) CamTrn->SetLocalPosition({0, 0, 0});
}

void EffectManager::CameraShake(int type, float endTime, float amp, float sense) {
    if (!StartCamera()) return;
    // As with the zigzag, a type other than 0 or 1 only stops the running effect.
    if (type == 0 || type == 1) CoCamShake = StartRoutine(Shake(type, endTime, amp, sense));
}

engine::Routine EffectManager::Shake(int type, float endTime, float amp, float sense) {
    const float scale = CameraScale();
    float t = 0;
    while (t < endTime) {
        // Time advances by the engine's frame delta before the offset is computed, whereas Zigzag
        // waits in real seconds.
        t += static_cast<float>(GetEngine().GetTime().deltaTime);
        if (!CamTrn) co_return;
        // Dividing by t + 1 halves the swing after one second but never brings it to zero, so the
        // reset after the loop is needed to centre the camera.
        const float offset = amp * std::cos(t * sense * 100) / (t + 1) * 0.01f * scale;
        CamTrn->SetLocalPosition(type == 0 ? Vector3{offset, 0, 0} : Vector3{0, offset, 0});
        co_await engine::NextFrame();
    }
    if (CamTrn) CamTrn->SetLocalPosition({0, 0, 0});
}

void EffectCtr::StartEffect() {
    GetGameObject().SetActive(true);
}

}  // namespace volix
