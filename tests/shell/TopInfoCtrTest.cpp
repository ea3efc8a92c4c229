/*
 * Checks the top bar: the carrier count and its countdown, the free gem button, the notices
 * scheduled on pause and quit, the redraw on resume, and the event table with its timers. The
 * rules are called directly; the other tests make a save, open the bar and then step the clock, in
 * that order, because the bar shows the player made by MakeSave. The carrier tests follow one
 * cycle: carrier_time gives the seconds left, a carrier is added when they run out, and a new
 * period begins once the save has answered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Message.h"
#include "engine/Log.h"
#include "services/PopUpManager.h"
#include "shell/PanelFixture.h"
#include "shell/TopInfoCtr.h"
#include "ui/Label.h"

namespace volix {
namespace {

// The local time from which Player and the tests reckon carrier_time; the ad and event times are
// reckoned from serverNow instead.
const DateTime kLocalNow{2026, 1, 1, 9, 0, 0};

// The total a player fills up to is the base plus both shares, so Player(1, 5, 2) ends at 7.
// carrier_time lies at the local now, which makes a carrier due at once below the total, and the
// ad views are zero unless a test sets them.
p_info Player(int carrier, int maxCarrier = 5, int fromCharacter = 0, int fromStore = 0) {
    p_info player = test::SaveFolder::Player(test::kPanelUid);
    player._carrier(carrier);
    player._max_carrier(maxCarrier);
    player._max_carrier_from_character(fromCharacter);
    player._max_carrier_from_store(fromStore);
    player._carrier_time(kLocalNow);
    player._ads(0);
    player._carrier_ads(0);
    return player;
}

class TopInfoCtrTest : public test::PanelTest {
protected:
    TopInfoCtr& OpenBar() {
        TopInfoCtr& bar = Open<TopInfoCtr>("TopInfo");
        StepFrames(1);
        return bar;
    }
    std::string Count() { return LabelText("UI Root/TopInfo/Info/CarrierInfo/TimeLabel"); }
    std::string State() { return LabelText("UI Root/TopInfo/Info/CarrierInfo/CarrierState"); }
    // The query names no player, so it relies on the save holding a single p_info row.
    std::string SavedCarrier() { return Scalar("SELECT carrier FROM p_info"); }
    // Sets carrier_time to a whole second and moves the clock on until it is `ahead` seconds away.
    void AimCarrierTime(double ahead) {
        const double now =
            std::chrono::duration<double>(GetEngine().GetClock().LocalNow().time_since_epoch()).count();
        // carrier_time holds whole seconds, so a fractional distance is reached by moving the
        // clock instead. With now at 100 and ahead at 754.6, the target is 855 and the clock moves
        // on by 0.4, which leaves exactly 754.6.
        const double target = std::ceil(now + ahead);
        manager->PlayerInfo->_carrier_time(DateTime::FromUnixSeconds(static_cast<std::int64_t>(target)));
        // A difference this small is only rounding, and no tick is spent on it.
        if (target - ahead - now > 1e-9) GetEngine().Tick(target - ahead - now);
    }
};

// From the cap upwards the count stands still at the base plus the store share, and the state
// shows MAX or the surplus over that count. With 9 carriers, base 5 and store share 2, that is 7
// and +2; with 8 carriers and a character share of 2 the count stays 5 and the surplus is 3.
TEST(TopInfoRules, CarrierLabelsAgainstTheDisplayCap) {
    struct Case {
        int carrier, maxCarrier, fromCharacter, fromStore;
        std::string count;
        // No value means that the state label is not to be touched.
        std::optional<std::string> state;
    };
    const std::string max = Message::Ins().CARRIER_MAX;
    const Case cases[] = {
        {3, 5, 0, 0, "3", std::nullopt},  // below the cap the countdown owns the state label
        {5, 5, 0, 0, "5", max},          {6, 5, 0, 0, "5", "+1"},
        {7, 5, 0, 0, "5", "+2"},         {8, 5, 2, 0, "5", "+3"},  // the characters' share shows as a surplus
        {9, 5, 0, 2, "7", "+2"},  // with a store share the count is the whole cap
        {2400, 5, 0, 0, "5", "+2,395"},
    };
    for (const Case& c : cases) {
        const CarrierLabels labels =
            CarrierLabelsFor(Player(c.carrier, c.maxCarrier, c.fromCharacter, c.fromStore));
        EXPECT_EQ(labels.count, c.count) << c.carrier;
        EXPECT_EQ(labels.state, c.state) << c.carrier;
    }
}

TEST(TopInfoRules, RemainderAndClockText) {
    // The results match whole seconds modulo the period of 1200, with the fraction dropped and the
    // sign kept as C++ does: 2500.9 gives 2500 - 2400 = 100, and -3000 gives -600. The sign
    // matters, because 0 means one carrier is due and a negative rest means the full time has
    // passed.
    EXPECT_EQ(CarrierRemainder(754.6), 754);
    EXPECT_EQ(CarrierRemainder(0.4), 0);
    EXPECT_EQ(CarrierRemainder(-2400), 0);
    EXPECT_EQ(CarrierRemainder(-3000), -600);
    EXPECT_EQ(CarrierRemainder(2500.9), 100);
    EXPECT_EQ(MinutesSeconds(753), "12:33");
    EXPECT_EQ(MinutesSeconds(1199), "19:59");
    EXPECT_EQ(MinutesSeconds(9), "00:09");
}

// Regeneration on the fixed clock, case by case: where carrier_time lies, what the labels and the
// save then show.
struct RegenCase {
    // Free text for the failure messages. The test's own name uses the index, since gtest does not
    // allow spaces in it.
    const char* name;
    // Zero or less means that the time has already come when the routine starts.
    double secondsAhead;  // carrier_time from the local clock when the routine starts
    int carrier, fromCharacter;
    // Zero runs only the few frames after it, enough for what happens at once.
    int stepSeconds;  // how long the case runs
    int carrierAfter;
    std::string stateAfter;
};

class CarrierRegenTest : public TopInfoCtrTest, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(CarrierRegenTest, FillsAsTheClockSays) {
    const RegenCase& c = GetParam();
    MakeSave(Player(c.carrier, 5, c.fromCharacter));
    TopInfoCtr& bar = OpenBar();
    // Aimed after the bar is open and right before the routine starts, so that no frame in between
    // shortens the distance.
    AimCarrierTime(c.secondsAhead);
    bar.StartCarrierCoroutine();
    StepWholeSeconds(c.stepSeconds);
    // These frames let the save answer; the record and the labels are compared only after that.
    StepFrames(3);
    EXPECT_EQ(manager->PlayerInfo->_carrier(), c.carrierAfter) << c.name;
    // The save is read as well, because a carrier raised only in memory would pass the check
    // above.
    EXPECT_EQ(SavedCarrier(), std::to_string(c.carrierAfter)) << c.name;
    EXPECT_EQ(State(), c.stateAfter) << c.name;
}

// Times of 0 and -2400 both leave a rest of 0 and add one carrier, whereas -3000 leaves -600 and
// fills up at once, to 5 or with the character share to 7. In the long case the carriers come
// after 10 and 1210 seconds, so 1215 seconds end at 5 with a little to spare. A new period reads
// 19:59, not 20:00, because its first tick is already taken off.
INSTANTIATE_TEST_SUITE_P(
    TopInfo, CarrierRegenTest,
    ::testing::Values(RegenCase{"a carrier due now", 0, 3, 0, 0, 4, "19:59"},
                      RegenCase{"an exact multiple of the period past", -2400, 3, 0, 0, 4, "19:59"},
                      RegenCase{"the full time long past fills at once", -3000, 1, 0, 0, 5, "MAX"},
                      RegenCase{"full past with a character share fills to the total", -3000, 1, 2, 0, 7,
                                "+2"},
                      RegenCase{"one period then the next carrier", 10, 3, 0, 1215, 5, "MAX"},
                      RegenCase{"at the total nothing is added", 0, 5, 0, 2, 5, "MAX"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(TopInfoCtrTest, CountdownFromAFractionOfASecondAndTheCarrierAtTick754) {
    MakeSave(Player(3));
    TopInfoCtr& bar = OpenBar();
    AimCarrierTime(754.6);
    bar.StartCarrierCoroutine();
    // The first tick is taken at the start: 754.6 is cut to 754 and the label shows 753 seconds,
    // which is 12:33.
    EXPECT_EQ(State(), "12:33");
    StepWholeSeconds(753);
    EXPECT_EQ(State(), "00:00");
    EXPECT_EQ(manager->PlayerInfo->_carrier(), 3) << "not before the 754th tick";
    StepWholeSeconds(1);
    StepFrames(3);
    EXPECT_EQ(manager->PlayerInfo->_carrier(), 4);
    EXPECT_EQ(SavedCarrier(), "4");
    EXPECT_EQ(Count(), "4");
    EXPECT_EQ(State(), "19:59");
}

TEST_F(TopInfoCtrTest, AFailedCarrierSaveKeepsTheCountAndTheCountGoesOn) {
    p_info player = Player(3);
    MakeSave(player);
    // The table is dropped after MakeSave has set up the player, so the bar still has a record in
    // memory while the write to the save fails.
    test::SaveFolder::Exec(Save(), "DROP TABLE p_info");
    TopInfoCtr& bar = OpenBar();
    // Cleared so that the message found at the end must come from this attempt.
    engine::ClearLogHistory();
    bar.StartCarrierCoroutine();
    StepFrames(4);
    EXPECT_EQ(manager->PlayerInfo->_carrier(), 3);
    EXPECT_TRUE(bar.IsCarrierCounting());
    // The failed write does not hold up the countdown: a whole new period starts with the count
    // still at 3.
    EXPECT_EQ(State(), "19:59");
    EXPECT_TRUE(engine::LogContains("carrier count was not saved"));
}

TEST_F(TopInfoCtrTest, UpdateUserInfoRestartsTheCountOnlyBelowTheCap) {
    MakeSave(Player(5));
    TopInfoCtr& bar = OpenBar();
    EXPECT_EQ(Count(), "5");
    EXPECT_EQ(State(), "MAX");
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, nullptr);
    EXPECT_FALSE(bar.IsCarrierCounting());
    // One missing carrier is enough for the same event to start the count, which it did not do at
    // 5 of 5.
    manager->PlayerInfo->_carrier(4);
    manager->PlayerInfo->_carrier_time(kLocalNow.AddSeconds(1200));
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, nullptr);
    EXPECT_TRUE(bar.IsCarrierCounting());
    EXPECT_EQ(Count(), "4");
    EventManager::Ins().PostNotification(EVENT_TYPE::STOP_CARRIER_COROUTINE, nullptr);
    EXPECT_FALSE(bar.IsCarrierCounting());
}

TEST_F(TopInfoCtrTest, FreeGemShowsViewsLeftDuringTheCooldownThenTheFreeTitle) {
    p_info player = Player(5);
    player._ads(7);
    // The cooldown is measured on the server's clock, and 7 views of 10 are left while it runs.
    player._ads_time(serverNow.AddSeconds(10));
    MakeSave(player);
    TopInfoCtr& bar = OpenBar();
    bar.CheckGemAdsInfo();
    bar.CheckCarrierAdsInfo();
    StepUntil([&] { return LabelText("UI Root/TopInfo/RightWidget/Grid/FreeGemButton/Label") == "7/10"; });
    EXPECT_TRUE(IsActive("UI Root/TopInfo/RightWidget/Grid/FreeGemButton/Time"));
    EXPECT_FALSE(IsActive("UI Root/TopInfo/RightWidget/Grid/FreeCarrierButton")) << "no carrier videos left";

    Listen({EVENT_TYPE::OPEN_GEM_ADS_POPUP});
    ASSERT_TRUE(Click("UI Root/TopInfo/RightWidget/Grid/FreeGemButton"));
    // The second gives a wrongly accepted tap time to post its event.
    StepSeconds(1);
    EXPECT_TRUE(posted.empty()) << "a tap in the cooldown does nothing";

    StepWholeSeconds(10);
    StepFrames(2);
    EXPECT_EQ(LabelText("UI Root/TopInfo/RightWidget/Grid/FreeGemButton/Label"), "무료 보석");
    EXPECT_FALSE(IsActive("UI Root/TopInfo/RightWidget/Grid/FreeGemButton/Time"));
    // Stepping the engine has only run the label's countdown out. The server's clock is set
    // separately, ten seconds past the end of the cooldown, before the tap that has to open the
    // popup.
    SetServerNow(serverNow.AddSeconds(20));
    ASSERT_TRUE(Click("UI Root/TopInfo/RightWidget/Grid/FreeGemButton"));
    StepUntil([&] { return !posted.empty(); });
    EXPECT_EQ(posted, std::vector<EVENT_TYPE>{EVENT_TYPE::OPEN_GEM_ADS_POPUP});
}

TEST_F(TopInfoCtrTest, PauseSchedulesTheFullCarrierNoticeOnlyWhenCarriersAreMissing) {
    MakeSave(Player(5));
    TopInfoCtr& bar = OpenBar();
    bar.OnAppPause(true);
    EXPECT_TRUE(fakes.notifications.scheduled.empty());

    manager->PlayerInfo->_carrier(2);
    bar.OnAppPause(true);
    ASSERT_EQ(fakes.notifications.scheduled.size(), 1u);
    const platform::LocalNotification& n = fakes.notifications.scheduled[0];
    // Three of five carriers are missing, at 1200 seconds each.
    EXPECT_EQ(n.delaySeconds, 3600);
    EXPECT_EQ(n.title, Message::Ins().FULL_CARRIER_TITLE);
    EXPECT_TRUE(n.sound);
    ASSERT_TRUE(n.color.has_value());
    EXPECT_EQ(*n.color, (platform::NotificationColor{1, 0.3f, 0.15f, 1}));

    // Emptied so that the single entry counted next is the one from quitting, which carries
    // neither sound nor colour, unlike the one from pausing.
    fakes.notifications.scheduled.clear();
    bar.OnAppQuit();
    ASSERT_EQ(fakes.notifications.scheduled.size(), 1u);
    EXPECT_FALSE(fakes.notifications.scheduled[0].sound);
    EXPECT_FALSE(fakes.notifications.scheduled[0].color.has_value());
}

TEST_F(TopInfoCtrTest, ResumeRedrawsFromTheRecordInMemory) {
    MakeSave(Player(5));
    server.Server();  // the server knows the player from the active save
    OpenBar();
    manager->PlayerInfo->_gold(12345);  // raised here, not yet on the server
    TopInfoCtr* bar = At("UI Root/TopInfo")->Get<TopInfoCtr>();
    // This event marks the end of the resume work. Gold is compared only then, so that a server
    // record overwriting the 12345 in memory would be noticed.
    Listen({EVENT_TYPE::LIGHT_LOADING_INACTIVE});
    bar->OnAppPause(false);
    StepUntil([&] { return !posted.empty(); });
    EXPECT_EQ(manager->PlayerInfo->_gold(), 12345);
    EXPECT_EQ(LabelText("UI Root/TopInfo/Info/GoldInfo/Count"), "12,345");
    EXPECT_GE(fakes.notifications.cancelAlls, 2);
}

TEST_F(TopInfoCtrTest, EventTableWithNoEventAsksNothingOpen) {
    MakeSave(Player(5));
    TopInfoCtr& bar = OpenBar();
    for (const char* b : {"OpenEventButton", "AttendanceEventButton", "PlannerEventButton"})
        At(std::string("UI Root/TopInfo/Widget/Background/Table/") + b)->SetActive(false);
    // With all three event buttons hidden the table has nothing to show, so it stays shut and a
    // popup appears instead.
    bar.EventTableState(At("UI Root/TopInfo/Widget/EventButton"));
    EXPECT_FALSE(bar.IsEventTableOpen());
    EXPECT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);

    At("UI Root/TopInfo/Widget/Background/Table/PlannerEventButton")->SetActive(true);
    // The popup is removed first, so that it cannot take the tap meant for the event button.
    PopUpManager::Instance().DestroyAllPopUp();
    ASSERT_TRUE(Click("UI Root/TopInfo/Widget/EventButton"));
    // Opening and closing take time, so the state and the height are read only after half a
    // second.
    StepSeconds(0.5);
    EXPECT_TRUE(bar.IsEventTableOpen());
    EXPECT_EQ(At("UI Root/TopInfo/Widget/Background")->Get<ui::Widget>()->Height(), 240.0f);
    ASSERT_TRUE(Click("UI Root/TopInfo/InvisibleButton"));
    StepSeconds(0.5);
    EXPECT_FALSE(bar.IsEventTableOpen());
    EXPECT_NE(At("UI Root/TopInfo/Widget/EventButton"), nullptr);
}

// The open and attendance events' buttons read the time left to their ends on the server's clock,
// a minute less as each minute goes; an event that has ended, or that the content lacks, has none.
struct EventEnd {
    int afterSeconds;  // from the server's now; 0: no such event in the content
    // Null stands for no text at all: the test then waits for both buttons to be hidden.
    const char* shownAtOnce;
    const char* shownAMinuteOn;
};
class EventCountdownTest : public TopInfoCtrTest, public testing::WithParamInterface<EventEnd> {};

TEST_P(EventCountdownTest, EventButtonsCountDownToTheirEventsEnds) {
    const EventEnd& end = GetParam();
    MakeSave(Player(5));
    auto events = std::make_shared<std::vector<r_event>>();
    for (int id : {TopInfoCtr::OPEN_EVENT_ID, TopInfoCtr::ATTENDANCE_EVENT_ID}) {
        // Zero leaves the list empty, while a negative value adds an event that has already ended.
        // The two are different inputs with the same result. Otherwise both events get the same
        // end, so one expected text serves both buttons.
        if (end.afterSeconds == 0) continue;
        r_event row;
        row._event_id(id);
        row._event_finishTime(serverNow.AddSeconds(end.afterSeconds));
        events->push_back(row);
    }
    // Put in place before the bar opens and its routines start, as these look up their events'
    // ends in it.
    manager->RefEventList = events;
    TopInfoCtr& bar = OpenBar();
    const std::string table = "UI Root/TopInfo/Widget/Background/Table/";
    const std::string buttons[] = {table + "OpenEventButton", table + "AttendanceEventButton"};
    // The buttons are switched on by hand, so a hidden one at the end was hidden by its routine.
    for (const std::string& b : buttons) At(b)->SetActive(true);
    bar.StartRoutine(bar.CountEventTime());
    bar.StartRoutine(bar.CountAttendanceEventTime());
    if (end.shownAtOnce == nullptr) {
        StepUntil([&] { return !IsActive(buttons[0]) && !IsActive(buttons[1]); });
        return;
    }
    for (const std::string& b : buttons) StepUntil([&] { return LabelText(b + "/Label") == end.shownAtOnce; });
    StepWholeSeconds(60);
    for (const std::string& b : buttons) {
        EXPECT_EQ(LabelText(b + "/Label"), end.shownAMinuteOn);
        EXPECT_TRUE(IsActive(b));
    }
}

// The 30 spare seconds keep the readings away from a change of minute: 4 minutes 30 reads 04M even
// after the short wait for the label, and 60 seconds later about 3 minutes 30 are left, which
// reads 03M.
INSTANTIATE_TEST_SUITE_P(Ends, EventCountdownTest,
                         testing::Values(EventEnd{2 * 86400 + 3 * 3600 + 4 * 60 + 30, "02D 03H 04M", "02D 03H 03M"},
                                         EventEnd{-60, nullptr, nullptr}, EventEnd{0, nullptr, nullptr}));

}  // namespace
}  // namespace volix
