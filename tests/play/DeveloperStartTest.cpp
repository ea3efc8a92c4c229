/*
 * Runs the developer start end to end: settings name a stage and perhaps a panel to show,
 * PlayScene is loaded, and the program logs in, plays or quits by itself. The tests drive it by
 * stepping frames until a condition holds, since the login and the saves take an unknown number of
 * frames. The local server keeps its saves in the test's data folder, so a booked item or reward
 * can be read straight from the file and compared with the player in memory. Settings must be in
 * place before LoadScene.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "PlayFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "core/Define.h"
#include "engine/Engine.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "play/StageFinishCtr.h"
#include "server/GameDataManager.h"
#include "support/LocalServerFixture.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Find.h"
#include "ui/Sprite.h"

namespace volix::test {
namespace {

// The first stage: a new player's save holds its row, so its clear is saved.
constexpr int kStage = 200110101;

// The developer start against the local server: a new device logs in as a guest, and the stage
// plays to its clear through the real board, banner, items and saves.
class DeveloperStartTest : public SceneTest {
protected:
    // The server member is already built when this body runs, so its address is known. Both
    // addresses go into the settings before ApplySettings, which is handed the values as they are
    // at that moment.
    DeveloperStartTest() {
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        Define::Ins().serverPath = Define::Ins().GameServerUrl();
    }

    bool Until(const std::function<bool()>& done, int maxFrames = 3000) {
        // The result tells whether the condition came true within maxFrames, so callers assert on
        // it instead of stepping on blindly.
        return StepFramesUntil(GetEngine(), done, maxFrames);
    }

    int Saved(const std::string& column) {
        return SavedPlayerValue(DataDir() / GameDataManager::PDB_NAME, column);
    }

    void SaveAndHold(const std::string& column, int value) {
        // Writes only the save. The player in memory keeps the old value until the test sets it
        // too, and the two must match before the scene books a use.
        sqlite3* db = nullptr;
        sqlite3_open((DataDir() / GameDataManager::PDB_NAME).c_str(), &db);
        sqlite3_exec(db, ("UPDATE p_info SET " + column + " = " + std::to_string(value)).c_str(), nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }

    GameManager* Manager() { return GameManager::Existing(); }
    TileManager* Board() {
        GameManager* m = Manager();
        // Null until the manager exists, so a wait can poll this from the first frame of the login
        // on.
        return m != nullptr ? m->m_ScriptTileManager.Get() : nullptr;
    }

    // Being a member of the derived class, the server is destroyed before the SceneTest base whose
    // DataDir() it writes to.
    LocalServerFixture server{[this](localserver::ServerOptions& o) { o.savesDir = DataDir(); }};
};

TEST_F(DeveloperStartTest, AGuestPlaysTheStageWithEasyModeAHintAndTheListingToAClear) {
    GetEngine().GetSettings().Set("play_stage", std::to_string(kStage));
    LoadScene("PlayScene");
    ASSERT_TRUE(Until([&] { return Board() != nullptr; })) << "the developer start did not reach the stage";
    GameDataManager& data = GameDataManager::Ins();
    ASSERT_TRUE(data.PlayerInfo);
    ASSERT_TRUE(data.G_IntoMainScene);
    EXPECT_EQ(data.G_IntoMainScene->OpenMainScneStage, OPEN_MAIN_SCENE_STAGE::NORMAL);
    ASSERT_NE(data.G_IntoPlayScene->GetSelectStageInfo(), nullptr);
    EXPECT_EQ(data.G_IntoPlayScene->GetSelectStageInfo()->_stage_id(), kStage);
    EXPECT_FALSE(data.G_IntoPlayScene->GetTileAtlas().empty());

    // The ready screen would have offered easy mode to a player holding two.
    p_info& player = *data.PlayerInfo;
    // Two easy modes and one hint go into the save and into memory alike. The reloaded stage then
    // spends one easy mode, 2 to 1, and the click on FindButton spends the hint, 1 to 0.
    SaveAndHold("easymode_item_count", 2);
    SaveAndHold("hint_item_count", 1);
    player._easymode_item_count(2);
    player._hint_item_count(1);
    data.G_IntoPlayScene->isEasyModeItemActive = true;
    LoadScene("PlayScene");
    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->bStartAniEnd; }));
    // Fetched after the second load, because the board of the first load went with its scene.
    TileManager* board = Board();
    EXPECT_EQ(Manager()->BackButtonRegistrations(), 1);
    ASSERT_TRUE(Until([&] { return Saved("easymode_item_count") == 1; }, 60));
    EXPECT_EQ(player._easymode_item_count(), 1);

    ASSERT_TRUE(Click("UI Root/AnchorBottom/ItemButtons/FindButton"));
    ASSERT_TRUE(Until([&] { return Saved("hint_item_count") == 0; }, 60));
    EXPECT_EQ(player._hint_item_count(), 0);
    EXPECT_EQ(board->used_hint_item_count, 1);

    const int goldBefore = player._gold();
    int pairs = 0;
    // Up to 400 turns, each either a pair played or a wait of 10 frames. The assertion after the
    // loop tells a finished game from one that ran out of turns.
    for (int step = 0; step < 400 && GameData::GetInstance().playState != GameState::PLAY_STATE::GAME_OVER;
         ++step) {
        const TileManager::m_TileGuidePosition* pick = nullptr;
        // Takes the first guide pair whose two tiles both still exist and can be touched; a pair
        // with a covered or removed tile is passed over.
        for (const auto& pair : board->guidePosition) {
            TileInfo* a = board->At(pair.row, pair.col);
            TileInfo* b = board->At(pair.row2, pair.col2);
            if (a != nullptr && b != nullptr && a->m_bTouchable && b->m_bTouchable) {
                pick = &pair;
                break;
            }
        }
        // With no playable pair, or while the board shuffles, a press would be wasted, so the
        // board gets 10 frames to settle.
        if (pick == nullptr || board->isNowShuffle) {
            StepFrames(10);
            continue;
        }
        // Copied, because pick points into guidePosition, and the presses below may change that
        // container.
        const auto pair = *pick;
        // Drops a selection that may be left over, so the two presses below are matched with each
        // other.
        board->UnSelectedTile();
        board->PressCell(pair.row, pair.col);
        board->ReleaseCell(pair.row, pair.col);
        board->PressCell(pair.row2, pair.col2);
        board->ReleaseCell(pair.row2, pair.col2);
        ++pairs;
        StepSeconds(0.5);
    }
    ASSERT_EQ(GameData::GetInstance().playState, GameState::PLAY_STATE::GAME_OVER);
    // Game over comes before the result is complete. The wait covers the reward record too, which
    // is dereferenced below.
    ASSERT_TRUE(Until([&] { return board->result.cleared && data.playerStageReward != nullptr; }));
    EXPECT_GT(pairs, 0);
    EXPECT_GE(board->result.stars, 1);
    EXPECT_GE(board->result.bonusScore, board->result.clearScore);
    const p_stage_reward& reward = *data.playerStageReward;
    EXPECT_EQ(reward._reward1_id(), 4110103);
    // The first reward of this stage is paid in gold, so the balance must grow by exactly its
    // amount, in memory and in the save.
    EXPECT_EQ(player._gold(), goldBefore + reward._reward1_amount());
    EXPECT_EQ(Saved("gold"), player._gold());
}

TEST_F(DeveloperStartTest, AStageIdThatIsNoStageEndsTheProgramWithAReason) {
    GetEngine().GetSettings().Set("play_stage", "999");
    LoadScene("PlayScene");
    ASSERT_TRUE(Until([&] { return GetEngine().QuitRequested(); }));
    EXPECT_NE(GetEngine().QuitError().find("no stage 999"), std::string::npos) << GetEngine().QuitError();
    // The stage id is refused before a GameManager comes into being.
    EXPECT_EQ(GameManager::Existing(), nullptr);
}

// The clear panel's sample: every reward cell it shows has its picture, the gem's too, although the
// first stage has no gem reward of its own.
TEST_F(DeveloperStartTest, TheClearShowcasePicturesEveryRewardCell) {
    GetEngine().GetSettings().Set("play_stage", std::to_string(kStage));
    GetEngine().GetSettings().Set("play_show", "clear");
    LoadScene("PlayScene");
    engine::GameObject* grid = nullptr;
    // The condition stores the grid it finds in the outer variable, so the loop below works on the
    // same object. ChildCount() > 1 has to be tested before Child(1) is read.
    ASSERT_TRUE(Until([&] {
        StageFinishCtr* finish = GetEngine().FindComponent<StageFinishCtr>();
        grid = finish != nullptr ? ui::FindObject(&finish->GetGameObject(),
                                                  "ResultPanel/WhiteBoard/ResultState/Reward/Grid")
                                 : nullptr;
        return grid != nullptr && grid->ChildCount() > 1 && grid->Child(1)->ActiveInHierarchy();
    })) << "the clear panel shows no gem cell";
    for (int cell : {0, 1}) {
        const ui::Sprite* picture = ui::Find<ui::Sprite>(grid->Child(cell), "Sprite");
        ASSERT_NE(picture, nullptr);
        // A sprite can carry a name for which there is no picture, so Look() is tested and the
        // name goes only into the message.
        EXPECT_NE(picture->Look(), nullptr)
            << "cell " << cell << " names \"" << picture->SpriteName() << "\"";
    }
}

TEST_F(DeveloperStartTest, AnUnknownPanelEndsTheProgramWithAReason) {
    GetEngine().GetSettings().Set("play_stage", std::to_string(kStage));
    GetEngine().GetSettings().Set("play_show", "scores");
    LoadScene("PlayScene");
    // The bad panel name must be refused within 60 frames, far fewer than the 3000 a wait gets by
    // default.
    ASSERT_TRUE(Until([&] { return GetEngine().QuitRequested(); }, 60));
    EXPECT_NE(GetEngine().QuitError().find("play_show"), std::string::npos);
}

}  // namespace
}  // namespace volix::test
