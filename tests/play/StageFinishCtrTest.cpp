/*
 * Drives the result panel's controller from a clear or a fail to the way out. A test builds the
 * scene, seeds the reward and stage records in the shared GameDataManager, starts the controller
 * with InitForClear or InitForFaile, then steps frames. It judges the outcome by the labels and
 * objects shown and by the recorded events. The data has to be in place before the Init call, and
 * checks on timed parts have to wait for the state they look at.
 */
#include <gtest/gtest.h>

#include "ResultFixture.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"

namespace volix::test {
namespace {

class StageFinishCtrTest : public ResultTest {
protected:
    // Puts a new record in the shared slot, so nothing of an earlier one remains. The gold id is
    // set even when the amount is 0.
    void SetReward(int gold, int goldBonus, int pieceId, int pieceCount, int gemId, int gemCount) {
        auto reward = std::make_shared<p_stage_reward>();
        reward->_reward1_id(4110103);
        reward->_reward1_amount(gold);
        reward->_gold_bonus(goldBonus);
        reward->_reward2_id(pieceId);
        reward->_reward2_amount(pieceCount);
        reward->_reward3_id(gemId);
        reward->_reward3_amount(gemCount);
        GameDataManager::Ins().playerStageReward = reward;
    }
    // Adds the player's saved record of a stage. An isClear of 0 stands for a stage not cleared
    // before, which the package store test depends on.
    void AddStageRow(int stageId, int isClear) {
        p_stage_info row;
        row._stage_id(stageId);
        row._isClear(isClear);
        GameDataManager::Ins().PlayerStageInfoList->push_back(row);
    }
    // Steps until the clear show has put the buttons up.
    void StepToButtons() {
        // isEnd tells that the buttons are up, not that the reward pop-up is open. Tests that need
        // the pop-up wait for IsRewardPanelOpen as well.
        StepUntil([this] { return finish->isEnd; });
    }
    void Confirm() {
        // A failed ASSERT here leaves this helper but not the calling test, which goes on to its
        // own checks.
        ASSERT_TRUE(Click(finish->goRewardConfirmButton->Path()));
        StepFrames(2);
    }
};

TEST_F(StageFinishCtrTest, AClearShowsItsRewardsStarsAndRollsTheScoreToTheBonus) {
    Build();
    SetReward(1300, 300, 0, 0, 4110102, 5);
    board->bonus_rate = 12.5f;
    // The two scores are the plain one and the one with the bonus: 4321 plus 12.5% is 4861.125,
    // rounded up to 4862. Then come two stars and 25 s left.
    finish->InitForClear(4321, 4862, 2, 25.0f, Stage(200110103));
    EXPECT_EQ(PanelAlpha(), 1.0f);
    EXPECT_FALSE(Shown("ResultPanel")) << "the fireworks come first";
    // GetResultPanelOn is more than a query: once the result can be left, calling it starts the
    // exit. It is called here and after the fireworks because the buttons are not up yet, so the
    // show goes on undisturbed.
    EXPECT_FALSE(finish->GetResultPanelOn()) << "during the fireworks the back key goes on";
    StepSeconds(3.4);
    EXPECT_TRUE(Shown("ResultPanel"));
    EXPECT_TRUE(finish->GetResultPanelOn()) << "the board is up: the key is taken";
    EXPECT_FALSE(finish->IsLeaving()) << "but nothing leaves before the buttons";
    EXPECT_EQ(Label("ResultPanel/Title/Label"), "서울 3");
    EXPECT_EQ(Label("ResultPanel/Title/StampLabel/StageCount"), "3");
    EXPECT_TRUE(Shown("ResultPanel/WhiteBoard/ResultState/Reward/Grid/Gold"));
    EXPECT_EQ(Label("ResultPanel/WhiteBoard/ResultState/Reward/Grid/Gold/RewardBG/Count"), "1,300 (+300)");
    EXPECT_TRUE(Shown("ResultPanel/WhiteBoard/ResultState/Reward/Grid/Gem"));
    EXPECT_EQ(Label("ResultPanel/WhiteBoard/ResultState/Reward/Grid/Gem/RewardBG/Count"), "5");
    EXPECT_FALSE(Shown("ResultPanel/WhiteBoard/ResultState/Reward/Grid/Piece"));
    StepToButtons();
    EXPECT_TRUE(Shown("ResultPanel/Buttons"));
    EXPECT_TRUE(finish->starSprite[0]->GetGameObject().ActiveSelf());
    EXPECT_EQ(finish->starSprite[0]->SpriteName(), "result_star_2");
    EXPECT_EQ(finish->starSprite[1]->SpriteName(), "result_star_1");
    // Two stars switch on indexes 0 and 1 and leave index 2 off.
    EXPECT_FALSE(finish->starSprite[2]->GetGameObject().ActiveSelf());
    // The score label is read once the pop-up is open, when the roll has reached the bonus score.
    // Read earlier it could still show a rolling number.
    StepUntil([this] { return finish->IsRewardPanelOpen(); });
    EXPECT_EQ(Label("ResultPanel/WhiteBoard/ResultState/Score/Count/Label"), "4,862");
    EXPECT_EQ(Label("ResultPanel/WhiteBoard/ResultState/Score/Count/Bonus/Percent"), "12.5%");
    EXPECT_TRUE(Shown("ResultPanel/WhiteBoard/ResultState/Score/Count/Bonus"));
    EXPECT_EQ(Label("RewardPanel/Reward/Reward_Name"), "보석");
    EXPECT_EQ(Label("RewardPanel/Reward/Reward_Count"), "x5  획득!");
    StepSeconds(0.6);
    Confirm();
    EXPECT_FALSE(finish->IsRewardPanelOpen());
    // Confirming a pop-up is not enough to open the store; that also takes the right stage on its
    // first clear.
    EXPECT_EQ(packageStoreOpens, 0);
}

// The piece cell shows the character's face in its grade's frame at the cell's size: scaled
// twice (frame and face), it was a speck a player could not make out.
TEST_F(StageFinishCtrTest, APieceRewardShowsTheFaceInItsFrameAtTheCellsSize) {
    Build();
    // The reward carries a piece id alone. This record ties the piece to its character and grade,
    // from which the face and the frame are chosen.
    r_character_norm dog;
    dog._character_id(1111002);
    dog._piece_id(1211002);
    dog._character_grade(1);
    GameDataManager::Ins().RefCharacterNorm->push_back(dog);
    SetReward(1300, 0, 1211002, 3, 0, 0);
    finish->InitForClear(4321, 4321, 3, 25.0f, Stage(200110103));
    StepSeconds(3.4);
    const std::string cell = "ResultPanel/WhiteBoard/ResultState/Reward/Grid/Piece";
    ASSERT_TRUE(Shown(cell));
    EXPECT_EQ(Label(cell + "/RewardBG/Count"), "3");
    ui::UISystem& ui = ui::UISystem::Ins();
    // Measures a widget as drawn. Both side edges go through the object's transform and then to
    // the screen, so the scales of its parents count: a width of 100 under two scales of one half
    // measures 25 before the screen's own scale. Comparing Size() alone would miss that.
    auto width = [&](const std::string& path) {
        engine::GameObject* go = finish->GetGameObject().Find(path);
        auto* w = go != nullptr ? go->Get<ui::Widget>() : nullptr;
        // A missing object or widget measures 0, so a lost frame or face fails the size checks
        // below instead of crashing.
        if (w == nullptr) return 0.0f;
        const float half = w->Size().x / 2;
        return ui.WorldToScreen(*go, go->LocalToWorld({half, 0, 0})).x -
               ui.WorldToScreen(*go, go->LocalToWorld({-half, 0, 0})).x;
    };
    const float cellWidth = width(cell), frame = width(cell + "/PieceBG"), face = width(cell + "/PieceBG/Sprite");
    // For a cell 100 wide the frame must be at least 60, and the face at least 40 but no wider
    // than the frame.
    EXPECT_GE(frame, cellWidth * 0.6f) << "the grade's frame fills most of the cell";
    EXPECT_GE(face, cellWidth * 0.4f) << "the face is big enough to tell";
    EXPECT_LE(face, frame) << "and sits inside its frame";
}

TEST_F(StageFinishCtrTest, AClearWithoutTimeLeftShowsNoRewardsOfAnEarlierClear) {
    Build();
    SetReward(900, 0, 0, 0, 4110102, 5);  // what an earlier clear left
    // With 0 s left both the old reward record and the score of 500 passed in are ignored.
    finish->InitForClear(500, 500, 0, 0.0f, Stage(200110103));
    StepToButtons();
    EXPECT_FALSE(Shown("ResultPanel/WhiteBoard/ResultState/Reward"));
    // Gives a late pop-up time to open. Checked as soon as the buttons appear, the next line could
    // pass too early.
    StepSeconds(4);
    EXPECT_FALSE(finish->IsRewardPanelOpen());
    EXPECT_EQ(Label("ResultPanel/WhiteBoard/ResultState/Score/Count/Label"), "0") << "no score either";
}

TEST_F(StageFinishCtrTest, AMissingRewardRecordShowsNoRewards) {
    Build();
    // The record is null here, not a record full of zeros. Stars and time left are both above 0,
    // so the missing record is the one reason for hiding the rewards.
    GameDataManager::Ins().playerStageReward.reset();
    finish->InitForClear(500, 500, 1, 10.0f, Stage(200110103));
    StepToButtons();
    EXPECT_FALSE(Shown("ResultPanel/WhiteBoard/ResultState/Reward"));
}

TEST_F(StageFinishCtrTest, ThePackageStoreOpensOnceAfterTheFirstClearOfItsStage) {
    struct Case {
        int stageId, isClear, opens;
    };
    // The first case opens the store; the other two change one thing each, an earlier clear and a
    // neighbouring stage, and must not.
    for (const Case c : {Case{200111010, 0, 1}, Case{200111010, 1, 0}, Case{200111009, 0, 0}}) {
        // The cases share one fixture, so the engine, the recorded events and both store counters
        // start afresh. Otherwise the opening counted in the first case would carry into the
        // second.
        RestartEngine();
        posted.clear();
        gemStoreOpens = packageStoreOpens = 0;
        Build();
        // The gem is needed for the pop-up, and the store follows the pop-up's confirmation.
        SetReward(300, 0, 0, 0, 4110102, 5);
        AddStageRow(c.stageId, c.isClear);
        finish->InitForClear(800, 800, 3, 12.0f, Stage(c.stageId));
        StepUntil([this] { return finish->IsRewardPanelOpen(); });
        StepSeconds(0.6);
        Confirm();
        // The result of this click is ignored because the button may be gone by now. What matters
        // is that the count below stays the same.
        Click(finish->goRewardConfirmButton->Path());  // a second confirmation
        StepFrames(3);
        EXPECT_EQ(packageStoreOpens, c.opens) << c.stageId << " isClear " << c.isClear;
    }
}

TEST_F(StageFinishCtrTest, AFailShowsTheDefeatBoardAtOnceWithoutNext) {
    Build();
    finish->InitForFaile(Stage(200110104));
    // Checked without stepping a frame: a fail has no fireworks or roll to wait for, so it can be
    // left at once.
    EXPECT_TRUE(finish->isEnd);
    EXPECT_TRUE(Shown("ResultPanel/DefeatBoard"));
    EXPECT_FALSE(Shown("ResultPanel/WhiteBoard"));
    EXPECT_FALSE(Shown("ResultPanel/Buttons/NextButton"));
    EXPECT_TRUE(Shown("ResultPanel/Buttons/ReplayButton"));
    // With the next button hidden, the replay button moves to x 0.
    EXPECT_EQ(finish->goReplayButton->LocalPosition().x, 0.0f);
    EXPECT_EQ(Label("ResultPanel/Title/Label"), "서울 4");
}

// Which leave path a press takes, when its event comes, and that nothing else leaves after it.
TEST_F(StageFinishCtrTest, EachWayOutPostsItsEventOnceWhateverElseIsPressed) {
    struct Case {
        const char* button;
        EVENT_TYPE event;
        // Seconds from the press to the event.
        double at;
    };
    const Case cases[] = {
        {"ResultPanel/Buttons/ExitButton", EVENT_TYPE::RESULT_EXIT_BUTTON, 0.2},
        {"ResultPanel/Buttons/ReplayButton", EVENT_TYPE::RESULT_REPLAY_BUTTON, 1.2},
        {"ResultPanel/Buttons/NextButton", EVENT_TYPE::RESULT_NEXT_BUTTON, 1.2},
    };
    for (const Case& c : cases) {
        RestartEngine();
        posted.clear();
        Build();
        finish->InitForClear(800, 800, 1, 12.0f, Stage(200110103));
        StepToButtons();
        // Taken relative to start so that it is on the same clock as FirstAt, from which it is
        // subtracted below.
        const double clickAt = Now() - start;
        ASSERT_TRUE(Click(finish->GetGameObject().Find(c.button)->Path())) << c.button;
        StepSeconds(0.1);
        // Presses the same button again, then the exit, while the first press is still on its way
        // out. Neither result is checked, since the rule is about what gets posted.
        Click(finish->GetGameObject().Find(c.button)->Path());
        Click(finish->goExitButton->Path());
        EXPECT_TRUE(finish->GetResultPanelOn()) << "the back key is taken and starts nothing";
        StepSeconds(2.0);
        EXPECT_EQ(Count(c.event), 1) << c.button;
        // The sum over the three ways out catches a different event slipping in, which the count
        // of the expected one would miss.
        EXPECT_EQ(Count(EVENT_TYPE::RESULT_EXIT_BUTTON) + Count(EVENT_TYPE::RESULT_NEXT_BUTTON) +
                      Count(EVENT_TYPE::RESULT_REPLAY_BUTTON),
                  1)
            << c.button;
        EXPECT_EQ(Count(EVENT_TYPE::LOADING_ACTIVE), 1) << c.button;
        EXPECT_EQ(Count(EVENT_TYPE::CLICK_PAUSE), 1) << c.button;
        // A replay pressed at 10.0 s has to post between 11.14 and 11.26.
        EXPECT_NEAR(FirstAt(c.event) - clickAt, c.at, 0.06) << c.button;
        // The order is fixed: the loading screen comes up, the game pauses, and then the way out
        // is announced.
        EXPECT_LT(IndexOf(EVENT_TYPE::LOADING_ACTIVE), IndexOf(EVENT_TYPE::CLICK_PAUSE)) << c.button;
        EXPECT_LT(IndexOf(EVENT_TYPE::CLICK_PAUSE), IndexOf(c.event)) << c.button;
        EXPECT_EQ(PanelAlpha(), 0.0f) << c.button;
    }
}

TEST_F(StageFinishCtrTest, TheBackKeyLeavesByTheExitOnceTheResultCanBeLeft) {
    Build();
    finish->InitForFaile(Stage(200110104));
    EXPECT_TRUE(finish->GetResultPanelOn());
    // The first call already started the exit. The second still reports the key as taken but must
    // not start another, so one event is expected after a second.
    EXPECT_TRUE(finish->GetResultPanelOn());
    StepSeconds(1.0);
    EXPECT_EQ(Count(EVENT_TYPE::RESULT_EXIT_BUTTON), 1);
}

TEST_F(StageFinishCtrTest, AWorldRankFailShowsTheWeeklyDefeatAndTheBackKeyExits) {
    Build();
    // The rank-play switch and the weekly stage handed to the play scene are both set before
    // InitForFaile, which then shows the rank panel instead of the usual board.
    services.rankPlay = true;
    GameDataManager::Ins().G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
    r_stage_info weekly = Stage(200900101);
    weekly._continent_id(20009);
    GameDataManager::Ins().G_IntoPlayScene->g_IntoPlaySceneSet("", weekly);
    finish->InitForFaile(weekly);
    EXPECT_TRUE(Shown("RankDefeatPanel"));
    EXPECT_FALSE(Shown("ResultPanel"));
    EXPECT_TRUE(finish->isEnd);
    EXPECT_TRUE(finish->GetResultPanelOn());
    StepSeconds(1.0);
    EXPECT_EQ(Count(EVENT_TYPE::RESULT_EXIT_BUTTON), 1);
}

// The lesson fireworks hand back to the lesson overlay, the fifth child of the board root, which
// the scene keeps under the board's host rather than beside the result panel.
TEST_F(StageFinishCtrTest, TheLessonFireworksEndOnTheOverlayUnderTheBoardsRoot) {
    Build();
    ASSERT_NE(board->m_RootMap, nullptr);
    engine::GameObject& root = *board->m_RootMap;
    while (root.ChildCount() < 4) root.AddChild("Own" + std::to_string(root.ChildCount()));
    // The children added above bring the root up to four, so the overlay becomes index 4, the
    // fifth. A root that already had more would push it further back, which the next assertion
    // catches.
    engine::GameObject& overlay = root.AddChild("PF_Tutorial_4");
    ASSERT_EQ(root.Child(4), &overlay);
    std::vector<engine::GameObject*> handed;
    // The callback keeps a reference to the local list, so it may run only while this test's body
    // is active.
    finish->onTutorialFireworksEnd = [&handed](engine::GameObject& step) { handed.push_back(&step); };
    auto fireworks = finish->StartRoutine(finish->RequestClearAnimation());
    StepUntil([&] { return fireworks.IsDone(); });
    ASSERT_TRUE(fireworks.IsDone());
    // Comparing the whole list checks the object handed over and also that it came exactly once.
    EXPECT_EQ(handed, std::vector<engine::GameObject*>{&overlay});
    EXPECT_EQ(PanelAlpha(), 0.0f) << "the panel hides again";
}

}  // namespace
}  // namespace volix::test
