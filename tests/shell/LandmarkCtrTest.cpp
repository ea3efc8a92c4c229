/*
 * Checks when a landmark of the world map shows and what a tap on it opens. The rule and the page
 * lookup are tried as plain static calls, then the component runs on bare scene objects, and last
 * the whole main scene is entered with a seeded player. The component learns its landmark from the
 * name of its object, so the object names here are data and not labels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Define.h"
#include "shell/LandmarkCtr.h"
#include "shell/MainSceneFixture.h"
#include "shell/PanelFixture.h"
#include "shell/ShowLandmarkCtr.h"

namespace volix {
namespace {

// Fills in just the three fields the rule is tested on; a clear time of 0 stands for a stage not
// cleared.
p_stage_info Row(int stageId, int cityId, float clearTime) {
    p_stage_info row;
    row._stage_id(stageId);
    row._city_id(cityId);
    row._clear_time(clearTime);
    return row;
}

// A landmark shows only once its own stage, filed under its own city, has a clear time.
TEST(LandmarkCtrRuleTest, ShowsForAClearedRowOfItsOwnStage) {
    struct Case {
        const char* what;
        const char* landmark;
        std::vector<p_stage_info> rows;
        bool shown;
    };
    // The first seven digits of a stage id are its city: 200110110 belongs to 2001101. The last
    // case breaks that link alone, with the right stage cleared but filed under 2001102.
    const Case cases[] = {
        {"no row", "200110110", {Row(200110109, 2001101, 12.5f)}, false},
        {"row not cleared", "200110110", {Row(200110110, 2001101, 0)}, false},
        {"cleared row", "200110110", {Row(200110109, 2001101, 3), Row(200110110, 2001101, 12.5f)}, true},
        {"another city's landmark", "200110210", {Row(200110110, 2001101, 12.5f)}, false},
        {"row filed under another city", "200110110", {Row(200110110, 2001102, 12.5f)}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(LandmarkCtr::IsCleared(c.landmark, c.rows), c.shown) << c.what;
}

TEST(LandmarkCtrRuleTest, CityPagesCoverTheTenLandmarksOnly) {
    // The page follows the city: 2001101 gives 1 and 2001110 gives 10. A stage that is no
    // landmark, such as 200110109, gives an empty string.
    EXPECT_EQ(LandmarkCtr::GetLandmarkUrl("200110110"), "dest/city/1");
    EXPECT_EQ(LandmarkCtr::GetLandmarkUrl("200110510"), "dest/city/5");
    EXPECT_EQ(LandmarkCtr::GetLandmarkUrl("200111010"), "dest/city/10");
    EXPECT_EQ(LandmarkCtr::GetLandmarkUrl("200110109"), "");
    EXPECT_EQ(LandmarkCtr::GetLandmarkUrl(""), "");
}

// The component on scene objects: hidden at start unless cleared, by the player's rows in memory.
class LandmarkPanelTest : public test::PanelTest {};

TEST_F(LandmarkPanelTest, EachLandmarkChecksTheRowsWhenTheSceneStarts) {
    // The rows have to be in memory before the first frame, when the components look at them.
    manager->PlayerStageInfoList = std::make_shared<std::vector<p_stage_info>>(
        std::vector<p_stage_info>{Row(200110110, 2001101, 12.5f), Row(200110210, 2001102, 0)});
    engine::GameObject* cleared = &GetEngine().CreateObject("200110110", At("UI Root"));
    engine::GameObject* open = &GetEngine().CreateObject("200110210", At("UI Root"));
    engine::GameObject* unplayed = &GetEngine().CreateObject("200110310", At("UI Root"));
    for (engine::GameObject* landmark : {cleared, open, unplayed}) landmark->Add<LandmarkCtr>();
    StepFrames(1);
    EXPECT_TRUE(cleared->ActiveSelf());
    EXPECT_FALSE(open->ActiveSelf());
    EXPECT_FALSE(unplayed->ActiveSelf());
}

// The world map of the main scene, for a player past the first city.
class LandmarkMainSceneTest : public test::MainSceneTest {};

TEST_F(LandmarkMainSceneTest, AClearedLandmarkOnTheMapOpensTheNoticeBoard) {
    NewPlayer();
    // The seed reaches into the second city, so the first city's landmark is cleared and the
    // second's is not.
    SeedStages(200110202);
    Exec("UPDATE p_info SET tutorial = 10, is_first_gacha = 1;");  // past the walkthroughs
    Relogin();
    GetEngine().GetPreferences().SetInt("isShowWebView", 1);  // no board at start
    EnterMain();
    const std::string map = "UI Root/WorldMap/ScrollView/Map/Landmarks/";
    ASSERT_NE(At(map + "200110110"), nullptr);
    EXPECT_TRUE(IsActive(map + "200110110"));
    EXPECT_FALSE(IsActive(map + "200110210")) << "the second city is not cleared";
    EXPECT_FALSE(IsActive(map + "200111010"));
    ASSERT_TRUE(fakes.webView.openings.empty());

    // Moved aside first, so that the x of 0 checked below can only come from the opening.
    At("UI Root/PF_ShowLandmark")->SetLocalPosition({-10000, 0, 0});
    ASSERT_TRUE(Click(map + "200110110"));
    StepSeconds(1.0);
    ASSERT_EQ(fakes.webView.openings.size(), 1u);
    EXPECT_EQ(fakes.webView.openings[0]->url, WebPageUrl(GetEngine().GetSettings(), "notice_url"));
    EXPECT_EQ(At("UI Root/PF_ShowLandmark")->LocalPosition().x, 0.0f);
    EXPECT_TRUE(At("UI Root/PF_ShowLandmark/Sprite/Toggle")->ActiveSelf())
        << "not the notice button's opening";
}

}  // namespace
}  // namespace volix
