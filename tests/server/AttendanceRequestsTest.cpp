/*
 * Sends the event attendance and daily check-in requests to the local server and moves the
 * server's clock by days to see when a claim is taken or refused. A result is looked for in the
 * manager's memory, in the player's save, in the server's own database and in the popups shown. A
 * refusal must give a notice and no retry question, whereas an error status must give the
 * question.
 */
#include <gtest/gtest.h>

#include "core/Message.h"
#include "server/SaveLinkTest.h"

namespace volix {
namespace {

class AttendanceRequestsTest : public test::SaveLinkTest {
protected:
    // Reads the server's own database and not the player's save: the event's day count is kept
    // there.
    std::string State(const std::string& sql) const {
        return test::SaveFolder::Scalar(server.StateDir() / "volix_server.sqlite", sql);
    }
};

TEST_F(AttendanceRequestsTest, FourteenDaysByServerDateEachRewardDayMailedThenRefused) {
    AddCharacter(1111001, 1);
    Run(manager->CoCheckEventAttendance(nullptr));
    ASSERT_TRUE(manager->PlayerEventAttendance);
    // Holds on to the first record by shared pointer. Later replies put new records in the
    // manager, so this one must still read 0 days at the end.
    const auto first = manager->PlayerEventAttendance;
    EXPECT_EQ(first->_isdaycheck(), 0);
    EXPECT_EQ(first->_accumulate_days(), 0);

    std::vector<int> mailedDays;
    for (int day = 1; day <= 14; ++day) {
        SCOPED_TRACE(day);
        const int mailsBefore = Mails();
        bool finished = false;
        Run(manager->CoEventAttendance([&] { finished = true; }));
        ASSERT_TRUE(finished);
        // A reward day is recognised by the mail count going up; days without a reward still count
        // towards the accumulated days.
        if (Mails() > mailsBefore) mailedDays.push_back(day);
        // The reply is the save's character list.
        ASSERT_EQ(manager->PlayerCharacterInfoList->size(), 1u);
        EXPECT_EQ(manager->PlayerCharacterInfoList->front()._character_uid(),
                  SavedInt("SELECT character_uid FROM p_character_info"));
        Run(manager->CoCheckEventAttendance(nullptr));
        EXPECT_EQ(manager->PlayerEventAttendance->_isdaycheck(), 1);
        EXPECT_EQ(manager->PlayerEventAttendance->_accumulate_days(), day);

        // A second claim the same day is refused: a notice and no question, nothing mailed,
        // memory kept.
        if (day == 1) {
            // Clearing the popups leaves only those of the second claim to be counted. The mail
            // count stays at mailsBefore + 1, the one being day 1's own reward.
            popups->shown.clear();
            const std::string before = Memory();
            Run(manager->CoEventAttendance(nullptr));
            EXPECT_EQ(Notices(Message::Ins().REFUSED_ALREADY_DONE), 1u);
            EXPECT_EQ(RetryQuestions(), 0u);
            EXPECT_EQ(Memory(), before);
            EXPECT_EQ(Mails(), mailsBefore + 1);
        }
        // Moved only after the second claim, which therefore falls on the same date. After the
        // fourteenth pass the clock stands on day 15, where the last claim below is refused
        // because the days are used up and not because of the date.
        SetServerNow(ServerNow().AddDays(1));
    }
    EXPECT_EQ(mailedDays, (std::vector<int>{1, 2, 3, 5, 7, 10, 14}));
    EXPECT_EQ(Saved("SELECT item_id FROM p_mailbox_info ORDER BY mail_uid DESC"), "1114001")
        << "day 14's character";
    EXPECT_EQ(first->_accumulate_days(), 0) << "each reply makes a new record";
    EXPECT_EQ(State("SELECT accumulate_days FROM event_attendance"), "14");

    popups->shown.clear();
    Run(manager->CoEventAttendance(nullptr));
    EXPECT_EQ(Notices(Message::Ins().REFUSED_ALREADY_DONE), 1u) << "past day 14";
    EXPECT_EQ(RetryQuestions(), 0u);
}

TEST_F(AttendanceRequestsTest, DailyCheckInOncePerServerDayIntoTheSaveWithItsRewardMailed) {
    // Collects the codes of all the callbacks. A refused claim adds none, so the size tells how
    // many requests went through: 2 after the refusal, 3 after the next day's claim.
    std::vector<int> codes;
    Run(manager->CoGetPlayerDayCheck([&](int rt) { codes.push_back(rt); }));
    ASSERT_TRUE(manager->PlayerTodayCheck);
    EXPECT_EQ(manager->PlayerTodayCheck->_accumulate_days(), 0);
    EXPECT_EQ(Saved("SELECT COUNT(*) FROM p_today_check"), "1") << "seeded, so memory and save agree";

    Run(manager->CoTodayCheckReward([&](int rt) { codes.push_back(rt); }));
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    EXPECT_EQ(Saved("SELECT isdaycheck || '/' || accumulate_days FROM p_today_check"), "1/1");
    EXPECT_EQ(Mails(), 1);
    EXPECT_EQ(SavedInt("SELECT item_id FROM p_mailbox_info"), 4110103) << "day 1's gold";

    // Taken today: a refusal, so a notice (once the open popup has closed), no question, and no
    // callback says it went through.
    popups->shown.clear();
    // A popup is held open while the claim is refused, so the notice has to wait. The hold is
    // released before Close, and only then is the notice counted.
    popups->open = popups->keepOpen = true;
    Run(manager->CoTodayCheckReward([&](int rt) { codes.push_back(rt); }));
    EXPECT_EQ(codes.size(), 2u);
    popups->keepOpen = false;
    popups->Close();
    EXPECT_EQ(Notices(Message::Ins().REFUSED_ALREADY_DONE), 1u);
    EXPECT_EQ(RetryQuestions(), 0u);
    EXPECT_EQ(Mails(), 1);

    SetServerNow(ServerNow().AddDays(1));
    Run(manager->CoTodayCheckReward([&](int rt) { codes.push_back(rt); }));
    EXPECT_EQ(codes.size(), 3u);
    // Asks for the record again, so that the 2 days come from the server's answer and can be set
    // against the save.
    Run(manager->CoGetPlayerDayCheck(nullptr));
    EXPECT_EQ(manager->PlayerTodayCheck->_accumulate_days(), 2);
    EXPECT_EQ(Saved("SELECT accumulate_days FROM p_today_check"), "2");
}

TEST_F(AttendanceRequestsTest, NoAttendanceOutsideTheEventsDates) {
    // Far outside the event, so the refusal has a different message from the one for a day already
    // taken.
    SetServerNow({2031, 1, 2, 9, 0, 0});
    Run(manager->CoEventAttendance(nullptr));
    EXPECT_EQ(Notices(Message::Ins().REFUSED_NOT_POSSIBLE), 1u);
    EXPECT_EQ(RetryQuestions(), 0u);
    EXPECT_EQ(Mails(), 0);
}

TEST_F(AttendanceRequestsTest, AUidWithoutASaveIsAnErrorStatus) {
    // Changes the uid in memory only, so the request names a player for whom there is no save. No
    // attendance record may be stored from the failed reply.
    manager->PlayerInfo->_player_uid(99);
    Run(manager->CoCheckEventAttendance(nullptr));
    EXPECT_FALSE(manager->PlayerEventAttendance);
    EXPECT_EQ(RetryQuestions(), 1u);
    // The uid must not appear in the server's log, even when the request fails.
    for (const auto& line : server.LogLines()) EXPECT_EQ(line.find("99"), std::string::npos) << line;
}

}  // namespace
}  // namespace volix
