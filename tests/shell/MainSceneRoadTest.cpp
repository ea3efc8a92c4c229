/*
 * Drives the main scene from login to finished start-up against the in-process server and checks
 * what the player then finds: the window stack, popups, stamp flags, counters and the notice page.
 * A typical test makes a player, edits the save with SQL, logs in again so that memory matches the
 * save, sets preferences or a retry, and only then enters the scene, because the start-up acts on
 * what it finds at that moment. Table-driven cases cover the start-up's choices, while single
 * tests press buttons and Back afterwards. Results are read both from the save and from the game's
 * memory, since a change has to reach the two of them. Tests that replace entries of the shared
 * panel table put the old ones back in their teardown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/DisplayCtr.h"
#include "shell/MainSceneFixture.h"
#include "title/StartSceneManager.h"
#include "ui/Controls.h"
#include "ui/Label.h"

namespace volix {
namespace {

using E = EVENT_TYPE;
using M = OPEN_MAIN_SCENE_STAGE;

class MainSceneRoadTest : public test::MainSceneTest {
protected:
    // Gives a placeholder instead of failing when nothing is shown, so it can be used in a
    // comparison or a failure message without a null check.
    std::string PopupName() {
        engine::GameObject* popup = Popup();
        return popup != nullptr ? popup->Name() : "<none>";
    }
    // Reads the label at a fixed path inside the popup. A popup without that label also gives "<no
    // popup>", so this answer alone does not prove that the screen is clear.
    std::string PopupText() {
        engine::GameObject* popup = Popup();
        engine::GameObject* label = popup != nullptr ? popup->Find("Background/Label") : nullptr;
        return label != nullptr && label->Get<ui::Label>() ? label->Get<ui::Label>()->Text() : "<no popup>";
    }
    // Goes to the save file and not to the loaded stage list, so it shows what was really written.
    // The flag comes back as text, and a stage without a row gives an empty string.
    std::string Stamp(int stageId) {
        return Query("SELECT isClear FROM p_stage_info WHERE stage_id = " + std::to_string(stageId));
    }
    // The button is named by its path below the popup's root. A failed assertion here leaves only
    // this helper and the calling test runs on. The second stepped at the end gives the popup time
    // to close and a waiting one time to appear.
    void PressPopup(const char* button) {
        ASSERT_NE(Popup(), nullptr) << button;
        ASSERT_TRUE(Click(Popup()->Path() + "/" + button)) << button;
        StepSeconds(1.0);
    }
};

// One load of the main scene for a returning player, by the intent it was loaded with.
struct IntentCase {
    // Becomes the last part of the generated test's name, so it must be unique in its table and
    // hold only letters, digits and underscores.
    const char* name;
    int newest;                // the player's newest stage row; the rows before it are cleared
    std::vector<int> stamped;  // rows whose stamp was given
    M mode;
    int next;              // the stage of OPEN_NEXT_STAGE, or 0
    // Travels apart from the intent, through G_IntoRetry, so such a case keeps mode NORMAL and
    // next 0.
    int retried;           // the retried stage, or 0
    std::vector<E> stack;  // after the start-up (a popup shown is on it)
    bool readyScreen;      // the ready screen is open
    bool worldRank;        // the world-rank window is open
    int stampedNow;        // the stage whose stamp the start-up gave (0: none)
};

class IntentTest : public MainSceneRoadTest, public ::testing::WithParamInterface<IntentCase> {};

// The save is seeded before the login that reads it, and the retry is set before the scene loads.
// Ref needs the reference data that NewPlayer fetched, so neither it nor SeedStages can come
// earlier.
TEST_P(IntentTest, OneLoadOpensWhatTheIntentAsks) {
    const IntentCase& c = GetParam();
    NewPlayer();
    SeedStages(c.newest, c.stamped);
    Relogin();
    // EnterMain fills G_IntoMainScene only, so a retry has to be handed over here, ahead of the
    // load.
    if (c.retried != 0)
        GameDataManager::Ins().G_IntoRetry = std::make_shared<g_IntoMainScene>(M::NORMAL, Ref(c.retried));
    EnterMain(c.mode, c.next);

    // Taken as soon as the start-up reports its end, so the expected stack must already be
    // complete without the extra second below.
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_EQ(IsActive("UI Root/ReadyToPlay"), c.readyScreen);
    EXPECT_EQ(IsActive("UI Root/WorldRankPlay"), c.worldRank);
    StepSeconds(1.0);  // a country-clear stamp comes 0.32 s later
    if (c.stampedNow != 0) {
        EXPECT_EQ(PopupName(), "PF_GetStempPopup");
        EXPECT_EQ(Stamp(c.stampedNow), "1") << "written once the popup showed";
        // The flag lives in two places, the save checked above and the list loaded at login; this
        // loop looks at the second.
        for (const p_stage_info& row : *GameDataManager::Ins().PlayerStageInfoList)
            if (row._stage_id() == c.stampedNow) EXPECT_EQ(row._isClear(), 1) << "and in memory";
    } else {
        // Asked after the extra second, so that a stamp popup arriving late would be caught as
        // well.
        EXPECT_EQ(Popup(), nullptr) << PopupName();
    }
    EXPECT_FALSE(GameSceneManager::Ins().isLoading);
    // The expected text is built from the number of stage rows in memory, which are the rows
    // SeedStages wrote, so the cases need not spell out a label.
    EXPECT_EQ(LabelText("UI Root/WorldMap/ScrollView/Map/Display/LatestButton/Label"),
              DisplayCtr::LatestPlayText(GameDataManager::Ins().PlayerStageInfoList->size()));
}

// Pairs of cases differ in one point. With newest stage 200110301, stage 200110210 is cleared:
// unstamped it brings the popup, stamped it brings nothing. With newest stage 200110201 and no
// stamps, a NORMAL load gives none, but OPEN_NEXT_STAGE gives the stamp of 200110110 and leaves
// the ready screen closed. The next stage in the same city opens the whole chain of four entries
// down to the ready screen, and so does a retry.
const IntentCase kIntents[] = {
    {"NormalAfterAnUnstampedLandmark",
     200110301,
     {200110110},
     M::NORMAL,
     0,
     0,
     {E::POPUP_MAN_OPEN},
     false,
     false,
     200110210},
    {"NormalAfterAStampedLandmark", 200110301, {200110110, 200110210}, M::NORMAL, 0, 0, {}, false, false, 0},
    {"NormalAfterTheFirstCitysLandmarkGivesNone", 200110201, {}, M::NORMAL, 0, 0, {}, false, false, 0},
    {"NextStageInTheSameCity",
     200110103,
     {},
     M::OPEN_NEXT_STAGE,
     200110103,
     0,
     {E::OPEN_COUNTRY_SELECT, E::SELECT_COUNTRY, E::SELECT_CITY, E::OPEN_READY_TO_PLAY},
     true,
     false,
     0},
    {"NextStageOfANewCityGivesTheStampOnly",
     200110201,
     {},
     M::OPEN_NEXT_STAGE,
     200110201,
     0,
     {E::POPUP_MAN_OPEN},
     false,
     false,
     200110110},
    {"WeeklyRank", 200110105, {}, M::WEEKLY_RANK_STAGE, 0, 0, {E::WORLDRANK_PLAY_OPEN}, false, true, 0},
    {"RetryOfAClearedFirstStageGivesNoStamp",
     200110202,
     {200110110},
     M::NORMAL,
     0,
     200110201,
     {E::OPEN_COUNTRY_SELECT, E::SELECT_COUNTRY, E::SELECT_CITY, E::OPEN_READY_TO_PLAY},
     true,
     false,
     0},
};

INSTANTIATE_TEST_SUITE_P(Intents, IntentTest, ::testing::ValuesIn(kIntents),
                         [](const auto& info) { return std::string(info.param.name); });

// The retry opens four stack entries, ending in OPEN_READY_TO_PLAY. Each Back should take off just
// the last one, so three presses leave the country list alone.
TEST_F(MainSceneRoadTest, EscapeWalksARetriedStageBackToTheCountryList) {
    NewPlayer();
    SeedStages(200110202, {200110110});
    Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");  // past the tutorials
    Relogin();
    GameDataManager::Ins().G_IntoRetry = std::make_shared<g_IntoMainScene>(M::NORMAL, Ref(200110201));
    EnterMain();
    const std::vector<std::vector<E>> walk = {
        {E::OPEN_COUNTRY_SELECT, E::SELECT_COUNTRY, E::SELECT_CITY},
        {E::OPEN_COUNTRY_SELECT, E::SELECT_COUNTRY},
        {E::OPEN_COUNTRY_SELECT},
    };
    // The half second lets one window finish closing before the stack is compared and Back is
    // pressed again.
    for (const std::vector<E>& expected : walk) {
        PressBack();
        StepSeconds(0.5);
        EXPECT_EQ(Stack(), expected);
    }
    // The stack alone is not enough: the windows on screen and the scene's state must agree with
    // the one entry left.
    EXPECT_FALSE(IsActive("UI Root/ReadyToPlay"));
    EXPECT_TRUE(IsActive("UI Root/CountrySelect"));
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::OPEN_COUNTRY_SELECT);
}

// The stamp for 200110210 is due at start-up, but a popup is already up. The flag must stay 0
// until the stamp has really been shown, or the player would lose it unseen.
TEST_F(MainSceneRoadTest, AStampRefusedUnderAnotherPopupIsGivenWhenThatOneCloses) {
    NewPlayer();
    SeedStages(200110301, {200110110});
    Relogin();
    // Shown before the scene loads, so it already holds the popup's place when the start-up tries
    // to give the stamp.
    ASSERT_TRUE(PopUpManager::Instance().displayPopupMessage("in the way", nullptr));
    EnterMain();
    StepSeconds(1.0);
    EXPECT_EQ(PopupText(), "in the way");
    EXPECT_EQ(Stamp(200110210), "0") << "no flag while the stamp was not shown";
    // Closing the message frees the place, and the stamp popup must follow without another load of
    // the scene.
    PressPopup("ConfirmButton");
    EXPECT_EQ(PopupName(), "PF_GetStempPopup");
    StepFrames(2);
    EXPECT_EQ(Stamp(200110210), "1");
}

// The daily reset of the free videos: due when no reset time is kept or the server's time has
// reached it.
struct AdsCase {
    const char* name;
    const char* stored;  // nullptr: no preference
    bool reset;
};

class InitAdsTest : public MainSceneRoadTest, public ::testing::WithParamInterface<AdsCase> {};

// The two counters start at 3 and 4, unlike each other and unlike 10, so a counter that was left
// alone or mixed up with the other shows in the result.
TEST_P(InitAdsTest, ResetsTheTenVideosWhenDue) {
    NewPlayer();
    Exec("UPDATE p_info SET ads = 3, carrier_ads = 4;");
    Relogin();
    engine::Preferences& prefs = GetEngine().GetPreferences();
    // Has to be in place before EnterMain, as the start-up decides on the reset. A null leaves the
    // preference absent, which is a case of its own.
    if (GetParam().stored != nullptr) prefs.SetString("initAdsTime", GetParam().stored);
    EnterMain();
    const p_info& player = *GameDataManager::Ins().PlayerInfo;
    if (GetParam().reset) {
        EXPECT_EQ(player._ads(), 10);
        EXPECT_EQ(player._carrier_ads(), 10);
        // Query returns the first column only, so both counters are joined into one text.
        EXPECT_EQ(Query("SELECT ads || '/' || carrier_ads FROM p_info"), "10/10");
        // The fixture's local time is 2026-01-01 09:00: the next reset is the coming midnight.
        EXPECT_EQ(prefs.GetString("initAdsTime"), "2026-01-02 00:00:00");
    } else {
        EXPECT_EQ(player._ads(), 3);
        EXPECT_EQ(player._carrier_ads(), 4);
        EXPECT_EQ(Query("SELECT ads || '/' || carrier_ads FROM p_info"), "3/4");
        // A case that expects no reset must carry a stored time, since a null could not be
        // compared with the string here.
        EXPECT_EQ(prefs.GetString("initAdsTime"), GetParam().stored);
    }
}

// "tomorrow" cannot be read as a time and counts as due, like a missing one. Only a readable time
// still ahead of the server's keeps the counters at 3 and 4.
INSTANTIATE_TEST_SUITE_P(Cases, InitAdsTest,
                         ::testing::Values(AdsCase{"NoneKept", nullptr, true},
                                           AdsCase{"Passed", "2000-01-01 00:00:00", true},
                                           AdsCase{"Unreadable", "tomorrow", true},
                                           AdsCase{"NotYet", "2999-01-01 00:00:00", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Who the start-up hands the new player to: the opening story on the very first run, else the
// tutorial director while tutorials up to 8 remain.
struct FirstRunCase {
    const char* name;
    int newest;         // the newest stage row (200110101: that row only)
    bool firstStamped;  // the first stage's flag is set (the story was started before)
    int tutorial;
    bool story;
    bool director;
};

// Replaces the two links with recorders, so the test sees who was called without a story or a
// tutorial really running.
class FirstRunTest : public MainSceneRoadTest, public ::testing::WithParamInterface<FirstRunCase> {
protected:
    // The member initializer copies the links before the body overwrites them through the
    // reference. The new functions hold this fixture's address, so they must not stay installed
    // after it is gone.
    FirstRunTest() : saved_(MainScenePanelTable::Installed().links) {
        MainSceneLinks& links = MainScenePanelTable::Installed().links;
        links.startTutorial = [this] { ++directorStarts; };
        links.startOpeningStory = [this](MainSceneManager&, const std::vector<r_dialogue>& rows) {
            storyRows.push_back(rows.size());
        };
    }
    void TearDown() override {
        MainScenePanelTable::Installed().links = saved_;
        MainSceneRoadTest::TearDown();
    }
    int directorStarts = 0;
    // One entry for each start of the story, holding the number of dialogue rows it was given.
    std::vector<std::size_t> storyRows;

private:
    MainSceneLinks saved_;
};

TEST_P(FirstRunTest, StartsTheStoryOrTheTutorial) {
    const FirstRunCase& c = GetParam();
    NewPlayer();
    SeedStages(c.newest, c.firstStamped ? std::vector<int>{200110101} : std::vector<int>{});
    Exec("UPDATE p_info SET tutorial = " + std::to_string(c.tutorial) + ";");
    Relogin();
    EnterMain();
    // The story should receive exactly the dialogue rows of middle class 101, so they are counted
    // here from the reference data; each match adds 1.
    std::size_t opening = 0;
    for (const r_dialogue& row : *GameDataManager::Ins().RefDialogueList)
        opening += row._middle_class() == 101;
    if (c.story) {
        ASSERT_EQ(storyRows.size(), 1u);
        EXPECT_EQ(storyRows[0], opening);
        // Without this, an empty reference list would let the comparison above pass as 0 equal to
        // 0.
        EXPECT_GT(opening, 0u);
        ASSERT_TRUE(Main()->hongkongStageInfo);
        // The save already says 1 at this point, as the last check of the test shows, while this
        // copy still holds 0.
        EXPECT_EQ(Main()->hongkongStageInfo->_isClear(), 0) << "the start-up's copy keeps the flag it found";
    } else {
        EXPECT_TRUE(storyRows.empty());
    }
    EXPECT_EQ(directorStarts, c.director ? 1 : 0);
    // Reads as (story or firstStamped) ? "1" : "0". The flag is set if it was seeded or if this
    // start-up began the story; the tutorial director alone does not set it.
    EXPECT_EQ(Stamp(200110101), c.story || c.firstStamped ? "1" : "0");
}

// Only an unstamped first stage as the newest row brings the story. With the stamp already there,
// tutorial 0 goes to the director, as does 5 on a later stage, while 9 is past the limit and
// starts neither.
INSTANTIATE_TEST_SUITE_P(Cases, FirstRunTest,
                         ::testing::Values(FirstRunCase{"VeryFirstRun", 200110101, false, 0, true, false},
                                           FirstRunCase{"StoryLeftBefore", 200110101, true, 0, false, true},
                                           FirstRunCase{"LaterStart", 200110103, false, 5, false, true},
                                           FirstRunCase{"TutorialsDone", 200110103, false, 9, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The community notice board opens by itself once per launch, on the bare map, for a player past
// the first lessons who has not hidden it for the day.
struct NoticeCase {
    const char* name;
    bool firstStamped;
    int tutorial;
    int hidden;  // "isHideWebView"
    int shown;   // "isShowWebView"
    M mode;
    int next;
    bool opens;
};

class NoticeTest : public MainSceneRoadTest, public ::testing::WithParamInterface<NoticeCase> {};

// Both preferences are written before EnterMain because the board is decided during the start-up.
// The fake web view records each opening, so an empty list means that no page was asked for.
TEST_P(NoticeTest, OpensOnlyWhenEveryRuleHolds) {
    const NoticeCase& c = GetParam();
    NewPlayer();
    SeedStages(200110104, c.firstStamped ? std::vector<int>{200110101} : std::vector<int>{});
    Exec("UPDATE p_info SET tutorial = " + std::to_string(c.tutorial) + ";");
    Relogin();
    GetEngine().GetPreferences().SetInt("isHideWebView", c.hidden);
    GetEngine().GetPreferences().SetInt("isShowWebView", c.shown);
    EnterMain(c.mode, c.next);
    EXPECT_EQ(fakes.webView.openings.size(), c.opens ? 1u : 0u);
    // The path is appended directly, so the server's base address has to end with a slash.
    if (c.opens) EXPECT_EQ(fakes.webView.openings[0]->url, server.Server().BaseUrl() + "board/notice");
}

// Every case after "Due" changes one condition of it, so a failing name points at the rule that
// broke. Tutorial 3 opens the board and 2 does not, which fixes the boundary.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeTest,
    ::testing::Values(NoticeCase{"Due", true, 3, 0, 0, M::NORMAL, 0, true},
                      NoticeCase{"FirstStageUnstamped", false, 3, 0, 0, M::NORMAL, 0, false},
                      NoticeCase{"EarlyLessons", true, 2, 0, 0, M::NORMAL, 0, false},
                      NoticeCase{"HiddenForTheDay", true, 3, 1, 0, M::NORMAL, 0, false},
                      NoticeCase{"AlreadyShown", true, 3, 0, 1, M::NORMAL, 0, false},
                      NoticeCase{"NextStage", true, 3, 0, 0, M::OPEN_NEXT_STAGE, 200110104, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A window controller that hides its window after its first set-up, or never does.
class SetUpOnce : public engine::Component {
public:
    // Must be changed right after the component is added, before its first update.
    bool hides = true;
    // Counts updates. A window that hides itself in the first one should stay at 1, because no
    // further update is expected while it is inactive.
    int setUps = 0;
    void OnUpdate() override {
        ++setUps;
        if (hides) GetGameObject().SetActive(false);
    }
};
// Does nothing on Init, so the SetUpOnce component alone decides when the window's first set-up
// ends.
struct FakeMailBox final : MailBoxPanel {
    void Init() override {}
};
struct FakeCharacters final : CharacterInfoPanel {
    void Init() override {}
};

// Keeps a copy of the whole panel table, not just its links, because the test wires new
// controllers into it.
class AwakeTest : public MainSceneRoadTest {
protected:
    AwakeTest() : saved_(MainScenePanelTable::Installed()) {}
    // The table is put back before the base class tears down, so the fake panels do not reach the
    // next test.
    void TearDown() override {
        MainScenePanelTable::Installed() = saved_;
        MainSceneRoadTest::TearDown();
    }

private:
    MainScenePanelTable saved_;
};

// Two windows are wired: the mailbox hides after one update, the character window never does. The
// start-up must wait for the second only up to its limit, then hide it and go on.
TEST_F(AwakeTest, StartUpWaitsForTheWiredWindowsFirstSetUpAtMost120Frames) {
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    table.Wire<MailBoxPanel>([](engine::GameObject& window) {
        window.Add<SetUpOnce>();
        return std::make_unique<FakeMailBox>();
    });
    table.Wire<CharacterInfoPanel>([](engine::GameObject& window) {
        window.Add<SetUpOnce>().hides = false;
        return std::make_unique<FakeCharacters>();
    });
    NewPlayer();
    // Loads the scene by hand instead of through EnterMain, because the frames of the wait have to
    // be counted.
    GameDataManager::Ins().G_IntoMainScene = std::make_shared<g_IntoMainScene>();
    LoadScene("MainScene");
    int frames = 0;
    // The condition counts its own calls, which serve as the frame count.
    ASSERT_TRUE(Until([&] {
        ++frames;
        return Main() != nullptr && Main()->IsStartUpDone();
    }));
    EXPECT_GE(frames, MainSceneManager::kAwakeFrameLimit) << "the character window never ended its set-up";
    // The 200 on top leaves room for the rest of the start-up. With a limit of 120, the count must
    // lie from 120 to 319.
    EXPECT_LT(frames, MainSceneManager::kAwakeFrameLimit + 200);
    EXPECT_EQ(At("UI Root/MailBox")->Get<SetUpOnce>()->setUps, 1);
    EXPECT_FALSE(IsActive("UI Root/MailBox"));
    EXPECT_FALSE(IsActive("UI Root/CharacterInfo")) << "hidden once the wait gave up";
    EXPECT_FALSE(IsActive("UI Root/CitySelect")) << "a window with no controller is not opened";
}

// Presses the same button twice with only the tutorial number changed: at 2 it is refused with a
// message, at 3 it opens the mailbox.
TEST_F(MainSceneRoadTest, TheMailboxOpensOnceTheFifthStageIsClearedAfterTheDrawLesson) {
    NewPlayer();
    SeedStages(200110106);
    // The draw lesson done by its server report only: it does not start again.
    Exec("UPDATE p_info SET tutorial = 2, is_first_gacha = 1;");
    Relogin();
    EnterMain();
    ASSERT_TRUE(Click("UI Root/TopInfo/Widget/MailBoxButton"));
    StepSeconds(0.5);
    EXPECT_EQ(PopupText(), Message::Ins().GACHA_NOT_AVAILABLE);
    PressPopup("ConfirmButton");
    // The refused press must leave nothing on the stack, or the wait after the second press would
    // end at once on the old entry.
    EXPECT_TRUE(Stack().empty());

    // Changes the player in memory only. No login follows, so the button has to go by the loaded
    // value.
    GameDataManager::Ins().PlayerInfo->_tutorial(3);
    ASSERT_TRUE(Click("UI Root/TopInfo/Widget/MailBoxButton"));
    ASSERT_TRUE(Until([&] { return !Stack().empty(); }));
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_MAILBOX});
    EXPECT_TRUE(IsActive("UI Root/MailBox"));
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::OPEN_MAILBOX);
    PressBack();
    StepSeconds(0.5);
    EXPECT_TRUE(Stack().empty());
    EXPECT_FALSE(IsActive("UI Root/MailBox"));
}

TEST_F(MainSceneRoadTest, TheTopBarsGemIconOpensTheStore) {
    NewPlayer();
    SeedStages(200110103);
    Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");  // past the tutorials
    Relogin();
    EnterMain();
    ASSERT_TRUE(Click("UI Root/TopInfo/Info/GemInfo/Icon"));
    // Waits for the stack instead of a fixed time, as the window need not open in the frame of the
    // click.
    ASSERT_TRUE(Until([&] { return !Stack().empty(); }));
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_STORE});
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::OPEN_STORE);
    PressBack();
    EXPECT_TRUE(Until([&] { return Stack().empty(); }));
}

// Both open the character screen through the same handler, which has the server confirm the
// mark; the save (the local server's record) and the badge follow its reply.
TEST_F(MainSceneRoadTest, TheAvatarAndTheMenuButtonEachConfirmTheCharacterMark) {
    NewPlayer();
    SeedStages(200110103);
    Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");  // past the tutorials
    const std::string badge = "UI Root/BottomMenu/Menu/Grid/CharacterButton/New";
    // Each pass sets the mark in the save again, logs in and reloads the scene, so the second
    // button does not profit from the first one's confirmation.
    for (const char* button : {"UI Root/WorldMap/ScrollView/Map/MyCharacter/Sprite",
                               "UI Root/BottomMenu/Menu/Grid/CharacterButton"}) {
        SCOPED_TRACE(button);
        // Set before the login: a reply still in flight in the main scene would write the save's
        // row back over a change made meanwhile.
        Exec(
            "DELETE FROM p_newcheck; INSERT INTO p_newcheck (player_uid, character_new, mail_new, "
            "mission_new, event_mission_new, planner_new) VALUES (" +
            std::to_string(Uid()) + ", 1, 0, 0, 0, 0);");
        Relogin();
        EnterMain();
        // The badge must be seen lit first; otherwise finding it dark later would prove nothing.
        EXPECT_TRUE(Until([&] { return IsActive(badge); }));
        ASSERT_TRUE(Click(button));
        ASSERT_TRUE(Until([&] { return !Stack().empty(); }));
        EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_CHARACTER_INFO});
        // The save changes only with the server's reply, so it is polled rather than read once
        // after the click.
        EXPECT_TRUE(Until([&] { return Query("SELECT character_new FROM p_newcheck") == "0"; }));
        EXPECT_TRUE(Until([&] { return !IsActive(badge); }));
        EXPECT_EQ(GameDataManager::Ins().PlayerNewCheck->_character_new(), 0);
    }
}

TEST_F(MainSceneRoadTest, TheTopBarsProductionButtonOpensTheProductionPopup) {
    NewPlayer();
    SeedStages(200110103);
    Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");  // past the tutorials
    Relogin();
    // Empties the log so that the check after EnterMain covers only messages from this load.
    engine::ClearLogHistory();
    EnterMain();
    EXPECT_FALSE(engine::LogContains("lacks \"TopInfo/ProduceTimer\""));
    ASSERT_TRUE(Click("UI Root/TopInfo/ProduceTimer"));
    ASSERT_TRUE(Until([&] { return !Stack().empty(); }));
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_PRODUCE_TIMER});
    EXPECT_TRUE(IsActive("UI Root/ProduceTimer"));
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::OPEN_PRODUCE_TIMER);
    PressBack();
    // Waits for the stack entry and the window together, since either may go first.
    EXPECT_TRUE(Until([&] { return Stack().empty() && !IsActive("UI Root/ProduceTimer"); }));
}

// A new device from the title's first screen into the main scene.
TEST_F(MainSceneRoadTest, ANewDevicesTitleRoadEndsInTheStoryWhereEscapeAsksNothing) {
    constexpr const char* kTerms = "UI Root/AnchorCenter/TermsPanel";
    constexpr const char* kInput = "UI Root/AnchorCenter/InputPanel";
    // Starts at the title without NewPlayer or any seeding, so the account and the save come from
    // the screens themselves.
    LoadScene("StartScene");
    ASSERT_TRUE(Until([&] { return IsActive(kTerms); }));
    ASSERT_TRUE(Click(std::string(kTerms) + "/Popup/ConfirmButton"));
    ASSERT_TRUE(Until([&] { return IsActive(kInput); }));
    At(std::string(kInput) + "/InputPopup/Input")->Get<ui::InputField>()->SetValue("Wayfarer");
    ASSERT_TRUE(Click(std::string(kInput) + "/ConfirmButton"));
    // The scene's manager appearing is the sign that the title has handed over.
    ASSERT_TRUE(Until([&] { return Main() != nullptr; }));

    // The overlay is up from the first step of the start-up to its last.
    bool coveredThroughout = true;
    // Looks at the overlay on each check while the start-up runs. The manager is tested for null
    // first, and once the start-up is done the overlay may be gone without counting against it.
    ASSERT_TRUE(Until([&] {
        if (Main() == nullptr) return false;
        if (!Main()->IsStartUpDone() && !GameSceneManager::Ins().isLoading) coveredThroughout = false;
        return Main()->IsStartUpDone();
    }));
    EXPECT_TRUE(coveredThroughout);
    EXPECT_FALSE(GameSceneManager::Ins().isLoading);
    EXPECT_EQ(Query("SELECT isClear FROM p_stage_info WHERE stage_id = 200110101"), "1");
    EXPECT_TRUE(fakes.webView.openings.empty()) << "no notice board on the first run";
    EXPECT_TRUE(Stack().empty());

    // Escape during the story asks nothing: no quit question waits beneath the story to show over
    // the map walk that follows it.
    const engine::Handle<engine::GameObject> story(GetEngine().FindObject("PF_Dialogue"));
    // The handle turns false when the story object is destroyed, and the loop below relies on this
    // to notice the end.
    ASSERT_TRUE(story) << "the opening story plays";
    PressBack();
    StepSeconds(1.0);
    EXPECT_EQ(Popup(), nullptr) << PopupText();
    // Read on until the skip shows (the narration hides it), then skip.
    for (int i = 0; i < 30 && story; ++i) {
        // Looked up anew in each round, because the button may be hidden at first and show later.
        // Until it is active, the press goes to Next; the 30 rounds keep a story that does not end
        // from hanging the test.
        engine::GameObject* skip = story->Find("SkipAnchor/Skip");
        Click(skip != nullptr && skip->ActiveInHierarchy() ? skip->Path() : story->Path() + "/Next");
        StepSeconds(1.0);
    }
    ASSERT_FALSE(story) << "the skip ends the story";
    ASSERT_TRUE(Until([&] { return GetEngine().FindObject("UI Root/PF_Tutorial_0") != nullptr; }))
        << "the map walk starts";
    // Gives a delayed popup time to appear, so that a quit question held back by the story would
    // be seen here.
    StepSeconds(1.0);
    EXPECT_EQ(Popup(), nullptr) << PopupText();
    EXPECT_FALSE(GetEngine().QuitRequested());
}

}  // namespace
}  // namespace volix
