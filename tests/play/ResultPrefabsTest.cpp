/*
 * Checks that the result, continue and ranking prefabs contain the objects and sprites their
 * controllers look up by name. Such names are plain strings, so a renamed object or picture still
 * compiles and would only show up at run time. The tests instantiate each prefab, look up a list
 * of paths and then resolve the sprites of the whole tree. Sprite names that exist only in code
 * are checked directly against their atlas.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SceneTest.h"
#include "ui/Atlas.h"
#include "ui/Find.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

class ResultPrefabsTest : public test::SceneTest {};

// Every sprite of the tree names a sprite its atlas holds.
void ExpectSpritesExist(const engine::GameObject& root) {
    for (ui::Sprite* sprite : root.FindAllInChildren<ui::Sprite>(true)) {
        // A sprite without an atlas or a name has nothing to look up, so it is passed over.
        if (sprite->AtlasName().empty() || sprite->SpriteName().empty()) continue;
        // A null look means that the atlas or the sprite in it was not found. The message gives
        // the object's path, since many sprites share one tree.
        EXPECT_NE(sprite->Look(), nullptr)
            << sprite->GetGameObject().Path() << ": " << sprite->AtlasName() << "/" << sprite->SpriteName();
    }
}

TEST_F(ResultPrefabsTest, TheResultPanelHoldsEveryPathItsControllerFinds) {
    // Created without a parent, so the paths below start at the prefab's own root.
    engine::GameObject* panel = ui::Instantiate("PF_StageFinish", nullptr);
    ASSERT_NE(panel, nullptr) << ui::Prefab::LastError();
    // The instance is called StageFinish, without the PF_ that the prefab's file name carries.
    EXPECT_EQ(panel->Name(), "StageFinish");
    // Paths are relative to the root and must match the object names exactly. The numbers under
    // ScoreGrid are object names too: 1, 10 and 100 sit below 100, while 1000, 10000 and 100000
    // sit below 100000. When a controller starts to look up another path, add it here.
    const std::vector<std::string> paths = {
        "StageRanking/Grid",
        "ResultPanel/StarRibbon/StarPanel/Star1/Star",
        "ResultPanel/StarRibbon/StarPanel/Star2/Star",
        "ResultPanel/StarRibbon/StarPanel/Star3/Star",
        "ResultPanel/StarRibbon/Effect",
        "ResultPanel/Title/Label",
        "ResultPanel/Title/StampLabel/StageCount",
        "ResultPanel/WhiteBoard/ResultState/Reward/Grid",
        "ResultPanel/WhiteBoard/ResultState/Score/Count/Label",
        "ResultPanel/WhiteBoard/ResultState/Score/Count/Bonus",
        "ResultPanel/WhiteBoard/ResultState/Score/Count/Bonus/Percent",
        "ResultPanel/WhiteBoard/ResultState/Character/Character",
        "ResultPanel/WhiteBoard/ResultState/Character/CharacterSub1",
        "ResultPanel/WhiteBoard/ResultState/Character/CharacterSub2",
        "ResultPanel/DefeatBoard",
        "ResultPanel/Ranking/NoClearNotice",
        "ResultPanel/Buttons/ReplayButton",
        "ResultPanel/Buttons/ExitButton",
        "ResultPanel/Buttons/NextButton",
        "ClearPanel/Effect/Sub1/Particle",
        "ClearPanel/Effect/Sub2/Particle",
        "ClearPanel/Effect/Sub5/Particle",
        "ClearPanel/Effect/Sub6/Particle",
        "ClearPanel/Effect/Eff_Star_spread/star",
        "ClearSpine/Char",
        "ClearSpine/Fire_R",
        "ClearSpine/Fire_L",
        "ClearSpine/Fire_sR",
        "ClearSpine/Fire_sL",
        "RewardPanel/Reward/Reward_Spr",
        "RewardPanel/Reward/Reward_Spr/Piece_Spr",
        "RewardPanel/Reward/Reward_Spr/bg",
        "RewardPanel/Reward/Reward_Name",
        "RewardPanel/Reward/Reward_Count",
        "RewardPanel/Reward/Effect",
        "RewardPanel/Buttons/ConfirmButton",
        "RankResultPanel/StarRibbon/ScoreGrid/100/1",
        "RankResultPanel/StarRibbon/ScoreGrid/100/10",
        "RankResultPanel/StarRibbon/ScoreGrid/100/100",
        "RankResultPanel/StarRibbon/ScoreGrid/100000/1000",
        "RankResultPanel/StarRibbon/ScoreGrid/100000/10000",
        "RankResultPanel/StarRibbon/ScoreGrid/100000/100000",
        "RankResultPanel/Score/Score",
        "RankResultPanel/Score/New",
        "RankResultPanel/Rank/Ranking",
        "RankResultPanel/Rank/Rank",
        "RankResultPanel/WhiteBoard/ResultState/Reward/Box/Box",
        "RankResultPanel/WhiteBoard/ResultState/Reward/Grid/Item/Sprite",
        "RankResultPanel/WhiteBoard/ResultState/Reward/Grid/Item/RewardBG/Count",
        "RankResultPanel/WhiteBoard/ResultState/Reward/Grid/StarExplo",
        "RankResultPanel/Effect",
        "RankResultPanel/Buttons/ExitButton",
        "RankResultPanel/Buttons/NextButton",
        "RankDefeatPanel/Buttons/ExitButton",
        "RankDefeatPanel/Buttons/ReplayButton"};
    // EXPECT lets the loop go on after a miss, so one run lists all the missing paths.
    for (const std::string& path : paths) EXPECT_NE(panel->Find(path), nullptr) << path;
    // Finding the star is not enough: each one must also hold at least two children.
    for (const char* star : {"Star1", "Star2", "Star3"})
        EXPECT_GE(
            panel->Find(std::string("ResultPanel/StarRibbon/StarPanel/") + star + "/Star")->ChildCount(), 2u);
    // The reward grid must have exactly three direct children, so both a missing and an extra slot
    // fail.
    EXPECT_EQ(panel->Find("ResultPanel/WhiteBoard/ResultState/Reward/Grid")->ChildCount(), 3u);
    ExpectSpritesExist(*panel);
}

TEST_F(ResultPrefabsTest, TheContinueOfferAndTheRankingRowsHoldTheirPaths) {
    engine::GameObject* offer = ui::Instantiate("PF_Continue", nullptr);
    ASSERT_NE(offer, nullptr) << ui::Prefab::LastError();
    EXPECT_EQ(offer->Name(), "Continue");
    for (const char* path : {"PanelBG", "PanelBG/Buttons/NoButton", "PanelBG/Buttons/YesButton",
                             "PanelBG/Buttons/YesButton/Label", "PanelBG/GemPanel/GemAmount",
                             "PanelBG/TitleLabel", "PanelBG/LabelPanel/Label"})
        EXPECT_NE(offer->Find(path), nullptr) << path;
    ExpectSpritesExist(*offer);

    // Both kinds of ranking row are checked against one list, so a path added for one must exist
    // in the other as well.
    for (const char* name : {"PF_StageRankingItem", "PF_StageMyRankingItem"}) {
        engine::GameObject* row = ui::Instantiate(name, nullptr);
        ASSERT_NE(row, nullptr) << ui::Prefab::LastError();
        for (const char* path : {"Character", "Character/Nickname", "Character/Nickname/Sprite",
                                 "Character/Nickname/Sprite/Sprite", "Character/Nickname/Sprite/Particle",
                                 "Score", "Ranking", "Sprite"})
            EXPECT_NE(row->Find(path), nullptr) << name << ": " << path;
        ExpectSpritesExist(*row);
    }
    // The player's own row carries two more paths, which the ordinary row is not asked to have.
    engine::GameObject* own = ui::Instantiate("PF_StageMyRankingItem", nullptr);
    EXPECT_NE(own->Find("Ranking/Sprite"), nullptr);
    EXPECT_NE(own->Find("HighRanking"), nullptr);
}

// The sprites the controllers name in code, beside those the layouts carry.
TEST_F(ResultPrefabsTest, EverySpriteTheControllersNameIsInItsAtlas) {
    auto result = ui::AtlasLibrary::Get("Result");
    ASSERT_NE(result, nullptr);
    // These names do not stand in the layouts, so the tree check above cannot catch a missing one.
    // A name used newly in code has to be added by hand.
    std::vector<std::string> names = {
        "result_star_1",       "result_star_2",  "result_star_3",  "ranking_gold_icon", "ranking_silver_icon",
        "ranking_bronze_icon", "ranking_4_icon", "goldrank_panel", "silverrank_panel",  "bronzerank_panel",
        "4rank_panel",         "gold_rank_ef",   "silver_rank_ef", "ranking_icon",      "myrank_panel"};
    // Adds score0 to score9, one picture for each digit a score can contain, which brings the list
    // from 15 to 25 names.
    for (int d = 0; d <= 9; ++d) names.push_back("score" + std::to_string(d));
    for (const std::string& name : names) EXPECT_NE(result->Find(name), nullptr) << name;
    auto popup = ui::AtlasLibrary::Get("Popup");
    ASSERT_NE(popup, nullptr);
    // The piece pictures are numbered from 1, not 0, and lie in the Popup atlas instead of the
    // Result one.
    for (int g = 1; g <= 5; ++g) EXPECT_NE(popup->Find("piece_" + std::to_string(g)), nullptr);
}

}  // namespace
}  // namespace volix
