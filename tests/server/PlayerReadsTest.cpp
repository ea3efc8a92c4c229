/*
 * Tests the reads that load a player's rows from the save into GameDataManager: seeding of empty
 * tables, failing seeds and reads, duplicate rows and mail expiry. Each test shapes the tables
 * with SQL, runs a read routine, then compares the list in memory, the rows in the save and how
 * often the completion action ran.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "server/FeatureFixture.h"

namespace volix {
namespace {

using test::FeatureTest;

class PlayerReadsTest : public FeatureTest {
protected:
    void SetUp() override { MakeSave(); }
};

// The three routines are started before any frame is stepped here, so they overlap on the empty
// table. One row must result, not three, while each caller still gets its own action.
TEST_F(PlayerReadsTest, ThreeNewMarkReadsOnAnEmptyTableLeaveOneRowAndEachActsOnce) {
    int actions = 0;
    std::vector<engine::RoutineHandle> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(manager->StartRoutine(manager->CoGet_Player_NewCheck([&actions] { ++actions; })));
    test::StepFramesUntil(GetEngine(), [&] {
        return std::all_of(runs.begin(), runs.end(), [](auto& run) { return run.IsDone(); });
    });
    EXPECT_EQ(actions, 3);
    EXPECT_EQ(Scalar("SELECT count(*) FROM p_newcheck"), "1");
    ASSERT_TRUE(manager->PlayerNewCheck);
    EXPECT_EQ(manager->PlayerNewCheck->_player_uid(), kUid);
}

TEST_F(PlayerReadsTest, ASeedThatFailsIsTriedOnceAndTheActionStillRuns) {
    // The trigger aborts any insert into the table, so the seed cannot succeed. Memory then holds
    // a default record, the table stays empty and the action still runs once.
    Exec("CREATE TRIGGER no_rows BEFORE INSERT ON p_today_check BEGIN SELECT RAISE(ABORT, 'refused'); END");
    int actions = 0;
    Run(manager->CoGet_Player_Today_Check([&actions] { ++actions; }));
    EXPECT_EQ(actions, 1);
    ASSERT_TRUE(manager->PlayerTodayCheck);
    EXPECT_EQ(*manager->PlayerTodayCheck, p_today_check{});
    EXPECT_EQ(Scalar("SELECT count(*) FROM p_today_check"), "0");
}

TEST_F(PlayerReadsTest, MissionsAreSeededOnceInReferenceOrder) {
    manager->RefMissionList = NewRowList<r_mission>();
    // The ids are out of order on purpose: a sorted result would differ from the reference order
    // expected below.
    for (int id : {6401013, 6401011, 6401012}) {
        r_mission mission;
        mission._mission_id(id);
        // Ties the amount to the id, 6401013 giving 13, so a row seeded from another mission's
        // values shows.
        mission._condition_amount(id % 100);
        manager->RefMissionList->push_back(mission);
    }
    // The first run seeds the table; the second finds the rows and must add none, so the count
    // stays at 3.
    for (int run = 0; run < 2; ++run) {
        int actions = 0;
        Run(manager->CoGet_Player_Mission_Progress([&actions] { ++actions; }));
        EXPECT_EQ(actions, 1);
        std::vector<int> ids;
        for (const auto& row : *manager->PlayerMissionProgressList) {
            ids.push_back(row._mission_id());
            EXPECT_EQ(row._condition_amount(), row._mission_id() % 100);
        }
        EXPECT_EQ(ids, (std::vector<int>{6401013, 6401011, 6401012}));
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM p_mission_progress"), "3");
    EXPECT_EQ(Scalar("SELECT rewardTime FROM p_mission_progress LIMIT 1"), "2026-01-01 09:00:00");
}

TEST_F(PlayerReadsTest, AReadThatFailsLeavesTheListAndRunsNoAction) {
    Exec("INSERT INTO p_collection_info(player_uid, collection_id) VALUES(7, 1)");
    // SQLite stores the text as it is, so the first row can be read and the second cannot. That
    // would leave half a list if rows went straight into the one in memory.
    Exec("INSERT INTO p_collection_info(player_uid, collection_id) VALUES(7, 'not a number')");
    p_collection_info held;
    held._collection_id(42);
    manager->PlayerCollectionInfoList = std::make_shared<std::vector<p_collection_info>>(1, held);
    // A second pointer to the same list: one comparison catches a replaced list, the next catches
    // changed contents.
    const auto before = manager->PlayerCollectionInfoList;
    int actions = 0;
    Run(manager->CoGet_Player_Collection([&actions] { ++actions; }));
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(manager->PlayerCollectionInfoList, before);
    EXPECT_EQ(*manager->PlayerCollectionInfoList, std::vector<p_collection_info>(1, held)) << "no half list";

    Exec("DELETE FROM p_collection_info WHERE collection_id = 'not a number'");
    Run(manager->CoGet_Player_Collection([&actions] { ++actions; }));
    EXPECT_EQ(actions, 1);
    ASSERT_EQ(manager->PlayerCollectionInfoList->size(), 1u);
    EXPECT_EQ(manager->PlayerCollectionInfoList->front()._collection_id(), 1);
}

TEST_F(PlayerReadsTest, TheLastOfTwoCheckInRowsWins) {
    // The last column is the number of days: 3 in the first row, 4 in the second. The read takes
    // the later one and leaves both in the table.
    Exec("INSERT INTO p_today_check VALUES(7, 1, 3)");
    Exec("INSERT INTO p_today_check VALUES(7, 0, 4)");
    Run(manager->CoGet_Player_Today_Check(nullptr));
    EXPECT_EQ(manager->PlayerTodayCheck->_accumulate_days(), 4);
    EXPECT_EQ(Scalar("SELECT count(*) FROM p_today_check"), "2");
}

// Expiry dates are the game clock's local time; the read compares them with that clock, east and
// west of UTC, whatever zone SQLite or the machine is in.
TEST_F(PlayerReadsTest, MailExpiresAtItsLocalTimeEastAndWestOfUtc) {
    for (int hours : {9, -5}) {
        SCOPED_TRACE(hours);
        GetEngine().GetClock().SetFixed(test::FixtureUtc(), std::chrono::hours(hours));
        const DateTime local = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
        // Mails from the previous zone would otherwise count in this one.
        Exec("DELETE FROM p_mailbox_info");
        const int kept = AddMail(4110103, 1);
        const int gone = AddMail(4110103, 2);
        const int received = AddMail(4110103, 3);
        // Half an hour is less than either offset, so comparing with UTC would go wrong. At +9 the
        // mail that expired 30 minutes ago would seem to have 8.5 hours left; at -5 the one with
        // 30 minutes left would seem 4.5 hours late.
        Exec("UPDATE p_mailbox_info SET expiration_date = '" + local.AddSeconds(30 * 60).ToString() +
             "' WHERE mail_uid IN (" + std::to_string(kept) + ", " + std::to_string(received) + ")");
        Exec("UPDATE p_mailbox_info SET expiration_date = '" + local.AddSeconds(-30 * 60).ToString() +
             "' WHERE mail_uid = " + std::to_string(gone));
        // This mail has not expired, so only its received flag can keep it out of the list.
        Exec("UPDATE p_mailbox_info SET is_receive = 1 WHERE mail_uid = " + std::to_string(received));
        Run(manager->CoGet_Player_Mailbox(nullptr));
        ASSERT_EQ(manager->PlayerMailBoxInfoList->size(), 1u);
        EXPECT_EQ(manager->PlayerMailBoxInfoList->front()._mail_uid(), kept);
    }
}

}  // namespace
}  // namespace volix
