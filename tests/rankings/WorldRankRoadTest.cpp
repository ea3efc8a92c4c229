#include <gtest/gtest.h>

#include <string>

#include "RankingsTestSupport.h"
#include "board/TileManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "play/GameManager.h"
#include "services/PopUpManager.h"
#include "support/ClockedMainScene.h"

namespace volix {
namespace {

constexpr const char* kRoot = "UI Root/WorldRankPlay/";

// The world rank as a player meets it, nothing stood in for: the main scene's button, the ready
// panel, the first-play question and the real play scene on the week's stage.
class WorldRankRoadTest : public test::ClockedMainSceneTest {
protected:
    void Tap(const std::string& path, double seconds = 0.8) {
        ASSERT_TRUE(Click(path)) << path;
        StepSeconds(seconds);
    }
    std::string Rank(const std::string& path) { return LabelText(std::string(kRoot) + path); }
    TileManager* Board() {
        GameManager* manager = GameManager::Existing();
        return manager != nullptr ? manager->m_ScriptTileManager.Get() : nullptr;
    }
    bool ScreenFilled() {
        return IsActive("UI Root/WorldRankPlay") && IsActive(std::string(kRoot) + "PlayerRank/ReadyButton") &&
               !Rank("PlayerRank/ReadyButton/PlayableCount/Count").empty();
    }
};

TEST_F(WorldRankRoadTest, APlayFromTheScreenStartsTheWeeksStageInThePlayScene) {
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

    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->bStartAniEnd; })) << "no board";
    EXPECT_EQ(GetEngine().ActiveScene(), "PlayScene");
    ASSERT_TRUE(GameManager::Existing()->GetIsRankPlay());
    const r_stage_info* into = data.G_IntoPlayScene->GetSelectStageInfo();
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(into->_stage_id(), 200900101);
}

}  // namespace
}  // namespace volix
