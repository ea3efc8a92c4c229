/*
 * Covers mission claims, event mission claims and the recovery of a failed mission reload.
 * Ordinary missions pay straight into the wallet, while event missions pay by mail and report a
 * result code. The constructor seeds the missions, and tests of ordinary missions load them into
 * memory before claiming. After the requests, memory is compared with the save, so a value changed
 * on one side only is caught.
 */
#include <gtest/gtest.h>

#include "core/Message.h"
#include "server/SaveLinkTest.h"

namespace volix {
namespace {

class EventMissionRequestsTest : public test::SaveLinkTest {
protected:
    EventMissionRequestsTest() { AddMissions(); }

    // After a reply the missions in memory are the save's, row for row.
    void ExpectMissionsAsSaved() {
        ASSERT_TRUE(manager->PlayerMissionProgressList);
        // Each mission becomes id:amount:rewarded, so 6401010 at 5 and unrewarded reads
        // "6401010:5:0;". The ids on the save's side are fixed, so a missing, extra or reordered
        // row in memory fails too.
        std::string memory;
        for (const auto& m : *manager->PlayerMissionProgressList)
            memory += std::to_string(m._mission_id()) + ":" + std::to_string(m._current_amount()) + ":" +
                      std::to_string(m._isRewarded()) + ";";
        std::string saved;
        for (const auto& line : {6401010, 6401011, 6401012, 6401013}) {
            const std::string where = " FROM p_mission_progress WHERE mission_id = " + std::to_string(line);
            saved += std::to_string(line) + ":" + Saved("SELECT current_amount" + where) + ":" +
                     Saved("SELECT isRewarded" + where) + ";";
        }
        EXPECT_EQ(memory, saved);
    }
};

TEST_F(EventMissionRequestsTest, MissionClaimsPayOnlyWhatTheSaveAllowsAndMemoryFollowsTheSave) {
    std::vector<int> codes;
    Run(manager->CoGetMissionProgress([&](int rt) { codes.push_back(rt); }));
    ExpectMissionsAsSaved();
    ASSERT_EQ(manager->PlayerMissionProgressList->size(), 4u);
    EXPECT_EQ((*manager->PlayerMissionProgressList)[1]._mission_id(), 6401011) << "table order";

    // 6401011 is done: its gold (500) reaches wallet and save, the claim count goes 4 -> 5.
    Run(manager->CoMissionReward(6401011, [&](int rt) { codes.push_back(rt); }));
    // One 0 comes from the load and one from the claim. The gold then goes from 1000 to 1500.
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    EXPECT_EQ(manager->PlayerInfo->_gold(), 1500);
    EXPECT_EQ(SavedInt("SELECT gold FROM p_info"), 1500);
    ExpectMissionsAsSaved();

    // Refusals (rewarded, under way, rewarded before) show their notice; an unknown mission is
    // an error status and asks to retry. Memory as it was, no callback.
    struct Case {
        int mission;
        const char* why;
        const std::string* notice;  // none: the retry question
    };
    const Message& texts = Message::Ins();
    for (const Case& c :
         {Case{6401011, "just rewarded", &texts.REFUSED_ALREADY_DONE},
          Case{6401012, "not done", &texts.REFUSED_NOT_POSSIBLE},
          Case{6401013, "rewarded", &texts.REFUSED_ALREADY_DONE}, Case{6409999, "unknown", nullptr}}) {
        SCOPED_TRACE(c.why);
        popups->shown.clear();
        // Taken anew for each case, so a refusal that alters memory is pinned to its own mission.
        const std::string before = Memory();
        Run(manager->CoMissionReward(c.mission, [&](int rt) { codes.push_back(rt); }));
        EXPECT_EQ(Memory(), before);
        EXPECT_EQ(RetryQuestions(), c.notice ? 0u : 1u);
        if (c.notice) EXPECT_EQ(Notices(*c.notice), 1u);
    }
    // Still the two codes from before the loop: neither a refusal nor the error status calls back.
    EXPECT_EQ(codes.size(), 2u);
    ExpectMissionsAsSaved();
}

TEST_F(EventMissionRequestsTest, ClaimingTheCountingMissionAtFiveKeepsItAtFive) {
    Sql("UPDATE p_mission_progress SET current_amount = 5 WHERE mission_id = 6401010");
    // The load has to follow the SQL update, so that memory also starts from 5.
    Run(manager->CoGetMissionProgress(nullptr));
    // Claiming another mission raises this count by one, but here the counting mission itself is
    // claimed, and the count must not become 6.
    Run(manager->CoMissionReward(6401010, nullptr));
    ExpectMissionsAsSaved();
    EXPECT_EQ(Saved("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401010"), "5");
    // 50 gems before the claim plus 30. They go straight to the wallet, so no mail is written.
    EXPECT_EQ(manager->PlayerInfo->_gem(), 80) << "its 30 gems";
    EXPECT_EQ(Mails(), 0);
}

TEST_F(EventMissionRequestsTest, EventMissionCodesComeFromTheSaveAndTheClaimIsMailed) {
    struct Case {
        int mission;
        int rt;
        int mails;
    };
    // The order matters: the first claim of 6511001 is granted with 1 and mailed, and its repeat
    // then gets 2. Code 0 means not claimable yet. The mail total stays at 1 after the first case.
    for (const Case& c :
         {Case{6511001, 1, 1}, Case{6511001, 2, 1}, Case{6511002, 0, 1}, Case{6511003, 2, 1}}) {
        SCOPED_TRACE(c.mission);
        int rt = -9;
        Run(manager->CoEventMissionReward(c.mission, [&](int code) { rt = code; }));
        EXPECT_EQ(rt, c.rt);
        EXPECT_EQ(Mails(), c.mails);
        // The list is the save's, replaced in its order.
        ASSERT_TRUE(manager->PlayerEventMissionList);
        // A refused claim must leave the full list of three as well. The assertion also guards the
        // front() below, which is undefined on an empty list.
        ASSERT_EQ(manager->PlayerEventMissionList->size(), 3u);
        const auto& first = manager->PlayerEventMissionList->front();
        EXPECT_EQ(first._isRewarded(),
                  SavedInt("SELECT isRewarded FROM p_event_mission WHERE mission_id = 6511001"));
        EXPECT_EQ(first._rewardedTime().ToString(),
                  Saved("SELECT rewardedTime FROM p_event_mission WHERE mission_id = 6511001"));
    }
    EXPECT_EQ(manager->PlayerEventMissionList->front()._rewardedTime(), (DateTime{2026, 12, 27, 9, 8, 7}));
    EXPECT_EQ(SavedInt("SELECT item_id FROM p_mailbox_info"), 4110102);
    EXPECT_EQ(SavedInt("SELECT mail_new FROM p_newcheck"), 1);
}

TEST_F(EventMissionRequestsTest, ReloadFailureCallsBackMinusOneThenTheRetryCallsBackZero) {
    std::vector<int> codes;
    const std::string base = Define::Ins().serverPath;
    // Nothing is expected to listen on this port, so the transfer itself fails and no page
    // answers.
    Define::Ins().serverPath = "http://127.0.0.1:1/";
    Run(manager->CoGetMissionProgress([&](int rt) { codes.push_back(rt); }));
    EXPECT_EQ(codes, std::vector<int>{-1});
    EXPECT_FALSE(manager->PlayerMissionProgressList && !manager->PlayerMissionProgressList->empty());
    // The working path has to be back before the retry is pressed, or the second attempt would
    // fail like the first.
    Define::Ins().serverPath = base;
    // The retry starts from the popup's button rather than through Run, so the wait is for the
    // second code to arrive.
    RetryYes([&] { return codes.size() == 2; });
    EXPECT_EQ(codes, (std::vector<int>{-1, 0}));
    ExpectMissionsAsSaved();
}

}  // namespace
}  // namespace volix
