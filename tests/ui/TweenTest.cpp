/*
 * Exercises the easing curves, the tween runner, sequences and value tracks without an engine. In
 * the runner tests time moves only through Frames, which feeds fixed steps of 1/60 s, so an
 * expected value follows from the frame count, the duration and the curve. Tweens write into
 * locals of the test, and callbacks append to lists that show the order of events. The returned
 * handles pause, kill and query a tween while the runner drives it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Tween.h"

namespace volix::ui {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

class EaseTest : public testing::TestWithParam<EaseCase> {};

TEST_P(EaseTest, ValueAtChosenTime) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4) << EaseName(c.ease) << " at " << c.t;
    // The ends are checked for each case, even for curves that overshoot in between, because a
    // tween has to begin on its start value and land on its end value.
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, EaseTest,
    testing::Values(EaseCase{Ease::Linear, 0.25f, 0.25f}, EaseCase{Ease::QuadIn, 0.5f, 0.25f},
                    EaseCase{Ease::QuadOut, 0.5f, 0.75f}, EaseCase{Ease::QuadInOut, 0.25f, 0.125f},
                    EaseCase{Ease::QuadInOut, 0.75f, 0.875f}, EaseCase{Ease::CubicIn, 0.5f, 0.125f},
                    EaseCase{Ease::CubicOut, 0.5f, 0.875f}, EaseCase{Ease::CubicInOut, 0.25f, 0.0625f},
                    // back-out overshoots past 1 before settling
                    EaseCase{Ease::BackOut, 0.5f, 1.0877f}, EaseCase{Ease::BackOut, 0.8f, 1.04645f},
                    EaseCase{Ease::ElasticOut, 0.1f, 1.25f}, EaseCase{Ease::ElasticOut, 0.5f, 1.015625f}));

TEST(Ease, NamesRoundTrip) {
    for (Ease e : {Ease::Linear, Ease::QuadIn, Ease::QuadOut, Ease::QuadInOut, Ease::CubicIn, Ease::CubicOut,
                   Ease::CubicInOut, Ease::BackOut, Ease::ElasticOut}) {
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    // Lookup accepts a name in capitals, and an unknown name gives a result that tests false
    // instead of some default curve.
    EXPECT_EQ(EaseFromName("CUBICIN"), Ease::CubicIn);
    EXPECT_FALSE(EaseFromName("bounce"));
}

class TweenRunnerTest : public testing::Test {
protected:
    // The scaled step goes first and the real step second. With a timeScale of 0 ordinary tweens
    // stand still, while SetRealTime ones still gain 1/60 s a frame.
    void Frames(int n, double timeScale = 1) {
        for (int i = 0; i < n; ++i) runner.Step(kFrame * timeScale, kFrame);
    }
    // The setter keeps the raw pointer, so the variable must outlive every step that still runs
    // the tween.
    TweenHandle Value(float from, float to, float duration, float* out) {
        return TweenFloat(runner, from, to, duration, [out](float v) { *out = v; });
    }
    TweenRunner runner;
};

TEST_F(TweenRunnerTest, DelayThenEasedValueThenDone) {
    float v = -1;
    std::vector<std::string> events;
    TweenHandle h = Value(0, 100, 1, &v)
                        .SetDelay(0.5f)
                        .SetEase(Ease::QuadIn)
                        .OnStart([&] { events.push_back("start"); })
                        .OnComplete([&] { events.push_back("done"); });
    Frames(15);
    EXPECT_EQ(v, -1);  // still in the delay
    EXPECT_TRUE(events.empty());
    Frames(45);  // 1.0 s: half way through
    EXPECT_NEAR(v, 25, 1e-3);
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    Frames(30);
    EXPECT_NEAR(v, 100, 1e-4);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(events, (std::vector<std::string>{"start", "done"}));
    EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(TweenRunnerTest, PingPongCountedAndEndless) {
    float v = 0, w = 0;
    // Loops count single passes, not round trips: 0 to 10, back to 0 and out to 10 again, 3 s in
    // all. A count of -1 never finishes.
    TweenHandle counted = Value(0, 10, 1, &v).SetLoops(3, LoopType::PingPong);
    TweenHandle endless = Value(0, 10, 1, &w).SetLoops(-1, LoopType::PingPong);
    Frames(90);  // 1.5 s: coming back
    EXPECT_NEAR(v, 5, 1e-3);
    EXPECT_NEAR(w, 5, 1e-3);
    Frames(30);
    EXPECT_NEAR(v, 0, 1e-3);
    Frames(30);  // 2.5 s: out again on the third pass
    EXPECT_NEAR(v, 5, 1e-3);
    Frames(60 * 10 + 30);
    EXPECT_TRUE(counted.IsDone());
    EXPECT_NEAR(v, 10, 1e-4);  // an odd number of passes ends at the far end
    EXPECT_FALSE(endless.IsDone());
    EXPECT_NEAR(w, 10, 1e-3);  // 13 s: an odd second, at the far end
    endless.Kill();
    // The count is read after one more step, which lets the runner drop the killed tween.
    Frames(1);
    EXPECT_TRUE(endless.IsDone());
    EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(TweenRunnerTest, RestartLoopJumpsBack) {
    float v = 0;
    Value(0, 10, 1, &v).SetLoops(2, LoopType::Restart);
    // 75 frames are 1.25 s, so the second pass is a quarter done and reads 2.5. A ping-pong would
    // read 7.5 here.
    Frames(75);
    EXPECT_NEAR(v, 2.5f, 1e-3);
}

TEST_F(TweenRunnerTest, TimeScaleZeroStopsScaledButNotRealTime) {
    std::vector<std::string> order;
    float a = 0, b = 0;
    Value(0, 1, 0.5f, &a).OnComplete([&] { order.push_back("scaled"); });
    Value(0, 1, 1.0f, &b).SetRealTime().OnComplete([&] { order.push_back("real"); });
    // Two real seconds pass with no scaled time: enough for the 1 s real-time tween, while the
    // shorter scaled one does not move.
    Frames(120, 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(order, std::vector<std::string>{"real"});
    Frames(30, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(TweenRunnerTest, SameFrameCompletionsInCreationOrder) {
    std::vector<int> order;
    float x = 0;
    // The tweens share one duration and end on the same step, so the order of the callbacks cannot
    // come from timing.
    for (int i = 0; i < 4; ++i) Value(0, 1, 0.5f, &x).OnComplete([&order, i] { order.push_back(i); });
    Frames(30);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(TweenRunnerTest, SequenceRunsStepsInOrder) {
    std::vector<std::string> order;
    float a = 0, b = 0, c = 0;
    TweenHandle first = Value(0, 1, 0.5f, &a).OnComplete([&] { order.push_back("a"); });
    TweenHandle second = Value(0, 1, 0.5f, &b).OnComplete([&] { order.push_back("b"); });
    TweenHandle joined = Value(0, 1, 0.25f, &c).OnComplete([&] { order.push_back("c"); });
    // Join starts c together with b, the step appended just before it. So a runs to 0.5 s, the
    // callback fires, b runs to 1.0 s with c ending at 0.75 s, and the interval holds the sequence
    // open until 1.25 s.
    TweenHandle seq = SequenceBuilder(runner)
                          .Append(first)
                          .AppendCallback([&] { order.push_back("call"); })
                          .Append(second)
                          .Join(joined)
                          .AppendInterval(0.25f)
                          .Handle()
                          .OnComplete([&] { order.push_back("seq"); });
    Frames(15);
    EXPECT_NEAR(a, 0.5f, 1e-3);
    EXPECT_EQ(b, 0);
    Frames(30);  // 0.75 s
    EXPECT_EQ(a, 1);
    EXPECT_NEAR(b, 0.5f, 1e-3);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "call", "c"}));
    Frames(15);
    EXPECT_FALSE(seq.IsDone());  // the trailing interval
    Frames(15);
    EXPECT_TRUE(seq.IsDone());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "call", "c", "b", "seq"}));
}

TEST_F(TweenRunnerTest, SequenceHeldByTimeScaleZero) {
    float a = 0;
    bool done = false;
    SequenceBuilder(runner).Append(Value(0, 1, 0.5f, &a)).Handle().OnComplete([&] { done = true; });
    Frames(60, 0);
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(done);
    Frames(30, 1);
    EXPECT_TRUE(done);
}

TEST_F(TweenRunnerTest, KillWithAndWithoutCompleting) {
    float a = 0, b = 0;
    int completions = 0;
    TweenHandle keep = Value(0, 10, 1, &a).OnComplete([&] { ++completions; });
    TweenHandle finish = Value(0, 10, 1, &b).OnComplete([&] { ++completions; });
    Frames(30);
    // Kill(false) stops at the value reached and skips OnComplete. Kill(true) jumps to the end
    // value and fires it, hence a single completion.
    keep.Kill(false);
    finish.Kill(true);
    EXPECT_NEAR(a, 5, 1e-3);  // left where it was
    EXPECT_EQ(b, 10);
    EXPECT_EQ(completions, 1);
    Frames(60);
    EXPECT_NEAR(a, 5, 1e-3);
    EXPECT_TRUE(keep.IsDone());
}

TEST_F(TweenRunnerTest, PauseHoldsTheClock) {
    float a = 0;
    TweenHandle h = Value(0, 10, 1, &a);
    Frames(30);
    h.Pause();
    Frames(60);
    EXPECT_NEAR(a, 5, 1e-3);
    h.Play();
    // These 15 frames add 0.25 s to the 0.5 s run before the pause, which gives 7.5. The paused
    // second does not count.
    Frames(15);
    EXPECT_NEAR(a, 7.5f, 1e-3);
}

TEST_F(TweenRunnerTest, DeadTargetStopsQuietly) {
    float a = 0;
    bool alive = true, completed = false;
    TweenHandle h = Value(0, 10, 1, &a).OnComplete([&] { completed = true; });
    // This predicate tells the runner whether the target still exists. Once it returns false the
    // tween ends as done, with no further write and no OnComplete.
    h.State()->alive = [&] { return alive; };
    Frames(30);
    alive = false;
    Frames(60);
    EXPECT_NEAR(a, 5, 1e-3);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(runner.Count(), 0u);
}

TEST(TweenTrack, ModesReadTheTargetAtTheRightMoment) {
    float value = 3;
    auto get = [&] { return value; };
    auto set = [&](const float& v) { value = v; };
    // By reads its start in Begin, not here, so the result is 5 + 4 = 9 and not 3 + 4 = 7.
    ValueTrack<float> by(get, set, TweenMode::By, 0, 4);
    value = 5;  // a relative tween starts from the value it finds when it begins
    by.Begin();
    by.Apply(1);
    EXPECT_EQ(value, 9);

    value = 2;
    // From takes its destination here, at construction. The 100 written before Begin is therefore
    // ignored, and the track runs from 7 to 2.
    ValueTrack<float> from(get, set, TweenMode::From, 7, 0);  // back to the present value, 2
    value = 100;
    from.Begin();
    from.Apply(0);
    EXPECT_EQ(value, 7);
    from.Apply(1);
    EXPECT_EQ(value, 2);
}

}  // namespace
}  // namespace volix::ui
