// A player who leaves the first run part-way: the program stops with the save and the server as
// they were, and the next launch goes through the title into the main scene. What starts then
// (and what starts when the player picks the stage again) follows from the save alone.
#include <gtest/gtest.h>

#include <string>

#include "GameServices.h"
#include "board/GameData.h"
#include "shell/MainSceneFixture.h"
#include "tutorial/PlayerTaps.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialStep.h"
#include "ui/Label.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

constexpr int kFirstStage = 200110101;
constexpr int kLessonSixStage = 200110501;

class QuitsTest : public test::MainSceneTest {
protected:
    void TearDown() override {
        GameData::GetInstance().playState = GameState::PLAY_STATE::MAIN;
        test::MainSceneTest::TearDown();
    }

    // As after a restart of the program: a new engine on the same data folder and server, then the
    // title, which logs the device's player in and opens the main scene.
    void Relaunch() {
        RestartEngine();
        ui::UISystem::Ins().SetScreenSize(1080, 1920);
        InstallGameServices(GetEngine());
        RegisterGameScenes(GetEngine());
        GetEngine().RegisterScene("Blank", [](engine::Engine&) {});
        PointAtServer();
        LoadScene("StartScene");
        WaitForMainScene();
    }
    void WaitForMainScene() {
        ASSERT_TRUE(Until(
            [&] {
                return GetEngine().ActiveScene() == "MainScene" && Main() != nullptr &&
                       Main()->IsStartUpDone();
            },
            3000))
            << "the title never reached the main scene's end of start-up";
        StepSeconds(1.0);
    }

    // The player starts a stage from its ready screen: the play scene with that stage.
    void StartStage(int stageId) {
        GameDataManager& data = GameDataManager::Ins();
        data.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
        data.G_IntoPlayScene->SetPassiveItemInit();
        data.G_IntoPlayScene->g_IntoPlaySceneSet("Tile_21001", Ref(stageId));
        LoadScene("PlayScene");
        StepSeconds(1.0);
    }

    engine::GameObject* Overlay(const std::string& name) {
        engine::GameObject* found = GetEngine().FindObject("UI Root/" + name);
        return found != nullptr ? found : GetEngine().FindObject(name);
    }
    int Step(const std::string& overlay) {
        engine::GameObject* at = Overlay(overlay);
        TutorialStep* step = at != nullptr ? at->Get<TutorialStep>() : nullptr;
        return step != nullptr ? step->mainIndex : -1;
    }
    void TapCatcher(const std::string& overlay) {
        test::PlayerTap(test::Below(Overlay(overlay), "SpriteClick"));
        StepSeconds(1.1);
    }
    int State() { return static_cast<int>(TutorialManager::Ins().tutorialState); }
    std::string PopupText() {
        engine::GameObject* label = Popup() != nullptr ? Popup()->Find("Background/Label") : nullptr;
        return label != nullptr && label->Get<ui::Label>() != nullptr ? label->Get<ui::Label>()->Text() : "";
    }
    bool NoOverlay() {
        for (int k = 0; k <= 8; ++k)
            if (Overlay("PF_Tutorial_" + std::to_string(k)) != nullptr) return false;
        return true;
    }
    // The back key on the bare world map asks whether to leave the game: it is not held by a
    // tutorial.
    void ExpectTheBackKeyWorks() {
        ASSERT_EQ(Popup(), nullptr) << PopupText();
        PressBack();
        StepFrames(3);
        EXPECT_NE(Popup(), nullptr) << "the back key is dead";
    }
};

// Left during the opening story: the first stage's stamp was saved before the story, so the next
// start plays no story; with that one stamped row the main scene starts the director, and the map
// walk begins from its start.
TEST_F(QuitsTest, LeavingTheStoryResumesWithTheMapWalk) {
    NewPlayer();
    EnterMain();
    ASSERT_NE(GetEngine().FindObject("PF_Dialogue"), nullptr) << "the story plays";
    StepSeconds(2.0);

    Relaunch();
    EXPECT_EQ(GetEngine().FindObject("PF_Dialogue"), nullptr) << "the story does not play again";
    EXPECT_EQ(Query("SELECT count(*) || '/' || isClear FROM p_stage_info"), "1/1");
    ASSERT_NE(Overlay("PF_Tutorial_0"), nullptr);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Step("PF_Tutorial_0"), 1) << "from its first step";
}

// Left on lesson 2's second map: the map walk had saved 1, the lesson saves nothing until its
// end. The main scene starts nothing (the lesson needs its stage) and leaves the back key alive;
// the first stage then runs lesson 2 again from its first map.
TEST_F(QuitsTest, LeavingLessonTwoOnItsSecondMapRunsTheLessonAgainFromItsFirstMap) {
    NewPlayer();
    Exec("UPDATE p_stage_info SET isClear = 1; UPDATE p_info SET tutorial = 1, carrier = 4;");
    Relogin();
    StartStage(kFirstStage);
    engine::GameObject* lesson = Overlay("PF_Tutorial_1");
    ASSERT_NE(lesson, nullptr);
    auto tile = [&](const char* name) { return lesson->Find(std::string("TileList_0/") + name); };
    auto catcher = [&] {
        test::PlayerTap(test::Below(lesson, "SpriteClick"));
        StepSeconds(0.5);
    };
    ASSERT_TRUE(Until([&] { return tile("3-5") != nullptr; }, 300));
    StepSeconds(0.5);
    catcher();
    catcher();
    test::PlayerTap(tile("3-5"));
    StepFrames(2);
    test::PlayerTap(tile("5-5"));
    StepSeconds(0.5);
    catcher();
    ASSERT_TRUE(Until([&] { return Step("PF_Tutorial_1") == 6; }, 300)) << "the second map is built";
    EXPECT_EQ(State(), 2);

    Relaunch();
    EXPECT_TRUE(NoOverlay());
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_tutorial(), 1);
    ExpectTheBackKeyWorks();

    StartStage(kFirstStage);
    ASSERT_NE(Overlay("PF_Tutorial_1"), nullptr);
    EXPECT_EQ(State(), 2);
    EXPECT_LT(Step("PF_Tutorial_1"), 3) << "on its first map";
}

// Left during lesson 6 (its bowls half taught): the main scene starts nothing; the lesson's stage
// runs the lesson again from its start.
TEST_F(QuitsTest, LeavingLessonSixRunsItAgainOnItsStage) {
    NewPlayer();
    // The cities before it cleared and stamped, as the stage finish and the main scene left them.
    SeedStages(kLessonSixStage, {200110110, 200110210, 200110310, 200110410});
    Exec("UPDATE p_info SET tutorial = 5, is_first_gacha = 1;");
    Relogin();
    StartStage(kLessonSixStage);
    ASSERT_NE(Overlay("PF_Tutorial_4"), nullptr);
    EXPECT_EQ(State(), 5);
    TapCatcher("PF_Tutorial_4");
    TapCatcher("PF_Tutorial_4");
    ASSERT_GE(Step("PF_Tutorial_4"), 2);

    Relaunch();
    EXPECT_TRUE(NoOverlay());
    EXPECT_EQ(State(), 0);
    ExpectTheBackKeyWorks();

    StartStage(kLessonSixStage);
    ASSERT_NE(Overlay("PF_Tutorial_4"), nullptr);
    EXPECT_EQ(State(), 5);
    EXPECT_LE(Step("PF_Tutorial_4"), 1) << "from its start";
}

// The draw walk's report to the server fails and the player answers the retry with Cancel: the
// game goes back to the title in the same process. The draw walk had saved 3 and the first draw;
// no tutorial is due in the main scene, none may be left running either: the back key works and
// a stage that is no lesson's plays.
TEST_F(QuitsTest, ARetrysCancelMidTutorialLeavesNoTutorialRunning) {
    NewPlayer();
    SeedStages(200110106);
    Exec("UPDATE p_info SET tutorial = 2, is_first_gacha = 0, gem = 100;");
    Relogin();
    EnterMain();
    const std::string walk = "PF_Tutorial_3";
    ASSERT_NE(Overlay(walk), nullptr);
    for (int i = 0; i < 10 && Step(walk) < 5; ++i) TapCatcher(walk);
    ASSERT_EQ(Step(walk), 5);
    {
        localserver::ServerSwitches switches = server.Server().Switches();
        switches.failNext["Tutorial/SetTutorial"] = 1;
        server.Server().SetSwitches(switches);
    }
    TapCatcher(walk);
    // The show: a carrier card, then the confirm; its end reports the draw.
    for (int i = 0; i < 40 && Popup() == nullptr; ++i) {
        test::TapTheDrawShow(GetEngine());
        StepSeconds(0.5);
    }
    ASSERT_NE(Popup(), nullptr) << "the failed report asks to retry";
    EXPECT_NE(State(), 0) << "the draw walk still runs";
    EXPECT_EQ(Query("SELECT tutorial || '/' || is_first_gacha FROM p_info"), "3/1");
    engine::GameObject* cancel = Popup()->Find("NoButton");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(Click(cancel->Path()));
    ASSERT_TRUE(Until([&] { return GetEngine().ActiveScene() == "StartScene"; }, 600));
    WaitForMainScene();

    EXPECT_TRUE(NoOverlay());
    EXPECT_EQ(State(), 0);
    ExpectTheBackKeyWorks();
    if (Popup() != nullptr)
        if (engine::GameObject* no = Popup()->Find("NoButton")) Click(no->Path());
    StepSeconds(1.0);

    StartStage(200110106);
    EXPECT_TRUE(NoOverlay());
    EXPECT_EQ(State(), 0);
    EXPECT_TRUE(Until([&] { return GameData::GetInstance().playState == GameState::PLAY_STATE::PLAY; }, 900))
        << "the stage begins";
}

}  // namespace
}  // namespace volix
