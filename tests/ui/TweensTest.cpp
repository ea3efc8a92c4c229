/*
 * Runs the tween helpers on real game objects, widgets and panels, with the engine's frames
 * driving the UI system's shared runner. It covers what a bare runner cannot show: a target
 * destroyed midway, the global time scale, killing by target and routines that wait on a tween.
 * Expected values assume 60 frames a second, so StepFrames(30) is half a second.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "ui/Tweens.h"

namespace volix::ui {
namespace {

using engine::Vector3;

// An empty component, needed only because StartRoutine is called on a component.
class Host : public engine::Component {};

TEST_F(UiTest, TransformTweensToFromAndBy) {
    engine::GameObject& go = Child(*root, "Icon", {10, 0, 0});
    MoveBy(go, {100, 0, 0}, 1).SetDelay(0.5f);
    // CubicIn gives 0.5 cubed = 0.125 at half time, so the scale has covered an eighth of the way
    // from 2 to 1 and reads 1.875.
    ScaleFrom(go, {2, 2, 2}, 1).SetEase(Ease::CubicIn);  // from 2 back to the present 1
    RotateTo(go, 90, 2);
    go.SetLocalPosition({20, 0, 0});  // a relative tween starts from what it finds when it begins
    StepFrames(30);
    EXPECT_EQ(go.LocalPosition().x, 20);               // still in its delay
    EXPECT_NEAR(go.LocalScale().x, 2 - 0.125f, 1e-3);  // cubic ease-in at half time
    EXPECT_NEAR(go.LocalRotation(), 22.5f, 1e-3);
    StepFrames(30);
    // One second in, the move has spent 0.5 s on its delay and 0.5 s moving: half of 100 on top of
    // the 20 found at its start.
    EXPECT_NEAR(go.LocalPosition().x, 20 + 50, 1e-3);
    StepFrames(60);
    EXPECT_NEAR(go.LocalPosition().x, 120, 1e-3);
    EXPECT_NEAR(go.LocalScale().x, 1, 1e-4);
    EXPECT_NEAR(go.LocalRotation(), 90, 1e-3);
}

TEST_F(UiTest, AlphaAndColorTweensReachWidgetAndPanel) {
    engine::GameObject& w = Child(*root, "Label");
    Sprite& s = w.Add<Sprite>();
    engine::GameObject& p = Child(*root, "Window");
    Panel& panel = p.Add<Panel>();
    AlphaTo(w, 0, 0.5f);
    AlphaFromTo(p, 1, 0.2f, 1);
    Panel& both = w.Add<Panel>();
    AlphaTo(both, 0.5f, 0.5f);
    // The target color has alpha 0, the same end as the AlphaTo on this object, so the alpha check
    // holds whether or not the color tween writes alpha too.
    ColorTo(w, Color::Bytes(255, 0, 0, 0), 0.5f);
    StepFrames(30);
    EXPECT_NEAR(s.GetColor().g, 0, 1e-4);
    EXPECT_NEAR(s.Alpha(), 0, 1e-4);
    EXPECT_NEAR(panel.Alpha(), 0.6f, 1e-3);
    EXPECT_NEAR(both.Alpha(), 0.5f, 1e-4);
}

TEST_F(UiTest, TweenOnDestroyedObjectStopsQuietly) {
    engine::GameObject& go = Child(*root, "Doomed");
    bool completed = false;
    float plain = 0;
    TweenHandle move = MoveTo(go, {100, 0, 0}, 1).OnComplete([&] { completed = true; });
    // The setter touches only a local, so passing the object as owner is what ties this tween to
    // its life.
    TweenHandle owned = TweenValue(
        0, 1, 1, [&](float v) { plain = v; }, &go);
    StepFrames(30);
    engine::Destroy(&go);
    StepFrames(60);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(move.IsDone());
    EXPECT_TRUE(owned.IsDone());
    // The tolerance of 0.02 leaves room for one frame of progress, about 0.017, around the moment
    // of destruction.
    EXPECT_NEAR(plain, 0.5f, 0.02f);
    EXPECT_EQ(UISystem::Ins().Tweens().Count(), 0u);
}

TEST_F(UiTest, CompletionOrderUnderTimeScaleZeroAndOne) {
    engine::GameObject& go = Child(*root, "Icon");
    std::vector<std::string> order;
    ScaleTo(go, {2, 2, 2}, 0.5f).OnComplete([&] { order.push_back("scaled"); });
    MoveTo(go, {5, 0, 0}, 0.25f).SetRealTime().OnComplete([&] { order.push_back("real"); });
    Sequence()
        .Append(RotateTo(go, 10, 0.25f))
        .AppendCallback([&] { order.push_back("call"); })
        .Handle()
        .OnComplete([&] { order.push_back("sequence"); });
    engine::Time::SetTimeScale(0);
    StepFrames(60);
    EXPECT_EQ(order, std::vector<std::string>{"real"});
    EXPECT_EQ(go.LocalScale().x, 1);
    engine::Time::SetTimeScale(1);
    // In these 0.5 s the sequence reaches its callback and its end at 0.25 s, before the scale
    // tween that was created first finishes at 0.5 s.
    StepFrames(30);
    EXPECT_EQ(order, (std::vector<std::string>{"real", "call", "sequence", "scaled"}));
}

TEST_F(UiTest, EndlessPingPongPulse) {
    // The bomb's idle pulse: to 0.95 over 0.5 s and back, endlessly.
    engine::GameObject& icon = Child(*root, "Icon");
    TweenHandle pulse = ScaleTo(icon, {0.95f, 0.95f, 1}, 0.5f).SetLoops(-1, LoopType::PingPong);
    StepFrames(30);
    EXPECT_NEAR(icon.LocalScale().x, 0.95f, 1e-4);
    StepFrames(30);
    EXPECT_NEAR(icon.LocalScale().x, 1, 1e-4);
    // 615 frames are 10.25 s: ten whole round trips, then half of an outward pass, which lies
    // midway between 1 and 0.95.
    StepFrames(15 + 60 * 10);
    EXPECT_NEAR(icon.LocalScale().x, 0.975f, 1e-3);
    pulse.Pause();
    StepFrames(7);
    EXPECT_NEAR(icon.LocalScale().x, 0.975f, 1e-3);
    pulse.Kill();
    EXPECT_TRUE(pulse.IsDone());
    EXPECT_EQ(KillTweens(icon), 0);
}

TEST_F(UiTest, RoutineAwaitsATween) {
    engine::GameObject& go = Child(*root, "Window");
    Host& host = go.Add<Host>();
    std::vector<std::string> steps;
    auto fade = [](engine::GameObject& g, std::vector<std::string>& out) -> engine::Routine {
        out.push_back("start");
        // The fade takes 6 frames and the shrink 12. The checks after 5, 8 and 22 frames leave
        // some slack for the routine to resume.
        co_await AlphaTo(g, 0, 0.1f);
        out.push_back("faded");
        TweenHandle t = ScaleTo(g, {0, 0, 0}, 0.2f);
        co_await t;
        out.push_back("shrunk");
    };
    go.Add<Sprite>();
    host.StartRoutine(fade(go, steps));
    StepFrames(5);
    EXPECT_EQ(steps, std::vector<std::string>{"start"});
    StepFrames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "faded"}));
    StepFrames(14);
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "faded", "shrunk"}));
}

TEST_F(UiTest, KillTweensOfATarget) {
    engine::GameObject& a = Child(*root, "A");
    engine::GameObject& b = Child(*root, "B");
    MoveTo(a, {10, 0, 0}, 1);
    ScaleTo(a, {3, 3, 3}, 1);
    MoveTo(b, {10, 0, 0}, 1);
    StepFrames(30);
    // Passing true finishes both tweens of a at their end values, and the return value counts
    // them. The tween on b must keep running.
    EXPECT_EQ(KillTweens(a, true), 2);
    EXPECT_EQ(a.LocalPosition().x, 10);
    EXPECT_EQ(a.LocalScale().x, 3);
    StepFrames(1);
    EXPECT_LT(b.LocalPosition().x, 10);
}

}  // namespace
}  // namespace volix::ui
