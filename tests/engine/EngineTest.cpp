/*
 * Checks scene loading and the frame-level services of the engine. SceneTest registers two scenes
 * whose builders each create one object with a Counter, so routine ticks and destroy calls show
 * what a load removed and what it kept. The EngineFrameTest cases build their own Engine and cover
 * frame hooks, time, layers and which engine is current. A scene load is only a request until the
 * end of a frame, so results are read after one has run.
 */
#include "support/EngineTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace volix::engine {
namespace {

using ::testing::ElementsAre;

class Counter : public Component {
public:
    int ticks = 0;
    bool destroyed = false;
    int* deathCount = nullptr;
    void OnCreate() override {
        // The routine takes the component as a parameter rather than capturing it. The lambda is a
        // temporary that is gone after this statement, so captures would dangle once the routine
        // resumes, whereas the reference parameter is kept in the coroutine frame.
        StartRoutine([](Counter& self) -> Routine {
            for (;;) {
                // Waiting comes first, so nothing is counted when the routine starts; each later
                // resumption adds one.
                co_await NextFrame();
                ++self.ticks;
            }
        }(*this));
    }
    void OnDestroy() override {
        // The pointer stays null on counters that a test adds itself, so only objects built by the
        // scenes are counted.
        if (deathCount != nullptr) ++*deathCount;
    }
};

class SceneTest : public test::EngineTest {
protected:
    SceneTest() {
        // The builder runs anew on each load of the scene, so mainBuilds counts loads that really
        // built something.
        GetEngine().RegisterScene("MainScene", [this](Engine& engine) {
            ++mainBuilds;
            engine.CreateObject("Main").Add<Counter>().deathCount = &deaths;
        });
        GetEngine().RegisterScene("PlayScene", [this](Engine& engine) {
            engine.CreateObject("Board").Add<Counter>().deathCount = &deaths;
        });
    }
    int mainBuilds = 0;
    int deaths = 0;
};

TEST_F(SceneTest, LoadingDestroysWhatDoesNotSurviveWithItsRoutinesWhileSurvivorsKeepTheirs) {
    LoadScene("MainScene");
    EXPECT_EQ(GetEngine().ActiveScene(), "MainScene");
    GameObject& manager = GetEngine().CreateObject("SoundManager");
    Counter& survivor = manager.Add<Counter>();
    manager.AddChild("Channel");
    // Marking the root is enough to carry its child along; "SoundManager/Channel" is looked up
    // after the load.
    manager.KeepAcrossScenes();
    Handle<GameObject> main(GetEngine().FindObject("Main"));
    ASSERT_TRUE(main);
    StepFrames(2);
    EXPECT_EQ(survivor.ticks, 2);
    const std::size_t routinesBefore = GetEngine().RunningRoutineCount();

    LoadScene("PlayScene");
    EXPECT_FALSE(main);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(GetEngine().RunningRoutineCount(), routinesBefore) << "one routine gone, one new";
    EXPECT_NE(GetEngine().FindObject("Board"), nullptr);
    EXPECT_NE(GetEngine().FindObject("SoundManager/Channel"), nullptr);
    StepFrames(2);
    // Two ticks before the load, one for the frame that carried it out and two after it make five:
    // the load did not restart or pause the routine.
    EXPECT_EQ(survivor.ticks, 5);
    EXPECT_EQ(GetEngine().ActiveScene(), "PlayScene");
}

TEST_F(SceneTest, LoadingTakesEffectAtTheEndOfTheFrame) {
    LoadScene("MainScene");
    class Loader : public Component {
    public:
        void OnUpdate() override {
            GetEngine().LoadScene("PlayScene");
            seenAfterRequest = GetEngine().FindObject("Main") != nullptr;
        }
        bool seenAfterRequest = false;
    };
    GameObject& keeper = GetEngine().CreateObject("Keeper");
    // The loader must itself survive the load, or the reference read after the frame would dangle.
    keeper.KeepAcrossScenes();
    Loader& loader = keeper.Add<Loader>();
    // Exactly one frame: a second update would run after the switch and overwrite the flag with
    // false.
    StepFrames(1);
    EXPECT_TRUE(loader.seenAfterRequest);
    EXPECT_EQ(GetEngine().FindObject("Main"), nullptr);
    EXPECT_NE(GetEngine().FindObject("Board"), nullptr);
}

TEST_F(SceneTest, KeepingAChildKeepsItsWholeTree) {
    GameObject& root = GetEngine().CreateObject("PopupRoot");
    GameObject& popup = root.AddChild("Popup");
    // Called on the child, but the mark reaches the root, since a child could not survive the loss
    // of its parent.
    popup.KeepAcrossScenes();
    EXPECT_TRUE(root.KeepsAcrossScenes());
    LoadScene("MainScene");
    EXPECT_NE(GetEngine().FindObject("PopupRoot/Popup"), nullptr);
}

TEST_F(SceneTest, AnUnknownSceneIsLoggedAndNothingChanges) {
    LoadScene("MainScene");
    // The failed request must not tear down the running scene, so the name is checked before
    // anything is destroyed.
    LoadScene("NoSuchScene");
    EXPECT_TRUE(LogContains(LogLevel::Error, "NoSuchScene"));
    EXPECT_EQ(GetEngine().ActiveScene(), "MainScene");
    EXPECT_NE(GetEngine().FindObject("Main"), nullptr);
}

TEST_F(SceneTest, SceneLoadedHooksHearEachLoad) {
    std::vector<std::string> loaded;
    GetEngine().AddSceneLoadedHook([&](const std::string& name) { loaded.push_back(name); });
    LoadScene("MainScene");
    LoadScene("PlayScene");
    LoadScene("MainScene");
    EXPECT_THAT(loaded, ElementsAre("MainScene", "PlayScene", "MainScene"));
    // Returning to a scene builds it again, so two of the three loads count here.
    EXPECT_EQ(mainBuilds, 2);
}

TEST(EngineFrameTest, FrameHooksRunOncePerFrameUntilRemoved) {
    Engine engine;
    int calls = 0;
    const Engine::HookId id = engine.AddFrameHook([&] { ++calls; });
    test::StepFrames(engine, 3);
    // The id returned at registration is what removes the hook; the three frames that follow leave
    // the count at 3.
    engine.RemoveFrameHook(id);
    test::StepFrames(engine, 3);
    EXPECT_EQ(calls, 3);
}

TEST(EngineFrameTest, TimeAdvancesByFramesAndTheLongestStepIsCapped) {
    Engine engine;
    EXPECT_EQ(Engine::Current(), &engine);
    test::StepFrames(engine, 60);
    EXPECT_EQ(Time::FrameCount(), 60);
    EXPECT_NEAR(Time::ScaledTime(), 1.0, 1e-5);
    // A long stall is cut to a third of a second for DeltaTime, but real time takes it in full: 1
    // second from 60 frames plus 5 makes 6.
    engine.Tick(5.0);
    EXPECT_NEAR(Time::DeltaTime(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 6.0, 1e-5);
}

TEST(EngineFrameTest, LayersAreKnownByNumberAndName) {
    Engine engine;
    EXPECT_EQ(engine.NameToLayer("UI"), 5);
    EXPECT_EQ(engine.LayerToName(0), "Default");
    engine.DefineLayer(8, "Effect");
    // A name belongs to one layer at a time. Giving "UI" to layer 9 takes it from layer 5, whose
    // name becomes empty.
    engine.DefineLayer(9, "UI");
    EXPECT_EQ(engine.NameToLayer("Effect"), 8);
    EXPECT_EQ(engine.NameToLayer("UI"), 9);
    EXPECT_EQ(engine.LayerToName(5), "");
    EXPECT_EQ(engine.NameToLayer("Nothing"), -1);
}

TEST(EngineFrameTest, TheCurrentEngineIsTheLatestLiveOne) {
    Engine outer;
    {
        // The newer engine becomes current while it lives; its destruction hands the role back to
        // the outer one.
        Engine inner;
        EXPECT_EQ(Engine::Current(), &inner);
    }
    EXPECT_EQ(Engine::Current(), &outer);
}

}  // namespace
}  // namespace volix::engine
