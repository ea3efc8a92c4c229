/*
 * Checks the daily rules as plain functions, with no scene or database: reset times, mission
 * claims, the check-in cycle, the attendance event, event board texts and an animation curve. Rows
 * are built in memory and given to a planning function, which changes them at once and returns a
 * script with the SQL for the same change. The claim tests therefore read both the rows and the
 * script text, and Revert takes the memory change back through a ClaimLists over the same rows.
 * Where a test plans twice, the second plan starts from what the first one left, so the order of
 * calls matters.
 */
#include <gtest/gtest.h>

#include "rewards/DailyRules.h"
#include "ui/Curve.h"

namespace volix {
namespace {

// A row counts as unclaimed unless rewarded is passed, so most callers give just the progress and
// its target.
p_mission_progress Progress(int id, int current, int condition, int rewarded = 0) {
    p_mission_progress m;
    m._mission_id(id);
    m._current_amount(current);
    m._condition_amount(condition);
    m._isRewarded(rewarded);
    return m;
}

// Says what a mission pays. Its id has to match a Progress row for a claim to find the progress it
// belongs to.
r_mission Ref(int id, int reward, int amount) {
    r_mission r;
    r._mission_id(id);
    r._reward_id(reward);
    r._reward_amount(amount);
    return r;
}

TEST(DailyTimes, NextResetFromTheServersDateAndTheStoredText) {
    // The result takes the following date even though 05:00 on the 10th is still three hours ahead
    // of this server time.
    const DateTime server{2026, 3, 10, 2, 0, 0};
    EXPECT_EQ(NextDailyTime(server, 5), (DateTime{2026, 3, 11, 5, 0, 0}));
    // The last second of the year rolls the day, month and year over together.
    EXPECT_EQ(NextDailyTime({2026, 12, 31, 23, 59, 59}, 0), (DateTime{2027, 1, 1, 0, 0, 0}));
    const std::string stored = DateTime{2026, 3, 11, 5, 0, 0}.ToString();
    // A server time of Min gives Wait even though the stored text is readable, while empty or
    // unreadable text gives Store. The stored moment itself already counts as due: 04:59:59 is
    // NotYet and 05:00:00 is Due.
    struct Case {
        DateTime server;
        std::string stored;
        DailyDecision decision;
    } cases[] = {
        {DateTime::Min(), stored, DailyDecision::Wait},
        {server, "", DailyDecision::Store},
        {server, "not a time", DailyDecision::Store},
        {{2026, 3, 11, 4, 59, 59}, stored, DailyDecision::NotYet},
        {{2026, 3, 11, 5, 0, 0}, stored, DailyDecision::Due},
        {{2026, 3, 12, 0, 0, 0}, stored, DailyDecision::Due},
    };
    for (const Case& c : cases) EXPECT_EQ(DecideDaily(c.server, c.stored), c.decision) << c.server.ToString();
}

TEST(DailyMissions, CellStatesAndNamesPairByMissionId) {
    // One row for each state: 3 of 3 unclaimed is 0, 1 of 3 is 1, and a rewarded row is 2.
    const std::vector<p_mission_progress> rows{Progress(6401011, 3, 3), Progress(6401014, 1, 3),
                                               Progress(6401015, 5, 5, 1)};
    EXPECT_EQ(MissionCellState(ProgressOf(rows, 6401011)), 0);
    EXPECT_EQ(MissionCellState(ProgressOf(rows, 6401014)), 1);
    EXPECT_EQ(MissionCellState(ProgressOf(rows, 6401015)), 2);
    EXPECT_EQ(MissionCellState(ProgressOf(rows, 6409999)), 1);  // no row: open at 0
    // The state comes before the seven-digit id, so ordering cells by name groups them by state
    // first, with claimable ones in front.
    EXPECT_EQ(MissionCellName(0, 6401011), "06401011");
}

TEST(DailyMissions, TwoClaimsInARowBothRaiseTheBalanceAndTheCount) {
    p_info info;
    info._gold(100);
    // Both counters start where the two claims will fill them. The gold mission goes 0, 500, then
    // 1000 instead of 1300, and the claimed count goes 4, 5, 5.
    std::vector<p_mission_progress> rows{Progress(kClaimedTodayMission, 4, 5),
                                         Progress(kGoldMission, 0, 1000), Progress(6401011, 3, 3),
                                         Progress(6401015, 5, 5)};
    const DateTime now{2026, 1, 1, 9, 0, 0};
    auto first = PlanMissionClaim(Ref(6401011, kGoldItem, 500), now, info, rows);
    auto second = PlanMissionClaim(Ref(6401015, kGoldItem, 800), now, info, rows);
    // Stops the test here if either plan was refused, because both results are dereferenced below.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(info._gold(), 1400);
    // Each script writes the final balance, not an increase: 100 + 500 = 600, then 600 + 800 =
    // 1400. The scripts must be run in the order they were planned, or the older balance would be
    // the one that stays.
    EXPECT_NE(first->script.find("UPDATE p_info SET gold = 600;"), std::string::npos);
    EXPECT_NE(second->script.find("UPDATE p_info SET gold = 1400;"), std::string::npos);
    EXPECT_EQ(ProgressOf(rows, kGoldMission)->_current_amount(), 1000);
    // the claimed count stops at 5
    EXPECT_EQ(ProgressOf(rows, kClaimedTodayMission)->_current_amount(), 5);
    // The claimed count was already full, so the second claim has nothing to write for it.
    EXPECT_EQ(second->script.find("WHERE mission_id = 6401010"), std::string::npos);
    EXPECT_NE(
        first->script.find("isRewarded = 1, rewardTime = '2026-01-01 09:00:00' WHERE mission_id = 6401011;"),
        std::string::npos);
    // a claimed mission is not claimed again
    EXPECT_FALSE(PlanMissionClaim(Ref(6401011, kGoldItem, 500), now, info, rows));
    // ClaimLists asks for a character list as well; mission claims leave it alone, so an empty one
    // will do.
    std::vector<p_character_info> none;
    ClaimLists lists{info, none, rows};
    // Undoes just the second claim: 1400 goes back to 600 and mission 6401015 is open again. The
    // claimed count stays at 5 because the first claim raised it, not this one.
    second->Revert(lists);
    EXPECT_EQ(info._gold(), 600);
    EXPECT_EQ(ProgressOf(rows, 6401015)->_isRewarded(), 0);
    EXPECT_EQ(ProgressOf(rows, kClaimedTodayMission)->_current_amount(), 5);
}

TEST(DailyMissions, AStarClaimRaisesNoEarnedMissionAndOtherKindsPayNothing) {
    p_info info;
    // The gold mission has room to rise, so its absence from the star claim's script comes from
    // the kind of reward and not from a full counter.
    std::vector<p_mission_progress> rows{Progress(kGoldMission, 0, 10), Progress(6401014, 3, 3),
                                         Progress(6401016, 2, 2)};
    auto star = PlanMissionClaim(Ref(6401014, kStarItem, 3), {}, info, rows);
    ASSERT_TRUE(star);
    EXPECT_EQ(info._star(), 3);
    EXPECT_EQ(star->script.find("6401012"), std::string::npos);
    // The mission is complete at 2 of 2 and unclaimed, so the refusal comes from the reward item
    // and not from the progress.
    EXPECT_FALSE(PlanMissionClaim(Ref(6401016, 4110201, 1), {}, info, rows));
}

TEST(DailyMissions, TheResetZeroesEveryRowAndTheUndoPutsThemBack) {
    // One row is claimed and one is part done, so the undo has to bring back the reward flag as
    // well as the amounts.
    std::vector<p_mission_progress> rows{Progress(6401010, 3, 5, 1), Progress(6401011, 2, 3)};
    ClaimScript reset = MissionResetScript(rows);
    EXPECT_EQ(rows[0]._current_amount(), 0);
    EXPECT_EQ(rows[0]._isRewarded(), 0);
    // The searched text spans two statements, which also pins their order: the p_newcheck update
    // comes right after the last mission's row.
    EXPECT_NE(reset.script.find(
                  "UPDATE p_mission_progress SET current_amount = 0, isRewarded = 0, new_get = 0 WHERE "
                  "mission_id = 6401011;\nUPDATE p_newcheck SET mission_new = 0;\n"),
              std::string::npos);
    p_info info;
    std::vector<p_character_info> none;
    ClaimLists lists{info, none, rows};
    reset.Revert(lists);
    EXPECT_EQ(rows[0]._current_amount(), 3);
    EXPECT_EQ(rows[0]._isRewarded(), 1);
}

TEST(DailyCheckIn, DaysWrapAndTodaysPosition) {
    // The calendar has 30 days counted from 1, so 29 days done leads to day 30 and 30 days done
    // starts again at day 1.
    EXPECT_EQ(CheckInDay(0), 1);
    EXPECT_EQ(CheckInDay(29), 30);
    EXPECT_EQ(CheckInDay(30), 1);
    // With before true, the position is the next slot counted from 0, and a full 30 wraps to 0.
    // With it false, it is the slot of the last counted day, so 5 gives 4, 30 gives 29, and 0
    // gives -1 for no slot.
    const struct {
        int acc;
        bool before;
        int position;
    } cases[] = {{0, true, 0}, {30, true, 0}, {5, true, 5}, {0, false, -1}, {30, false, 29}, {5, false, 4}};
    for (const auto& c : cases) EXPECT_EQ(CheckInTodayPosition(c.acc, c.before), c.position) << c.acc;
}

TEST(DailyCheckIn, ThePaymentRaisesItsKindAndCountsOtherDays) {
    std::vector<r_attendance> rows(3);
    const int ids[] = {4110103, 4310101, 4110202};
    for (int i = 0; i < 3; ++i) {
        rows[i]._reward_day(static_cast<std::uint8_t>(i + 1));
        rows[i]._reward_id(ids[i]);
        rows[i]._reward_amount(10 * (i + 1));
    }
    p_info info;
    p_today_check check;
    // Filled by PlanCheckIn with the reward of the day; the zeros are just a start value.
    popup_reward paid(0, 0);
    // No days are counted yet, so this takes the row of day 1: 10 of item 4110103, which is added
    // to the gold.
    ClaimScript first = PlanCheckIn(rows, check, info, paid);
    EXPECT_EQ(info._gold(), 10);
    EXPECT_EQ(check._accumulate_days(), 1);
    EXPECT_EQ(paid, popup_reward(4110103, 10));
    // The whole script is compared, so an extra statement would fail the test as surely as a
    // missing one.
    EXPECT_EQ(
        first.script,
        "UPDATE p_info SET gold = 10;\nUPDATE p_today_check SET isdaycheck = 1, accumulate_days = 1;\n");
    ClaimScript second = PlanCheckIn(rows, check, info, paid);  // a play item: counted, not paid
    EXPECT_EQ(second.script, "UPDATE p_today_check SET isdaycheck = 1, accumulate_days = 2;\n");
}

// Seven prize days with gaps between them, so a slot's index is not its day number: index 3 is day
// 5 and index 6 is day 14.
std::vector<r_event_attendance> AttendanceRows() {
    std::vector<r_event_attendance> rows;
    const int days[][2] = {{1, 4110103}, {2, 4310101},  {3, 4110102}, {5, 4110201},
                           {7, 4110202}, {10, 4310104}, {14, 1114002}};
    for (const auto& d : days) {
        r_event_attendance r;
        r._reward_day(d[0]);
        r._reward_id(d[1]);
        r._reward_amount(2);
        rows.push_back(r);
    }
    return rows;
}

TEST(AttendanceEvent, SlotsClaimedAndToday) {
    const auto rows = AttendanceRows();
    // Claimed counts the prize days up to acc, and today is the slot whose day is acc + 1. At acc
    // 3, day 4 has no prize, so today is empty; at acc 4, day 5 is index 3. At 14, all seven are
    // claimed and nothing follows.
    const struct {
        int acc, claimed;
        std::optional<int> today;
    } cases[] = {{0, 0, 0}, {2, 2, 2}, {3, 3, std::nullopt}, {4, 3, 3}, {13, 6, 6}, {14, 7, std::nullopt}};
    for (const auto& c : cases) {
        const AttendanceSlots slots = FillAttendance(rows, c.acc);
        EXPECT_EQ(slots.claimed, c.claimed) << c.acc;
        EXPECT_EQ(slots.today, c.today) << c.acc;
    }
}

TEST(AttendanceEvent, TheLastDayGivesPiecesOfTheDayFourteenCharacterWhenItIsOwned) {
    const auto rows = AttendanceRows();
    r_character_norm norm;
    // The character leads to its piece id and grade, and the grade 4, level 1 row gives the number
    // of pieces: 80 of 1214002 in place of the character.
    norm._character_id(1114002);
    norm._piece_id(1214002);
    norm._character_grade(4);
    r_need_piece need;
    need._character_grade(4);
    need._character_level(1);
    need._need_piece(80);
    const std::vector<r_character_norm> norms{norm};
    const std::vector<r_need_piece> needs{need};
    p_character_info owned;
    owned._character_id(1114002);
    // Owning some other character must not turn the reward into pieces.
    p_character_info other;
    other._character_id(1114001);
    const popup_reward today(1114002, 1);

    auto notOwned =
        ChooseAttendancePopup(13, today, rows, std::vector<p_character_info>{other}, norms, needs);
    ASSERT_TRUE(notOwned);
    EXPECT_TRUE(notOwned->lastDay);
    EXPECT_EQ(notOwned->reward, today);
    auto held = ChooseAttendancePopup(13, today, rows, std::vector<p_character_info>{owned}, norms, needs);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->reward, popup_reward(1214002, 80));
    // With 2 days counted, today is day 3, a prize day that is not the last one.
    auto early = ChooseAttendancePopup(2, popup_reward(4110102, 2), rows, {}, norms, needs);
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->lastDay);
    // With all 14 days counted there is no prize left to show.
    EXPECT_FALSE(ChooseAttendancePopup(14, today, rows, {}, norms, needs));
}

TEST(EventBoards, ButtonLooksAndTexts) {
    p_event_mission m;
    m._condition_amount(5);
    m._current_amount(5);
    EXPECT_EQ(BoardButtonOf(&m, true), BoardButton::Claimable);
    EXPECT_EQ(BoardButtonOf(&m, false), BoardButton::NotReached) << "a board that pays nothing";
    m._current_amount(6);
    EXPECT_EQ(BoardButtonOf(&m, true), BoardButton::NotReached);  // only equality counts
    m._isRewarded(1);
    // The claimed flag comes before the other checks: the amount is 6 of 5 and the button is still
    // Claimed, even on a board that pays nothing.
    EXPECT_EQ(BoardButtonOf(&m, true), BoardButton::Claimed);
    EXPECT_EQ(BoardButtonOf(&m, false), BoardButton::Claimed);
    EXPECT_EQ(BoardButtonOf(nullptr, true), BoardButton::NotReached);

    r_currency named;
    named._currency_id(4110225);
    named._currency_name("캐릭터 쿠폰 2~5성");
    const std::vector<r_currency> currencies{named};
    EXPECT_EQ(EventRewardText(currencies, 4110225, 50, "개", false), "캐릭터 쿠폰 2~5성 50개");
    // With the last argument true, the first space becomes a line break and the grade span at the
    // end of the name is dropped.
    EXPECT_EQ(EventRewardText(currencies, 4110225, 1, "개", true), "캐릭터\n쿠폰 1개");
    // An id without a currency row gives an empty text, not a bare count.
    EXPECT_EQ(EventRewardText(currencies, 4110103, 1, "개", false), "");
    EXPECT_EQ(PlannerConditionColored(3, 5), "[EC341FFF]3[-][514F4FFF]/5");
    EXPECT_EQ(PlannerConditionPlain(1200, 5000), "1,200/5,000");
}

TEST(StampCurve, PassesThroughItsKeys) {
    // Each key holds a time, a value and two slopes. At 0.6, halfway along a segment 0.8 wide, the
    // values average 0.9 and the slope of 1.5 adds 0.125 * 0.8 * 1.5 = 0.15, which gives the 1.05
    // expected below.
    const ui::AnimationCurve curve({{0, 0, 2, 2}, {0.2f, 0.8f, 1.5f, 1.5f}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 0.8f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
    // Halfway along the first segment the exact value is 0.4 + 0.05 - 0.0375 = 0.4125, which the
    // wide tolerance admits.
    EXPECT_NEAR(curve.Evaluate(0.1f), 0.4f, 0.06f);  // the start's slope of 2
    // Hermite between the last two keys: the slope of 1.5 overshoots a little before settling
    EXPECT_NEAR(curve.Evaluate(0.6f), 1.05f, 1e-5);
}

}  // namespace
}  // namespace volix
