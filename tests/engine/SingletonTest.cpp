/*
 * Checks the lifetime of the components FindOrCreate hands out: one is made under the given name
 * when none exists, one already in the scene is reused, and a destroyed one is replaced. Service
 * passes false and is lost on a scene load, while Lasting passes true and lives until the engine
 * is restarted. The fixture registers an empty scene so that a test has somewhere to go.
 */
#include <gtest/gtest.h>

#include "engine/Singleton.h"
#include "support/EngineTest.h"

namespace volix::engine {
namespace {

class Service : public Component {
public:
    static Service& Ins() { return FindOrCreate<Service>("_Service", false); }
};

class Lasting : public Component {
public:
    static Lasting& Instance() { return FindOrCreate<Lasting>("Singleton_Lasting", true); }
    // Asks for the instance while it is still being created, so the lookup must already find this
    // object rather than make another.
    void OnCreate() override { sameFromCreate = &Instance() == this; }
    bool sameFromCreate = false;
};

class SingletonTest : public test::EngineTest {
protected:
    SingletonTest() {
        GetEngine().RegisterScene("Next", [](Engine&) {});
    }
};

TEST_F(SingletonTest, MakesOneNamedObjectAndReturnsItAfterwards) {
    Service& first = Service::Ins();
    EXPECT_EQ(&Service::Ins(), &first);
    EXPECT_EQ(first.GetGameObject().Name(), "_Service");
    EXPECT_EQ(GetEngine().RootObjects().size(), 1u);
}

TEST_F(SingletonTest, FindsAnInstanceAlreadyInTheScene) {
    Service& placed = GetEngine().CreateObject("Placed").Add<Service>();
    EXPECT_EQ(&Service::Ins(), &placed);
}

TEST_F(SingletonTest, ADestroyedInstanceCountsAsNone) {
    Service& first = Service::Ins();
    Handle<Service> handle(first);
    Destroy(&first.GetGameObject());
    // The handle is read only after a frame has run, so nothing is asked of it within the frame of
    // the Destroy call.
    StepFrames(1);
    EXPECT_FALSE(handle);
    Service& second = Service::Ins();
    EXPECT_TRUE(Handle<Service>(second));
    EXPECT_EQ(GetEngine().RootObjects().size(), 1u);
}

TEST_F(SingletonTest, PersistentInstancesSurviveSceneLoadsAndOthersAreMadeAgain) {
    Handle<Lasting> lasting(Lasting::Instance());
    Handle<Service> service(Service::Ins());
    EXPECT_TRUE(lasting->sameFromCreate);
    LoadScene("Next");
    EXPECT_TRUE(lasting);
    EXPECT_FALSE(service);
    EXPECT_EQ(&Lasting::Instance(), lasting.Get());
    EXPECT_NE(&Service::Ins(), nullptr);
}

TEST_F(SingletonTest, ANewEngineGetsItsOwnInstance) {
    Handle<Lasting> first(Lasting::Instance());
    RestartEngine();
    EXPECT_FALSE(first);
    EXPECT_EQ(&Lasting::Instance().GetEngine(), &GetEngine());
}

}  // namespace
}  // namespace volix::engine
