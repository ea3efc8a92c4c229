/*
 * Tests three reward windows, the daily missions, the thirty-day check-in and the attendance
 * event, against a save and a server whose date the tests set. Reference rows go into the lists of
 * GameDataManager, and mission progress also goes into the save. A window is then started through
 * its own methods, and frames are stepped until an event, a flag or a reply shows that it is done.
 * The checks compare the save with what the client holds, since a reward has to arrive in both.
 * Whether something is due depends on the server's time, not on the device's clock.
 */
#include "core/EventManager.h"
#include "rewards/AttendanceEventCtr.h"
#include "rewards/DailyMissionCtr.h"
#include "rewards/RewardsSceneTest.h"
#include "rewards/TodayCheckCtr.h"
#include "ui/Layout.h"

namespace volix::test {
namespace {

// Counts posts of one event.
struct EventCount {
    int count = 0;
    // The listener keeps the address of this object, so the counter must not be moved or destroyed
    // while events can still reach it. The owner ties the listener to a component.
    void Listen(engine::Component& owner, EVENT_TYPE type) {
        EventManager::Ins().AddListener(
            type, OnEvent(owner, [this](EVENT_TYPE, engine::Component*, const EventParams&) { ++count; }));
    }
};

class DailyCtrTest : public RewardsSceneTest {
protected:
    // Writes one mission twice, as a progress row in the save and as a reference row in memory,
    // with the same condition in both. Missions 6401011 and 6401015 pay 500 and 800, which the
    // claim test sees as gold.
    void Mission(int id, int current, int condition, int rewarded = 0) {
        Exec(
            "INSERT INTO p_mission_progress(player_uid, mission_id, current_amount, condition_amount, "
            "isRewarded, "
            "rewardTime, new_get) VALUES(7, " +
            std::to_string(id) + ", " + std::to_string(current) + ", " + std::to_string(condition) + ", " +
            std::to_string(rewarded) + ", '2026-01-01 00:00:00', 0)");
        r_mission ref;
        ref._mission_id(id);
        ref._condition_amount(condition);
        ref._reward_id(id == 6401010 ? 4110102 : 4110103);
        ref._reward_amount(id == 6401011 ? 500 : id == 6401015 ? 800 : 30);
        ref._mission_text("미션 " + std::to_string(id));
        if (!GameDataManager::Ins().RefMissionList)
            GameDataManager::Ins().RefMissionList = NewRowList<r_mission>();
        GameDataManager::Ins().RefMissionList->push_back(ref);
    }
    void MissionRows() {
        // A fresh list drops rows from an earlier call. Two of the missions are complete, 3 of 3
        // and 5 of 5, and can be claimed; the other two start at 0 and show what the claims add to
        // them.
        GameDataManager::Ins().RefMissionList = NewRowList<r_mission>();
        Mission(6401010, 0, 5);
        Mission(6401011, 3, 3);
        Mission(6401012, 0, 2000);
        Mission(6401015, 5, 5);
    }
    int Current(int id) {
        return Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = " + std::to_string(id));
    }
    // Runs a routine on the component to its end.
    void Run(engine::Component& host, engine::Routine routine) {
        // The handle is kept because the routine needs many frames; stepping goes on until it
        // reports its end.
        engine::RoutineHandle h = host.StartRoutine(std::move(routine));
        StepFramesUntil(GetEngine(), [&] { return h.IsDone(); });
    }
    engine::GameObject& Probe() { return At("UI Root")->AddChild("Probe"); }

    void CheckInRows() {
        GameDataManager& d = GameDataManager::Ins();
        d.RefAttendanceList = NewRowList<r_attendance>();
        for (int day = 1; day <= 30; ++day) {
            r_attendance a;
            a._reward_day(static_cast<std::uint8_t>(day));
            // Each day's amount is the day's number, so a wrong day shows up as a wrong sum.
            a._reward_id(day == 3 ? 4310101 : 4110102);  // day 3 is a play item: counted, not paid
            a._reward_amount(day);
            d.RefAttendanceList->push_back(a);
        }
    }
};

TEST_F(DailyCtrTest, TwoMissionClaimsInOneFrameAreBothSaved) {
    MissionRows();
    Start();
    engine::GameObject* window = At("UI Root/DailyMission");
    DailyMissionCtr& missions = *window->Get<DailyMissionCtr>();
    window->SetActive(true);
    missions.InitMissionBox();
    engine::GameObject* a = At("UI Root/DailyMission/Panel/ScrollView/MissionGrid/06401011");
    engine::GameObject* b = At("UI Root/DailyMission/Panel/ScrollView/MissionGrid/06401015");
    ASSERT_TRUE(a && b);
    // No frame is stepped between the two claims, so the second starts before the first can have
    // finished. If one overwrote the other, the gold below would miss 500 or 800.
    missions.ClickRewardButton(a);
    missions.ClickRewardButton(b);
    StepSeconds(1);
    EXPECT_EQ(Int("SELECT gold FROM p_info"), 9800 + 500 + 800);
    // The claims move the other two missions: one counts claims and reaches 2, the other counts
    // the gold gained, 500 + 800 = 1300.
    EXPECT_EQ(Current(6401010), 2);
    EXPECT_EQ(Current(6401012), 1300);
    EXPECT_EQ(Int("SELECT SUM(isRewarded) FROM p_mission_progress"), 2);
    ExpectMemoryAsSaved();
    EXPECT_TRUE(PopupShown());
    // A claimed box changes its object name, the leading 0 of 06401011 becoming a 2.
    EXPECT_NE(At("UI Root/DailyMission/Panel/ScrollView/MissionGrid/26401011"), nullptr);
}

TEST_F(DailyCtrTest, MissionsResetAtFiveByTheServersClockAndNotBefore) {
    MissionRows();
    Start();
    engine::GameObject* window = At("UI Root/DailyMission");
    DailyMissionCtr& missions = *window->Get<DailyMissionCtr>();
    window->SetActive(true);
    engine::Preferences& prefs = GetEngine().GetPreferences();
    GameDataManager& d = GameDataManager::Ins();

    d.serverTime = DateTime::Min();  // no server time: nothing stored, nothing reset
    Run(missions, missions.CoDailyMissionInit());
    EXPECT_FALSE(prefs.HasKey(DailyMissionCtr::kResetPreference));

    // The first run with a valid time only stores the next reset, the first 05:00 after it. From
    // 23:00 on 1 January that is 05:00 on the 2nd, and progress stays.
    d.serverTime = {2026, 1, 1, 23, 0, 0};
    Run(missions, missions.CoDailyMissionInit());
    EXPECT_EQ(prefs.GetString(DailyMissionCtr::kResetPreference), "2026-01-02 05:00:00");
    EXPECT_EQ(Current(6401011), 3);

    // One second before the reset the progress must still be there.
    d.serverTime = {2026, 1, 2, 4, 59, 59};
    Run(missions, missions.CoDailyMissionInit());
    EXPECT_EQ(Current(6401011), 3);

    // The limit itself counts as reached: progress drops to 0 and the stored time moves on one
    // day.
    d.serverTime = {2026, 1, 2, 5, 0, 0};
    Run(missions, missions.CoDailyMissionInit());
    EXPECT_EQ(Current(6401011), 0);
    EXPECT_EQ(Current(6401015), 0);
    EXPECT_EQ(prefs.GetString(DailyMissionCtr::kResetPreference), "2026-01-03 05:00:00");
    ExpectMemoryAsSaved();
}

TEST_F(DailyCtrTest, TheCheckInPaysOncePerServerDayAndWrapsAfterThirty) {
    CheckInRows();
    Start();
    engine::GameObject* window = At("UI Root/TodayCheck");
    TodayCheckCtr& board = *window->Get<TodayCheckCtr>();
    EventCount closes, opens;
    engine::Component& probe = Probe().Add<engine::Component>();
    closes.Listen(probe, EVENT_TYPE::CLOSE_TODAY_CHECK);
    opens.Listen(probe, EVENT_TYPE::OPEN_TODAY_CHECK);
    // The gems the player starts with.
    int expectedGems = 10;
    for (int day = 1; day <= 31; ++day) {
        serverNow = DateTime{2026, 1, 1, 9, 0, 0}.AddDays(day - 1);
        // the device's clock runs three days behind from day 10 on; it must not matter
        if (day == 10)
            GetEngine().GetClock().SetFixed(FixtureUtc() - std::chrono::hours(72), kFixtureUtcOffset);
        // The first opening of a day pays and plays the stamp. The second finds the day already
        // claimed, so its effect counts as ended at once and no popup comes.
        for (int opening = 0; opening < 2; ++opening) {
            // The count is taken before Init, so the wait cannot be satisfied by an earlier
            // opening.
            const int before = opens.count;
            board.Init();
            ASSERT_TRUE(StepFramesUntil(GetEngine(), [&] { return opens.count > before; }));
            StepFrames(2);
            EXPECT_EQ(board.isEffectEnd, opening == 1) << "day " << day;
            // Called on both openings. It does nothing while the stamp plays and closes the board
            // on the second, which gives one close event a day, 31 in all.
            board.BackButtonReward();  // Escape is dead during the show
            EXPECT_TRUE(StepFramesUntil(GetEngine(), [&] { return board.isEffectEnd; }));
            StepFrames(2);
            EXPECT_EQ(PopupShown(), opening == 0) << "day " << day;
            PopUpManager::Instance().DestroyAllPopUp();
        }
        // Maps 31 days onto 30 slots: day 30 gives 30, day 31 gives (31 - 1) % 30 + 1 = 1, so the
        // last day pays 1 gem and the day count starts over.
        const int paid = (day - 1) % 30 + 1;
        if (paid != 3) expectedGems += paid;
        EXPECT_EQ(Int("SELECT gem FROM p_info"), expectedGems) << "day " << day;
        EXPECT_EQ(Int("SELECT accumulate_days FROM p_today_check"), paid) << "day " << day;
        EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gem(), expectedGems);
    }
    // only the openings that showed no stamp could be closed by the back key
    EXPECT_EQ(closes.count, 31);
}

TEST_F(DailyCtrTest, AttendanceStampsOnSlotDaysOnlyAndItsButtonNeverClaims) {
    Start();
    GameDataManager& d = GameDataManager::Ins();
    d.RefEventList = NewRowList<r_event>();
    r_event event;
    event._event_id(AttendanceEventCtr::ATTENDANCE_EVENT);
    event._event_startTime({2026, 1, 1, 0, 0, 0});
    event._event_finishTime({2030, 12, 31, 23, 59, 59});
    d.RefEventList->push_back(event);
    d.RefEventAttendanceList = NewRowList<r_event_attendance>();
    for (int day : {1, 2, 3, 5, 7, 10, 14}) {
        r_event_attendance a;
        a._event_id(AttendanceEventCtr::ATTENDANCE_EVENT);
        a._reward_day(day);
        a._reward_id(day == 14 ? 1114001 : 4110102);
        a._reward_amount(day);
        d.RefEventAttendanceList->push_back(a);
    }
    engine::GameObject* window = At("UI Root/AttendanceEvent");
    AttendanceEventCtr& board = *window->Get<AttendanceEventCtr>();
    // opened from its button it only shows
    window->SetActive(true);
    // Init without Check is the way the button opens the window, and it must leave the mailbox
    // empty.
    board.Init();
    StepSeconds(1);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_mailbox_info"), 0);
    window->SetActive(false);
    const std::vector<int> slotDays{1, 2, 3, 5, 7, 10, 14};
    // A reward lands either in the mailbox or, for a character, in the character table, so the
    // rows of both are added up.
    const auto granted = [this] {
        return Int("SELECT COUNT(*) FROM p_mailbox_info") + Int("SELECT COUNT(*) FROM p_character_info");
    };
    for (int day = 1; day <= 15; ++day) {
        serverNow = DateTime{2026, 1, 1, 9, 0, 0}.AddDays(day - 1);
        board.playerEventAttendance.reset();  // a new main scene asks again
        // a row the claim's reply replaces, to know when it has come
        p_character_info marker;
        marker._character_id(-1);
        d.PlayerCharacterInfoList->push_back(marker);
        // Reads the list through the manager on each poll, because the reply can put a new list in
        // place of the old one.
        const auto replied = [&] {
            const auto& rows = *d.PlayerCharacterInfoList;
            return std::none_of(rows.begin(), rows.end(),
                                [](const p_character_info& c) { return c._character_id() == -1; });
        };
        board.Check();
        ASSERT_TRUE(StepFramesUntil(
            GetEngine(), [&] { return board.playerEventAttendance.has_value(); }, 3000));
        if (day <= 14) {
            // the server records the day and grants it while the stamp shows
            ASSERT_TRUE(StepFramesUntil(GetEngine(), replied, 3000)) << "day " << day;
            EXPECT_TRUE(StepFramesUntil(GetEngine(), [&] { return board.isEffectEnd; }));
        }
        StepFrames(3);
        const bool slot = std::find(slotDays.begin(), slotDays.end(), day) != slotDays.end();
        // On day 6 the slots 1, 2, 3 and 5 have passed, so 4 grants are expected, and no popup
        // since 6 is not a slot day.
        const int slotsSoFar = static_cast<int>(
            std::count_if(slotDays.begin(), slotDays.end(), [day](int s) { return s <= day; }));
        EXPECT_EQ(granted(), slotsSoFar) << "day " << day;
        EXPECT_EQ(PopupShown(), slot && day <= 14) << "day " << day;
        if (day <= 14)
            EXPECT_EQ(board.todaySlot.has_value(), slot) << "day " << day;
        else
            EXPECT_FALSE(window->ActiveSelf());  // nothing shows once 14 days are claimed
        PopUpManager::Instance().DestroyAllPopUp();
        window->SetActive(false);
    }
    // day 15 sent no claim: its marker stays
    EXPECT_EQ(d.PlayerCharacterInfoList->back()._character_id(), -1);
    // Day 15 leaves the count at 14, because the event ends with its last slot.
    EXPECT_EQ(GameDataManager::Ins().PlayerEventAttendance->_accumulate_days(), 14);
}

}  // namespace
}  // namespace volix::test
