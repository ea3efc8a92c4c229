/*
 * Tests the tutorials at three levels. SelectTutorial is given plain values and must name the
 * tutorial that is due, or none; TutorialPlanOf must return the right data for a lesson number;
 * and TutorialManager must act on the choice in a loaded scene. The first two need no scene or
 * save, while the manager tests build on TutorialFixture and put their stages and progress in the
 * rows in memory before calling Init.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TutorialFixture.h"
#include "engine/Engine.h"
#include "services/EffectManager.h"
#include "tutorial/TutorialManager.h"

namespace volix {
namespace {

// A clear time of 0 stands for a stage not yet cleared, and one above 0 for a cleared stage. The
// default country is the one the draw walk requires.
p_stage_info Stage(int id, float clearTime, int country = 21001) {
    p_stage_info row;
    row._stage_id(id);
    row._country_id(country);
    row._clear_time(clearTime);
    return row;
}

// tutorial is the number already finished, so the one due is tutorial + 1: 4 finished gives n 5.
// The state is a separate number and need not equal n: tutorial 5 runs with state 6, and tutorial
// 9 with state 7.
struct SelectionCase {
    const char* name;
    int tutorial;
    int isFirstGacha;
    const char* scene;
    int playing;
    std::vector<p_stage_info> stages;
    int expectedN;  // 0: nothing starts
    int expectedState;
};

class TutorialSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(TutorialSelection, PicksTheDueTutorialOnlyWhereAndWhenItMayStart) {
    const SelectionCase& c = GetParam();
    TutorialSituation s{c.tutorial, c.isFirstGacha, c.scene, c.playing, &c.stages};
    std::optional<TutorialPlan> plan = SelectTutorial(s);
    // With nothing due there is no plan to look into, so expectedState is not read in these cases.
    if (c.expectedN == 0) {
        EXPECT_FALSE(plan.has_value());
        return;
    }
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->n, c.expectedN);
    EXPECT_EQ(plan->state, c.expectedState);
}

// The last two lists differ just in the fifth stage's clear time, 31.5 against 0. The fourth is
// cleared in both, so the draw walk's cases turn on the fifth alone.
const std::vector<p_stage_info> kFirstTwo = {Stage(200110101, 0), Stage(200110102, 0)};
const std::vector<p_stage_info> kFifthCleared = {Stage(200110104, 20), Stage(200110105, 31.5f)};
const std::vector<p_stage_info> kFifthOpen = {Stage(200110104, 20), Stage(200110105, 0)};

// Many cases sit beside a near twin with one input changed, which shows the condition that blocks
// the start. The first lesson is due at stage 200110101 but not at 200110102, and raising
// isFirstGacha from 0 to 1 stops the draw walk. When a condition is added to the selection, add
// both the case that meets it and the one that does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialSelection,
    ::testing::Values(
        SelectionCase{"MapWalkInTheMainScene", 0, 0, "MainScene", 0, kFirstTwo, 1, 1},
        SelectionCase{"MapWalkNotInPlay", 0, 0, "PlayScene", 200110101, kFirstTwo, 0, 0},
        SelectionCase{"FirstLessonAtItsStage", 1, 0, "PlayScene", 200110101, kFirstTwo, 2, 2},
        SelectionCase{"FirstLessonNotAtTheSecondStage", 1, 0, "PlayScene", 200110102, kFirstTwo, 0, 0},
        SelectionCase{
            "FirstLessonNotOnAClearedStage", 1, 0, "PlayScene", 200110101, {Stage(200110101, 12.5f)}, 0, 0},
        SelectionCase{"FirstLessonNeedsItsStageRow", 1, 0, "PlayScene", 200110101, {}, 0, 0},
        SelectionCase{"DrawWalkOnceTheFifthStageIsCleared", 2, 0, "MainScene", 0, kFifthCleared, 3, 3},
        SelectionCase{"DrawWalkNotBeforeTheFifthStage", 2, 0, "MainScene", 0, kFifthOpen, 0, 0},
        SelectionCase{"DrawWalkNotAfterTheFirstDraw", 2, 1, "MainScene", 0, kFifthCleared, 0, 0},
        SelectionCase{
            "DrawWalkOnlyInTheFirstCountry", 2, 0, "MainScene", 0, {Stage(200110105, 31.5f, 21002)}, 0, 0},
        SelectionCase{
            "FifthTutorialRunsTheSixthScript", 4, 1, "PlayScene", 200110406, {Stage(200110406, 0)}, 5, 6},
        SelectionCase{"EighthTutorial", 7, 1, "PlayScene", 200110606, {Stage(200110606, 0)}, 8, 8},
        SelectionCase{
            "NinthTutorialRunsTheSeventhScript", 8, 1, "PlayScene", 200110701, {Stage(200110701, 0)}, 9, 7},
        SelectionCase{"AllDone", 9, 1, "PlayScene", 200110701, {Stage(200110701, 0)}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TutorialPlans, LessonsFiveToNineFollowTheirOwnTemplatesMapsAndAtlases) {
    struct Expected {
        int n;
        const char* overlay;
        int lines, tutorialId, mapId, country;
    };
    for (const Expected& e : {Expected{5, "PF_Tutorial_5", 206, 205, 290020005, 21001},
                              Expected{6, "PF_Tutorial_4", 205, 206, 290020006, 21001},
                              Expected{7, "PF_Tutorial_8", 210, 207, 290020007, 21001},
                              Expected{8, "PF_Tutorial_7", 209, 208, 290020008, 21002},
                              Expected{9, "PF_Tutorial_6", 207, 209, 290020009, 21002}}) {
        std::optional<TutorialPlan> plan = TutorialPlanOf(e.n);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(plan->overlay, e.overlay) << e.n;
        EXPECT_EQ(plan->dialogueClass, e.lines) << e.n;
        EXPECT_EQ(plan->lessonTutorialId, e.tutorialId) << e.n;
        EXPECT_EQ(plan->lessonMapId, e.mapId) << e.n;
        EXPECT_EQ(plan->tileCountry, e.country) << e.n;
    }
    // The numbers just outside the range, 0 and 10, must give no plan.
    EXPECT_FALSE(TutorialPlanOf(0).has_value());
    EXPECT_FALSE(TutorialPlanOf(10).has_value());
}

class TutorialManagerTest : public test::TutorialFixture {};

TEST_F(TutorialManagerTest, InitSpawnsTheMapWalkOverlayUnderTheUiRootAndPublishesItsState) {
    // One cleared stage and one open stage, with the player's progress left at its starting value,
    // make the map walk due.
    GameDataManager::Ins().PlayerStageInfoList->push_back(Stage(200110101, 12.5f));
    GameDataManager::Ins().PlayerStageInfoList->push_back(Stage(200110102, 0));
    // The scene comes first because Init hangs the overlay under its UI Root.
    LoadScene("MainScene");
    TutorialManager::Ins().Init();
    engine::GameObject* overlay = At("UI Root/PF_Tutorial_0");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(EffectManager::Ins().tutorialState(), 1) << "the screens read the director";
    EXPECT_EQ(TutorialManager::Ins().current_tutorial_no, 1);
    // The fixture holds eighteen lines in two groups, so nine means that group 201 alone was
    // taken.
    ASSERT_EQ(TutorialManager::Ins().refDialogueList.size(), 9u);
    EXPECT_EQ(LabelText("UI Root/PF_Tutorial_0/CharacterAnchor/SpeechBubble/Label"), "line 201/0");
}

TEST_F(TutorialManagerTest, AnInitThatStartsNothingLeavesNoStaleState) {
    // A retry's Cancel mid-lesson leaves the lesson's state behind with its overlay gone.
    TutorialManager::Ins().tutorialState = TutorialManager::TUTORIAL_STATE::TUTORIAL_4;
    // Nine finished leaves nothing due, yet the current number still moves on to 10. The state
    // must drop to 0 although no new tutorial replaces it.
    Player()._tutorial(9);
    LoadScene("MainScene");
    TutorialManager::Ins().Init();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(TutorialManager::Ins().current_tutorial_no, 10);
    EXPECT_EQ(At("UI Root/PF_Tutorial_0"), nullptr);
}

TEST_F(TutorialManagerTest, TheReturnToTheTitleEndsTheRunningTutorial) {
    // The state is set by hand, with no overlay or Init, so the scene load alone has to clear it.
    TutorialManager::Ins().tutorialState = TutorialManager::TUTORIAL_STATE::TUTORIAL_3;
    LoadScene("StartScene");
    EXPECT_EQ(State(), 0);
}

TEST_F(TutorialManagerTest, ASecondDirectorRemovesItselfAndInsKeepsTheFirst) {
    // Ins is called before the second manager is added, so the first one already holds the place.
    TutorialManager& first = TutorialManager::Ins();
    engine::GameObject& other = GetEngine().CreateObject("Other");
    other.Add<TutorialManager>();
    // The removal is looked for after one frame. The whole object goes, not just its component, so
    // the reference named other must not be used from here on.
    StepFrames(1);
    EXPECT_EQ(GetEngine().FindObject("Other"), nullptr);
    EXPECT_EQ(&TutorialManager::Ins(), &first);
    EXPECT_TRUE(first.GetGameObject().KeepsAcrossScenes());
    EXPECT_EQ(first.GetGameObject().Name(), "Singleton_TutorialManager");
}

}  // namespace
}  // namespace volix
