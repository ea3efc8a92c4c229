/*
 * Pins down which component callbacks run, in what order and in which frame. Recorder components
 * append a word per callback to the journal owned by the fixture, and the tests step frames and
 * compare the whole journal. Clearing the journal between steps keeps each expectation to what
 * happened since the last one. Small local components cause the harder cases: spawning during an
 * update, throwing, and destroying from within OnDestroy.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineTest.h"

namespace volix::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records every callback it gets, in order, into a shared journal.
class Recorder : public Component {
public:
    // The journal is held by reference, so it has to outlive the recorder. Several recorders can
    // share one journal, and the tag then tells their entries apart.
    explicit Recorder(std::vector<std::string>& journal, std::string tag = "")
        : journal_(journal), tag_(std::move(tag)) {}
    void OnCreate() override { Note("create"); }
    void OnActivate() override { Note("activate"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnDeactivate() override { Note("deactivate"); }
    void OnDestroy() override { Note("destroy"); }
    void OnAppPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void OnAppFocus(bool focused) override { Note(focused ? "focus" : "blur"); }
    void OnAppQuit() override { Note("quit"); }

private:
    // An empty tag leaves the bare word, while tag "a" turns "update" into "a:update".
    void Note(const std::string& what) { journal_.push_back(tag_.empty() ? what : tag_ + ":" + what); }
    std::vector<std::string>& journal_;
    std::string tag_;
};

class ComponentTest : public test::EngineTest {
protected:
    std::vector<std::string> journal;
};

TEST_F(ComponentTest, LifeCycleRunsInOrder) {
    GameObject& object = GetEngine().CreateObject("Object");
    Handle<Recorder> recorder(object.Add<Recorder>(journal));
    // Both callbacks run inside Add, before any frame is stepped; OnStart waits for the first
    // frame.
    EXPECT_THAT(journal, ElementsAre("create", "activate"));
    journal.clear();

    StepFrames(2);
    // OnStart comes once, ahead of the first update, so two frames give five entries rather than
    // six.
    EXPECT_THAT(journal, ElementsAre("start", "update", "late", "update", "late"));
    journal.clear();

    // SetActive reports to the component at once. The frame stepped while the object is inactive
    // adds nothing, so the only update and late pair comes from the second frame.
    object.SetActive(false);
    StepFrames(1);
    object.SetActive(true);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("deactivate", "activate", "update", "late")) << "no second start";
    journal.clear();

    // Destroy only queues the object. The handle therefore still holds, and the object gets one
    // more full frame before it is deactivated and destroyed at the end of it.
    Destroy(&object);
    EXPECT_TRUE(recorder);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("update", "late", "deactivate", "destroy"));
    EXPECT_FALSE(recorder);
}

TEST_F(ComponentTest, OnAnInactiveObjectOnlyCreateRunsUntilItIsActivated) {
    GameObject& parent = GetEngine().CreateObject("Parent");
    parent.SetActive(false);
    // The child's own flag stays true, but an inactive parent makes it inactive in the hierarchy.
    // Activation and start are held back until the parent is switched on.
    GameObject& child = parent.AddChild("Child");
    child.Add<Recorder>(journal);
    StepFrames(2);
    EXPECT_THAT(journal, ElementsAre("create"));
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("create", "activate", "start", "update", "late"));
}

TEST_F(ComponentTest, DisablingAComponentStopsItsUpdatesOnly) {
    GameObject& object = GetEngine().CreateObject("Object");
    Recorder& a = object.Add<Recorder>(journal, "a");
    object.Add<Recorder>(journal, "b");
    // This frame uses up both starts, so the journal compared below holds only what disabling
    // changes.
    StepFrames(1);
    journal.clear();
    a.SetEnabled(false);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("a:deactivate", "b:update", "b:late"));
    EXPECT_FALSE(a.IsActiveAndEnabled());
}

TEST_F(ComponentTest, EveryEnableRequestCountsEvenWhenItChangesNothing) {
    Component& c = GetEngine().CreateObject("Object").Add<Component>();
    EXPECT_EQ(c.EnableRequests(), 0u);
    c.SetEnabled(false);
    // The component is already disabled here, yet the count still goes from 1 to 2: requests are
    // counted, not changes of state.
    c.SetEnabled(false);
    EXPECT_EQ(c.EnableRequests(), 2u);
    c.SetEnabled(true);
    EXPECT_EQ(c.EnableRequests(), 3u);
}

TEST_F(ComponentTest, ComponentsMadeDuringAFrameStartInTheNext) {
    class Spawner : public Component {
    public:
        explicit Spawner(std::vector<std::string>& journal) : journal(journal) {}
        void OnUpdate() override {
            // The flag limits this to one child, however many frames run. Create and activate run
            // within Add, in the middle of the current frame, while start, update and late wait
            // for the next one.
            if (!spawned) GetGameObject().AddChild("Spawned").Add<Recorder>(journal);
            spawned = true;
        }
        std::vector<std::string>& journal;
        bool spawned = false;
    };
    GetEngine().CreateObject("Spawner").Add<Spawner>(journal);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("create", "activate"));
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("create", "activate", "start", "update", "late"));
}

TEST_F(ComponentTest, DestroyingOneComponentLeavesTheObject) {
    GameObject& object = GetEngine().CreateObject("Object");
    Recorder& a = object.Add<Recorder>(journal, "a");
    object.Add<Recorder>(journal, "b");
    journal.clear();
    // The request is made before the first frame, yet "a" still starts and updates in that frame
    // because removal comes at its end. The journal also shows that each phase covers both
    // components before the next phase begins.
    Destroy(&a);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("a:start", "b:start", "a:update", "b:update", "a:late", "b:late",
                                     "a:deactivate", "a:destroy"));
    EXPECT_EQ(object.ComponentCount(), 1u);
    EXPECT_NE(object.Get<Recorder>(), nullptr);
}

TEST_F(ComponentTest, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    class Faulty : public Component {
    public:
        void OnUpdate() override { throw std::runtime_error("bad row"); }
    };
    GameObject& object = GetEngine().CreateObject("Object");
    // Added before the recorder, so the exception is thrown while the recorder's update is still
    // to come. The recorder's entries then prove that the rest of the frame was carried out.
    object.Add<Faulty>();
    object.Add<Recorder>(journal);
    journal.clear();
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("start", "update", "late"));
    EXPECT_TRUE(LogContains(LogLevel::Error, "bad row"));
}

TEST_F(ComponentTest, ApplicationEventsReachActiveComponents) {
    GameObject& object = GetEngine().CreateObject("Object");
    object.Add<Recorder>(journal, "on");
    GameObject& hidden = GetEngine().CreateObject("Hidden");
    hidden.Add<Recorder>(journal, "off");
    // Deactivating before the clear keeps this recorder's own life cycle entries out of the
    // comparison. No frame is stepped afterwards, since the Send calls deliver their events
    // directly.
    hidden.SetActive(false);
    journal.clear();
    GetEngine().SendAppPause(true);
    GetEngine().SendAppPause(false);
    GetEngine().SendAppFocus(false);
    GetEngine().SendAppQuit();
    EXPECT_THAT(journal, ElementsAre("on:pause", "on:resume", "on:blur", "on:quit"));
}

TEST_F(ComponentTest, DestroyInOnDestroyIsCarriedOutInTheSameFrame) {
    class Chain : public Component {
    public:
        Handle<GameObject> next;
        // Queues another object while the destroy step is already running. A single frame has to
        // remove both objects, so that step must also pick up requests made during it.
        void OnDestroy() override { Destroy(next.Get()); }
    };
    GameObject& first = GetEngine().CreateObject("First");
    GameObject& second = GetEngine().CreateObject("Second");
    first.Add<Chain>().next = &second;
    Handle<GameObject> secondHandle(second);
    Destroy(&first);
    StepFrames(1);
    EXPECT_FALSE(secondHandle);
    EXPECT_THAT(GetEngine().RootObjects(), IsEmpty());
}

}  // namespace
}  // namespace volix::engine
