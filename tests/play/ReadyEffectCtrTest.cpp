/*
 * Watches the banner shown before play starts and checks its time label, its booster icons and the
 * booster charges in memory and in the save. Watch loads the scene, steps it frame by frame until
 * the board reports that the start animation has ended, and returns the label texts in order.
 * Booster flags and a broken save must be set up before Watch, since the charge happens while it
 * runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayFixture.h"
#include "play/PlayOptionCtr.h"
#include "play/PlayRules.h"
#include "play/ReadyEffectCtr.h"
#include "ui/Label.h"

namespace volix::test {
namespace {

constexpr const char* kMission = "UI Root/AnchorCenter/ReadyEffect/Mission/";

class ReadyEffectCtrTest : public PlaySceneTest {
protected:
    void SetUp() override { SeedPlayer(); }
    // Returns a reference into the shared game data, so a flag set through it is what the scene
    // reads on loading.
    g_IntoPlayScene& Into() { return *GameDataManager::Ins().G_IntoPlayScene; }

    // Steps through the banner, watching the time label; returns the labels seen in order.
    std::vector<std::string> Watch(const std::string& layout) {
        // Loads the scene directly so that the label is followed from the first frame.
        LoadScene("PlayScene");
        manager = GameManager::Existing();
        board = manager->m_ScriptTileManager.Get();
        std::vector<std::string> seen;
        // The bound of 1200 frames is 20 seconds at 60 frames a second, so a stuck banner ends the
        // loop and fails the caller's check.
        for (int i = 0; i < 1200 && !board->bStartAniEnd; ++i) {
            StepFrames(1);
            const std::string text = LabelText(std::string(kMission) + layout + "/Time/Label");
            // Stores a text only when it differs from the one before, so the size of the list
            // tells how often the label changed.
            if (seen.empty() || seen.back() != text) seen.push_back(text);
        }
        return seen;
    }
};

TEST_F(ReadyEffectCtrTest, WithoutBoostersThePlainPanelShowsTheLimitAndChargesNothing) {
    const std::vector<std::string> seen = Watch("PanelBG");
    ASSERT_TRUE(board->bStartAniEnd);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "00:01:15"), seen.end());
    EXPECT_EQ(LabelText(std::string(kMission) + "PanelBG/Mission/Label"), "패를 모두 제거해요!");
    EXPECT_FALSE(At(std::string(kMission) + "PanelBG/Time/Sprite/Sprite")->ActiveSelf());
    EXPECT_EQ(Player()._easymode_item_count(), 1);
    EXPECT_EQ(Saved("easymode_item_count"), 1);
    // The back button handler must be registered exactly once by the time play begins.
    EXPECT_EQ(manager->BackButtonRegistrations(), 1);
}

TEST_F(ReadyEffectCtrTest, EveryBoosterIsChargedOnceInMemoryAndSaveAndTheTimeRollsUp) {
    Into().isEasyModeItemActive = Into().isEasyComboItemActive = Into().isPointAddItemActive =
        Into().isTimeAddItemActive = true;
    const std::vector<std::string> seen = Watch("ItemPanelBG");
    ASSERT_TRUE(board->bStartAniEnd);
    for (const char* column :
         {"easymode_item_count", "easy_combo_item_count", "point_add_item_count", "time_add_item_count"})
        EXPECT_EQ(Saved(column), 0) << column;
    EXPECT_EQ(Player()._easymode_item_count(), 0);
    EXPECT_EQ(Player()._time_add_item_count(), 0);
    // The four icons are named 0 to 3, one for each booster switched on above.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(At(std::string(kMission) + "ItemPanelBG/Items/" + std::to_string(i))->ActiveSelf()) << i;
    EXPECT_TRUE(At(std::string(kMission) + "ItemPanelBG/Time/Sprite/Sprite")->ActiveSelf());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "00:01:25");  // 75.5 s cut to 75, plus ten
    EXPECT_GT(seen.size(), 5u);          // the roll flickered on the way
    // A second showing (after a revival) charges nothing again.
    manager->readyEffectCtr->PlayAnimation(nullptr);
    // Eight seconds outlast the banner, so a second charge would have happened by now.
    StepSeconds(8);
    EXPECT_EQ(Player()._easymode_item_count(), 0);
    EXPECT_EQ(Saved("easymode_item_count"), 0);
}

TEST_F(ReadyEffectCtrTest, AChargeTheSaveRefusesGoesBackInMemory) {
    // Broken before the scene loads, so the charge itself is the write that fails and the count
    // must return to 1.
    BreakSave();
    Into().isPointAddItemActive = true;
    Watch("ItemPanelBG");
    EXPECT_EQ(Player()._point_add_item_count(), 1);
    EXPECT_EQ(Saved("point_add_item_count"), 1);
}

TEST_F(ReadyEffectCtrTest, ACharacterTimeOptionRaisesTheLimitWithoutTheBooster) {
    LoadScene("PlayScene");
    manager = GameManager::Existing();
    board = manager->m_ScriptTileManager.Get();
    // The scene's own list, without the characters' controller.
    manager->m_ScriptItemOptionCtr->SetLink(nullptr);
    // Set between loading and the first step, before the banner has had a frame to work out the
    // limit.
    manager->m_ScriptItemOptionCtr->SetOptionList({{209, 5.0f}});
    std::string last;
    for (int i = 0; i < 1200 && !board->bStartAniEnd; ++i) {
        StepFrames(1);
        last = LabelText(std::string(kMission) + "PanelBG/Time/Label");
    }
    // 75.5 plus 5 gives 80.5 seconds, cut to 80, which reads 1:20. The booster count stays at 1
    // because its flag was not set.
    EXPECT_EQ(last, "00:01:20");
    EXPECT_EQ(Player()._time_add_item_count(), 1);
}

TEST_F(ReadyEffectCtrTest, ANullCallbackPlaysAndHides) {
    StartPlay();
    manager->readyEffectCtr->PlayAnimation(nullptr);
    // No frame is stepped in between: the banner must be active as soon as the call returns.
    EXPECT_TRUE(IsActive("UI Root/AnchorCenter/ReadyEffect"));
    StepSeconds(8);
    EXPECT_FALSE(IsActive("UI Root/AnchorCenter/ReadyEffect"));
}

}  // namespace
}  // namespace volix::test
