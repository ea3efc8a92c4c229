/*
 * Drives the play scene's manager through its buttons, back key, item counts, pause and ways out,
 * with the player and stages seeded by the fixture. Input comes as clicks, key presses, posted
 * events or direct calls, and the outcome is read from the scene's objects, the player in memory,
 * the preferences and the save. Anything that shapes the scene, such as the stage, the tutorial
 * step or a booster, has to be set before StartPlay. Leaving the scene is observed through the
 * records it writes for the next one.
 */
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "core/EventManager.h"
#include "play/FeverEffectCtr.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "play/PlayItemBuyCtr.h"
#include "play/PlayScene.h"
#include "play/ReadyEffectCtr.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Sprite.h"

namespace volix::test {
namespace {

// A plain character pointer, so it has to be wrapped in std::string before a button's name can be
// added to it.
constexpr const char* kItems = "UI Root/AnchorBottom/ItemButtons/";

class GameManagerTest : public PlaySceneTest {
protected:
    // Seeds before the test body, so a test may still change the player or the stage ahead of
    // StartPlay.
    void SetUp() override { SeedPlayer(); }

    bool Shown(const std::string& path) { return IsActive(path); }
    // The tests read the outcome straight after Post without stepping a frame, so they rely on the
    // listeners running inside the call.
    void Post(EVENT_TYPE e) { EventManager::Ins().PostNotification(e, nullptr); }
};

TEST_F(GameManagerTest, CountsShowBadgesAndRunOutItemsTheirBuyButton) {
    StartPlay();
    EXPECT_TRUE(Shown(std::string(kItems) + "FindButton/Sprite"));
    EXPECT_EQ(LabelText(std::string(kItems) + "FindButton/Sprite/Count"), "1");
    EXPECT_FALSE(Shown(std::string(kItems) + "FindButton/BuyButton"));
    // The eraser is held 0 times: its buy button shows instead of the badge.
    EXPECT_FALSE(Shown(std::string(kItems) + "DestroyButton/Sprite"));
    EXPECT_TRUE(Shown(std::string(kItems) + "DestroyButton/BuyButton"));
    // The fixture names a stage by its id modulo 100: 200110103 gives 3.
    EXPECT_EQ(LabelText("UI Root/AnchorBottom/CountryIconAnchor/StageNameBG/Label"), "스테이지 3");
    EXPECT_FALSE(manager->GetIsRankPlay());
}

TEST_F(GameManagerTest, WorldRankStageShowsTheWeeklyGaugeAndEveryBadge) {
    SelectStage(kWorldRankStage);
    StartPlay();
    EXPECT_TRUE(manager->GetIsRankPlay());
    EXPECT_EQ(manager->progressBar->SpriteName(), GameManager::WEEKLY_RANK_PROGRESS_BAR);
    EXPECT_EQ(manager->progressBG->SpriteName(), GameManager::WEEKLY_RANK_PROGRESS_BG);
    EXPECT_EQ(manager->countrySprite->SpriteName(), GameManager::WEEKLY_RANK_ICON);
    // The eraser is held 0 times here too, yet its badge shows and its buy button does not, unlike
    // in a normal stage.
    for (const char* button : {"FindButton", "DestroyButton", "BombButton", "ShuffleButton"}) {
        EXPECT_TRUE(Shown(std::string(kItems) + button + "/Sprite")) << button;
        EXPECT_FALSE(Shown(std::string(kItems) + button + "/BuyButton")) << button;
    }
}

TEST_F(GameManagerTest, TheBannerHandsPlayOverOnceAndStartsTheClock) {
    StartPlay();
    EXPECT_EQ(manager->BackButtonRegistrations(), 1);
    EXPECT_EQ(sceneLoadCompletes, 1);
    EXPECT_EQ(GameData::GetInstance().playState, GameState::PLAY_STATE::PLAY);
    StepSeconds(0.2);
    EXPECT_FALSE(Shown("UI Root/AnchorCenter/ReadyEffect"));
    StepSeconds(3);
    EXPECT_EQ(manager->BackButtonRegistrations(), 1);
    // The stage allows 75.5 seconds. After 3.2 seconds of play, less than that must be left.
    EXPECT_LT(board->timeLimit - board->timeFloat, 75.5f);
}

TEST_F(GameManagerTest, BackKeyPausesContinuesAndClosesThePurchasePopup) {
    StartPlay();
    PressBack();
    EXPECT_TRUE(board->isNowPause);
    EXPECT_TRUE(Shown("UI Root/AnchorCenter/Pause"));
    StepSeconds(0.2);
    // Within 0.4 s of real time the watcher does not look at the key.
    PressBack();
    StepSeconds(0.5);
    // The second press came 0.2 s after the first, inside the 0.4 s, so the game is still paused.
    // The next press comes 0.5 s later and does continue it.
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    PressBack();
    StepSeconds(0.5);
    EXPECT_FALSE(board->isNowPause);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Shown("UI Root/AnchorCenter/Pause"));

    ASSERT_TRUE(Click(std::string(kItems) + "DestroyButton/BuyButton"));
    // The purchase popup gets time to open before it is checked. It pauses the board as well, and
    // the back key must undo both.
    StepSeconds(1.5);
    ASSERT_TRUE(Shown("UI Root/AnchorCenter/PlayItemBuyPopup"));
    EXPECT_TRUE(board->isNowPause);
    PressBack();
    StepSeconds(1);
    EXPECT_FALSE(Shown("UI Root/AnchorCenter/PlayItemBuyPopup"));
    EXPECT_FALSE(board->isNowPause);
    EXPECT_TRUE(manager->stack.empty());
}

TEST_F(GameManagerTest, BackKeyIsDroppedUnderAPopupAndDuringATutorial) {
    StartPlay();
    PopUpManager::Instance().displayPopupMessage("message", nullptr);
    StepFrames(2);
    PressBack();
    StepSeconds(0.5);
    EXPECT_FALSE(board->isNowPause);
    // Removes the message if it is still there, so that the second half tests the tutorial
    // condition alone.
    if (engine::GameObject* popup = PopUpManager::Instance().GetPopupObject()) GetEngine().Destroy(*popup);
    StepSeconds(1);
    // Stands for a tutorial in progress. The hook is cleared again at the end, because
    // EffectManager::Ins() is shared and would carry it into later tests.
    EffectManager::Ins().tutorialState = [] { return 4; };
    PressBack();
    StepSeconds(0.5);
    EXPECT_FALSE(board->isNowPause);
    EffectManager::Ins().tutorialState = nullptr;
}

// After a revival the banner ends a second time; one key press still pauses and stays paused.
TEST_F(GameManagerTest, ASecondBannerEndStartsNoSecondBackKeyWatcher) {
    StartPlay();
    StepSeconds(1);
    // Plays the banner again with the same ending as a revival, board->StartOn(), and gives it 8
    // seconds to finish.
    manager->readyEffectCtr->PlayAnimation([this] { board->StartOn(); });
    StepSeconds(8);
    // The registration is counted at each banner end, so it reads 2 although only one watcher may
    // act on the key.
    EXPECT_EQ(manager->BackButtonRegistrations(), 2);
    EXPECT_EQ(manager->preventTouchPanel->Alpha(), 0.0f);
    PressBack();
    StepSeconds(0.5);
    EXPECT_TRUE(board->isNowPause);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
}

TEST_F(GameManagerTest, AContinueDuringThePauseAnimationLeavesTheGameRunning) {
    StartPlay();
    manager->ClickPauseButton(nullptr);
    // Three frames leave the pause animation unfinished. When it ends, it must not set the time
    // scale to 0 after the player has already continued.
    StepFrames(3);
    // ClickContinueButton hands back a routine, which runs only once StartRoutine takes it.
    manager->StartRoutine(manager->ClickContinueButton(nullptr));
    StepSeconds(1);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(board->isNowPause);
}

TEST_F(GameManagerTest, UsingTheLastHintBooksItInMemoryJournalAndSave) {
    StartPlay();
    ASSERT_TRUE(Click(std::string(kItems) + "FindButton"));
    StepFrames(5);
    EXPECT_EQ(Player()._hint_item_count(), 0);
    // The default of -1 tells a missing entry from a stored count of 0.
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("hint", -1), 0);
    EXPECT_EQ(Saved("hint_item_count"), 0);
    EXPECT_TRUE(Shown(std::string(kItems) + "FindButton/BuyButton"));
    EXPECT_FALSE(Shown(std::string(kItems) + "FindButton/Sprite"));
}

TEST_F(GameManagerTest, AUseTheSaveRefusesIsTakenBackEverywhere) {
    StartPlay();
    BreakSave();
    manager->UsingItems(ITEM_TYPE::BEAK3);
    // The use is taken from memory at once, 3 to 2. Only when the save has refused it, within the
    // 5 frames below, do memory, label and preferences return to 3.
    EXPECT_EQ(Player()._beak3_item_count(), 2);
    StepFrames(5);
    EXPECT_EQ(Player()._beak3_item_count(), 3);
    EXPECT_EQ(Saved("beak3_item_count"), 3);
    EXPECT_EQ(LabelText(std::string(kItems) + "BombButton/Sprite/Count"), "3");
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("beak3", -1), 3);
}

TEST_F(GameManagerTest, FreeErasersShowTheNoticeAndFeverAndSpendNothing) {
    StartPlay();
    for (EVENT_TYPE e : {EVENT_TYPE::USE_ITEM_BEAK_BONUS, EVENT_TYPE::USE_ITEM_BEAK_STUCK}) {
        Post(e);
        EXPECT_TRUE(Shown(std::string(kItems) + "ItemUseNotice"));
        EXPECT_TRUE(manager->GetFeverEffectCtr()->IsOn());
        Post(EVENT_TYPE::USE_ITEM_BEAK_END);
        EXPECT_FALSE(Shown(std::string(kItems) + "ItemUseNotice"));
        EXPECT_FALSE(manager->GetFeverEffectCtr()->IsOn());
    }
    // Both counts are still as seeded: neither the bonus nor the stuck eraser may draw on the
    // player's own items.
    EXPECT_EQ(Player()._beak_item_count(), 0);
    EXPECT_EQ(Player()._beak3_item_count(), 3);
    // This eraser event, unlike the two above, shows no notice.
    Post(EVENT_TYPE::USE_ITEM_BEAK_CHARACTER);
    EXPECT_FALSE(Shown(std::string(kItems) + "ItemUseNotice"));
}

// One row of the next-stage table: the stage just played and the tutorial step going in, the
// expected record for the main scene coming out. The name becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct NextCase {
    const char* name;
    int stage;
    int tutorial;
    OPEN_MAIN_SCENE_STAGE mode;
    int nextStage;  // 0: none
};

class NextStageTest : public GameManagerTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextStageTest, NextOpensTheFollowingStageOrTheMainScenePlainly) {
    const NextCase& c = GetParam();
    SelectStage(c.stage);
    Player()._tutorial(c.tutorial);
    StartPlay();
    Post(EVENT_TYPE::RESULT_NEXT_BUTTON);
    const auto& record = GameDataManager::Ins().G_IntoMainScene;
    ASSERT_TRUE(record);
    EXPECT_EQ(record->OpenMainScneStage, c.mode);
    if (c.nextStage == 0) {
        // Without a following stage the record must hold no stage at all, or the main scene would
        // be handed a stage to open.
        EXPECT_FALSE(record->RefStageInfoForOpenNextStage.has_value());
    } else {
        ASSERT_TRUE(record->RefStageInfoForOpenNextStage.has_value());
        EXPECT_EQ(record->RefStageInfoForOpenNextStage->_stage_id(), c.nextStage);
    }
}

// The two tutorial rows share stage 200110105 and differ only in the step: at 2 the main scene
// opens plainly, at 3 the following stage 200110106 is opened.
INSTANTIATE_TEST_SUITE_P(
    Rows, NextStageTest,
    ::testing::Values(NextCase{"Following", 200110103, 10, OPEN_MAIN_SCENE_STAGE::OPEN_NEXT_STAGE, 200110104},
                      // The world-rank row sorts after the last normal stage and is never next.
                      NextCase{"LastNormal", 200110106, 10, OPEN_MAIN_SCENE_STAGE::NORMAL, 0},
                      NextCase{"DrawTutorialDue", 200110105, 2, OPEN_MAIN_SCENE_STAGE::NORMAL, 0},
                      NextCase{"DrawTutorialDone", 200110105, 3, OPEN_MAIN_SCENE_STAGE::OPEN_NEXT_STAGE,
                               200110106}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, ExitClearsTheBoostersAndOneLeavePathLoadsOnce) {
    GameDataManager::Ins().G_IntoPlayScene->isEasyModeItemActive = true;
    StartPlay();
    Post(EVENT_TYPE::RESULT_EXIT_BUTTON);
    EXPECT_FALSE(GameDataManager::Ins().G_IntoPlayScene->isEasyModeItemActive);
    // Three more ways out are tried after the exit, with no frame stepped between them. The first
    // one wins: a single load, and Next may not add its stage to the record.
    Post(EVENT_TYPE::RESULT_NEXT_BUTTON);
    manager->StartRoutine(manager->ClickMainButton(nullptr));
    manager->OnBackKey();
    EXPECT_EQ(manager->MainSceneLoads(), 1);
    EXPECT_FALSE(GameDataManager::Ins().G_IntoMainScene->RefStageInfoForOpenNextStage.has_value());
}

TEST_F(GameManagerTest, RetryKeepsTheBoostersAndHandsTheStageToTheRetryRecord) {
    GameDataManager::Ins().G_IntoPlayScene->isTimeAddItemActive = true;
    StartPlay();
    int mainLoads = 0;
    // Counts through an engine hook, because the manager and its own counter are gone once the
    // scene has changed.
    GetEngine().AddSceneLoadedHook(
        [&mainLoads](const std::string& name) { mainLoads += name == "MainScene"; });
    manager->StartRoutine(manager->ClickRetryButton(nullptr));
    // A second retry in the same frame must not load the main scene twice.
    manager->StartRoutine(manager->ClickRetryButton(nullptr));
    StepFrames(3);
    // The scene is gone now: only the records and the load count are left to read.
    manager = nullptr;
    const auto& retry = GameDataManager::Ins().G_IntoRetry;
    ASSERT_TRUE(retry);
    ASSERT_TRUE(retry->RefStageInfoForOpenNextStage.has_value());
    EXPECT_EQ(retry->RefStageInfoForOpenNextStage->_stage_id(), kStage);
    EXPECT_EQ(GameDataManager::Ins().G_IntoMainScene->OpenMainScneStage, OPEN_MAIN_SCENE_STAGE::NORMAL);
    EXPECT_TRUE(GameDataManager::Ins().G_IntoPlayScene->isTimeAddItemActive);
    StepFrames(3);
    EXPECT_EQ(mainLoads, 1);
}

TEST_F(GameManagerTest, RetryInWorldRankPlayOpensTheWeeklyStageAndLeavesTheRetryRecord) {
    SelectStage(kWorldRankStage);
    StartPlay();
    // Emptied first, so that a record found afterwards could only come from this retry. World rank
    // play must write none.
    GameDataManager::Ins().G_IntoRetry.reset();
    manager->StartRoutine(manager->ClickRetryButton(nullptr));
    StepFrames(3);
    EXPECT_EQ(GameDataManager::Ins().G_IntoMainScene->OpenMainScneStage,
              OPEN_MAIN_SCENE_STAGE::WEEKLY_RANK_STAGE);
    EXPECT_FALSE(GameDataManager::Ins().G_IntoRetry);
}

TEST_F(GameManagerTest, MusicToggleFlipsItsKnobAndLabels) {
    StartPlay();
    manager->BMGOnOff();
    EXPECT_FALSE(manager->bgmOnOff);
    // The knob sits at x = -44 when the music is off.
    EXPECT_EQ(At("UI Root/AnchorCenter/Pause/Panel/BGMButton/togleButton")->LocalPosition().x, -44);
    EXPECT_FALSE(At("UI Root/AnchorCenter/Pause/Panel/BGMButton/togleButton/label_on")->ActiveSelf());
    // Toggled twice, so the shared SoundManager ends with its effects on.
    manager->SoundOnOff();
    EXPECT_FALSE(SoundManager::Instance().effectOnOff);
    manager->SoundOnOff();
    EXPECT_TRUE(SoundManager::Instance().effectOnOff);
}

}  // namespace
}  // namespace volix::test
