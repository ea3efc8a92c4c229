/*
 * Sends mailbox requests from the manager to the local page server and checks what comes back:
 * callback codes, posted events, the popup shown, and the gold in memory and in the save. SetUp
 * seeds one mail, Claim runs a single claim until a code or a popup appears, and the tests bend
 * the link beforehand, by address, page or reply. Codes and popups are the signals that a claim
 * has ended, so a test that claims again must clear them or wait for a count of its own.
 */
#include <gtest/gtest.h>

#include "core/Message.h"
#include "server/FeatureFixture.h"
#include "support/LoopbackServer.h"

namespace volix {
namespace {

using test::FeatureTest;

// The request frame's paths, through a mail claim (error code -1, the loading event, a retry) on
// the local server.
class FeatureFrameTest : public FeatureTest {
protected:
    void SetUp() override {
        // The first figure is the gold: 100 here plus the mail's 250 gives the 350 of a successful
        // claim.
        MakeSave(100, 10, 5);
        mailUid = AddMail(4110103, 250);
    }
    void Claim() {
        p_mailbox_info mail;
        // Only the uid is set; the amount credited comes from the server's own row.
        mail._mail_uid(mailUid);
        manager->StartRoutine(manager->CoGetMailBoxItem(mail, [this](int rt) { codes.push_back(rt); }));
        // Either signal ends the wait: a closed gate shows a popup and never calls back, while a
        // failure under an open popup calls back and shows none.
        test::StepFramesUntil(GetEngine(), [this] { return !codes.empty() || !popups->shown.empty(); });
        StepFrames(2);
    }
    int mailUid = 0;
    std::vector<int> codes;
};

// GateClosed, Refused and ErrorStatus stop the claim before the save changes. Garbage and
// MissingTable spoil the reply after the page has run, so the save holds 350 while memory stays at
// 100.
enum class Fault { None, GateClosed, Refused, ErrorStatus, Garbage, MissingTable };

TEST_F(FeatureFrameTest, EachPathCallsBackPostsAndAsksAsTheFrameSays) {
    struct Case {
        const char* what;
        Fault fault;
        std::vector<int> codes;
        std::vector<EVENT_TYPE> events;
        const char* popupKind;  // "" for none
        int gold;               // in memory afterwards
        int saveGold;           // in the save: a tampered reply was sent after the commit
    };
    const std::vector<EVENT_TYPE> inactive{EVENT_TYPE::LIGHT_LOADING_INACTIVE};
    const Case cases[] = {
        {"replied", Fault::None, {1}, {}, "", 350, 350},
        {"gate closed", Fault::GateClosed, {}, {}, "message", 100, 100},
        {"refused connection", Fault::Refused, {-1}, inactive, "yesno", 100, 100},
        {"error status", Fault::ErrorStatus, {-1}, inactive, "yesno", 100, 100},
        {"garbage", Fault::Garbage, {-1}, inactive, "yesno", 100, 350},
        {"missing table", Fault::MissingTable, {-1}, inactive, "yesno", 100, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a fresh save and server pages, with the player as the save holds him.
        MakeSave(100, 10, 5);
        // Claim reads mailUid, so it must name the mail of the new save.
        mailUid = AddMail(4110103, 250);
        // A leftover code or popup would end Claim's wait at once, before the new reply.
        codes.clear();
        events.clear();
        popups->shown.clear();
        test::RefusingPort refusing;
        const std::string served = Define::Ins().serverPath;
        // A copy of the handler, because the error case puts another page under the same name; the
        // copy goes back at the end of the pass.
        const auto real = *server.Server().Pages().Find("MailBox/GetMailboxItem");
        switch (c.fault) {
            case Fault::GateClosed:
                manager->ServerInfo->_client_state(0);
                // This list is not put back after the case; returning _client_state to 1 is enough
                // to let the later cases through.
                Define::Ins().enableDeviceID = {"0000000000"};
                break;
            case Fault::Refused:
                Define::Ins().serverPath = refusing.Url("/");
                break;
            case Fault::ErrorStatus:
                // Answers without running the real page, so neither gold figure moves.
                server.Server().Pages().Add("MailBox/GetMailboxItem", [](const localserver::PageRequest&) {
                    return localserver::PageReply::Error(500, "down");
                });
                break;
            case Fault::Garbage:
                // Changes only the flag and leaves the body as it was, which is enough to make the
                // reply unreadable.
                Tamper("MailBox/GetMailboxItem", [](localserver::PageReply& r) { r.deflated = true; });
                break;
            case Fault::MissingTable:
                Tamper("MailBox/GetMailboxItem",
                       [](localserver::PageReply& r) { r.body.erase("p_mailbox_info"); });
                break;
            case Fault::None:
                break;
        }
        // Copies the rows rather than the pointer, so a list altered in place would still show as
        // a difference.
        const auto mailsBefore = *manager->PlayerMailBoxInfoList;
        Claim();
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(events, c.events);
        // An empty popupKind starts with the terminating zero, which reads as false.
        if (*c.popupKind) {
            ASSERT_EQ(popups->shown.size(), 1u);
            EXPECT_EQ(popups->shown[0].kind, c.popupKind);
            if (c.fault == Fault::GateClosed) {
                EXPECT_EQ(popups->shown[0].text, Message::Ins().IS_MAINTENANCING);
            }
            if (std::string(c.popupKind) == "yesno") {
                EXPECT_EQ(popups->shown[0].text, Message::Ins().REQUEST_FAIL);
                EXPECT_EQ(popups->shown[0].labelType, 2);
            }
        } else {
            EXPECT_TRUE(popups->shown.empty());
        }
        EXPECT_EQ(manager->PlayerInfo->_gold(), c.gold);
        EXPECT_EQ(Scalar("SELECT gold FROM p_info"), std::to_string(c.saveGold));
        if (c.fault != Fault::None) {
            EXPECT_EQ(*manager->PlayerMailBoxInfoList, mailsBefore) << "nothing applied";
        }
        // Put the link back for the next case, and forget its unanswered question.
        manager->DropPendingRetries();
        Define::Ins().serverPath = served;
        manager->ServerInfo->_client_state(1);
        server.Server().Pages().Add("MailBox/GetMailboxItem", real);
    }
}

// The retry sends the very packet of the failed run, send time and all, so a server that did
// answer the first one knows the retry for a repeat.
TEST_F(FeatureFrameTest, RetrySendsTheVeryPacketAgain) {
    std::vector<std::pair<std::string, std::string>> sent;  // (st, mail_uid) of each post
    std::mutex sentMutex;
    bool fail = true;
    const auto real = *server.Server().Pages().Find("MailBox/GetMailboxItem");
    server.Server().Pages().Add("MailBox/GetMailboxItem", [&](const localserver::PageRequest& request) {
        std::lock_guard lock(sentMutex);
        // Recorded before the fail check, so the failed post and its retry both count.
        sent.emplace_back(*request.Field("st"), *request.Field("mail_uid"));
        if (fail) return localserver::PageReply::Error(503, "down");
        return real(request);
    });
    Claim();
    ASSERT_EQ(popups->shown.size(), 1u);
    fail = false;
    StepSeconds(1.5);  // the clock moves on; the packet does not
    popups->PressYes();
    // The first run already left -1 in codes, so the wait is for a second entry, not for a
    // non-empty list.
    test::StepFramesUntil(GetEngine(), [this] { return codes.size() == 2; });
    EXPECT_EQ(codes, (std::vector<int>{-1, 1})) << "the failed run's code, then the retry's";
    std::lock_guard lock(sentMutex);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].second, sent[1].second);
    EXPECT_EQ(sent[1].second, std::to_string(mailUid));
    EXPECT_EQ(sent[0].first, sent[1].first);
    EXPECT_EQ(manager->PlayerInfo->_gold(), 350);
}

TEST_F(FeatureFrameTest, AFailureUnderAnotherPopupAsksOnceThatPopupCloses) {
    test::RefusingPort refusing;
    Define::Ins().serverPath = refusing.Url("/");
    // Set before the claim, so that the failure finds a popup already open.
    popups->open = true;
    Claim();
    EXPECT_EQ(codes, std::vector<int>{-1});
    EXPECT_TRUE(popups->shown.empty());
    popups->Close();
    StepFrames(2);
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].text, Message::Ins().REQUEST_FAIL);
}

TEST_F(FeatureFrameTest, AReplyOnlyInflatedIsReadAndASaveThatCannotAnswerIsRefused) {
    int called = 0;
    Run(manager->CoGetMailBoxInfo([&called](int) { ++called; }));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(manager->PlayerMailBoxInfoList->size(), 1u);

    // Another player's uid names no save: the page refuses, the frame offers its retry.
    manager->PlayerInfo->_player_uid(8);
    Run(manager->CoGetMailBoxInfo([&called](int) { ++called; }));
    // Still 1: unlike the mail claim, which is handed -1, this request does not call back on
    // failure.
    EXPECT_EQ(called, 1);
    ASSERT_EQ(popups->shown.size(), 1u);
    // The refused read leaves the list of the first read in place.
    EXPECT_EQ(manager->PlayerMailBoxInfoList->size(), 1u);
}

}  // namespace
}  // namespace volix
