#include <gtest/gtest.h>

#include <algorithm>

#include "core/Message.h"
#include "server/SavedPlayerTest.h"

// The server link when replies are lost, the server is down for a while, or the server refuses:
// each request is granted once, one question is asked per outage, a refusal is a notice.

namespace volix {
namespace {

constexpr int kGoldId = 4110103;

class LostReplyTest : public test::SavedPlayerTest {
protected:
    LostReplyTest() {
        test::SaveFolder::Exec(saves.Active(),
                               "UPDATE p_info SET gold = 100000, gem = 100000, star = 100000");
        LoadPlayer();
    }

    void Switch(const std::function<void(localserver::ServerSwitches&)>& change) {
        auto switches = server.Server().Switches();
        change(switches);
        server.Server().SetSwitches(switches);
    }
    // Everything a grant or a charge can touch in the save.
    std::string SaveState() const {
        std::string state;
        for (const char* table : {"p_info", "p_mailbox_info", "p_character_info", "p_today_check"})
            state += test::SaveFolder::Dump(saves.Active(), table) + "\n";
        return state;
    }
    std::size_t Shown(const std::string& kind, const std::string& text) const {
        std::size_t n = 0;
        for (const auto& shown : popups->shown) n += shown.kind == kind && shown.text == text;
        return n;
    }
    std::size_t RetryQuestions() const { return Shown("yesno", Message::Ins().REQUEST_FAIL); }
    int AddMail(int itemId, int amount) const {
        test::SaveFolder::Exec(saves.Active(),
                               "INSERT INTO p_mailbox_info(player_uid, item_id, amount, expiration_date,"
                               " is_receive) VALUES(7, " +
                                   std::to_string(itemId) + ", " + std::to_string(amount) +
                                   ", '2099-01-01 00:00:00', 0)");
        return std::stoi(
            test::SaveFolder::Scalar(saves.Active(), "SELECT max(mail_uid) FROM p_mailbox_info"));
    }
};

struct Operation {
    const char* name;
    const char* page;
    // Starts the operation; `done` is set when its callback reports success.
    std::function<void(GameDataManager&, int mailUid, bool& done)> start;
};

// The reply of each is lost after the server committed; the player presses retry: the very
// packet goes again, the recorded reply comes back, and the grant and the charge happened once,
// with memory as the save has it.
TEST_F(LostReplyTest, ARetryAfterALostReplyIsGrantedAndChargedOnce) {
    const Operation operations[] = {
        {"purchase", "Store/BuyCurrency",
         [](GameDataManager& m, int, bool& done) {
             m.BuyCurrency(4110124, 4210005, [&done](int rt) { done = rt >= 1; });
         }},
        {"draw", "Gacha/RunGacha",
         [](GameDataManager& m, int, bool& done) {
             r_gacha gacha;
             gacha._gacha_id(4240002);
             m.RunGacha(gacha, [&done](const r_gacha&, const std::vector<GachaRewardList>& rewards, int rt,
                                       int) { done = rt == 1 && rewards.size() == 10; });
         }},
        {"mail claim", "MailBox/GetMailboxItem",
         [](GameDataManager& m, int mailUid, bool& done) {
             p_mailbox_info mail;
             mail._mail_uid(mailUid);
             m.GetMailboxItem(mail, [&done](int rt) { done = rt == 1; });
         }},
        {"check-in", "TodayCheck/TodayCheck",
         [](GameDataManager& m, int, bool& done) {
             m.TodayCheckReward([&done](int rt) { done = rt == 0; });
         }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        const int mailUid = AddMail(kGoldId, 250);
        LoadPlayer();
        popups->shown.clear();
        const std::string before = SaveState();
        Switch([&](auto& s) { s.loseReplyNext[op.page] = 1; });
        bool done = false;
        op.start(*manager, mailUid, done);
        RunUntil([&] { return done; });
        ASSERT_FALSE(done);
        ASSERT_EQ(RetryQuestions(), 1u);
        const std::string granted = SaveState();
        ASSERT_NE(granted, before) << "the server committed the lost try";

        popups->PressYes();
        ASSERT_TRUE(test::StepFramesUntil(
            GetEngine(), [&] { return done; }, 1200));
        EXPECT_EQ(SaveState(), granted) << "granted and charged once";
        EXPECT_EQ(RetryQuestions(), 1u) << "the retry was answered";
        ExpectWalletAsSaved();
        EXPECT_EQ(manager->PlayerCharacterInfoList->size(), SaveCharacters().size());
    }
}

// A claim already made is answered with a refusal: a short notice, the rows reloaded, and no
// retry question.
TEST_F(LostReplyTest, ARefusalShowsItsNoticeAndNoRetryQuestion) {
    std::vector<int> codes;
    manager->TodayCheckReward([&](int rt) { codes.push_back(rt); });
    RunUntil([&] { return !codes.empty(); });
    ASSERT_EQ(codes, std::vector<int>{0});
    manager->PlayerTodayCheck.reset();

    manager->TodayCheckReward([&](int rt) { codes.push_back(rt); });
    ASSERT_TRUE(test::StepFramesUntil(
        GetEngine(), [&] { return manager->PlayerTodayCheck != nullptr; }, 600))
        << "the check-in row is reloaded";
    EXPECT_EQ(codes.size(), 1u) << "no success is reported";
    EXPECT_EQ(Shown("message", Message::Ins().REFUSED_ALREADY_DONE), 1u);
    EXPECT_EQ(RetryQuestions(), 0u);
    EXPECT_EQ(manager->PlayerTodayCheck->_accumulate_days(), 1);
}

// The server is down while several requests go out: one question. Retry, with the server back,
// runs every one of them; cancel goes back to the title and leaves nothing to ask.
TEST_F(LostReplyTest, AnOutageAsksOnceAndRetryRunsEveryFailedRequest) {
    const char* pages[] = {"TodayCheck/PlayerDayCheck", "TodayCheck/CheckEventAttendance",
                           "Mission/GetMissionProgress"};
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        popups->shown.clear();
        Switch([&](auto& s) {
            for (const char* page : pages) s.failNext[page] = 1;
        });
        int finished = 0;
        std::vector<engine::RoutineHandle> runs = {
            manager->StartRoutine(manager->CoGetPlayerDayCheck([&](int) { ++finished; })),
            manager->StartRoutine(manager->CoCheckEventAttendance([&] { ++finished; })),
            manager->StartRoutine(manager->CoGetMissionProgress([&](int rt) { finished += rt >= 0; })),
        };
        ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] {
            return std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run.IsDone(); });
        }));
        test::StepFrames(GetEngine(), 2);
        EXPECT_EQ(RetryQuestions(), 1u) << "one question for the three failures";
        EXPECT_TRUE(manager->IsRetryAsked());
        EXPECT_EQ(finished, 0);
        if (retry) {
            popups->PressYes();
            EXPECT_TRUE(test::StepFramesUntil(
                GetEngine(), [&] { return finished == 3; }, 1200));
            EXPECT_EQ(RetryQuestions(), 1u);
            EXPECT_FALSE(manager->IsRetryAsked());
        } else {
            popups->PressNo();
            EXPECT_FALSE(manager->IsRetryAsked());
            // The next failure asks afresh, and its answer runs its own retry only.
            popups->shown.clear();
            Switch([&](auto& s) { s.failNext[pages[0]] = 1; });
            manager->GetPlayerDayCheck([&](int) { ++finished; });
            ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return !popups->shown.empty(); }));
            ASSERT_EQ(RetryQuestions(), 1u);
            popups->PressYes();
            EXPECT_TRUE(test::StepFramesUntil(
                GetEngine(), [&] { return finished == 1; }, 1200));
            EXPECT_FALSE(test::StepFramesUntil(
                GetEngine(), [&] { return finished > 1; }, 120))
                << "the cancelled requests stay cancelled";
        }
    }
}

// A request still on its way when the player cancels belongs to the outage the cancel ended:
// its failure, coming back after the game went to the title, asks nothing and leaves no retry.
TEST_F(LostReplyTest, ARequestThatFailsAfterTheCancelAsksNothing) {
    Switch([&](auto& s) {
        s.failNext["TodayCheck/PlayerDayCheck"] = 1;
        s.delayNextMs["Mission/GetMissionProgress"] = 800;
        s.failNext["Mission/GetMissionProgress"] = 1;
    });
    int finished = 0;
    auto slow = manager->StartRoutine(manager->CoGetMissionProgress([&](int rt) { finished += rt >= 0; }));
    ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] {
        return server.Server().Switches().delayNextMs.empty();
    })) << "the slow request is on its way";
    manager->GetPlayerDayCheck([&](int) { ++finished; });
    ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return RetryQuestions() == 1; }));
    ASSERT_FALSE(slow.IsDone());
    popups->PressNo();
    ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return slow.IsDone(); }, 3000));
    test::StepFrames(GetEngine(), 30);
    EXPECT_EQ(RetryQuestions(), 1u) << "no question for the outage the player cancelled";
    EXPECT_FALSE(manager->IsRetryAsked());
    EXPECT_EQ(finished, 0);

    // The same request later is a request of its own, sent whole.
    manager->StartRoutine(manager->CoGetMissionProgress([&](int rt) { finished += rt >= 0; }));
    EXPECT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return finished == 1; }, 1200));
    EXPECT_EQ(RetryQuestions(), 1u);
}

}  // namespace
}  // namespace volix
