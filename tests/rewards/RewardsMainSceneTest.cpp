/*
 * Drives the reward windows of the running main scene by taps and compares three views of the same
 * state: what the scene shows, what GameDataManager holds in memory and what the save's tables
 * hold. The fixture prepares a player's save, and a test adds its own rows by SQL before Relogin
 * and EnterMain bring them into the game. Rows written after the login need a fresh request, as in
 * the mission test. After a tap the tests wait with Until for a condition, often a saved value,
 * and then step a little longer before they look at the windows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/LocalDatabase.h"
#include "core/LocalDatabaseAccess.h"
#include "core/MailRow.h"
#include "rewards/MailBoxCtr.h"
#include "rewards/MailBoxItemCtr.h"
#include "rewards/MailRules.h"
#include "services/PopUpManager.h"
#include "support/ClockedMainScene.h"
#include "tutorial/PlayerTaps.h"
#include "ui/UISystem.h"
#include "ui/Controls.h"
#include "ui/Sprite.h"

namespace volix::test {
namespace {

using engine::GameObject;

constexpr int kCoupon = 4110214;  // a coupon of the content

// The reward windows in the main scene, opened from its buttons, against the local server with
// its clock fixed; the player is past the tutorials.
class RewardsMainSceneTest : public ClockedMainSceneTest {
protected:
    // The event buttons sit in the top bar's table, which its toggle opens.
    void OpenEventTable() {
        // Can be called before opening any board: with the table already open no active object has
        // this path, and nothing is tapped.
        if (!IsActive("UI Root/TopInfo/Widget/EventButton")) return;  // open: the toggle is renamed
        ASSERT_TRUE(Click("UI Root/TopInfo/Widget/EventButton")) << LastClickFailure();
        StepSeconds(0.5);
    }
    void SetUp() override {
        // The player comes first, because the statements below update that player's row and use
        // Uid(). Nothing here logs in; the tests do that after seeding their own rows.
        NewPlayer();
        // The title also reads the installed reference file, the one source of the coupon and
        // box tables.
        std::filesystem::copy_file(std::filesystem::path(VOLIX_CONTENT_BUILD_DIR) / kReferenceDbName,
                                   DataDir() / kReferenceDbName,
                                   std::filesystem::copy_options::overwrite_existing);
        // The callback both records and returns the parse result, so loaded stays false if the
        // callback is not run or the document is rejected. A fatal failure in SetUp makes
        // GoogleTest skip the test body.
        bool loaded = false;
        Run(LocalDatabaseAccess::Ins().LoadRefInitData([&loaded](std::string_view document) {
            return loaded = GameDataManager::Ins().GetInitRefData(document);
        }));
        ASSERT_TRUE(loaded);
        SeedStages(200110202);
        // These amounts are the base of the sums below: 1000 + 200 = 1200 gold after one mail, 10
        // + 5 + 7 = 22 gems after claiming all, and 1000 + 500 + 800 = 2300 gold after two
        // missions.
        Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1, gold = 1000, gem = 10;");
        // Deleting first leaves a single row whatever was there before. With the five flags at 0,
        // a New mark seen later does not come from the seed.
        Exec(
            "DELETE FROM p_newcheck; INSERT INTO p_newcheck(player_uid, character_new, mail_new, "
            "mission_new, "
            "event_mission_new, planner_new) VALUES(" +
            std::to_string(Uid()) + ", 0, 0, 0, 0, 0);");
    }

    // Writes a mail straight into the save, dated by the server's clock, and raises the mail badge
    // in the same Exec. Memory is not touched, so call it before Relogin. The default lifetime is
    // 24 * 30 = 720 hours; a negative one gives a mail that has already ended, as -1 does for an
    // end one hour before now.
    void Mail(int item, int amount, int hoursLeft = 24 * 30) {
        const DateTime now = ServerNow();
        // The hours are widened first so that the product with 3600 is computed in 64 bits. The
        // last value carries its own SQL quotes inside the string.
        Exec(MailInsertLine({Uid(), item, "상품", amount, now, now.AddSeconds(std::int64_t{hoursLeft} * 3600),
                             "'선물'"}) +
             kRaiseMailBadge);
    }

    // Looks the window up afresh on each call and gives null when the scene has none. TapRow needs
    // it present, so check it once the mailbox is open, as the mail test does.
    MailBoxCtr* Box() {
        GameObject* window = At("UI Root/MailBox");
        return window != nullptr ? window->Get<MailBoxCtr>() : nullptr;
    }
    // Taps the Get button of the shown row of that item (the rows share one name).
    bool TapRow(int itemId) {
        for (auto& row : Box()->mailItemList) {
            // Empty entries, hidden rows and rows of other items are passed over. The first match
            // in list order is tapped, so with two mails of one item the later one cannot be
            // reached this way.
            if (!row || !row->GetGameObject().ActiveInHierarchy() || row->itemInfo._item_id() != itemId)
                continue;
            GameObject& go = row->GetGameObject();
            const std::string name = go.Name();
            // Click finds its target by path, and a shared name would lead to whichever row comes
            // first. For the length of the tap this row has a name of its own; the old one is put
            // back whether or not the tap succeeded.
            go.SetName("Tapped");
            const bool tapped = Click(go.Path() + "/RightItemInfo/ItemGetButton");
            go.SetName(name);
            return tapped;
        }
        // Records the failure without ending the test; the false result lets the caller's
        // ASSERT_TRUE do that.
        ADD_FAILURE() << "no shown row of " << itemId;
        return false;
    }
    // std::stoi throws on text that does not begin with a number, so the query must give a numeric
    // value.
    int SavedInt(const std::string& sql) { return std::stoi(Read(sql)); }
    // Counts by is_receive alone, so a mail past its end still counts although the window does not
    // list it.
    int OpenMails() { return SavedInt("SELECT COUNT(*) FROM p_mailbox_info WHERE is_receive = 0"); }

    // Starts from memory and looks up each mail and mission in the save by its id. A saved row
    // that memory lacks therefore goes unnoticed here; the counts in the tests cover that.
    // PlayerInfo and both lists must be loaded, since they are dereferenced.
    void ExpectMemoryAsSaved() {
        GameDataManager& data = GameDataManager::Ins();
        EXPECT_EQ(data.PlayerInfo->_gold(), SavedInt("SELECT gold FROM p_info"));
        EXPECT_EQ(data.PlayerInfo->_gem(), SavedInt("SELECT gem FROM p_info"));
        for (const p_mailbox_info& m : *data.PlayerMailBoxInfoList)
            EXPECT_EQ(m._is_receive(), SavedInt("SELECT is_receive FROM p_mailbox_info WHERE mail_uid = " +
                                                std::to_string(m._mail_uid())))
                << m._mail_uid();
        for (const p_mission_progress& m : *data.PlayerMissionProgressList)
            EXPECT_EQ(m._current_amount(),
                      SavedInt("SELECT current_amount FROM p_mission_progress WHERE mission_id = " +
                               std::to_string(m._mission_id())))
                << m._mission_id();
    }
};

TEST_F(RewardsMainSceneTest, FromTheTopBarOneMailAllMailsAndACouponAreClaimed) {
    // The gold mail is for the single claim and the two gem mails are for the claim of all, where
    // 5 + 7 has to arrive as one sum. The coupon has to survive that claim.
    Mail(kGoldItem, 200);
    Mail(kGemItem, 5);
    Mail(kGemItem, 7);
    Mail(kCoupon, 1);
    Mail(kGoldItem, 50, -1);  // expired an hour ago: kept, never listed
    Relogin();
    EnterMain();
    ASSERT_TRUE(Until([&] { return IsActive("UI Root/TopInfo/Widget/MailBoxButton/New"); }));

    ASSERT_TRUE(Click("UI Root/TopInfo/Widget/MailBoxButton"));
    ASSERT_TRUE(Until([&] { return IsActive("UI Root/MailBox"); }));
    StepSeconds(1);
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_MAILBOX);
    // Opening the window clears the badge in the scene and in the save alike; if only the mark
    // were hidden, it would come back at the next login.
    EXPECT_FALSE(IsActive("UI Root/TopInfo/Widget/MailBoxButton/New"));
    EXPECT_EQ(Read("SELECT mail_new FROM p_newcheck"), "0");
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->playerMailBoxInfoList.size(), 4u) << "the expired mail is not listed";
    EXPECT_EQ(SavedInt("SELECT COUNT(*) FROM p_mailbox_info"), 5) << "and its row is kept";

    // One mail: its gold and the gold mission, clamped to its condition.
    const std::string goldMission = "FROM p_mission_progress WHERE mission_id = 6401012";
    // Read before the tap, since the claim itself moves this count.
    const int missionBefore = SavedInt("SELECT current_amount " + goldMission);
    const int missionTarget = SavedInt("SELECT condition_amount " + goldMission);
    ASSERT_TRUE(TapRow(kGoldItem));
    ASSERT_TRUE(Until([&] { return Read("SELECT gold FROM p_info") == "1200"; }));
    StepSeconds(1);
    // The 200 gold counts towards the mission only up to its condition. With 0 before and a
    // condition of 100, for example, the saved count would be 100 and not 200.
    EXPECT_EQ(SavedInt("SELECT current_amount " + goldMission), std::min(missionBefore + 200, missionTarget));
    ASSERT_TRUE(IsActive("UI Root/MailBox/ItemGetNoticePanel"));
    ASSERT_TRUE(Click("UI Root/MailBox/ItemGetNoticePanel/ComfirmButton"));
    StepSeconds(1);
    EXPECT_FALSE(IsActive("UI Root/MailBox/ItemGetNoticePanel"));
    ExpectMemoryAsSaved();

    // All mails: the two gems in one popup; the coupon stays open for its own draw.
    ASSERT_TRUE(Click("UI Root/MailBox/ItmeListPanel/AllItemGetButton"));
    // The button does not claim at once: it asks first, and the claim goes out on the popup's
    // YesButton.
    StepFrames(3);
    ASSERT_NE(Popup(), nullptr);
    ASSERT_TRUE(Click(Popup()->Path() + "/YesButton"));
    // 10 held plus 5 and 7 from the two mails. Waiting for the final sum also covers a save that
    // takes the mails one after another.
    ASSERT_TRUE(Until([&] { return Read("SELECT gem FROM p_info") == "22"; }));
    StepSeconds(1.5);
    EXPECT_TRUE(IsActive("UI Root/MailBox/MultiItemGetNoticePanel"));
    EXPECT_EQ(OpenMails(), 2) << "the coupon and the expired mail";
    ExpectMemoryAsSaved();
    ASSERT_TRUE(Click("UI Root/MailBox/MultiItemGetNoticePanel/ComfirmButton"));
    StepSeconds(1);

    // The coupon: its notice, then the draw screen, whose save marks it received.
    ASSERT_TRUE(TapRow(kCoupon));
    StepSeconds(1);
    ASSERT_TRUE(IsActive("UI Root/MailBox/ItemGetNoticePanel"));
    EXPECT_EQ(Stack().back(), EVENT_TYPE::BUTTON1_POPUP_OPEN) << "the notice window, whatever it serves";
    ASSERT_TRUE(Click("UI Root/MailBox/ItemGetNoticePanel/ComfirmButton"));
    // The query can go by item because a single coupon mail was seeded. The flag is waited for, as
    // it is set by the draw's save and not by the tap on the notice.
    ASSERT_TRUE(Until([&] {
        return Read("SELECT is_receive FROM p_mailbox_info WHERE item_id = " + std::to_string(kCoupon)) ==
               "1";
    }));
    StepSeconds(1);
    EXPECT_FALSE(IsActive("UI Root/MailBox"));
    EXPECT_TRUE(IsActive("UI Root/Gacha"));
    // What remains is the expired mail, which none of the claims touched.
    EXPECT_EQ(OpenMails(), 1);
    ExpectMemoryAsSaved();
}

// Although the name speaks of one frame, the second tap in that frame is refused; the other
// mission is claimed by a later tap, after the first reward's popup has been closed.
TEST_F(RewardsMainSceneTest, TwoMissionsClaimedInOneFrameFromTheTopBarAreBothSaved) {
    Relogin();
    EnterMain();
    ASSERT_EQ(SavedInt("SELECT COUNT(*) FROM p_mission_progress"), 7) << "the daily missions are seeded";
    // Makes two missions reached but unclaimed directly in the save. Memory was filled at the
    // login, so the list is requested again below; without that the game would still hold the old
    // counts.
    Exec(
        "UPDATE p_mission_progress SET current_amount = condition_amount, isRewarded = 0 "
        "WHERE mission_id IN (6401011, 6401015);");
    Run(GameDataManager::Ins().CoGet_Player_Mission_Progress(nullptr));
    // Mission 6401010 counts claimed missions: one step per claim, so two claims must add 2 to
    // this value. It is taken after the update above, which leaves that row alone.
    const int claimed = SavedInt("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401010");

    ASSERT_TRUE(Click("UI Root/TopInfo/Widget/MissionButton"));
    StepSeconds(1);
    ASSERT_TRUE(IsActive("UI Root/DailyMission"));
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_MISSION);
    // ClickNow is used for both taps with no step between them, which puts the second in the same
    // frame as the first.
    ASSERT_TRUE(ClickNow("UI Root/DailyMission/Panel/ScrollView/MissionGrid/06401011")) << LastClickFailure();
    // The claim's touch guard covers the list in the same frame: no second claim gets through it.
    EXPECT_FALSE(ClickNow("UI Root/DailyMission/Panel/ScrollView/MissionGrid/06401015"));
    // The reward shows; once the player closes it, the other row claims.
    ASSERT_TRUE(Until([&] { return PopUpManager::Instance().GetPopupObject() != nullptr; }));
    StepSeconds(1);
    ASSERT_TRUE(Click(PopUpManager::Instance().GetPopupObject()->Path() + "/Panel/GoButton")) << LastClickFailure();
    StepSeconds(1);
    ASSERT_TRUE(Click("UI Root/DailyMission/Panel/ScrollView/MissionGrid/06401015")) << LastClickFailure();
    // The sum runs over all the mission rows, so reaching 2 also shows that no third mission was
    // marked along with these two.
    ASSERT_TRUE(Until([&] { return Read("SELECT SUM(isRewarded) FROM p_mission_progress") == "2"; }));
    StepSeconds(1);
    EXPECT_EQ(Read("SELECT gold FROM p_info"), "2300") << "500 and 800 on the 1000 held";
    EXPECT_EQ(SavedInt("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401010"),
              claimed + 2);
    ExpectMemoryAsSaved();
}

// The day's first visit: the notice board's close brings up the check-in, and the check-in's
// close hands over to the attendance event, whose board opens and whose day the server stamps
// (the day's reward mailed).
TEST_F(RewardsMainSceneTest, ClosingTheDaysCheckInStampsTheAttendanceEvent) {
    Relogin();
    EnterMain();
    StepSeconds(1);
    // Counted after entering the scene, so that mails already there do not enter the comparison.
    const int mails = SavedInt("SELECT COUNT(*) FROM p_mailbox_info");
    Main()->LoadNaverWidget(false, false);  // as the day's first entry shows it
    StepSeconds(1);
    ASSERT_TRUE(test::TapOffCentre(At("UI Root/PF_ShowLandmark/Sprite/buttonClose"), -0.5f, 0.4f));
    ASSERT_TRUE(Until([&] { return IsActive("UI Root/TodayCheck/Panel/CloseButton"); }));
    // The day's check-in reward shows first.
    ASSERT_TRUE(Until([&] { return Popup() != nullptr && Popup()->Name() == "PF_PopupReward_Normal"; }));
    StepSeconds(1.5);
    // The reward popup has to be gone before the check-in window is closed, hence the wait for no
    // popup before the next tap.
    ASSERT_TRUE(test::TapOffCentre(Popup()->Find("Panel/GoButton"), 0.4f, 0.3f));
    ASSERT_TRUE(Until([&] { return Popup() == nullptr; }));
    StepSeconds(0.5);
    // Checked before the close button is tapped, so that the board found active afterwards was
    // brought up by the close.
    ASSERT_FALSE(IsActive("UI Root/AttendanceEvent"));
    ASSERT_TRUE(test::TapOffCentre(At("UI Root/TodayCheck/Panel/CloseButton"), 0.5f, -0.5f));
    ASSERT_TRUE(Until([&] { return SavedInt("SELECT COUNT(*) FROM p_mailbox_info") == mails + 1; }))
        << "the day's attendance reward is mailed";
    EXPECT_TRUE(IsActive("UI Root/AttendanceEvent"));
    // This request asks for the state and does not claim: the attendance request tests see 0 days
    // from it before a claim. The 1 day read here was therefore stamped by the close above. The
    // flag makes a request that does not call back fail here, before the record is read.
    bool checked = false;
    Run(GameDataManager::Ins().CoCheckEventAttendance([&checked] { checked = true; }));
    ASSERT_TRUE(checked);
    ASSERT_TRUE(GameDataManager::Ins().PlayerEventAttendance);
    EXPECT_EQ(GameDataManager::Ins().PlayerEventAttendance->_isdaycheck(), 1);
    EXPECT_EQ(GameDataManager::Ins().PlayerEventAttendance->_accumulate_days(), 1);
}

// Both event boards drawn from the built content over a save part-way through: every group's
// title speaks of the missions under it, the counts are the save's, a claimed mission shows as
// claimed, and a reached one does not look claimable, since neither board pays.
TEST_F(RewardsMainSceneTest, TheEventBoardsShowTheContentsMissionsAndNoButtonThatPaysNothing) {
    // Puts the missions in three states: reached but unclaimed, part-way, and claimed. The counts
    // come back on the boards, the 7 as "7/10" and the 3 as "/30" and "/5" rows. Written before
    // Relogin, they need no further request.
    Exec(
        "UPDATE p_event_mission SET current_amount = condition_amount WHERE mission_id IN (6511001, 6541001);"
        "UPDATE p_event_mission SET current_amount = 3 WHERE mission_id IN (6541002, 6401016);"
        "UPDATE p_event_mission SET current_amount = 1, isRewarded = 1 WHERE mission_id IN (6511002, "
        "6541007);"
        "UPDATE p_event_mission SET current_amount = 7 WHERE mission_id = 6541005;");
    Relogin();
    EnterMain();
    StepSeconds(1);
    struct Look {
        // A button's look is its sprite together with whether it takes taps; the defaulted
        // comparison lets one EXPECT_EQ check both.
        std::string sprite;
        bool tappable;
        bool operator==(const Look&) const = default;
    };
    // A missing button gives a Look that matches none of the expected ones, so the comparison
    // fails without a null being dereferenced. A button without a collider counts as not tappable,
    // the same as one whose collider is disabled.
    const auto look = [&](const std::string& button) {
        GameObject* b = At(button);
        if (b == nullptr) return Look{"<no button at " + button + ">", false};
        const ui::BoxCollider* c = b->Get<ui::BoxCollider>();
        return Look{b->Get<ui::Sprite>()->SpriteName(), c != nullptr && c->IsEnabled()};
    };

    OpenEventTable();
    ASSERT_TRUE(Click("UI Root/TopInfo/Widget/Background/Table/OpenEventButton")) << LastClickFailure();
    ASSERT_TRUE(Until([&] { return IsActive("UI Root/OpenEvent"); }));
    StepSeconds(1);
    const std::string slots = "UI Root/OpenEvent/Background/EventPanel/Event_1/";
    EXPECT_EQ(LabelText(slots + "MainTitle"), "첫 번째 여행");
    EXPECT_EQ(LabelText(slots + "Reward_1/Condition"), "스테이지 10번 클리어");
    EXPECT_EQ(LabelText(slots + "Reward_1/Label"), "보석 50개");
    EXPECT_EQ(LabelText(slots + "Reward_3/Condition"), "스테이지 100번 클리어");
    // The reached Reward_1 and the unreached Reward_3 must look the same, with no enabled collider
    // on either. The claimed Reward_2 differs by its sprite, its label and its Get mark.
    EXPECT_EQ(look(slots + "Reward_1/RewardButton"), (Look{"button_event_getB", false})) << "reached";
    EXPECT_EQ(look(slots + "Reward_2/RewardButton"), (Look{"none", false})) << "claimed";
    EXPECT_EQ(LabelText(slots + "Reward_2/RewardButton/Label"), "획득 완료");
    EXPECT_TRUE(IsActive(slots + "Reward_2/Get"));
    EXPECT_EQ(look(slots + "Reward_3/RewardButton"), (Look{"button_event_getB", false}));
    // The back key closes the board, and the wait makes sure it is gone before the next button
    // under it is tapped.
    PressBack();
    ASSERT_TRUE(Until([&] { return !IsActive("UI Root/OpenEvent"); }));
    StepSeconds(0.5);

    ASSERT_TRUE(Click("UI Root/TopInfo/Widget/Background/Table/PlannerEventButton"));
    ASSERT_TRUE(Until([&] { return IsActive("UI Root/PlannerEvent"); }));
    StepSeconds(1);
    const std::string table = "UI Root/PlannerEvent/Panel/ScrollView/Table/";
    EXPECT_EQ(LabelText(table + "Mission_1/MainTitle"), "여행 준비");
    EXPECT_EQ(LabelText(table + "Mission_1/SubTitle"), "스테이지를 클리어하세요.");
    // The count and the target share one label, each part with its own colour tag, so the tags
    // belong to the expected text. A reached mission reads 10 of 10, while Reward_2 below has 3 of
    // 30.
    EXPECT_EQ(LabelText(table + "Mission_1/Reward_1/ConditionBG/Icon/Label"), "[EC341FFF]10[-][514F4FFF]/10");
    EXPECT_EQ(LabelText(table + "Mission_1/Reward_2/ConditionBG/Icon/Label"), "[EC341FFF]3[-][514F4FFF]/30");
    EXPECT_EQ(LabelText(table + "Mission_2/MainTitle"), "새 친구 만나기");
    EXPECT_EQ(LabelText(table + "Mission_2/SubTitle"), "캐릭터 뽑기를 하세요.");
    // The Icon object bears a text itself, the condition, and its child Label bears the count, so
    // the two paths differ only by their last part.
    EXPECT_EQ(LabelText(table + "Mission_2/Reward_1/ConditionBG/Icon"), "뽑기 5번");
    EXPECT_EQ(LabelText(table + "Mission_2/Reward_2/ConditionBG/Icon"), "뽑기 10번");
    EXPECT_EQ(LabelText(table + "Mission_2/Reward_1/ConditionBG/Icon/Label"), "[EC341FFF]3[-][514F4FFF]/5");
    EXPECT_EQ(LabelText(table + "Mission_3/MainTitle"), "콤보 마스터");
    EXPECT_EQ(LabelText(table + "Mission_3/SubTitle_3"), "5콤보를 100번 달성하세요.");
    EXPECT_EQ(LabelText(table + "Mission_3/Reward_1/ConditionBG/Condition"), "5콤보");
    // Unlike the rows of the first two groups, this count has no colour tags.
    EXPECT_EQ(LabelText(table + "Mission_3/Reward_1/ConditionBG/Condition/Label"), "7/10");
    EXPECT_EQ(LabelText(table + "Mission_3/Reward_1/Grid/Reward_2/Label"), "멀티 지우개 1개");
    // The same rule as on the other board under a different sprite name: reached and unreached
    // buttons look alike and take no taps.
    EXPECT_EQ(look(table + "Mission_1/Reward_1/GetButton"), (Look{"button_event_getD", false})) << "reached";
    EXPECT_EQ(look(table + "Mission_1/Reward_2/GetButton"), (Look{"button_event_getD", false}));
    EXPECT_EQ(look(table + "Mission_3/Reward_3/GetButton"), (Look{"none", false})) << "claimed";
    EXPECT_TRUE(IsActive(table + "Mission_3/Reward_3/Complete"));
    PressBack();
    ASSERT_TRUE(Until([&] { return !IsActive("UI Root/PlannerEvent"); }));
}

TEST_F(RewardsMainSceneTest, TheCheckInAndTheEventBoardsOpenFromTheirButtonsAndCloseByEscapeChangingNothing) {
    Relogin();
    EnterMain();
    StepSeconds(1);
    // Joins the three amounts with spaces into one text, so a single comparison at the end covers
    // gold, gems and stars.
    const std::string wallet = Read("SELECT gold || ' ' || gem || ' ' || star FROM p_info");
    const std::string mails = Read("SELECT COUNT(*) FROM p_mailbox_info");
    struct Board {
        const char* button;
        const char* window;
    };
    // The first button sits outside the event table and the other three inside it, which is why
    // the path decides whether the table has to be opened.
    for (const Board& board :
         {Board{"UI Root/TopInfo/Widget/AttendanceButton", "UI Root/TodayCheck"},
          Board{"UI Root/TopInfo/Widget/Background/Table/AttendanceEventButton", "UI Root/AttendanceEvent"},
          Board{"UI Root/TopInfo/Widget/Background/Table/OpenEventButton", "UI Root/OpenEvent"},
          Board{"UI Root/TopInfo/Widget/Background/Table/PlannerEventButton", "UI Root/PlannerEvent"}}) {
        SCOPED_TRACE(board.window);
        if (std::string_view(board.button).find("/Table/") != std::string_view::npos) OpenEventTable();
        ASSERT_TRUE(Click(board.button)) << LastClickFailure();
        ASSERT_TRUE(Until([&] { return IsActive(board.window); }));
        StepSeconds(1.5);
        PressBack();
        ASSERT_TRUE(Until([&] { return !IsActive(board.window); }));
        StepSeconds(0.5);
        // A window that closed but left its entry on the stack would fail here, before the next
        // board is opened on top of it.
        EXPECT_TRUE(Stack().empty());
    }
    // The boards were only opened and closed, so neither the wallet nor the number of mails may
    // have moved, and memory must still agree with the save.
    EXPECT_EQ(Read("SELECT gold || ' ' || gem || ' ' || star FROM p_info"), wallet);
    EXPECT_EQ(Read("SELECT COUNT(*) FROM p_mailbox_info"), mails);
    ExpectMemoryAsSaved();
}

}  // namespace
}  // namespace volix::test
