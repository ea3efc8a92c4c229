/*
 * Plays the weekly world rank from the main scene by taps, once as a first play that is cleared
 * and once as a paid sixth play that has to outlast a restart. Both tests fix the date, remove the
 * rivals and prepare the save with SQL before Relogin and EnterMain. After that each step is a
 * tap, a wait with Until on something observable, then checks on labels, on GameDataManager or on
 * the save. Tap takes a full path, while Rank takes one relative to kRoot.
 */
#include <gtest/gtest.h>

#include <string>

#include "RankingsTestSupport.h"
#include "board/TileManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "play/GameManager.h"
#include "play/StageFinishCtr.h"
#include "services/PopUpManager.h"
#include "support/ClockedMainScene.h"
#include "support/PlayBoard.h"

namespace volix {
namespace {

constexpr const char* kRoot = "UI Root/WorldRankPlay/";

// The world rank as a player meets it, nothing stood in for: the main scene's button, the ready
// panel, the first-play question, the real play scene on the week's stage and the way back.
class WorldRankRoadTest : public test::ClockedMainSceneTest {
protected:
    // A failed click ends only this helper, not the test, because ASSERT_TRUE returns from the
    // function it stands in. Callers pass a shorter time where a wait with Until or an immediate
    // check follows.
    void Tap(const std::string& path, double seconds = 0.8) {
        ASSERT_TRUE(Click(path)) << path;
        StepSeconds(seconds);
    }
    std::string Rank(const std::string& path) { return LabelText(std::string(kRoot) + path); }
    // Gives null while no GameManager exists, so it can be polled across a scene change.
    TileManager* Board() {
        GameManager* manager = GameManager::Existing();
        return manager != nullptr ? manager->m_ScriptTileManager.Get() : nullptr;
    }
    // The count's text is required as well as the two active objects, so a window that is up with
    // an empty label does not pass as filled.
    bool ScreenFilled() {
        return IsActive("UI Root/WorldRankPlay") && IsActive(std::string(kRoot) + "PlayerRank/ReadyButton") &&
               !Rank("PlayerRank/ReadyButton/PlayableCount/Count").empty();
    }
};

TEST_F(WorldRankRoadTest, APlayFromTheScreenStartsTheWeeksStageInThePlayScene) {
    // A Monday; the date decides the week, and with it the stage id 200900101 expected further
    // down.
    SetNow(DateTime{2026, 12, 28, 10, 0, 0});
    test::SetRivals(clocked, 0);  // the week's board holds only this player
    NewPlayer();
    SeedStages(200110103);
    Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");  // past the tutorials
    Relogin();
    EnterMain();
    GameDataManager& data = GameDataManager::Ins();

    Tap("UI Root/TopInfo/Widget/WorldRankButton");
    ASSERT_TRUE(Until([&] { return ScreenFilled(); })) << "the world rank never filled";
    StepSeconds(0.5);
    EXPECT_EQ(Rank("PlayerRank/ReadyButton/PlayableCount/Count"), "[fff000]5[-]/5");
    EXPECT_EQ(Rank("PlayerRank/PlayerRank/RankLabel"), "-");

    Tap(std::string(kRoot) + "PlayerRank/ReadyButton");
    ASSERT_TRUE(IsActive(std::string(kRoot) + "PlayInfoPanel"));
    Tap(std::string(kRoot) + "PlayInfoPanel/UpPanel/StartButton");
    ASSERT_NE(Popup(), nullptr) << "the week's first play asks first";
    EXPECT_EQ(LabelText(Popup(), "Background/Label"), Message::Ins().WORLDRANK_FIRSTPLAY);
    Tap(Popup()->Path() + "/YesButton", 0.1);

    // The board can exist while its start animation still runs, so both are waited for before any
    // pair is played. The null check has to come first.
    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->bStartAniEnd; })) << "no board";
    EXPECT_EQ(GetEngine().ActiveScene(), "PlayScene");
    ASSERT_TRUE(GameManager::Existing()->GetIsRankPlay());
    const r_stage_info* into = data.G_IntoPlayScene->GetSelectStageInfo();
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(into->_stage_id(), 200900101);

    // The week's stage played to its clear by pairs, as a player would.
    TileManager& board = *Board();
    EXPECT_GT(test::PlayToTheEnd(GetEngine(), board), 0);
    // GAME_OVER alone does not tell a clear from a loss, so the remaining count of 0 is asserted
    // next.
    ASSERT_EQ(GameData::GetInstance().playState, GameState::PLAY_STATE::GAME_OVER);
    ASSERT_EQ(board.m_nRemainCount, 0) << "the board is cleared";
    StageFinishCtr* finish = GameManager::Existing()->GetStageFinishCtr();
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(Until([&] { return finish->isEnd; })) << "the ranked result never settled";

    // Its Next goes back to the main scene on the world rank (WEEKLY_RANK_STAGE).
    Tap(finish->goRankNextButton->Path(), 0.1);
    // Main() is tested for null before IsStartUpDone is called on it, since this is polled while
    // the scenes change.
    ASSERT_TRUE(Until([&] {
        return GetEngine().ActiveScene() == "MainScene" && Main() != nullptr && Main()->IsStartUpDone();
    })) << "Next never reached the main scene";
    EXPECT_EQ(data.G_IntoMainScene->OpenMainScneStage, OPEN_MAIN_SCENE_STAGE::WEEKLY_RANK_STAGE);
    ASSERT_TRUE(Until([&] { return ScreenFilled(); })) << "the world rank did not open again";
    StepSeconds(0.5);
    // One play was taken from five, which leaves 4.
    EXPECT_EQ(Rank("PlayerRank/ReadyButton/PlayableCount/Count"), "[fff000]4[-]/5");
    EXPECT_EQ(Rank("PlayerRank/PlayerRank/RankLabel"), "1") << "the own row shows the clear";
    EXPECT_EQ(Rank("PlayerRank/PlayerRank/RightInfo/Name"), data.PlayerInfo->_nickname());
    // The score depends on how the board was played, so only a value other than zero is expected.
    EXPECT_NE(Rank("PlayerRank/PlayerRank/RightInfo/Score/ScoreLabel"), "0");
    EXPECT_EQ(Rank("ScrollView/Grid/PF_WorldRankingItem/RightInfo/Name"), data.PlayerInfo->_nickname())
        << "and heads the board";
}

TEST_F(WorldRankRoadTest, TheSixthPlayOfTheWeekTakesItsGoldInMemoryAndSaveKeptOnRestart) {
    SetNow(DateTime{2026, 12, 28, 10, 0, 0});
    test::SetRivals(clocked, 0);
    NewPlayer();
    SeedStages(200110103);
    Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1, gold = 3000;");
    Relogin();
    // The week's five free plays already taken.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(clocked
                      .Post("WorldRank/PlayWorldRank", {{"player_uid", std::to_string(Uid())}},
                            test::FreshSendTime(1))
                      .status,
                  200);
    EnterMain();
    GameDataManager& data = GameDataManager::Ins();

    Tap("UI Root/TopInfo/Widget/WorldRankButton");
    ASSERT_TRUE(Until([&] { return ScreenFilled(); })) << "the world rank never filled";
    StepSeconds(0.5);
    EXPECT_EQ(Rank("PlayerRank/ReadyButton/PlayableCount/Count"), "[ff0000]0[-]/5");
    EXPECT_EQ(Rank("PlayerRank/ReadyButton/NeedGold/Count"), "500");
    Tap(std::string(kRoot) + "PlayerRank/ReadyButton");
    Tap(std::string(kRoot) + "PlayInfoPanel/UpPanel/StartButton", 0.1);
    EXPECT_EQ(Popup(), nullptr) << "a paid play does not ask";
    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->bStartAniEnd; })) << "no board";
    // The sixth play costs 500, so 3000 becomes 2500. Memory and save are checked apart, as either
    // could change without the other.
    EXPECT_EQ(data.PlayerInfo->_gold(), 2500);
    EXPECT_EQ(Read("SELECT gold FROM p_info"), "2500");

    // The next launch reads the same gold from the save.
    RestartEngine();
    // An empty scene lets the requests below run without the main scene's own start-up around
    // them.
    GetEngine().RegisterScene("Blank", [](engine::Engine&) {});
    LoadScene("Blank");
    GetEngine().GetSettings().Set("server_url", clocked.Server().BaseUrl());
    GetEngine().GetSettings().Set("content_url", clocked.Server().BaseUrl());
    // The settings must hold the local server's addresses before they are applied, and serverPath
    // is taken from the result afterwards.
    Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
    Define::Ins().serverPath = Define::Ins().GameServerUrl();
    bool info = false;
    Run(GameDataManager::Ins().CoServerInfoRequest([&info] { info = true; }));
    ASSERT_TRUE(info);
    // The values -99 mean no reply yet, so a callback that never runs fails the comparison with
    // (1, 1).
    std::pair<int, int> check{-99, -99};
    Run(GameDataManager::Ins().CheckNewPlayer([&check](int rt, int grt) { check = {rt, grt}; }));
    ASSERT_EQ(check, std::make_pair(1, 1)) << "the same device's player";
    Relogin();
    ASSERT_TRUE(GameDataManager::Ins().PlayerInfo);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 2500);
}

}  // namespace
}  // namespace volix
