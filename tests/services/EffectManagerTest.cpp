/*
 * Exercises the press feedback of buttons, the opening and closing of windows and the camera
 * shake, stepping frames by hand while a Caller component runs the press and window routines. A
 * press is read from one trace: the touch-block event adds "block", and the code after the awaited
 * press adds "act@" with the frame number. The probe must therefore be listening before a press
 * starts. Checks made before a step show what happens at once, those after it what takes time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "services/EffectManager.h"
#include "services/SoundManager.h"
#include "support/EngineTest.h"
#include "ui/Controls.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix {
namespace {

using engine::GameObject;

class Caller : public engine::Component {
public:
    // The entry is written when ClickButton hands control back, so its frame number marks the
    // moment a real caller would act.
    engine::Routine Press(GameObject* button, bool newAnimation, std::vector<std::string>* trace) {
        co_await EffectManager::Ins().ClickButton(button, newAnimation);
        trace->push_back("act@" + std::to_string(GetEngine().GetTime().frameCount));
    }
};

class TouchProbe : public engine::Component {
public:
    std::vector<std::string>* trace = nullptr;
    void OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
        if (type == EVENT_TYPE::PREVENT_TOUCH_ACTIVE) trace->push_back("block");
    }
};

class EffectTest : public test::EngineTest {
public:
    EffectTest() {
        ui::UISystem::Ins().SetScreenSize(1080, 1920);
        GameObject& root = GetEngine().CreateObject("UI Root");
        root.Add<ui::UIRoot>();
        GameObject& b = GetEngine().CreateObject("OkButton", &root);
        b.Add<ui::Sprite>();
        b.Add<ui::BoxCollider>();
        b.Add<ui::Button>();
        // With an uneven scale, a squash that ended at (1, 1, 1) instead of the button's own size
        // would fail the later checks.
        b.SetLocalScale({2, 1, 1});
        button = &b;
        caller = &GetEngine().CreateObject("Caller").Add<Caller>();
        TouchProbe& probe = GetEngine().CreateObject("Probe").Add<TouchProbe>();
        probe.trace = &trace;
        EventManager::Ins().AddListener(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, ::volix::OnEvent::Of(probe));
    }
    // Frames from the press to the caller's action.
    int FramesToAction(bool newAnimation) {
        trace.clear();
        const auto start = GetEngine().GetTime().frameCount;
        caller->StartRoutine(caller->Press(button, newAnimation, &trace));
        // The press has to log "block" before StartRoutine returns, since the loop reads the last
        // entry straight away. If no action comes within 120 frames, "block" is still last and
        // std::stoi throws on the leftover "k".
        for (int i = 0; i < 120 && trace.back().rfind("act@", 0) != 0; ++i) StepFrames(1);
        return std::stoi(trace.back().substr(4)) - static_cast<int>(start);
    }
    ui::BoxCollider& Collider() { return *button->Get<ui::BoxCollider>(); }

    GameObject* button = nullptr;
    Caller* caller = nullptr;
    std::vector<std::string> trace;
};

TEST_F(EffectTest, DefaultSquashLetsTheCallerActAfterAFifthOfASecond) {
    // 0.2 s of real time at 1/60 s frames: the action runs in the 12th or 13th frame.
    const int frames = FramesToAction(false);
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 13);
    EXPECT_EQ(trace.front(), "block");
    EXPECT_TRUE(Collider().IsEnabled());
    EXPECT_EQ(button->LocalScale(), (engine::Vector3{2, 1, 1}));
}

// 0.08 s at 60 frames a second is 4.8 frames, hence 5 or 6. The caller acts while the button is
// still out of shape, so it can't take the scale as settled.
TEST_F(EffectTest, NewAnimationEndsAfterEightHundredthsWhileTheSquashGoesOn) {
    const int frames = FramesToAction(true);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 6);
    EXPECT_TRUE(Collider().IsEnabled());
    EXPECT_NE(button->LocalScale(), (engine::Vector3{2, 1, 1}));
    StepSeconds(0.5);
    EXPECT_NEAR(button->LocalScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(button->LocalScale().y, 1.0f, 1e-4f);
}

TEST_F(EffectTest, PausedGameClockDoesNotHoldAPress) {
    engine::Time::SetTimeScale(0);
    EXPECT_LE(FramesToAction(false), 13);
    engine::Time::SetTimeScale(1);
}

TEST_F(EffectTest, ColliderIsOffDuringTheFeedbackAndBackOnAfter) {
    caller->StartRoutine(caller->Press(button, false, &trace));
    // No frame has passed yet: the collider must go off inside StartRoutine, or a second tap in
    // the same frame would get through.
    EXPECT_FALSE(Collider().IsEnabled());
    EXPECT_FALSE(ClickNow(*button));
    StepSeconds(0.25);
    EXPECT_TRUE(Collider().IsEnabled());
}

TEST_F(EffectTest, APressStoppedHalfWayLeavesItsColliderOn) {
    caller->StartRoutine(caller->Press(button, false, &trace));
    StepFrames(2);
    ASSERT_FALSE(Collider().IsEnabled());
    caller->StopAllRoutines();  // a skip stops the screen's routines, this press among them
    // No frame is stepped after the stop, so the stopping itself has to restore the collider, not
    // a later step of the routine.
    EXPECT_TRUE(Collider().IsEnabled());
    EXPECT_TRUE(ClickNow(*button)) << LastClickFailure();
}

TEST_F(EffectTest, ColliderSwitchedOffByOthersMeanwhileOrBeforeStaysOff) {
    caller->StartRoutine(caller->Press(button, true, &trace));
    // The press has already turned the collider off, so this call changes nothing visible. The
    // manager still has to tell it from its own switch-off and leave the collider off at the end.
    Collider().SetEnabled(false);  // the reward was claimed while the button squashed
    StepSeconds(0.3);
    EXPECT_FALSE(Collider().IsEnabled());

    // Found off, left off.
    caller->StartRoutine(caller->Press(button, false, &trace));
    StepSeconds(0.3);
    EXPECT_FALSE(Collider().IsEnabled());
}

TEST_F(EffectTest, SoundByButtonName) {
    struct Case {
        const char* name;
        const char* clip;
    };
    // Plain "Close" gets the clip of YesButton, not that of CloseButton. The clip is read without
    // a frame step, so it must start before the press first waits.
    for (const Case& c : {Case{"NoButton", "Audio/8200002"}, Case{"CloseButton", "Audio/8200002"},
                          Case{"YesButton", "Audio/8200001"}, Case{"Close", "Audio/8200001"}}) {
        button->SetName(c.name);
        caller->StartRoutine(caller->Press(button, true, &trace));
        EXPECT_EQ(SoundManager::Instance().PlayedClips().back(), c.clip) << c.name;
    }
}

TEST_F(EffectTest, FirstAndThirdTutorialsGetOnlyTheTouchBlock) {
    // State 3 leaves out the sound and the wait, so the caller acts in the very frame of the
    // press; state 2 below gets the full wait.
    EffectManager::Ins().tutorialState = [] { return 3; };
    EXPECT_EQ(FramesToAction(false), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"block", "act@" + trace.back().substr(4)}));
    EXPECT_TRUE(Collider().IsEnabled());
    EXPECT_TRUE(SoundManager::Instance().PlayedClips().empty());
    EffectManager::Ins().tutorialState = [] { return 2; };
    EXPECT_GE(FramesToAction(false), 12);
    // Cleared before the null-button press, so that its bare block comes from the missing button
    // and not from a tutorial state.
    EffectManager::Ins().tutorialState = nullptr;
    // No button: the block only.
    trace.clear();
    caller->StartRoutine(caller->Press(nullptr, false, &trace));
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(EffectTest, AButtonWithoutColliderStillSquashes) {
    engine::Destroy(&Collider());
    StepFrames(1);
    caller->StartRoutine(caller->Press(button, false, &trace));
    StepFrames(2);
    EXPECT_LT(button->LocalScale().x, 2.0f);
}

TEST_F(EffectTest, CloseWindowFadesHidesAndResetsThenCalls) {
    GameObject& window = GetEngine().CreateObject("Window", GetEngine().FindObject("UI Root"));
    ui::Panel& panel = window.Add<ui::Panel>();
    // Starting at 1.2 shows that closing sets the scale to 1 and not back to its earlier value.
    window.SetLocalScale({1.2f, 1.2f, 1});
    int finished = 0;
    caller->StartRoutine(EffectManager::Ins().CloseWindow(&window, [&] { ++finished; }));
    // 0.05 s falls within the fade, with the callback still pending; at 0.15 s in total the window
    // is hidden and reset.
    StepSeconds(0.05);
    EXPECT_LT(panel.Alpha(), 1.0f);
    EXPECT_EQ(finished, 0);
    StepSeconds(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(window.ActiveSelf());
    EXPECT_EQ(window.LocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_FLOAT_EQ(panel.Alpha(), 1.0f);

    // Opened again it shows whole.
    caller->StartRoutine(EffectManager::Ins().OpenWindowEffect(&window, false));
    EXPECT_TRUE(window.ActiveSelf());
    EXPECT_FLOAT_EQ(window.LocalScale().x, 0.2f);
    StepSeconds(0.4);
    EXPECT_NEAR(window.LocalScale().x, 1.0f, 1e-4f);

    // Without a panel the call comes at once and nothing hides; without a window nothing happens.
    GameObject& bare = GetEngine().CreateObject("Bare");
    caller->StartRoutine(EffectManager::Ins().CloseWindow(&bare, [&] { ++finished; }));
    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(bare.ActiveSelf());
    caller->StartRoutine(EffectManager::Ins().CloseWindow(nullptr, [&] { ++finished; }));
    StepFrames(2);
    EXPECT_EQ(finished, 2);
}

TEST_F(EffectTest, ZigzagAlternatesDecaysAndRestartsFromTheOrigin) {
    GameObject& camera = GetEngine().CreateObject("Camera");
    EffectManager& effects = EffectManager::Ins();
    effects.CameraZigzag(0, 0, 13, 4);
    EXPECT_FALSE(effects.CoCamShake.IsRunning());
    // The first offset is 4 / 100 = 0.04. A swing lasts 0.4 / 4 = 0.1 s, so 0.11 s falls in the
    // second one, on the other side and a step weaker: -0.03.
    effects.CameraZigzag(0, 0.4f, 4, 4);
    EXPECT_FLOAT_EQ(camera.LocalPosition().x, 0.04f);
    StepSeconds(0.11);
    EXPECT_FLOAT_EQ(camera.LocalPosition().x, -0.03f);
    // A new zigzag stops the first and starts from the origin.
    effects.CameraZigzag(0, 0.4f, 4, 2);
    // Strength 2 gives 0.02 from the origin; counted from the old offset of -0.03 it would be
    // -0.01.
    EXPECT_FLOAT_EQ(camera.LocalPosition().x, 0.02f);
    StepSeconds(0.5);
    EXPECT_EQ(camera.LocalPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_FALSE(effects.CoCamShake.IsRunning());
}

}  // namespace
}  // namespace volix
