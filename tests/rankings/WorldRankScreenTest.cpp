/*
 * Tests the world-rank window by itself in a small scene, with a local server working on the same
 * save folder as the client. The fixture's constructor writes the save and registers the scenes,
 * Start loads the player and the scene, and Open runs the window's Init and waits for it to fill.
 * Anything a test wants the client to find at load, such as spent plays, changed gold or another
 * date, therefore has to be set before Start. Taps and drags then drive the window, and results
 * are read from labels, the window's own fields, the save or the server. Entering play is only
 * counted, through playSceneLoads.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "RankingsTestSupport.h"
#include "core/Define.h"
#include "core/LocalDatabase.h"
#include "core/Message.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "rankings/RankingsLinks.h"
#include "rankings/WorldRankPlayCtr.h"
#include "rankings/WorldRankingItemCtr.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Atlas.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"

namespace volix::test {
namespace {

// Gives the window its atlases and prefabs straight from the ui libraries.
class TestRankingsLinks final : public RankingsLinks {
public:
    // The argument is ignored, so every character shares one atlas, whereas TileAtlas builds the
    // name from its number: 3 gives "Tile_3".
    const ui::Atlas* CharacterAtlas(int) override { return ui::AtlasLibrary::Get("Character").get(); }
    const ui::Atlas* CurrencyAtlas() override { return ui::AtlasLibrary::Get("Currency").get(); }
    const ui::Atlas* TileAtlas(int c) override {
        return ui::AtlasLibrary::Get("Tile_" + std::to_string(c)).get();
    }
    std::shared_ptr<const ui::Prefab> Template(std::string_view name) override {
        // One requested name differs from the prefab it loads, PF_TargetTile becoming
        // PF_TileTarget; the others pass through unchanged.
        return ui::Prefab::Load(name == "PF_TargetTile" ? std::string_view("PF_TileTarget") : name);
    }
};

// The uid of the only player in the save. The INSERT in the constructor spells out 21 and a label
// check expects "player21", so the three change together.
constexpr int kA = 21;
constexpr const char* kRoot = "UI Root/WorldRankPlay/";

// The world-rank window as the main scene has it, the player's save in the data folder and the
// local server answering from it on a clock the test sets.
class WorldRankScreenTest : public SceneTest {
protected:
    // The members, the server among them, are already built when this body runs, whatever their
    // place in the class. The save is written before the client is connected and before any scene
    // can load.
    WorldRankScreenTest() {
        SaveFolder::MakeSave(Save(), SaveFolder::Player(kA, 3000));
        SaveFolder::Exec(
            Save(),
            "INSERT INTO p_character_info(player_uid, character_id, character_level, character_grade, "
            "is_select) VALUES(21, 1111001, 3, 2, 1)");
        ConnectClient(server);
        RankingsLinks::Install(links);
        // The callback runs on each LoadScene and points screen at the new window. A pointer to
        // the window kept from before a reload must not be used afterwards.
        GetEngine().RegisterScene("WorldRankTest", [this](engine::Engine& e) {
            engine::GameObject& root = e.CreateObject("UI Root");
            root.Add<ui::UIRoot>();
            engine::GameObject* window = ui::Instantiate("WorldRankPlay", &root);
            ASSERT_NE(window, nullptr);
            window->SetName("WorldRankPlay");
            screen = &window->Add<WorldRankPlayCtr>();
        });
        // An empty PlayScene that counts its loads shows that play was entered, and how often,
        // without building a board.
        GetEngine().RegisterScene("PlayScene", [this](engine::Engine&) { ++playSceneLoads; });
        // The week's board holds only this player.
        SetRivals(server, 0);
    }
    // Install is static, so the links would otherwise stay in place for the next test.
    ~WorldRankScreenTest() override { RankingsLinks::Install(nullptr); }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }
    std::string SaveValue(const std::string& sql) const { return SaveFolder::Scalar(Save(), sql); }

    // Rereads the player from the save on each call. That is how a test can change the save and
    // call this again to act as a later visit.
    void Start() {
        LoadReferenceAndPlayer(GetEngine(), Save());
        LoadScene("WorldRankTest");
        StepFrames(3);
    }

    // Opens the screen and waits for it to fill.
    void Open() {
        // The results of the waits are not checked here, so a window that never fills shows up in
        // the caller's own expectations.
        screen->Init();
        StepFramesUntil(GetEngine(), [&] { return !screen->IsLoading(); });
        // The availability check answers beside the load.
        StepFramesUntil(GetEngine(), [&] { return IsActive(std::string(kRoot) + "PlayerRank/ReadyButton"); });
        StepFrames(5);
    }
    void Tap(const std::string& path, int frames = 40) {
        ASSERT_TRUE(Click(std::string(kRoot) + path)) << path;
        StepFrames(frames);
    }
    // Goes directly to the server, past the client. The save can change by it, but what the client
    // holds in memory does not until it loads again.
    nlohmann::json Post(const std::string& page, const std::map<std::string, std::string>& fields) {
        const auto reply = server.Post(page, fields, FreshSendTime(10));
        EXPECT_EQ(reply.status, 200);
        return nlohmann::json::parse(reply.plain.text);
    }
    // One play of the week taken and cleared on the server with `score`.
    void PlayAndClear(int score) {
        // The play is taken before it is finished, so each call also uses up one of the week's
        // plays: 5 left becomes 4.
        Post("WorldRank/PlayWorldRank", {{"player_uid", std::to_string(kA)}});
        Post("WorldRank/RankPlayFinish", {{"player_uid", std::to_string(kA)},
                                          {"clear_time", "30"},
                                          {"stage_id", "200900101"},
                                          {"clear_score", std::to_string(score)}});
    }
    // Asks the server and not the label, so it also shows plays the window has not drawn. The
    // number goes below zero once paid plays are taken.
    int PlaysLeft() {
        return Post("WorldRank/GetWorldRanking",
                    {{"player_uid", std::to_string(kA)}})["p_worldrank_info"][0]["playable_count"];
    }
    void FailNext(const std::string& page, int times) {
        // The switches are read, changed and set back as a whole, so a failure or delay set
        // earlier for another page is kept.
        auto s = server.Server().Switches();
        s.failNext[page] = times;
        server.Server().SetSwitches(s);
    }
    void Delay(const std::string& page, int ms) {
        auto s = server.Server().Switches();
        s.delayNextMs[page] = ms;
        server.Server().SetSwitches(s);
    }
    static std::string List() { return std::string(kRoot) + "ScrollView"; }
    ui::ScrollView* ListView() { return SceneTest::At(List())->Get<ui::ScrollView>(); }
    // A drag past the end of the list, then the wait for its page to end: `rows` made in all.
    bool DragForPage(std::size_t rows) {
        // The first wait uses >= so that it also ends if too many rows arrive. The 40 frames at
        // the end give an unwanted further page time to show, and the exact comparison then turns
        // it into a failure. With 10 rows shown, DragForPage(20) passes on exactly 20.
        if (!Drag(List(), {0, -1600}, 16)) return false;
        StepFramesUntil(GetEngine(), [&] { return screen->rankingItemList.size() >= rows; });
        StepFramesUntil(GetEngine(), [&] { return ListView()->IsEnabled(); });
        StepFrames(40);
        return screen->rankingItemList.size() == rows && ListView()->IsEnabled();
    }
    bool PopupShown() { return PopUpManager::Instance().GetPopupObject() != nullptr; }
    std::string PopupText() {
        return LabelText(PopUpManager::Instance().GetPopupObject(), "Background/Label");
    }
    void PopupYes() {
        // Guards the dereference on the next line, because there may be no popup object.
        ASSERT_TRUE(PopupShown());
        ASSERT_TRUE(Click(PopUpManager::Instance().GetPopupObject()->Path() + "/YesButton"));
        StepFrames(40);
    }

    std::shared_ptr<TestRankingsLinks> links = std::make_shared<TestRankingsLinks>();
    WorldRankPlayCtr* screen = nullptr;
    int playSceneLoads = 0;
    // The server's time unless a test calls At: the Monday on which the first tested week begins.
    DateTime now{2026, 12, 28, 10, 0, 0};
    std::mutex clock;
    // Takes effect the next time the server asks for the time, so a test can move the date between
    // two taps.
    void At(DateTime t) {
        std::lock_guard lock(clock);
        now = t;
    }
    // Declared after now and clock because its callback reads both: members are destroyed in
    // reverse order, so the server goes first. The lock keeps a reading of the time from meeting a
    // change made by At.
    LocalServerFixture server{[this](localserver::ServerOptions& o) {
        o.now = [this] {
            std::lock_guard lock(clock);
            return now;
        };
        // Client and server share this folder, which lets a test check the server's effect by
        // reading the save.
        o.savesDir = DataDir();
    }};
};

TEST_F(WorldRankScreenTest, TheFirstPlayOfTheWeekAsksThenStartsTheWeeksStage) {
    Start();
    Open();
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayerRank/ReadyButton/PlayableCount/Count"), "[fff000]5[-]/5");
    EXPECT_TRUE(IsActive(std::string(kRoot) + "PlayerRank/ReadyButton"));
    EXPECT_FALSE(IsActive(std::string(kRoot) + "PlayerRank/NotOpenLabel"));
    // The week runs from Monday 28 December to Sunday 3 January.
    EXPECT_EQ(LabelText(std::string(kRoot) + "BlackPanel2/TimeSchedule"), "기간: 12월 28일~01월 03일");
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayerRank/PlayerRank/RankLabel"), "-");
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayerRank/PlayerRank/RightInfo/Name"), "player21");
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayInfoPanel/UpPanel/Time/TimePanel/Label"), "00:02:30");
    // Ten row objects are made even though nobody has a score yet. Rows without an entry are
    // inactive, as the test of the board after a clear shows.
    EXPECT_EQ(screen->rankingItemList.size(), 10u);

    Tap("PlayerRank/ReadyButton");
    EXPECT_TRUE(IsActive(std::string(kRoot) + "PlayInfoPanel"));
    Tap("PlayInfoPanel/UpPanel/StartButton");
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), Message::Ins().WORLDRANK_FIRSTPLAY);
    PopupYes();
    StepFramesUntil(GetEngine(), [&] { return playSceneLoads > 0; });
    EXPECT_EQ(playSceneLoads, 1);
    EXPECT_EQ(PlaysLeft(), 4);
    const auto& handed = GameDataManager::Ins().G_IntoPlayScene;
    // The chosen stage reaches the play scene through G_IntoPlayScene, so the row has to be there
    // by the time that scene loads.
    ASSERT_TRUE(handed->GetSelectStageInfo());
    EXPECT_EQ(handed->GetSelectStageInfo()->_stage_id(), 200900101);
    EXPECT_GE(handed->GetSelectStageInfo()->_mission_type(), 1) << "the minimap's mission goes with the row";
}

TEST_F(WorldRankScreenTest, ASecondStartTapDuringThePlayRequestBuysNothingMore) {
    // Uses up the week's first play, so that the first-play question does not come between the two
    // taps.
    Post("WorldRank/PlayWorldRank", {{"player_uid", std::to_string(kA)}});
    Start();
    Open();
    Tap("PlayerRank/ReadyButton");
    // Click is used in place of Tap, whose 40 frames could let the request finish before the
    // second tap.
    ASSERT_TRUE(Click(std::string(kRoot) + "PlayInfoPanel/UpPanel/StartButton"));
    StepFrames(2);
    ASSERT_TRUE(Click(std::string(kRoot) + "PlayInfoPanel/UpPanel/StartButton"));
    StepFramesUntil(GetEngine(), [&] { return playSceneLoads > 0; });
    // The extra frames give a second purchase time to reach the server. With one play taken
    // beforehand and one here, 5 becomes 3; a double purchase would leave 2.
    StepFrames(30);
    EXPECT_EQ(PlaysLeft(), 3) << "one play for the two taps";
}

TEST_F(WorldRankScreenTest, PaidPlaysTakeGoldAndAShortfallOffersTheStore) {
    // Spends the five free plays, so the next one costs 500 and takes the gold from 3000 to 2500.
    for (int i = 0; i < 5; ++i) Post("WorldRank/PlayWorldRank", {{"player_uid", std::to_string(kA)}});
    Start();
    Open();
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayerRank/ReadyButton/PlayableCount/Count"), "[ff0000]0[-]/5");
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayInfoPanel/UpPanel/StartButton/Lack/Price"), "500");
    EXPECT_TRUE(IsActive(std::string(kRoot) + "PlayerRank/ReadyButton/NeedGold"));
    Tap("PlayerRank/ReadyButton");
    Tap("PlayInfoPanel/UpPanel/StartButton");
    StepFramesUntil(GetEngine(), [&] { return playSceneLoads > 0; });
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 2500);
    EXPECT_EQ(SaveValue("SELECT gold FROM p_info"), "2500");

    // Back in the scene with too little gold for the next play.
    SaveFolder::Exec(Save(), "UPDATE p_info SET gold = 100");
    // Set back to zero so that the last check counts the second visit alone.
    playSceneLoads = 0;
    Start();
    Open();
    // The price rises with paid plays: the first cost 500, the second costs 1,000, which 100 gold
    // cannot cover.
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayInfoPanel/UpPanel/StartButton/Lack/Price"), "1,000");
    Tap("PlayerRank/ReadyButton");
    Tap("PlayInfoPanel/UpPanel/StartButton");
    StepFramesUntil(GetEngine(), [&] { return PopupShown(); });
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), Message::Ins().SHORTAGE_OF_GOLDS_MOVE_STORE);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 100);
    // Five free plays and one paid play bring 5 down to -1. Had the refused play been taken, this
    // would be -2.
    EXPECT_EQ(PlaysLeft(), -1) << "nothing taken";
    PopupYes();
    EXPECT_FALSE(IsActive(std::string(kRoot) + "PlayInfoPanel"));
    EXPECT_EQ(playSceneLoads, 0);
}

TEST_F(WorldRankScreenTest, AFailedLoadRetriesWithTheScreenLeftAsItWas) {
    Start();
    FailNext("WorldRank/GetWorldRanking", 1);
    // Init is called directly because Open would first wait for the loading to end, and it does
    // not end while the failure popup stands.
    screen->Init();
    StepFramesUntil(GetEngine(), [&] { return PopupShown(); });
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), Message::Ins().REQUEST_FAIL);
    EXPECT_TRUE(screen->IsLoading());
    // Yes repeats the request. Only one failure was set, so this second attempt gets through.
    PopupYes();
    StepFramesUntil(GetEngine(), [&] { return !screen->IsLoading(); });
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayerRank/ReadyButton/PlayableCount/Count"), "[fff000]5[-]/5");
}

TEST_F(WorldRankScreenTest, ThePlayersRowAndTheBoardAfterAClear) {
    PlayAndClear(12345);
    Start();
    Open();
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayerRank/PlayerRank/RankLabel"), "1");
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayerRank/PlayerRank/RightInfo/Score/ScoreLabel"), "12,345");
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayerRank/ReadyButton/PlayableCount/Count"), "[fff000]4[-]/5");
    ASSERT_FALSE(screen->rankingItemList.empty());
    // The player is alone on the board, so the first of the ten rows is filled and the next stays
    // hidden.
    EXPECT_TRUE(screen->rankingItemList[0]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(screen->rankingItemList[1]->GetGameObject().ActiveSelf());
    ASSERT_TRUE(GameDataManager::Ins().PlayerOldWeeklyRanking);
    // The stored score is the plain number; the comma in "12,345" belongs to the label.
    EXPECT_EQ(GameDataManager::Ins().PlayerOldWeeklyRanking->max_score, 12345);
    // A short first page: a drag past the end loads nothing.
    screen->ScrollCheck();
    StepFrames(20);
    EXPECT_EQ(screen->rankingItemList.size(), 10u);
}

TEST_F(WorldRankScreenTest, DraggingTheBoardPastItsEndLoadsTheNextTen) {
    // With 45 rivals there are more than four pages of ten, so pages two and three both come back
    // full.
    SetRivals(server, 45, [](int) { return 10; });
    Start();
    Open();
    ASSERT_EQ(screen->rankingItemList.size(), 10u);
    ASSERT_TRUE(screen->rankingItemList.back()->GetGameObject().ActiveSelf());
    EXPECT_EQ(screen->rankingItemList.back()->m_Ranking, 10);

    // A short drag stays within the first page.
    ASSERT_TRUE(Drag(List(), {0, -100}));
    StepFrames(40);
    EXPECT_EQ(screen->rankingItemList.size(), 10u);

    // Pages two and three, each by a drag past the end.
    for (std::size_t rows : {20u, 30u}) {
        ASSERT_TRUE(DragForPage(rows)) << rows;
        // On full pages the last row's ranking equals the row count, so a page that was skipped or
        // loaded twice would show here.
        EXPECT_EQ(screen->rankingItemList.back()->m_Ranking, static_cast<int>(rows));
        EXPECT_TRUE(screen->rankingItemList.back()->GetGameObject().ActiveSelf());
        EXPECT_TRUE(ListView()->IsEnabled());
    }
}

TEST_F(WorldRankScreenTest, WhileAPageLoadsTheListHoldsStillAndAClosedWindowPagesAgainWhenReopened) {
    SetRivals(server, 45, [](int) { return 10; });
    Start();
    Open();
    ASSERT_TRUE(DragForPage(20));

    // The third page is slow: a drag meanwhile moves nothing and asks for nothing more.
    Delay("WorldRank/LoadWorldRanking", 800);
    ASSERT_TRUE(Drag(List(), {0, -1600}, 16));
    // The list is disabled while a page loads, which is what the test takes as the sign that the
    // request is under way.
    ASSERT_FALSE(ListView()->IsEnabled()) << "the third page is loading";
    const float y = SceneTest::At(List())->LocalPosition().y;
    ASSERT_TRUE(Drag(List(), {0, -600}, 16));
    // The exact comparison is meant: a disabled list must not move at all, so the coordinate stays
    // the same number.
    EXPECT_EQ(SceneTest::At(List())->LocalPosition().y, y);
    // The window closes before the reply, and opens again.
    screen->GetGameObject().SetActive(false);
    // These frames run while the window is inactive and its page request is still unanswered.
    StepFrames(30);
    screen->GetGameObject().SetActive(true);
    Open();
    EXPECT_TRUE(ListView()->IsEnabled());
    // Reopening starts again from the first page: 10 rows, not the 20 loaded before or the 30 that
    // were on their way. The drags after it prove that paging goes on from there.
    ASSERT_EQ(screen->rankingItemList.size(), 10u);
    ASSERT_TRUE(DragForPage(20));
    ASSERT_TRUE(DragForPage(30));
    EXPECT_EQ(screen->rankingItemList.back()->m_Ranking, 30);

    // A page still loading when the scene goes leaves nothing behind to touch.
    Delay("WorldRank/LoadWorldRanking", 800);
    ASSERT_TRUE(Drag(List(), {0, -1600}, 16));
    ASSERT_FALSE(ListView()->IsEnabled());
    // Replaces the scene while the delayed reply is still to come, so the reply finds its window
    // gone. The Open that follows must work on the new window.
    LoadScene("WorldRankTest");
    StepFrames(5);
    Open();
    EXPECT_TRUE(ListView()->IsEnabled());
}

TEST_F(WorldRankScreenTest, EverySpriteTheScreenDrawsIsInItsAtlas) {
    // Medals on the board, the own row, the ready panel's team and map, and the reward bands.
    SetRivals(server, 12, [](int) { return 10; });
    // The clear gives the player a row of their own, so its sprites are drawn and checked too.
    PlayAndClear(12345);
    Start();
    Open();
    Tap("PlayerRank/ReadyButton");
    // Checked once here with the ready panel open and again below after the reward button, since
    // each state draws different sprites.
    ExpectSpritesExist(screen->GetGameObject());
    // The ready panel covers the screen's buttons until it closes.
    Tap("PlayInfoPanel/UpPanel/PopCloseButton");
    Tap("RewardButton");
    ExpectSpritesExist(screen->GetGameObject());
}

TEST_F(WorldRankScreenTest, NextWeekShowsItsOwnStageWithItsMission) {
    // The Monday after the first week, set before Start so that the first load already sees the
    // new week.
    At(DateTime{2027, 1, 4, 10, 0, 0});
    Start();
    Open();
    ASSERT_TRUE(screen->lankStageInfo);
    EXPECT_EQ(screen->lankStageInfo->_stage_id(), 200900102);
    EXPECT_EQ(LabelText(std::string(kRoot) + "BlackPanel2/TimeSchedule"), "기간: 01월 04일~01월 10일");
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayInfoPanel/UpPanel/Time/TimePanel/Label"), "00:03:00");
    // Its bowls make the mission the bowls' one, and its walls show on the map.
    EXPECT_EQ(LabelText(std::string(kRoot) + "PlayInfoPanel/UpPanel/Mission/MissionText"),
              Message::Ins().MISSION_TEXT_2);
    EXPECT_EQ(screen->miniMapFrame, "card_map_view2_2");
    ExpectSpritesExist(screen->GetGameObject());
}

TEST_F(WorldRankScreenTest, AWeekThatClosesBeforeTheStartOffersNoStore) {
    // With the first play gone, the first-play question cannot appear, so a popup at the end would
    // be an unwanted one.
    Post("WorldRank/PlayWorldRank", {{"player_uid", std::to_string(kA)}});
    // One minute before the week closes, which is at 23:00 on Sunday and not at midnight. The
    // window still opens as playable.
    At(DateTime{2027, 1, 3, 22, 59, 0});
    Start();
    Open();
    Tap("PlayerRank/ReadyButton");
    // The week closes between the opening of the ready panel and the tap on start, so the refusal
    // has to come from the server's answer.
    At(DateTime{2027, 1, 3, 23, 0, 0});
    Tap("PlayInfoPanel/UpPanel/StartButton");
    StepFramesUntil(GetEngine(), [&] { return IsActive(std::string(kRoot) + "PlayerRank/NotOpenLabel"); });
    // Gives a late popup time to appear before its absence is checked.
    StepFrames(40);
    EXPECT_FALSE(PopupShown()) << "no store offer for a closed week";
    EXPECT_FALSE(IsActive(std::string(kRoot) + "PlayInfoPanel"));
    EXPECT_FALSE(IsActive(std::string(kRoot) + "PlayerRank/ReadyButton"));
    EXPECT_EQ(playSceneLoads, 0);
}

}  // namespace
}  // namespace volix::test
