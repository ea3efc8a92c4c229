#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

// The small pieces of motion every screen shares: the press feedback a button plays before its
// action, the pop-open and fade-out of windows, reward particles and the camera zigzag. Lives
// for the whole process on "_EffectManager".
class EffectManager : public engine::Component {
public:
    static EffectManager& Ins();

    // The tutorial director's `tutorialState` (0 when none runs); the tutorial installs it.
    std::function<int()> tutorialState;

    // Touch block, click sound and squash of the button; callers wait for it before acting. Its
    // collider is off during the squash, and is switched back on only when the feedback found it
    // on and nobody switched it meanwhile.
    engine::Routine ClickButton(engine::GameObject* go, bool aIsNewAnimation);
    // Fades the window's panel out, hides the window and resets it, then calls `FinshAction`. A
    // window without a panel calls it at once; no window calls nothing.
    engine::Routine CloseWindow(engine::GameObject* go, std::function<void()> FinshAction);
    // Shows the window and pops it open from 0.2 through 1.2 to 1 times its size; with `isReward`
    // its reward particles start after 0.15.
    engine::Routine OpenWindowEffect(engine::GameObject* go, bool isReward);
    // Plays every particle effect under the window's child "RewardEffect".
    void RewardEffect(engine::GameObject* go);
    // A damped cosine shake of the scene object "Camera": `type` 0 horizontal, 1 vertical.
    void CameraShake(int type, float endTime, float amp, float sense);
    // A decaying side-to-side zigzag of "Camera" in `rCount` steps over `endTime`.
    void CameraZigzag(int type, float endTime, int rCount, float amp);

    engine::RoutineHandle CoCamShake;
    engine::Handle<engine::GameObject> CamTrn;

    // The tutorials in which buttons give no feedback.
    static constexpr int kTUTORIAL_1 = 1;
    static constexpr int kTUTORIAL_3 = 3;
    // Camera offsets are in hundredths of a unit of a world camera; a camera under a widget root
    // moves in virtual-screen units and takes this factor.
    static constexpr float kScreenCameraScale = 800;

    void OnCreate() override;

private:
    bool StartCamera();
    float CameraScale() const;
    engine::Routine Zigzag(float endTime, int rCount, float amp);
    engine::Routine Shake(int type, float endTime, float amp, float sense);
};

// Shows a prepared effect object when asked.
class EffectCtr : public engine::Component {
public:
    void StartEffect();
};

}  // namespace volix
