/*
 * Runs the mailbox window in a test scene against a save database. A test inserts its mails and
 * missions, calls Start, and lets Open load the mails and show the window. It then claims by a
 * click or by posting the claim event, and steps frames so that the save and the notices can
 * follow. Results are read from three places that must agree: the database, the lists held by
 * GameDataManager, and the objects on screen. Coupons take a longer path, from the notice's
 * confirm to a draw recorded in links, and a draw still in progress blocks further ones.
 */
#include "core/EventManager.h"
#include "core/MailRow.h"
#include "rewards/MailBoxCtr.h"
#include "rewards/MailBoxItemCtr.h"
#include "rewards/RewardsSceneTest.h"
#include "ui/StandIns.h"

namespace volix::test {
namespace {

// Objects are found by name, so odd spellings such as Itme, and Comfirm further down, have to stay
// as they are in the scene.
constexpr const char* kRowButton =
    "UI Root/MailBox/ItmeListPanel/Scrollview/Grid/PF_MailBoxItem/RightItemInfo/ItemGetButton";

// The player starts with 9800 gold under a cap of 10,000, so many amounts in these tests are
// chosen around the 200 that still fit.
class MailBoxCtrTest : public RewardsSceneTest {
protected:
    // The mail is sent at 09:00 on 1 January 2026 and expires hoursLeft later, 30 days by default.
    // The title is passed with its own quotes, which are not part of the stored text.
    void Mail(int item, int amount, int hoursLeft = 24 * 30,
              const std::string& title = "'컬렉션 달성 보상'") {
        const DateTime now{2026, 1, 1, 9, 0, 0};
        // The hours are widened to 64 bits before the multiplication, so a long expiry cannot
        // overflow an int.
        Exec(MailInsertLine({kUid, item, item == 4110103 ? "골드" : "상품", amount, now,
                             now.AddSeconds(std::int64_t{hoursLeft} * 3600), title}));
    }
    // Writes the progress row straight into the save. With rewarded left at 0, a claim may still
    // raise the mission.
    void Mission(int id, int current, int condition, int rewarded = 0) {
        Exec(
            "INSERT INTO p_mission_progress(player_uid, mission_id, current_amount, condition_amount, "
            "isRewarded, "
            "rewardTime, new_get) VALUES(7, " +
            std::to_string(id) + ", " + std::to_string(current) + ", " + std::to_string(condition) + ", " +
            std::to_string(rewarded) + ", '2026-01-01 00:00:00', 0)");
    }

    // Lists the open mails and opens the window, as the main scene does on 34.
    MailBoxCtr& Open() {
        bool listed = false;
        // The list arrives through a callback, so frames are stepped until it has run; otherwise
        // the window could be set up from a list that is not loaded yet.
        GameDataManager::Ins().Get_Player_Mailbox([&] { listed = true; });
        StepFramesUntil(GetEngine(), [&] { return listed; });
        // The showcase builds every board shown; the main scene shows the mailbox alone.
        for (const char* other : {"UI Root/AttendanceEvent", "UI Root/TodayCheck", "UI Root/DailyMission"})
            if (engine::GameObject* board = At(other)) board->SetActive(false);
        engine::GameObject* window = At("UI Root/MailBox");
        MailBoxCtr& box = *window->Get<MailBoxCtr>();
        // Switched off before the window is activated and set up, so neither step runs with it on.
        box.fetchServerTime = false;
        window->SetActive(true);
        box.Init();
        StepFrames(2);
        return box;
    }
    // Gives null for an index past the end, so Claim on a missing row posts an event without a row
    // instead of reading out of range.
    MailBoxItemCtr* Row(MailBoxCtr& box, size_t i) {
        return i < box.mailItemList.size() ? box.mailItemList[i].Get() : nullptr;
    }
    // Posts the event instead of clicking, which lets a test choose a row by index and claim twice
    // with no frame in between.
    void Claim(MailBoxCtr& box, size_t row) {
        EventManager::Ins().PostNotification(EVENT_TYPE::MAILBOX_ITEM_GET, Row(box, row));
    }
    // Reads the save and not the window's list, so an expired mail that was never claimed still
    // counts.
    int OpenMails() { return Int("SELECT COUNT(*) FROM p_mailbox_info WHERE is_receive = 0"); }
    // Counts the coupon notices shown into `opened`; the listener's component is returned.
    engine::Component& CountCouponNotices(int& opened) {
        engine::Component& listener = At("UI Root")->AddChild("Probe").Add<engine::Component>();
        // The counter is captured by reference, so the caller's variable has to outlive the
        // notices it counts.
        EventManager::Ins().AddListener(
            EVENT_TYPE::COUPON_GACHA_POPUP_OPEN,
            OnEvent(listener, [&opened](EVENT_TYPE, engine::Component*, const EventParams&) { ++opened; }));
        return listener;
    }
};

TEST_F(MailBoxCtrTest, AGoldMailPaysUnderItsCapAndRaisesItsMissionToTheTarget) {
    // 9800 + 200 lands exactly on the cap and is still paid. The mission would reach 1190 but
    // stops at its target of 1000.
    Mail(4110103, 200);
    Mission(6401012, 990, 1000);
    Start();
    MailBoxCtr& box = Open();
    EXPECT_TRUE(Click(kRowButton));
    // The notice grows in with its reward burst.
    EXPECT_TRUE(test::StepFramesUntil(
        GetEngine(),
        [&] {
            // The burst may not exist in the first frames, hence the null check; 600 frames is the
            // limit of the wait.
            engine::GameObject* burst = At("UI Root/MailBox/ItemGetNoticePanel/RewardEffect/Particles");
            return burst != nullptr && burst->Get<ui::ParticleSystem>()->IsPlaying();
        },
        600));
    StepSeconds(1.5);
    EXPECT_EQ(Int("SELECT gold FROM p_info"), 10000);
    EXPECT_EQ(Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401012"), 1000);
    EXPECT_EQ(OpenMails(), 0);
    ExpectMemoryAsSaved();
    EXPECT_TRUE(IsActive("UI Root/MailBox/ItemGetNoticePanel"));
    EXPECT_EQ(LabelText("UI Root/MailBox/ItemGetNoticePanel/InnerPanel/ItemLabel"), "골드[FD8E9FFF] x200[-]");
    EXPECT_TRUE(box.playerMailBoxInfoList.empty());
}

TEST_F(MailBoxCtrTest, AClaimPostedTwiceOrOverItsCapPaysAtMostOnce) {
    // 100 brings the gold to 9900, after which 500 would reach 10,400.
    Mail(4110103, 100);
    Mail(4110103, 500);
    Start();
    MailBoxCtr& box = Open();
    Claim(box, 0);
    Claim(box, 0);  // a second tap before the list is rebuilt
    StepFrames(5);
    EXPECT_EQ(Int("SELECT gold FROM p_info"), 9900);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 9900);
    EXPECT_EQ(OpenMails(), 1);
    // Clears the screen first, so a popup seen after the next claim can only come from that claim.
    // Row 0 is the 500 mail by then, since the paid one has left the list.
    PopUpManager::Instance().DestroyAllPopUp();
    Claim(box, 0);  // the 500 that would pass 10,000
    StepFrames(5);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Int("SELECT gold FROM p_info"), 9900);
    EXPECT_EQ(OpenMails(), 1);
    ExpectMemoryAsSaved();
}

TEST_F(MailBoxCtrTest, AFailedSaveChangesNothingAndShowsNoPopup) {
    Mail(4110103, 100);
    Mission(6401012, 0, 1000);
    Start();
    MailBoxCtr& box = Open();
    // Dropped after loading, so memory still holds the mission and the claim gets as far as its
    // script. The gold and the mail mark must then stay unchanged too, which shows the script is
    // saved as a whole or not at all.
    Exec("DROP TABLE p_mission_progress");  // the claim's mission statement now fails
    Claim(box, 0);
    StepFrames(5);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 9800);
    EXPECT_EQ(GameDataManager::Ins().PlayerMissionProgressList->at(0)._current_amount(), 0);
    EXPECT_EQ(GameDataManager::Ins().PlayerMailBoxInfoList->at(0)._is_receive(), 0);
    EXPECT_EQ(Int("SELECT gold FROM p_info"), 9800);
    EXPECT_EQ(OpenMails(), 1);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(IsActive("UI Root/MailBox/ItemGetNoticePanel"));
    // The mail stays in the window's list and can be claimed again.
    EXPECT_EQ(box.playerMailBoxInfoList.size(), 1u);
}

TEST_F(MailBoxCtrTest, ClaimAllSkipsTheMailOverItsCapAndLeavesBoxesAndCouponsOpen) {
    Exec("UPDATE p_info SET gold = 9000");
    // 9000 takes two of these mails and stops at 9800, as a third would make 10,200. That mail,
    // the box and the coupon are the three left open.
    Mail(4110103, 400);
    Mail(4110103, 400);
    Mail(4110103, 400);
    Mail(4310501, 1);
    Mail(4110233, 1);
    Start();
    Open();
    EXPECT_TRUE(Click("UI Root/MailBox/ItmeListPanel/AllItemGetButton"));
    // The button only asks; the payment waits for the popup's Yes.
    StepFrames(3);
    ASSERT_TRUE(PopupShown());
    EXPECT_TRUE(Click(PopUpManager::Instance().GetPopupObject()->Path() + "/YesButton"));
    StepSeconds(2);
    EXPECT_EQ(Int("SELECT gold FROM p_info"), 9800);
    EXPECT_EQ(OpenMails(), 3);
    // A claimed mail loses its new mark together with its open state.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_mailbox_info WHERE is_receive = 1 AND new_get = 0"), 2);
    EXPECT_TRUE(IsActive("UI Root/MailBox/MultiItemGetNoticePanel"));
    // One cell for each paid mail: the two payments of 400 are not merged into one of 800.
    EXPECT_EQ(At("UI Root/MailBox/MultiItemGetNoticePanel/InnerPanel/Scrollview/Grid")->ChildCount(), 2u);
    ExpectMemoryAsSaved();
}

TEST_F(MailBoxCtrTest, ABoxMailsBackItsOverCapDrawInTheSameScriptAsItsMark) {
    // Only 300 more fits under the cap, so the box's draw of 500 gold cannot be paid. The gold
    // stays as it is, the box is marked received, and the 500 comes back as a mail under the box's
    // title.
    Exec("UPDATE p_info SET gold = 9700");
    Mail(4310501, 1, 24 * 30, "'주간 랭킹전 보상'");
    Start();
    MailBoxCtr& box = Open();
    Claim(box, 0);
    StepFrames(5);
    EXPECT_EQ(Int("SELECT gold FROM p_info"), 9700);
    EXPECT_EQ(Int("SELECT is_receive FROM p_mailbox_info WHERE item_id = 4310501"), 1);
    // Title and amount are joined into one column so that a single Scalar call reads both.
    EXPECT_EQ(Scalar("SELECT item_title || ':' || amount FROM p_mailbox_info WHERE item_id = 4110103"),
              "주간 랭킹전 보상:500");
    EXPECT_TRUE(IsActive("UI Root/MailBox/ItemGetNoticePanel"));
    EXPECT_TRUE(IsActive("UI Root/MailBox/MultiItemGetNoticePanel"));
    ExpectMemoryAsSaved();
    // one confirm closes both notices
    EventManager::Ins().PostNotification(EVENT_TYPE::BUTTON1_POPUP_CLOSE, nullptr);
    StepSeconds(0.5);
    EXPECT_FALSE(IsActive("UI Root/MailBox/ItemGetNoticePanel"));
    EXPECT_FALSE(IsActive("UI Root/MailBox/MultiItemGetNoticePanel"));
}

TEST_F(MailBoxCtrTest, ACouponIsLeftOpenForItsDrawAndItsNoticeStartsTheDrawOnce) {
    Mail(4110215, 2);
    Mail(4110103, 10);
    Start();
    MailBoxCtr& box = Open();
    int opened = 0;
    CountCouponNotices(opened);
    // Searches the list anew on each call instead of keeping a pointer, which a rebuilt list would
    // leave dangling. The cast gives both returns the same type, as the lambda's deduced return
    // type requires.
    const auto coupon = [] {
        for (p_mailbox_info& mail : *GameDataManager::Ins().PlayerMailBoxInfoList)
            if (mail._item_id() == 4110215) return &mail;
        return static_cast<p_mailbox_info*>(nullptr);
    };
    ASSERT_NE(coupon(), nullptr);
    // Kept by value, to check later that the draw was given this very mail.
    const int couponUid = coupon()->_mail_uid();
    Claim(box, 0);
    StepFrames(5);
    EXPECT_EQ(opened, 1);
    // The draw's own save marks the coupon; until then it stays open in the save and in memory.
    EXPECT_EQ(Int("SELECT is_receive FROM p_mailbox_info WHERE item_id = 4110215"), 0);
    EXPECT_EQ(coupon()->_is_receive(), 0);
    // The upper grade is the last digit of 4110215.
    EXPECT_EQ(LabelText("UI Root/MailBox/ItemGetNoticePanel/InnerPanel/ItemBox/CouponSprite/LabelMax"), "5");
    // Confirming hands the coupon to the draw and hides the mailbox, but marks nothing as
    // received.
    EXPECT_TRUE(Click("UI Root/MailBox/ItemGetNoticePanel/ComfirmButton"));
    StepSeconds(1);
    ASSERT_EQ(links->coupons.size(), 1u);
    EXPECT_EQ(links->coupons[0]._item_id(), 4110215);
    EXPECT_EQ(links->coupons[0]._mail_uid(), couponUid);
    EXPECT_FALSE(IsActive("UI Root/MailBox"));
    EXPECT_EQ(Int("SELECT is_receive FROM p_mailbox_info WHERE item_id = 4110215"), 0);
    // The draw commits: its script and memory mark the coupon, as the draw screen does.
    Exec("UPDATE p_mailbox_info SET is_receive = 1 WHERE mail_uid = " + std::to_string(couponUid));
    // Exec changes the save alone, so the copy in memory needs its own mark before the window is
    // set up again.
    coupon()->_is_receive(1);
    // a later notice's confirm only closes it
    At("UI Root/MailBox")->SetActive(true);
    // With the coupon marked, the gold mail is the only open one and becomes row 0.
    box.Init();
    StepFrames(2);
    Claim(box, 0);
    StepFrames(5);
    EXPECT_TRUE(Click("UI Root/MailBox/ItemGetNoticePanel/ComfirmButton"));
    StepSeconds(1);
    // Still one draw: the coupon from the earlier notice must not be started again by a later
    // confirm.
    EXPECT_EQ(links->coupons.size(), 1u);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(OpenMails(), 0);
}

TEST_F(MailBoxCtrTest, NoSecondCouponDrawStartsBeforeTheFirstOnesSaveEnds) {
    Mail(4110215, 2);
    Mail(4110215, 3);
    Start();
    MailBoxCtr& box = Open();
    int opened = 0;
    engine::Component& listener = CountCouponNotices(opened);
    // Unlike Open, this does not load the mails again, so the window works from the list in memory
    // and from marks the test sets there.
    const auto reopen = [&] {
        At("UI Root/MailBox")->SetActive(true);
        box.Init();
        StepFrames(2);
    };
    const auto claimAndGo = [&](size_t row) {
        Claim(box, row);
        StepFrames(5);
        // A refused claim shows no notice, so there is nothing to confirm and a click would fail
        // the test.
        if (IsActive("UI Root/MailBox/ItemGetNoticePanel")) {
            EXPECT_TRUE(Click("UI Root/MailBox/ItemGetNoticePanel/ComfirmButton"));
            StepSeconds(1);
        }
    };
    claimAndGo(0);
    ASSERT_EQ(links->coupons.size(), 1u);
    const int first = links->coupons[0]._mail_uid();

    // The first draw's save has not ended: neither coupon starts another draw.
    reopen();
    claimAndGo(0);
    claimAndGo(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(links->coupons.size(), 1u);

    // The draw screen closes without saving (its script failed): the coupons are open to claim.
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_GACHA, &listener);
    // The close event ends the wait for the first draw. Its mail was never marked, so row 0 offers
    // the same coupon again.
    StepFrames(2);
    reopen();
    claimAndGo(0);
    ASSERT_EQ(links->coupons.size(), 2u);
    EXPECT_EQ(links->coupons[1]._mail_uid(), first);

    // This time the draw saves and marks its mail: the other coupon may be drawn at once.
    for (p_mailbox_info& mail : *GameDataManager::Ins().PlayerMailBoxInfoList)
        if (mail._mail_uid() == first) mail._is_receive(1);
    // Only the list in memory was marked. No close event is posted this time: the mark alone has
    // to free the other coupon.
    reopen();
    // Both rows are tried so the test does not depend on where the other coupon now stands; still,
    // just one more draw may start.
    for (size_t row = 0; row < 2; ++row) claimAndGo(row);
    ASSERT_EQ(links->coupons.size(), 3u);
    EXPECT_NE(links->coupons[2]._mail_uid(), first);
}

TEST_F(MailBoxCtrTest, ExpiryIsJudgedByTheGameClockAndKeepsTheRow) {
    Mail(4110103, 10, 6);  // expires at 15:00 local, 06:00 UTC
    Start();
    MailBoxCtr& box = Open();
    EXPECT_EQ(box.playerMailBoxInfoList.size(), 1u);
    // 16:00 local: expired, though UTC is still at 07:00
    GetEngine().GetClock().SetFixed(FixtureUtc() + std::chrono::hours(7), kFixtureUtcOffset);
    // The mail's 15:00 is local time: against 16:00 it has expired, while against 07:00 it would
    // still be listed. The window is hidden first so that Open activates it afresh.
    box.GetGameObject().SetActive(false);
    MailBoxCtr& again = Open();
    EXPECT_TRUE(again.playerMailBoxInfoList.empty());
    // Expiry only keeps the mail out of the list; its row is not deleted.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_mailbox_info"), 1);
    EXPECT_EQ(LabelText("UI Root/MailBox/ItmeListPanel/MailboxEmptyLabel").empty(), false);
}

}  // namespace
}  // namespace volix::test
