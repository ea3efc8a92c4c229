/*
 * Drives the event bus with recording listeners and compares the calls with an expected trace. The
 * fixture makes Probe components and owns the trace they write to; a probe adds its line and may
 * then act on the bus through react. A post calls its listeners before it returns, so a nested
 * post shows up in the middle of the outer one. The case table covers lists that change during a
 * post, and the other tests cover the event numbers and the bus's life within a scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "engine/Log.h"
#include "support/EngineTest.h"

namespace volix {
namespace {

using Trace = std::vector<std::string>;

// A listening component that writes what it hears into the fixture's trace.
class Probe : public engine::Component {
public:
    std::string name;
    // Belongs to the fixture and must be set before the probe hears its first event; MakeProbe
    // does so.
    Trace* trace = nullptr;
    std::function<void()> react;  // what the listener does to the bus after writing

    // Writes name:EVENT, then < and the sender's object name if there is a sender, and + with the
    // count if there are parameters, as in "a:CLICK_CARRIER_INGACHA<a+1". The line is stored
    // before react runs, so a listener that throws or posts again is already in the trace.
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam) {
        std::string line = name + ":" + std::string(EventTypeName(aEventType));
        if (Sender) line += "<" + Sender->GetGameObject().Name();
        if (!aParam.empty()) line += "+" + std::to_string(aParam.size());
        trace->push_back(line);
        if (react) react();
    }
};

class EventBus : public test::EngineTest {
public:
    // Lets the case lambdas, which are not members of the fixture, run a frame.
    void Step() { StepFrames(1); }
    // The new engine object owns the probe, so the reference holds only as long as that object
    // lives.
    Probe& MakeProbe(const std::string& name) {
        Probe& p = GetEngine().CreateObject(name).Add<Probe>();
        p.name = name;
        p.trace = &trace;
        return p;
    }
    Trace trace;
};

struct ReentryCase {
    const char* name;
    // Builds listeners on the bus and posts; the first post is what the trace shows.
    std::function<void(EventBus&, EventManager&, std::function<Probe&(const std::string&)>)> run;
    Trace expected;
};

constexpr auto kPause = EVENT_TYPE::CLICK_PAUSE;
constexpr auto kGo = EVENT_TYPE::CLICK_CONTINUE;

const ReentryCase kReentry[] = {
    {"NoListeners",
     [](EventBus&, EventManager& bus, auto) {
         bus.PostNotification(kPause, nullptr);
         // Removing an event nobody listens to must do nothing, and so must the posts before and
         // after it.
         bus.RemoveEvent(kPause);
         bus.PostNotification(kPause, nullptr);
     },
     {}},
    {"SameHandlerTwiceRunsTwiceInOrder",
     [](EventBus&, EventManager& bus, auto probe) {
         Probe& a = probe("a");
         Probe& b = probe("b");
         bus.AddListener(kPause, OnEvent::Of(a));
         bus.AddListener(kPause, OnEvent::Of(b));
         // The second entry for a is kept and not merged with the first, so a runs both before and
         // after b. The sender b still hears its own event.
         bus.AddListener(kPause, OnEvent::Of(a));
         bus.PostNotification(kPause, &b);
     },
     {"a:CLICK_PAUSE<b", "b:CLICK_PAUSE<b", "a:CLICK_PAUSE<b"}},
    {"AddedDuringPostRunsInSamePost",
     [](EventBus&, EventManager& bus, auto probe) {
         Probe& a = probe("a");
         Probe& late = probe("late");
         a.react = [&] {
             // Adds late only while a is alone on the list. Since late runs in this same post, the
             // post must follow the list as it grows and not fix its length at the start.
             if (bus.ListenerCount(kPause) == 1) bus.AddListener(kPause, OnEvent::Of(late));
         };
         bus.AddListener(kPause, OnEvent::Of(a));
         bus.PostNotification(kPause, nullptr);
     },
     {"a:CLICK_PAUSE", "late:CLICK_PAUSE"}},
    {"RemovedDuringPostFinishesDetachedList",
     [](EventBus&, EventManager& bus, auto probe) {
         Probe& a = probe("a");
         Probe& b = probe("b");
         Probe& fresh = probe("fresh");
         a.react = [&] {
             // The running post keeps the list it began with, so b is still called after the
             // removal. The second post finds only fresh.
             bus.RemoveEvent(kPause);
             bus.AddListener(kPause, OnEvent::Of(fresh));  // into a new list: next post only
             a.react = nullptr;
         };
         bus.AddListener(kPause, OnEvent::Of(a));
         bus.AddListener(kPause, OnEvent::Of(b));
         bus.PostNotification(kPause, nullptr);
         bus.PostNotification(kPause, nullptr);
     },
     {"a:CLICK_PAUSE", "b:CLICK_PAUSE", "fresh:CLICK_PAUSE"}},
    {"NestedPostEndsBeforeNextListener",
     [](EventBus&, EventManager& bus, auto probe) {
         Probe& a = probe("a");
         Probe& b = probe("b");
         Probe& inner = probe("inner");
         // This post runs to its end inside a's handler, which puts inner's line between those of
         // a and b.
         a.react = [&] { bus.PostNotification(kGo, &a); };
         bus.AddListener(kPause, OnEvent::Of(a));
         bus.AddListener(kPause, OnEvent::Of(b));
         bus.AddListener(kGo, OnEvent::Of(inner));
         bus.PostNotification(kPause, nullptr);
     },
     {"a:CLICK_PAUSE", "inner:CLICK_CONTINUE<a", "b:CLICK_PAUSE"}},
    {"DestroyedListenerIsNeverCalled",
     [](EventBus& fixture, EventManager& bus, auto probe) {
         Probe& a = probe("a");
         Probe& gone = probe("gone");
         Probe& c = probe("c");
         bus.AddListener(kPause, OnEvent::Of(a));
         bus.AddListener(kPause, OnEvent::Of(gone));
         bus.AddListener(kPause, OnEvent::Of(c));
         // The entry for gone is not taken off the bus by hand, so the bus itself has to pass over
         // it. The frame is run so that the destruction has happened before the post.
         engine::Destroy(&gone.GetGameObject());
         fixture.Step();
         bus.PostNotification(kPause, nullptr);
     },
     {"a:CLICK_PAUSE", "c:CLICK_PAUSE"}},
    {"FailingListenerEndsOnlyThatPost",
     [](EventBus&, EventManager& bus, auto probe) {
         Probe& a = probe("a");
         Probe& b = probe("b");
         // The exception ends the first post before b is reached and must not leave
         // PostNotification, or the lines below would not run. The second post shows that both
         // listeners are still registered.
         a.react = [] { throw std::runtime_error("boom"); };
         bus.AddListener(kPause, OnEvent::Of(a));
         bus.AddListener(kPause, OnEvent::Of(b));
         bus.PostNotification(kPause, nullptr);
         a.react = nullptr;
         bus.PostNotification(kPause, nullptr);
     },
     {"a:CLICK_PAUSE", "a:CLICK_PAUSE", "b:CLICK_PAUSE"}},
    {"OnlyTheCarrierClickCarriesAParameter",
     [](EventBus&, EventManager& bus, auto probe) {
         Probe& a = probe("a");
         bus.AddListener(EVENT_TYPE::CLICK_CARRIER_INGACHA, OnEvent::Of(a));
         bus.PostNotification(EVENT_TYPE::CLICK_CARRIER_INGACHA, &a, EventParams{std::any(&a)});
     },
     {"a:CLICK_CARRIER_INGACHA<a+1"}},
};

void PrintTo(const ReentryCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter to the existing fixture, so the table cases share MakeProbe and the trace
// with the plain tests.
class EventBusReentry : public EventBus, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(EventBusReentry, CallsListenersAsRegisteredThroughChanges) {
    engine::SetLogEcho(false);
    EventManager& bus = EventManager::Ins();
    // The return type is written out because a deduced one would drop the reference and return a
    // copy, while the cases must change the probe that is registered.
    GetParam().run(*this, bus, [this](const std::string& name) -> Probe& { return MakeProbe(name); });
    EXPECT_EQ(trace, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EventBus, EventBusReentry, ::testing::ValuesIn(kReentry),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins single numbers along the enum, so that a value added or taken out in between shifts the
// next pinned one and fails here.
TEST_F(EventBus, EveryValueHasItsNumber) {
    EXPECT_EQ(static_cast<int>(EVENT_TYPE::NONE), 0);
    EXPECT_EQ(static_cast<int>(EVENT_TYPE::PREVENT_TOUCH_ACTIVE), 5);
    EXPECT_EQ(static_cast<int>(EVENT_TYPE::CLICK_CARRIER_INGACHA), 78);
    EXPECT_EQ(static_cast<int>(EVENT_TYPE::OPEN_NORAML_GACHA_INFO), 79);
    EXPECT_EQ(static_cast<int>(EVENT_TYPE::POPUP_MAN_CLOSE), 91);
    EXPECT_EQ(static_cast<int>(EVENT_TYPE::USE_ITME_BEAK), 136);
    EXPECT_EQ(static_cast<int>(EVENT_TYPE::CLICK_THEMA_COLLECTION), 170);
    EXPECT_EQ(static_cast<int>(EVENT_TYPE::GACHA_PIECE_OVER_CONFIRM), 189);
    for (int i = 0; i < kEventTypeCount; ++i)
        EXPECT_FALSE(EventTypeName(static_cast<EVENT_TYPE>(i)).empty()) << i;
    // 190 is one above the last value and must give an empty name.
    EXPECT_EQ(EventTypeName(static_cast<EVENT_TYPE>(190)), "");
    EXPECT_EQ(EventTypeName(EVENT_TYPE::USE_ITEM_BEAK3_END), "USE_ITEM_BEAK3_END");
}

TEST_F(EventBus, BelongsToItsSceneAndStartsEmptyInTheNext) {
    GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
    GetEngine().RegisterScene("PlayScene", [](engine::Engine&) {});
    LoadScene("MainScene");
    EventManager& first = EventManager::Ins();
    EXPECT_EQ(first.GetGameObject().Name(), "@EventManager");
    EXPECT_EQ(&EventManager::Ins(), &first);
    Probe& a = MakeProbe("a");
    first.AddListener(kPause, OnEvent::Of(a));

    // first and a belong to MainScene, so neither is used after this load. The listener count of 0
    // and the silent post show that the next scene's bus has taken over no listeners.
    LoadScene("PlayScene");
    EventManager& second = EventManager::Ins();
    EXPECT_EQ(second.ListenerCount(kPause), 0u);
    second.PostNotification(kPause, nullptr);
    EXPECT_TRUE(trace.empty());
}

}  // namespace
}  // namespace volix
