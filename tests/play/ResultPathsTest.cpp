/*
 * Follows the result panel and the continue offer through the real play scene, up to the main
 * scene or back into the game. Tests start the scene, reach a panel either by calling its init
 * method or by letting the clock run out, and then click through it. What they check is the intent
 * left in the shared game data, the number of scene loads and the gems in memory and save. Listen
 * and the accessors need the manager and the scene, so they come after StartPlay.
 */
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "core/EventManager.h"
#include "play/ContinueCtr.h"
#include "play/StageFinishCtr.h"
#include "services/PopUpManager.h"
#include "ui/Label.h"
#include "ui/Widget.h"

namespace volix::test {
namespace {

// The result panel's ways out and the continue offer in the real play scene, with its manager
// and board handling what the panels post.
class ResultPathsTest : public PlaySceneTest {
protected:
    static constexpr int kRevivalPrice = 30;
    std::vector<std::pair<EVENT_TYPE, double>> posted;
    int mainSceneLoads = 0;

    void SetUp() override {
        SeedPlayer();
        // The seeded item list is extended, not replaced, so this has to follow SeedPlayer.
        GameDataManager::Ins().RefPlayitem->push_back(
            Item(ContinueCtr::kRevivalItemId, 4110102, kRevivalPrice, 99));
        // Counts loads of the main scene alone, which lets a test notice that a button has left
        // twice.
        GetEngine().AddSceneLoadedHook(
            [this](const std::string& name) { mainSceneLoads += name == "MainScene"; });
    }
    // Called once the play scene is running, so the recorder object is created in that scene and
    // is not lost when it loads.
    void Listen() {
        auto& recorder = GetEngine().CreateObject("Records").Add<engine::Component>();
        for (EVENT_TYPE e : {EVENT_TYPE::RESULT_REPLAY_BUTTON, EVENT_TYPE::RESULT_NEXT_BUTTON,
                             EVENT_TYPE::RESULT_EXIT_BUTTON, EVENT_TYPE::LOADING_ACTIVE})
            EventManager::Ins().AddListener(
                e, OnEvent(recorder, [this](EVENT_TYPE t, engine::Component*, const EventParams&) {
                    posted.push_back({t, engine::Time::RealtimeSinceStartup()});
                }));
    }
    StageFinishCtr& Finish() { return *manager->GetStageFinishCtr(); }
    ContinueCtr& Offer() { return *manager->GetContinueCtr(); }
    // Reaches the clear result without playing the stage: the board is paused by hand and the
    // panel is started directly. The loop allows 15 seconds for the panel's sequence to report its
    // end.
    void ToClearResult() {
        board->isNowPause = true;
        Finish().InitForClear(1200, 1200, 2, 30.0f,
                              *GameDataManager::Ins().G_IntoPlayScene->GetSelectStageInfo());
        for (int i = 0; i < 60 * 15 && !Finish().isEnd; ++i) StepFrames(1);
        ASSERT_TRUE(Finish().isEnd);
    }
    // Returns the time of the first such event, or -1 if there was none. The name hides the object
    // lookup by path that other scene tests use, so objects are found through Find here.
    double At(EVENT_TYPE type) const {
        for (const auto& [t, at] : posted)
            if (t == type) return at;
        return -1;
    }
    int Count(EVENT_TYPE type) const {
        int n = 0;
        for (const auto& p : posted) n += p.first == type;
        return n;
    }
    // Steps until the main scene is loaded (or a while longer), frame by frame.
    void StepToMainScene(double seconds = 3) {
        // Stops at the frame in which the scene becomes active; the default of 3 seconds allows
        // 180 frames.
        for (int i = 0; i < seconds * 60 && GetEngine().ActiveScene() != "MainScene"; ++i) StepFrames(1);
    }
};

struct LeaveCase {
    const char* name;
    const char* button;
    EVENT_TYPE event;
    // Seconds between the click and the posted event.
    double after;
    OPEN_MAIN_SCENE_STAGE mode;
    int openStage;   // 0: none
    int retryStage;  // 0: no retry record
    // Whether the time booster's flag is still set after leaving.
    bool boostersKept;
};

class LeavePathTest : public ResultPathsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavePathTest, EachButtonLeavesOnceWithItsIntentAndRecords) {
    const LeaveCase& c = GetParam();
    GameDataManager& data = GameDataManager::Ins();
    // Cleared first, so that a retry record found at the end can only come from this run.
    data.G_IntoRetry.reset();
    data.G_IntoPlayScene->isTimeAddItemActive = true;
    StartPlay();
    Listen();
    ToClearResult();
    engine::GameObject* button = Finish().GetGameObject().Find(c.button);
    ASSERT_NE(button, nullptr);
    const double clickAt = engine::Time::RealtimeSinceStartup();
    ASSERT_TRUE(Click(button->Path()));
    // A few frames separate the two clicks, so the second arrives while the panel is already
    // leaving.
    StepFrames(3);
    // The result is ignored on purpose: the click may be blocked by the overlay, and either way it
    // must have no effect.
    Click(button->Path());  // a second click
    PressBack();            // and the back key
    StepToMainScene();
    EXPECT_EQ(GetEngine().ActiveScene(), "MainScene");
    // Extra frames give a second load the chance to show up before the count is checked.
    StepFrames(5);
    EXPECT_EQ(mainSceneLoads, 1);
    EXPECT_EQ(Count(c.event), 1);
    EXPECT_LE(At(EVENT_TYPE::LOADING_ACTIVE), At(c.event)) << "the overlay is up before the event";
    // The tolerance of 0.06 seconds is a little over three frames at 60 a second.
    EXPECT_NEAR(At(c.event) - clickAt, c.after, 0.06);
    ASSERT_TRUE(data.G_IntoMainScene);
    EXPECT_EQ(data.G_IntoMainScene->OpenMainScneStage, c.mode);
    const auto& open = data.G_IntoMainScene->RefStageInfoForOpenNextStage;
    EXPECT_EQ(open ? open->_stage_id() : 0, c.openStage);
    // Both the record and its stage may be absent, and either case reads as 0, matching the
    // table's value for no retry record.
    const int retry = data.G_IntoRetry && data.G_IntoRetry->RefStageInfoForOpenNextStage
                          ? data.G_IntoRetry->RefStageInfoForOpenNextStage->_stage_id()
                          : 0;
    EXPECT_EQ(retry, c.retryStage);
    EXPECT_EQ(data.G_IntoPlayScene->isTimeAddItemActive, c.boostersKept);
}

// Exit leaves after 0.2 seconds, the other two after 1.2. Replay records the stage just played,
// 200110103, for a retry, while Next asks for the following one, 200110104, and is the one case
// that keeps the booster.
INSTANTIATE_TEST_SUITE_P(
    Buttons, LeavePathTest,
    ::testing::Values(LeaveCase{"Exit", "ResultPanel/Buttons/ExitButton", EVENT_TYPE::RESULT_EXIT_BUTTON, 0.2,
                                OPEN_MAIN_SCENE_STAGE::NORMAL, 0, 0, false},
                      LeaveCase{"Replay", "ResultPanel/Buttons/ReplayButton",
                                EVENT_TYPE::RESULT_REPLAY_BUTTON, 1.2, OPEN_MAIN_SCENE_STAGE::NORMAL, 0,
                                200110103, false},
                      LeaveCase{"Next", "ResultPanel/Buttons/NextButton", EVENT_TYPE::RESULT_NEXT_BUTTON, 1.2,
                                OPEN_MAIN_SCENE_STAGE::OPEN_NEXT_STAGE, 200110104, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultPathsTest, TheWeeklyDefeatBoardReplaysTheWeeklyStageWithoutARetryRecord) {
    // The stage has to be chosen before StartPlay, because the scene takes it from the shared
    // data.
    SelectStage(kWorldRankStage);
    StartPlay();
    Listen();
    GameDataManager::Ins().G_IntoRetry.reset();
    board->isNowPause = true;
    Finish().InitForFaile(*GameDataManager::Ins().G_IntoPlayScene->GetSelectStageInfo());
    ASSERT_TRUE(Click(Finish().goRankRetryButton->Path()));
    StepToMainScene();
    EXPECT_EQ(mainSceneLoads, 1);
    // The weekly stage is reopened through the mode alone, so the retry record has to stay empty.
    EXPECT_EQ(GameDataManager::Ins().G_IntoMainScene->OpenMainScneStage,
              OPEN_MAIN_SCENE_STAGE::WEEKLY_RANK_STAGE);
    EXPECT_FALSE(GameDataManager::Ins().G_IntoRetry);
}

TEST_F(ResultPathsTest, ATimeOutWithGemsEqualToThePricePaysOnceAndTheGameGoesOn) {
    GameDataManager& data = GameDataManager::Ins();
    // All four boosters are on, so the banner after the revival would have something to charge a
    // second time.
    data.G_IntoPlayScene->isEasyModeItemActive = true;
    data.G_IntoPlayScene->isEasyComboItemActive = true;
    data.G_IntoPlayScene->isPointAddItemActive = true;
    data.G_IntoPlayScene->isTimeAddItemActive = true;
    // Exactly the price: the payment must go through and leave 0, not be refused as too little.
    Player()._gem(kRevivalPrice);
    WriteSave(Player());
    StartPlay();
    // Read after the first banner has charged the boosters, as the value to compare with after the
    // revival.
    const int easyAfterCharge = Player()._easymode_item_count();
    // Lets the real clock run out; 120 seconds leave room for the limit raised by the time
    // booster.
    for (int i = 0; i < 60 * 120 && !Offer().IsShown(); ++i) StepFrames(1);
    ASSERT_TRUE(Offer().IsShown()) << "the clock ran out";
    EXPECT_EQ(LabelText(&Offer().GetGameObject(), "PanelBG/Buttons/YesButton/Label"), "30");
    ASSERT_TRUE(Click(Offer().goYesButton->Path()));
    StepSeconds(1.0);
    EXPECT_EQ(Player()._gem(), 0);
    EXPECT_EQ(Saved("gem"), 0);
    EXPECT_TRUE(board->isRevival);
    EXPECT_FALSE(Offer().IsShown());
    engine::GameObject* confirm = manager->uiRoot->Find("AnchorCenter/GetRevival/ConfirmButton");
    ASSERT_NE(confirm, nullptr);
    // The payment alone does not resume play. The revival panel has to be confirmed before the
    // banner runs again.
    ASSERT_TRUE(Click(confirm->Path()));
    for (int i = 0; i < 60 * 10 && !board->bStartAniEnd; ++i) StepFrames(1);
    StepSeconds(1.0);
    EXPECT_EQ(Player()._easymode_item_count(), easyAfterCharge) << "the boosters are charged once";
    EXPECT_EQ(Player()._gem(), 0) << "no second charge";
    EXPECT_FALSE(board->isNowPause);
    PressBack();
    StepSeconds(1.0);
    EXPECT_TRUE(board->isNowPause) << "one press pauses, and nothing continues it at once";
    // Waits once more, because a back press handled twice would pause and then continue.
    StepSeconds(1.0);
    EXPECT_TRUE(board->isNowPause);
}

TEST_F(ResultPathsTest, ASecondTimeOutShortOfGemsGoesToTheStoreAndGivingUpFailsTheStage) {
    // 40 gems pay for one revival at 30 and leave 10, too few for the second.
    Player()._gem(kRevivalPrice + 10);
    WriteSave(Player());
    int storeOpens = 0;
    StartPlay();
    // Replaced after StartPlay, since the offer belongs to the loaded scene. The lambda uses a
    // local counter by reference and so must not be called after this test returns.
    Offer().openGemStore = [&] {
        ++storeOpens;
        // The store sold 50 gems and its page was closed.
        Player()._gem(Player()._gem() + 50);
        // Showing the offer again makes it read the new balance, so the label goes from 10 to 60
        // and the price gets its normal colour back.
        Offer().ShowContinue();
    };
    for (int i = 0; i < 60 * 120 && !Offer().IsShown(); ++i) StepFrames(1);
    ASSERT_TRUE(Click(Offer().goYesButton->Path()));
    StepSeconds(1.0);
    ASSERT_TRUE(Click(manager->uiRoot->Find("AnchorCenter/GetRevival/ConfirmButton")->Path()));
    for (int i = 0; i < 60 * 60 && !Offer().IsShown(); ++i) StepFrames(1);
    ASSERT_TRUE(Offer().IsShown()) << "the revival clock ran out too";
    EXPECT_EQ(LabelText(&Offer().GetGameObject(), "PanelBG/GemPanel/GemAmount"), "10");
    EXPECT_EQ(Offer().yesLabel->GetColor(), Offer().lackGemColor);
    ASSERT_TRUE(Click(Offer().goYesButton->Path()));
    StepSeconds(0.5);
    EXPECT_EQ(storeOpens, 1);
    EXPECT_EQ(LabelText(&Offer().GetGameObject(), "PanelBG/GemPanel/GemAmount"), "60");
    EXPECT_EQ(Offer().yesLabel->GetColor(), Offer().originGemColor);

    // Refusing asks for confirmation first. No in that popup returns to the offer, and only Yes
    // gives up the stage.
    ASSERT_TRUE(Click(Offer().goNoButton->Path()));
    StepSeconds(0.5);
    engine::GameObject* popup = PopUpManager::Instance().GetPopupObject();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Click(popup->Find("NoButton")->Path()));
    StepSeconds(1.0);
    EXPECT_TRUE(Offer().IsShown()) << "no, no: the offer is back";
    ASSERT_TRUE(Click(Offer().goNoButton->Path()));
    StepSeconds(0.5);
    // Fetched again, because the second refusal opened a new popup and the earlier pointer belongs
    // to the closed one.
    popup = PopUpManager::Instance().GetPopupObject();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Click(popup->Find("YesButton")->Path()));
    for (int i = 0; i < 60 * 10 && !Finish().isEnd; ++i) StepFrames(1);
    EXPECT_TRUE(Finish().isEnd);
    EXPECT_TRUE(Finish().goDefeatBoard->ActiveInHierarchy()) << "no, yes: the defeat board";
}

}  // namespace
}  // namespace volix::test
