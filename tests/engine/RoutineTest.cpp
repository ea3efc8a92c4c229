/*
 * Checks the coroutine routines that components run across frames. StartRoutine runs a routine to
 * its first wait at once, and StepFrames then resumes it whenever its wait is over, so the tests
 * count frames and look at logs, counters and flags between steps. Witness objects inside the
 * routines show when a coroutine's frame was destroyed, whether it ended, was stopped or lost its
 * host. The first fixture covers waits, nesting and stopping, and the second covers routines that
 * stop, deactivate or start others while they run or die.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "support/EngineTest.h"

namespace volix::engine {
namespace {

using ::testing::ElementsAre;

// Adds nothing to Component; the tests just need something to start routines on.
class Host : public Component {};

// Counts its own destruction, so a test can see that a routine's locals died.
struct Witness {
    explicit Witness(int& deaths) : deaths(deaths) {}
    ~Witness() { ++deaths; }
    int& deaths;
};

// Has no base class, so awaiting it shows that an IsDone method is enough.
struct FakeRequest {
    bool done = false;
    bool IsDone() const { return done; }
};

class AwaitableComponent : public Component {
public:
    bool done = false;
    bool IsDone() const { return done; }
};

class RoutineTest : public test::EngineTest {
protected:
    Host& MakeHost(const std::string& name = "Host") { return GetEngine().CreateObject(name).Add<Host>(); }
    // Members, not test-body locals: running routines are destroyed only at tear-down.
    int deaths = 0;
    int iterations = 0;
    bool after = false;
    std::vector<std::string> log;
};

// Two waits make three segments. The coroutine keeps a reference to the log, which therefore has
// to outlive it.
Routine Steps(std::vector<std::string>& log) {
    log.push_back("first");
    co_await NextFrame();
    log.push_back("second");
    co_await NextFrame();
    log.push_back("third");
}

TEST_F(RoutineTest, FirstSegmentRunsAtOnceThenOneSegmentPerFrame) {
    RoutineHandle handle = MakeHost().StartRoutine(Steps(log));
    EXPECT_THAT(log, ElementsAre("first"));
    StepFrames(1);
    EXPECT_THAT(log, ElementsAre("first", "second"));
    EXPECT_TRUE(handle.IsRunning());
    StepFrames(1);
    EXPECT_THAT(log, ElementsAre("first", "second", "third"));
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(GetEngine().RunningRoutineCount(), 0u);
}

Routine WaitScaled(double seconds, std::int64_t& resumedAt) {
    co_await Seconds(seconds);
    resumedAt = Time::FrameCount();
}

TEST_F(RoutineTest, ScaledWaitEndsInTheFrameItsTimeIsReached) {
    struct Case {
        double seconds;
        std::int64_t frame;
    };
    // A frame lasts 1/60 s, so 0.5 s is 30 frames and 2.5 s is 150. A wait of 0 still ends in the
    // next frame, not at once.
    for (Case c : {Case{0, 1}, Case{1.0 / 60, 1}, Case{0.5, 30}, Case{1, 60}, Case{2.5, 150}}) {
        const std::int64_t start = Time::FrameCount();
        std::int64_t resumedAt = -1;
        MakeHost().StartRoutine(WaitScaled(c.seconds, resumedAt));
        // More than the longest wait of 150 frames, so the routine has finished before resumedAt,
        // which it refers to, goes out of scope.
        StepFrames(200);
        EXPECT_EQ(resumedAt - start, c.frame) << c.seconds << " s";
    }
}

Routine WaitBoth(bool& scaledDone, bool& realDone, Component& other) {
    // The flag is a parameter and not a capture: parameters live in the coroutine's own frame,
    // while captures would die with the temporary lambda before the routine resumes. The other
    // lambda routines here do the same.
    other.StartRoutine([](bool& done) -> Routine {
        co_await RealSeconds(1);
        done = true;
    }(realDone));
    co_await Seconds(1);
    scaledDone = true;
}

TEST_F(RoutineTest, ScaledWaitsStopWhileTimeScaleIsZeroAndRealWaitsDoNot) {
    bool scaledDone = false;
    bool realDone = false;
    Host& host = MakeHost();
    Host& other = MakeHost("Other");
    host.StartRoutine(WaitBoth(scaledDone, realDone, other));
    // Set before a frame is stepped, so none of the scaled second has passed. After the scale
    // returns to 1 the wait needs the full second, split below into two halves.
    Time::SetTimeScale(0);
    StepSeconds(3);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(realDone);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_GT(Time::UnscaledDeltaTime(), 0.0f);

    Time::SetTimeScale(1);
    StepSeconds(0.5);
    EXPECT_FALSE(scaledDone);
    StepSeconds(0.5);
    EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, HalfTimeScaleDoublesAScaledWait) {
    std::int64_t resumedAt = -1;
    Time::SetTimeScale(0.5f);
    MakeHost().StartRoutine(WaitScaled(1, resumedAt));
    StepFrames(200);
    // One scaled second at half speed takes two real ones, or 120 frames. The plain comparison
    // relies on the frame count starting at 0.
    EXPECT_EQ(resumedAt, 120);
}

// The count is one more than the number of frames stepped, because the first pass runs at the
// start. The loop has no end, so the witness dies only when the coroutine is destroyed from
// outside.
Routine Forever(int& deaths, int& iterations) {
    Witness witness(deaths);
    for (;;) {
        ++iterations;
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, EndsWithItsHostDestroyedAndItsLocalsAreDestroyed) {
    Host& host = MakeHost();
    Handle<Host> handle(host);
    RoutineHandle routine = host.StartRoutine(Forever(deaths, iterations));
    StepFrames(3);
    EXPECT_EQ(iterations, 4);

    Destroy(&host.GetGameObject());
    EXPECT_EQ(deaths, 0) << "destruction waits for the end of the frame";
    // The routine steps once more, from 4 to 5, and then the end of the frame destroys the object
    // and the routine with it.
    StepFrames(1);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(iterations, 5) << "the routine still stepped in the frame of the Destroy call";
    EXPECT_TRUE(routine.IsDone());
    EXPECT_FALSE(handle);
    StepFrames(3);
    EXPECT_EQ(iterations, 5);
}

TEST_F(RoutineTest, EndsWithItsHostDeactivatedEvenThroughAParent) {
    GameObject& parent = GetEngine().CreateObject("Parent");
    Host& host = parent.AddChild("Child").Add<Host>();
    RoutineHandle routine = host.StartRoutine(Forever(deaths, iterations));
    parent.SetActive(false);
    EXPECT_EQ(deaths, 1) << "deactivation stops routines at once";
    EXPECT_TRUE(routine.IsDone());

    parent.SetActive(true);
    StepFrames(2);
    EXPECT_EQ(iterations, 1) << "a stopped routine does not come back on reactivation";
}

TEST_F(RoutineTest, DoesNotStartOnAnInactiveObject) {
    Host& host = MakeHost();
    host.GetGameObject().SetActive(false);
    // Calling Forever creates the coroutine without entering its body. As the start is refused, no
    // witness is ever built and there is no death to count.
    RoutineHandle routine = host.StartRoutine(Forever(deaths, iterations));
    EXPECT_EQ(iterations, 0);
    EXPECT_EQ(deaths, 0) << "its body never began";
    EXPECT_TRUE(routine.IsDone());
    EXPECT_TRUE(LogContains(LogLevel::Warning, "routine not started"));
}

TEST_F(RoutineTest, KeepsRunningWhileOnlyTheComponentIsDisabled) {
    Host& host = MakeHost();
    host.StartRoutine(Forever(deaths, iterations));
    host.SetEnabled(false);
    StepFrames(2);
    EXPECT_EQ(iterations, 3);
}

Routine Inner(std::vector<std::string>& log, int& deaths) {
    Witness witness(deaths);
    log.push_back("inner start");
    co_await NextFrame();
    log.push_back("inner middle");
    co_await NextFrame();
    log.push_back("inner end");
}

Routine Outer(std::vector<std::string>& log, int& deaths) {
    log.push_back("outer start");
    co_await Inner(log, deaths);
    log.push_back("outer after inner");
    co_await Inner(log, deaths);
    log.push_back("outer end");
}

// A nested routine's end resumes the outer one in the same frame. In the second frame the inner
// routine ends, the outer goes on and the next inner one starts, so three entries are added at
// once.
TEST_F(RoutineTest, NestedRoutinesRunToTheirEndInsideTheOuterOne) {
    RoutineHandle routine = MakeHost().StartRoutine(Outer(log, deaths));
    EXPECT_THAT(log, ElementsAre("outer start", "inner start"));
    StepFrames(2);
    EXPECT_THAT(log, ElementsAre("outer start", "inner start", "inner middle", "inner end",
                                 "outer after inner", "inner start"));
    EXPECT_EQ(deaths, 1);
    StepFrames(2);
    EXPECT_EQ(log.back(), "outer end");
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(routine.IsDone());
}

TEST_F(RoutineTest, StoppingTheOuterRoutineDestroysTheNestedOnesLocals) {
    Host& host = MakeHost();
    RoutineHandle routine = host.StartRoutine(Outer(log, deaths));
    StepFrames(1);
    // The outer routine is waiting inside the first Inner, whose witness must die too although the
    // handle names just the outer one.
    host.StopRoutine(routine);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(routine.IsDone());
    StepFrames(3);
    EXPECT_EQ(log.back(), "inner middle");
}

// The co_return is what makes this a coroutine; it ends without waiting.
Routine Immediate(int& runs) {
    ++runs;
    co_return;
}

Routine AwaitsImmediate(int& runs, bool& after) {
    co_await Immediate(runs);
    co_await Immediate(runs);
    after = true;
}

// Both nested calls and the line after them run inside StartRoutine, with no frame stepped.
TEST_F(RoutineTest, ANestedRoutineWithoutWaitsContinuesTheOuterAtOnce) {
    int runs = 0;
    RoutineHandle routine = MakeHost().StartRoutine(AwaitsImmediate(runs, after));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(after);
    EXPECT_TRUE(routine.IsDone());
}

TEST_F(RoutineTest, UntilAndWhileFollowTheirPredicates) {
    bool flag = false;
    int stage = 0;
    MakeHost().StartRoutine([](bool& flag, int& stage) -> Routine {
        co_await Until([&flag] { return flag; });
        stage = 1;
        // The flag is still true when this wait begins, so the routine stays at stage 1 until the
        // flag is cleared.
        co_await While([&flag] { return flag; });
        stage = 2;
    }(flag, stage));
    StepFrames(3);
    EXPECT_EQ(stage, 0);
    flag = true;
    StepFrames(1);
    EXPECT_EQ(stage, 1);
    StepFrames(3);
    EXPECT_EQ(stage, 1);
    flag = false;
    StepFrames(1);
    EXPECT_EQ(stage, 2);
}

TEST_F(RoutineTest, AnythingWithIsDoneCanBeAwaited) {
    FakeRequest request;
    auto shared = std::make_shared<FakeRequest>();
    AwaitableComponent& tween = GetEngine().CreateObject("Tween").Add<AwaitableComponent>();
    int stage = 0;
    // Covers three ways to name the awaited thing: a plain reference, a shared pointer and a
    // component handle.
    MakeHost().StartRoutine([](FakeRequest& request, std::shared_ptr<FakeRequest> shared,
                               Handle<AwaitableComponent> tween, int& stage) -> Routine {
        co_await request;
        stage = 1;
        co_await shared;
        stage = 2;
        co_await tween;
        stage = 3;
    }(request, shared, Handle<AwaitableComponent>(tween), stage));
    StepFrames(2);
    EXPECT_EQ(stage, 0);
    request.done = true;
    StepFrames(1);
    EXPECT_EQ(stage, 1);
    shared->done = true;
    StepFrames(1);
    EXPECT_EQ(stage, 2);
    Destroy(&tween.GetGameObject());
    // Two frames are needed: Destroy takes effect at the end of the first, so the handle is found
    // empty in the second. The component's own done flag is never set.
    StepFrames(2);
    EXPECT_EQ(stage, 3) << "a destroyed awaited component counts as done";
}

TEST_F(RoutineTest, ARoutineHandleCanBeAwaitedAndStopped) {
    Host& host = MakeHost();
    RoutineHandle looping = host.StartRoutine(Forever(deaths, iterations));
    MakeHost("Waiter").StartRoutine([](RoutineHandle looping, bool& after) -> Routine {
        co_await looping;
        after = true;
    }(looping, after));
    StepFrames(3);
    EXPECT_FALSE(after);
    // The stop destroys the looping routine at once, but the waiter notices in the next frame,
    // when its wait is checked again.
    host.StopRoutine(looping);
    EXPECT_EQ(deaths, 1);
    StepFrames(1);
    EXPECT_TRUE(after);
}

TEST_F(RoutineTest, FixedStepWaitsForTheNextFixedStep) {
    GetEngine().GetTime().fixedDeltaTime = 0.05;  // one fixed step every third 1/60 s frame
    std::vector<std::int64_t> frames;
    MakeHost().StartRoutine([](std::vector<std::int64_t>& frames) -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await FixedStep();
            frames.push_back(Time::FrameCount());
        }
    }(frames));
    StepFrames(12);
    // At 1/60 s a frame, 0.05 s is three frames, so the fixed steps fall in frames 3, 6 and 9. The
    // routine ends after its third wait and the step in frame 12 adds nothing.
    EXPECT_THAT(frames, ElementsAre(3, 6, 9));

    Time::SetTimeScale(0);
    std::int64_t resumed = -1;
    MakeHost("Paused").StartRoutine([](std::int64_t& resumed) -> Routine {
        co_await FixedStep();
        resumed = Time::FrameCount();
    }(resumed));
    StepFrames(10);
    EXPECT_EQ(resumed, -1) << "no fixed steps while the time scale is 0";
}

TEST_F(RoutineTest, AThrowingRoutineIsLoggedAndEndsWithoutHarm) {
    Host& host = MakeHost();
    RoutineHandle routine = host.StartRoutine([](int& deaths) -> Routine {
        Witness witness(deaths);
        co_await NextFrame();
        // Thrown after a wait, so the exception leaves the routine while the engine is resuming it
        // in a frame, not inside StartRoutine.
        throw std::runtime_error("broken save");
    }(deaths));
    StepFrames(2);
    EXPECT_TRUE(routine.IsDone());
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(LogContains(LogLevel::Error, "broken save"));
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnHostFinishesItsSegmentFirst) {
    bool afterDeactivate = false;
    bool afterWait = false;
    Host& host = MakeHost();
    RoutineHandle routine =
        host.StartRoutine([](Host& host, int& deaths, bool& afterDeactivate, bool& afterWait) -> Routine {
            Witness witness(deaths);
            co_await NextFrame();
            // The routine is running when its host stops it. A coroutine may be destroyed only
            // while suspended, so it goes on to its next wait and is ended there.
            host.GetGameObject().SetActive(false);
            afterDeactivate = true;
            co_await NextFrame();
            afterWait = true;
        }(host, deaths, afterDeactivate, afterWait));
    StepFrames(3);
    EXPECT_TRUE(afterDeactivate);
    EXPECT_FALSE(afterWait);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(routine.IsDone());
}

TEST_F(RoutineTest, ARoutineCanDestroyItsOwnHost) {
    bool afterWait = false;
    Host& host = MakeHost();
    host.StartRoutine([](Host& host, int& deaths, bool& afterWait) -> Routine {
        Witness witness(deaths);
        co_await NextFrame();
        // Unlike deactivation, this waits for the end of the frame. By then the routine is
        // suspended at its second wait, and it dies there.
        Destroy(&host.GetGameObject());
        co_await NextFrame();
        afterWait = true;
    }(host, deaths, afterWait));
    StepFrames(1);
    EXPECT_EQ(deaths, 1) << "ended with its host at the end of the frame";
    StepFrames(2);
    EXPECT_FALSE(afterWait);
    EXPECT_EQ(GetEngine().FindObject("Host"), nullptr);
}

TEST_F(RoutineTest, RoutinesStillRunningWhenTheEngineGoesAreDestroyed) {
    MakeHost().StartRoutine(Forever(deaths, iterations));
    // Nothing stopped the routine, so the one death must come from the engine's shutdown.
    RestartEngine();
    EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace volix::engine

namespace volix::engine {
namespace {

// Lifetimes at the edges, where a sanitizer build finds the mistakes.
class RoutineLifetimeTest : public test::EngineTest {
public:
    // These members are public because a test's lambda reaches them through a RoutineLifetimeTest
    // reference, which the derived test class could not do with protected ones.
    Host& MakeHost(const std::string& name = "Host") { return GetEngine().CreateObject(name).Add<Host>(); }
    int deaths = 0;
    bool reached = false;
    // Filled in when StartRoutine returns, so a routine may use it to name itself only after its
    // first wait.
    RoutineHandle self;
};

TEST_F(RoutineLifetimeTest, ARoutineStoppingItselfByHandleRunsToItsNextWait) {
    Host& host = MakeHost();
    self = host.StartRoutine([](RoutineLifetimeTest& t, Host& host) -> Routine {
        Witness witness(t.deaths);
        co_await NextFrame();
        host.StopRoutine(t.self);
        t.reached = true;
        co_await NextFrame();
        // Must not run. The flag would be false at the end if the stopped routine were resumed
        // once more.
        t.reached = false;
    }(*this, host));
    StepFrames(3);
    EXPECT_TRUE(reached);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(self.IsDone());
}

Routine DeactivatingInner(Host& host, int& deaths, bool& reached) {
    Witness witness(deaths);
    co_await NextFrame();
    host.GetGameObject().SetActive(false);
    reached = true;
    co_await NextFrame();
    reached = false;
}

Routine Middle(Host& host, int& deaths, bool& reached) {
    Witness witness(deaths);
    co_await DeactivatingInner(host, deaths, reached);
    reached = false;
}

// Three coroutines are nested, each with a witness, so three deaths mean the whole chain was
// destroyed. Each outer level would clear the flag if it were resumed after its inner one.
TEST_F(RoutineLifetimeTest, ANestedRoutineDeactivatingTheHostEndsTheWholeChain) {
    Host& host = MakeHost();
    RoutineHandle routine = host.StartRoutine([](Host& host, int& deaths, bool& reached) -> Routine {
        Witness witness(deaths);
        co_await Middle(host, deaths, reached);
        reached = false;
    }(host, deaths, reached));
    StepFrames(3);
    EXPECT_TRUE(reached);
    EXPECT_EQ(deaths, 3);
    EXPECT_TRUE(routine.IsDone());
}

// Starts a routine on another host from its destructor, as cleanup code might.
struct StartsOnDeath {
    Handle<Host> other;
    int* started;
    ~StartsOnDeath() {
        // The other host may itself be gone by then, in which case nothing is started.
        if (Host* h = other.Get()) {
            h->StartRoutine([](int& started) -> Routine {
                ++started;
                co_await NextFrame();
                ++started;
            }(*started));
        }
    }
};

TEST_F(RoutineLifetimeTest, ADyingRoutineMayStartAnother) {
    int started = 0;
    Host& host = MakeHost();
    Host& other = MakeHost("Other");
    host.StartRoutine([](Handle<Host> other, int& started) -> Routine {
        // Built in place from its two members; a temporary copy would start a routine of its own
        // when it died.
        StartsOnDeath guard{other, &started};
        for (;;) co_await NextFrame();
    }(Handle<Host>(other), started));
    Destroy(&host.GetGameObject());
    // The dying routine's guard starts the new one at the end of this frame, and its first segment
    // runs at once, giving 1. The next frame resumes it and gives 2.
    StepFrames(1);
    EXPECT_EQ(started, 1);
    StepFrames(1);
    EXPECT_EQ(started, 2);
}

TEST_F(RoutineLifetimeTest, ManyRoutinesEndingInOneFrameLeaveNoneBehind) {
    std::vector<Handle<Host>> hosts;
    for (int i = 0; i < 50; ++i) {
        Host& host = MakeHost("Host" + std::to_string(i));
        hosts.emplace_back(host);
        for (int j = 0; j < 4; ++j) {
            host.StartRoutine([](int& deaths, int frames) -> Routine {
                Witness witness(deaths);
                // The four routines of a host wait 0, 3, 6 and 9 frames, so the first ends inside
                // StartRoutine itself.
                for (int k = 0; k < frames; ++k) co_await NextFrame();
            }(deaths, j * 3));
        }
    }
    StepFrames(4);
    // After 4 frames the routines with 6 and 9 waits are still running. Destroying 25 of the 50
    // hosts cuts 50 of them short while the other 50 end by themselves, and the 200 witnesses must
    // still die exactly once each.
    for (std::size_t i = 0; i < hosts.size(); i += 2) Destroy(&hosts[i]->GetGameObject());
    StepFrames(20);
    EXPECT_EQ(deaths, 200);
    EXPECT_EQ(GetEngine().RunningRoutineCount(), 0u);
}

}  // namespace
}  // namespace volix::engine
