/*
 * Plays a new device's whole road through the real scenes: the title's terms and nickname, the map
 * windows, one stage played to its result, and Next back to the map. The single test is one chain
 * in which a step needs the screen the step before it left open, so the gates are ASSERTs and the
 * side results EXPECTs. Along the way it compares the player data in memory with the save, as both
 * have to change together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/Engine.h"
#include "play/GameManager.h"
#include "play/StageFinishCtr.h"
#include "support/PlayBoard.h"
#include "title/StartSceneManager.h"
#include "ui/Controls.h"
#include "world/WorldSceneFixture.h"

namespace volix {
namespace {

using E = EVENT_TYPE;

constexpr const char* kTerms = "UI Root/AnchorCenter/TermsPanel";
constexpr const char* kInput = "UI Root/AnchorCenter/InputPanel";

// The whole road of a new device, nothing stood in for: the title, the main scene's travel
// windows, the real play scene to a clear and its Next back to the main scene.
class PlayRoadTest : public test::WorldSceneTest {
protected:
    // True only in the main scene with its start-up finished. The scene name is tested first and
    // the null check comes before IsStartUpDone, so polling during a scene change gets false
    // instead of a null access.
    bool StartedUp() {
        return GetEngine().ActiveScene() == "MainScene" && Main() != nullptr && Main()->IsStartUpDone();
    }
    // Null until there is a GameManager with a tile manager, so a caller waits on this before it
    // touches the board.
    TileManager* Board() {
        GameManager* manager = GameManager::Existing();
        return manager != nullptr ? manager->m_ScriptTileManager.Get() : nullptr;
    }
};

TEST_F(PlayRoadTest, ANewDeviceNamesItselfClearsTheFirstStageAndNextOpensTheSecond) {
    // The title: terms, a nickname, the main scene.
    LoadScene("StartScene");
    ASSERT_TRUE(Until([&] { return IsActive(kTerms); })) << "the title never showed its terms";
    Tap(std::string(kTerms) + "/Popup/ConfirmButton");
    ASSERT_TRUE(Until([&] { return IsActive(kInput); }));
    At(std::string(kInput) + "/InputPopup/Input")->Get<ui::InputField>()->SetValue("Wayfarer");
    Tap(std::string(kInput) + "/ConfirmButton");
    ASSERT_TRUE(Until([&] { return StartedUp(); })) << "the main scene never started";
    GameDataManager& data = GameDataManager::Ins();
    ASSERT_TRUE(data.PlayerInfo);
    EXPECT_EQ(data.PlayerInfo->_nickname(), "Wayfarer");
    ASSERT_EQ(data.PlayerInfo->_carrier(), 5);
    ASSERT_NO_FATAL_FAILURE(SkipTheFirstRun());
    // The board lessons that follow are the first-run road's (tests/tutorial): this road plays
    // the plain stage.
    Exec("UPDATE p_info SET tutorial = 10, is_first_gacha = 1;");
    // The UPDATE reaches only the save. The loaded row needs the same two values, or memory and
    // save would disagree for the rest of the road.
    data.PlayerInfo->_tutorial(10);
    data.PlayerInfo->_is_first_gacha(1);

    // Map, country, city, stage, ready screen, easy mode, start.
    Tap("UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base");
    ASSERT_TRUE(IsActive("UI Root/CitySelect"));
    Tap("UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/1");
    ASSERT_TRUE(IsActive("UI Root/StageSelect"));
    Tap("UI Root/StageSelect/Grid/StageIcon_1");
    ASSERT_TRUE(IsActive("UI Root/ReadyToPlay"));
    Tap("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/ReadyButton");
    ASSERT_EQ(data.PlayerInfo->_easymode_item_count(), 1) << "a new account holds one of each booster";
    Tap("UI Root/ReadyToPlay/ItemListPanel/ItemPanel/InnerPanel/Grid/4310201/Buttons/EquipButton");
    EXPECT_TRUE(data.G_IntoPlayScene->isEasyModeItemActive);
    Tap("UI Root/ReadyToPlay/ItemListPanel/ItemPanel/StartButton", 0.6);
    // Five carriers less one. The spend is already in memory and in the save here, before the wait
    // for the play scene.
    EXPECT_EQ(data.PlayerInfo->_carrier(), 4);
    EXPECT_EQ(Query("SELECT carrier FROM p_info"), "4");

    // The play scene, with the stage's row handed over.
    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->bStartAniEnd; })) << "no board";
    EXPECT_EQ(GetEngine().ActiveScene(), "PlayScene");
    const r_stage_info* into = data.G_IntoPlayScene->GetSelectStageInfo();
    ASSERT_NE(into, nullptr);
    // A stage id is the city id followed by a two-digit stage number: city 2001101, stage 01.
    EXPECT_EQ(into->_stage_id(), 200110101);
    EXPECT_EQ(into->_mission_type(), Ref(200110101)._mission_type());
    EXPECT_EQ(data.G_IntoPlayScene->GetTileAtlas(), "Tile_21001");
    EXPECT_TRUE(data.G_IntoPlayScene->isEasyModeItemActive);
    TileManager& board = *Board();
    EXPECT_GT(test::PlayToTheEnd(GetEngine(), board, 400), 0);
    // GAME_OVER ends a won stage too; whether it was cleared is read from board.result below.
    ASSERT_EQ(GameData::GetInstance().playState, GameState::PLAY_STATE::GAME_OVER);
    StageFinishCtr* finish = GameManager::Existing()->GetStageFinishCtr();
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(Until([&] { return finish->isEnd; })) << "the result never settled";
    EXPECT_TRUE(board.result.cleared);
    EXPECT_GE(board.result.stars, 1);

    // Next: the second stage's ready screen over the first city's stage map.
    const std::string next = finish->GetGameObject().Find("ResultPanel/Buttons/NextButton")->Path();
    Tap(next, 0.1);
    // StartedUp tests the active scene's name, so the play scene still on screen cannot end this
    // wait early.
    ASSERT_TRUE(Until([&] { return StartedUp(); })) << "Next never reached the main scene";
    ASSERT_TRUE(Until([&] { return IsActive("UI Root/ReadyToPlay"); }));
    StepSeconds(1);
    // The whole list is compared in order, so a leftover window fails here as well as a missing
    // one.
    EXPECT_EQ(Stack(), (std::vector<E>{E::SELECT_CITY, E::OPEN_READY_TO_PLAY})) << "the stage map under it";
    EXPECT_TRUE(IsActive("UI Root/StageSelect"));
    EXPECT_EQ(LabelText("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/Title/Label"),
              Ref(200110102)._stage_name());
    EXPECT_TRUE(IsActive("UI Root/StageSelect/Grid/StageIcon_2/BusSprite"));
    EXPECT_FALSE(IsActive("UI Root/StageSelect/Grid/StageIcon_1/BusSprite"));

    // Memory and save agree: the first stage cleared, the second open.
    ASSERT_NE(Row(200110101), nullptr);
    // A clear time above zero marks a cleared stage. The newly opened second stage has a row too,
    // with a clear time of zero.
    EXPECT_GT(Row(200110101)->_clear_time(), 0);
    EXPECT_GE(Row(200110101)->_get_star(), 1);
    ASSERT_NE(Row(200110102), nullptr);
    EXPECT_EQ(Row(200110102)->_clear_time(), 0);
    EXPECT_EQ(Query("SELECT clear_time > 0 AND get_star >= 1 FROM p_stage_info WHERE stage_id = 200110101"),
              "1");
    EXPECT_EQ(Query("SELECT clear_time FROM p_stage_info WHERE stage_id = 200110102"), "0.0");
    // Still 4: coming back and opening the next ready screen costs no carrier.
    EXPECT_EQ(data.PlayerInfo->_carrier(), 4);
    EXPECT_EQ(Query("SELECT carrier FROM p_info"), "4");
    EXPECT_EQ(data.PlayerInfo->_easymode_item_count(), 0) << "the booster was spent in play";
    EXPECT_EQ(Query("SELECT easymode_item_count FROM p_info"), "0");
}

}  // namespace
}  // namespace volix
