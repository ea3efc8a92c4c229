/*
 * Plays the tutorial overlay tap by tap and checks four things against each other: the step index,
 * the p_info row in the save, the player held in memory, and the calls recorded in screens.
 * StartWalk prepares the player and the scene and sets overlayPath, which Tap and TapTo build
 * their paths from, so it has to run before them. The lesson test skips StartWalk and puts a
 * counting subclass on an overlay of its own. Game time moves through StepFrames and StepSeconds,
 * so each wait is chosen against the one-second debounce.
 */
#include <gtest/gtest.h>

#include "TutorialFixture.h"
#include "core/Message.h"
#include "services/PopUpManager.h"
#include "tutorial/TutorialStep.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix {
namespace {

p_stage_info Stage(int id, float clearTime) {
    p_stage_info row;
    row._stage_id(id);
    row._country_id(21001);
    row._clear_time(clearTime);
    return row;
}

// A lesson whose every step takes 0.1 s.
class CountingLesson : public TutorialStep {
public:
    // Counts steps begun, not steps finished.
    int steps = 0;
    // Lets a test body bind the catcher on an overlay it has built by hand.
    void Catch(engine::GameObject& catcher) { BindCatcher(catcher); }

protected:
    engine::Routine CoLesson(int) override {
        // Raised before the first wait, so the count is already up when the click returns, with no
        // frame stepped in between.
        ++steps;
        // Long enough that the step is still running one frame later, short enough that 0.2 s ends
        // it.
        co_await engine::Seconds(0.1);
    }
};

class TutorialStepTest : public test::TutorialFixture {
protected:
    // Starts the walkthrough for a player whose save stands at the given number: 0 gives the
    // overlay PF_Tutorial_0, anything else PF_Tutorial_3. Returns null when the overlay did not
    // appear, so callers assert on the result first.
    TutorialStep* StartWalk(int tutorial) {
        Player()._tutorial(tutorial);
        auto& stages = *GameDataManager::Ins().PlayerStageInfoList;
        stages = {Stage(200110101, 12.5f), Stage(200110105, 40)};
        // The assignment above changes only memory. The tests also read the row back from the
        // save, so both have to start at 2.
        if (tutorial == 2) Exec("UPDATE p_info SET tutorial = 2;");
        LoadScene("MainScene");
        // Init comes after the scene load because the overlay is looked for under that scene's UI
        // Root.
        TutorialManager::Ins().Init();
        overlayPath = tutorial == 0 ? "UI Root/PF_Tutorial_0" : "UI Root/PF_Tutorial_3";
        engine::GameObject* overlay = At(overlayPath);
        // Gives the overlay time to begin; the first line is then showing and mainIndex is 1.
        StepFrames(2);
        return overlay != nullptr ? overlay->Get<TutorialStep>() : nullptr;
    }
    // A tap on the catcher, which it takes only with its collider on.
    bool Tap() {
        engine::GameObject* catcher = At(overlayPath + "/SpriteClick");
        return catcher != nullptr && ClickNow(*catcher);
    }
    // Taps far enough apart for the walkthrough's debounce, until the step is reached.
    void TapTo(TutorialStep& step, int mainIndex) {
        // The limit of 40 taps turns a stuck walkthrough into a failed assertion instead of an
        // endless loop.
        for (int i = 0; i < 40 && step.mainIndex < mainIndex; ++i) {
            Tap();
            StepSeconds(1.1);
        }
        // Equality also catches a walkthrough that ran past the target.
        ASSERT_EQ(step.mainIndex, mainIndex);
    }
    std::string overlayPath;
};

TEST_F(TutorialStepTest, AWalkthroughTakesOneTapPerSecond) {
    TutorialStep* step = StartWalk(0);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->mainIndex, 1) << "the first line shows at once";
    ASSERT_TRUE(Tap());
    StepFrames(1);
    EXPECT_EQ(step->mainIndex, 2);
    StepSeconds(0.4);
    Tap();
    StepFrames(1);
    EXPECT_EQ(step->mainIndex, 2) << "0.4 s after the last accepted tap";
    // This makes 1.0 s since the accepted tap but only 0.6 s since the dropped one. Reaching step
    // 3 therefore shows that a dropped tap does not restart the debounce.
    StepSeconds(0.6);
    Tap();
    StepFrames(1);
    EXPECT_EQ(step->mainIndex, 3) << "1.0 s after it";
    EXPECT_EQ(LabelText(overlayPath + "/CharacterAnchor/SpeechBubble/Label"), "line 201/2");
}

TEST_F(TutorialStepTest, LessonTapsAreNotDebouncedButWaitForTheRunningStep) {
    LoadScene("MainScene");
    engine::GameObject* overlay = ui::Instantiate("PF_Tutorial_0", At("UI Root"));
    ASSERT_NE(overlay, nullptr);
    overlay->SetName("Lesson");
    auto& lesson = overlay->Add<CountingLesson>();
    lesson.Catch(*overlay->Find("SpriteClick"));
    // Set by hand, since this test never calls Init. The lesson state is what frees the taps from
    // the debounce.
    TutorialManager::Ins().tutorialState = TutorialManager::TUTORIAL_STATE::TUTORIAL_4;
    ASSERT_TRUE(Click("UI Root/Lesson/SpriteClick"));
    EXPECT_EQ(lesson.steps, 1);
    StepFrames(1);
    Click("UI Root/Lesson/SpriteClick");
    EXPECT_EQ(lesson.steps, 1) << "a tap while the step still waits is dropped";
    // Calls the step directly instead of tapping, while the first step is still in its 0.1 s wait.
    lesson.ClickTutorial(nullptr);
    EXPECT_EQ(lesson.steps, 2) << "the board and the result panel are always heard";
    // Lets both started steps run out, yet stays well under the second that a walkthrough would
    // demand between taps.
    StepSeconds(0.2);
    Click("UI Root/Lesson/SpriteClick");
    EXPECT_EQ(lesson.steps, 3) << "no debounce in a lesson";
}

TEST_F(TutorialStepTest, TheMapWalkPointsTheWayAndStartsTheFirstStage) {
    TutorialStep* step = StartWalk(0);
    ASSERT_NE(step, nullptr);
    TapTo(*step, 7);
    EXPECT_TRUE(screens->Called("city 21001"));
    TapTo(*step, 14);
    EXPECT_TRUE(screens->Called("ready ReadyButton"));
    // Passes whether the skip button has been removed or merely hidden.
    EXPECT_FALSE(At(overlayPath + "/SkipAnchor/Skip") != nullptr &&
                 IsActive(overlayPath + "/SkipAnchor/Skip"));
    // Step 17 waits for the final tap. Until that tap the save must still read 0, so that leaving
    // early starts the walk again.
    TapTo(*step, 17);
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "0;") << "nothing saved before the last step";
    Tap();
    StepSeconds(1.5);
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "1;");
    EXPECT_EQ(Player()._tutorial(), 1);
    EXPECT_TRUE(screens->Called("spend Skip"));
    // Checks the last call, not just that it happened: nothing may be recorded after the start
    // button.
    EXPECT_EQ(screens->calls.back(), "ready StartButton");
    EXPECT_EQ(State(), 1) << "the play scene's start replaces it";
}

TEST_F(TutorialStepTest, SkippingTheMapWalkSavesItDone) {
    TutorialStep* step = StartWalk(0);
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(Click(overlayPath + "/SkipAnchor/Skip"));
    StepSeconds(0.5);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Player()._tutorial(), 1);
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "1;");
    EXPECT_TRUE(screens->Called("restartBack"));
    EXPECT_EQ(At(overlayPath), nullptr);
}

TEST_F(TutorialStepTest, TheDrawWalkSavesBeforeTheDrawAndWaitsForTheDrawScreensClick) {
    TutorialStep* step = StartWalk(2);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(State(), 3);
    EXPECT_TRUE(screens->Called("tidy"));
    TapTo(*step, 5);
    EXPECT_TRUE(screens->Called("confirm 4240003"));
    Tap();
    StepSeconds(0.5);
    EXPECT_EQ(step->mainIndex, 6);
    EXPECT_TRUE(screens->Called("draw 4240003"));
    // The save is already complete while the draw is still to be shown, so quitting during the
    // show does not bring the walkthrough back. Memory lags behind it on purpose, as the next
    // check shows.
    EXPECT_EQ(Query("SELECT tutorial, is_first_gacha FROM p_info"), "3,1;");
    EXPECT_EQ(Player()._is_first_gacha(), 0) << "the draw reads it as not done yet";
    EXPECT_FALSE(step->isSound);
    // Longer than the debounce, so if the next tap has no effect, the debounce is not the reason.
    StepSeconds(1.5);
    Tap();
    StepSeconds(1.5);
    EXPECT_EQ(step->mainIndex, 6) << "the show's taps do not move the walkthrough";
    step->ClickTutorial(nullptr);  // the draw screen at the end of its show
    StepFrames(2);
    EXPECT_EQ(step->mainIndex, 7);
    EXPECT_TRUE(step->isSound);

    // TapTo taps before it waits, so the pause has to come first.
    StepSeconds(1.1);
    TapTo(*step, 21);
    StepSeconds(0.5);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Player()._tutorial(), 3);
    EXPECT_EQ(Player()._is_first_gacha(), 1);
    EXPECT_TRUE(screens->Called("naver 10"));
    EXPECT_FALSE(IsActive(overlayPath));
}

TEST_F(TutorialStepTest, SkippingTheDrawWalkGrantsTheCharacterAndAnnouncesIt) {
    r_character_norm norm;
    norm._character_id(1113001);
    norm._character_name("야구 피블");
    norm._character_grade(3);
    // The reference row and an empty list of owned characters are in place before the walk starts.
    // The single entry counted below can then only come from the skip.
    GameDataManager::Ins().RefCharacterNorm = NewRowList<r_character_norm>();
    GameDataManager::Ins().RefCharacterNorm->push_back(norm);
    GameDataManager::Ins().PlayerCharacterInfoList = NewRowList<p_character_info>();
    TutorialStep* step = StartWalk(2);
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(Click(overlayPath + "/SkipAnchor/Skip"));
    StepSeconds(1.0);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Player()._gem(), 80);
    // The same three values must reach the save as well as memory.
    EXPECT_EQ(Query("SELECT gem, tutorial, is_first_gacha FROM p_info"), "80,3,1;");
    EXPECT_EQ(Query("SELECT character_level, new_get FROM p_character_info WHERE character_id = 1113001"),
              "1,1;");
    EXPECT_EQ(GameDataManager::Ins().PlayerCharacterInfoList->size(), 1u);
    EXPECT_TRUE(screens->Called("newMark"));
    EXPECT_TRUE(screens->Called("checkGachaEnd"));
    EXPECT_EQ(At(overlayPath), nullptr);
    engine::GameObject* popup = PopUpManager::Instance().GetPopupObject();
    ASSERT_NE(popup, nullptr);
    auto* text = ui::Find<ui::Label>(popup, "Background/Label");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), Message::Ins().GET_NEW_CHARACTER);
}

}  // namespace
}  // namespace volix
