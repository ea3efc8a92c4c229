/*
 * Loads the WorldShowcase scene under chosen settings, steps it for one second and checks what the
 * engine then reports. Settings are written before the scene loads, so its startup can read them.
 * The parameterized suite judges each case by the quit flag and error text, while the marker test
 * walks the loaded map and compares its flag sprites with the lookup in StageSelectCtr.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "support/SceneTest.h"
#include "ui/Sprite.h"
#include "world/StageSelectCtr.h"
#include "world/WorldMapCtr.h"

namespace volix::test {
namespace {

struct ShowcaseCase {
    std::string panel, stage;
    std::string reason;  // empty when the showcase runs on
};

// The world showcase on one setting each: a known window runs on, a bad one ends the program
// with its reason (the program exits non-zero with it).
class WorldShowcaseTest : public SceneTest, public ::testing::WithParamInterface<ShowcaseCase> {};

TEST_P(WorldShowcaseTest, RunsOnOrEndsWithTheReason) {
    const ShowcaseCase& c = GetParam();
    GetEngine().GetSettings().Set("world_panel", c.panel);
    // An empty stage leaves world_stage untouched instead of storing an empty string.
    if (!c.stage.empty()) GetEngine().GetSettings().Set("world_stage", c.stage);
    LoadScene("WorldShowcase");
    StepSeconds(1);
    if (c.reason.empty()) {
        EXPECT_FALSE(GetEngine().QuitRequested()) << GetEngine().QuitError();
        return;
    }
    EXPECT_TRUE(GetEngine().QuitRequested());
    // A substring match, so the error may carry other text around the reason.
    EXPECT_NE(GetEngine().QuitError().find(c.reason), std::string::npos) << GetEngine().QuitError();
}

// Stage 1 is refused for "ready" but accepted for "city", so the outcome depends on the pair, not
// the stage alone.
INSTANTIATE_TEST_SUITE_P(Panels, WorldShowcaseTest,
                         ::testing::Values(ShowcaseCase{"nonsense", "", "unknown world_panel \"nonsense\""},
                                           ShowcaseCase{"nonsense", "1", "unknown world_panel \"nonsense\""},
                                           ShowcaseCase{"ready", "1", "no stage 1"},
                                           ShowcaseCase{"stagemap", "200110199", "no stage 200110199"},
                                           ShowcaseCase{"map", "", ""}, ShowcaseCase{"city", "1", ""},
                                           ShowcaseCase{"passport", "", ""},
                                           ShowcaseCase{"carrier", "200110405", ""}));

// Each country's marker shows its own small flag; the marker of the countries to come shows none.
class WorldMapMarkersTest : public SceneTest {};

TEST_F(WorldMapMarkersTest, AMarkerShowsOnlyItsOwnCountrysFlag) {
    GetEngine().GetSettings().Set("world_panel", "map");
    LoadScene("WorldShowcase");
    StepSeconds(1);
    engine::GameObject* map = GetEngine().FindObject("UI Root/WorldMap/ScrollView/Map");
    ASSERT_NE(map, nullptr);
    int markers = 0;
    for (std::size_t i = 0; i < map->ChildCount(); ++i) {
        engine::GameObject* marker = map->Child(i);
        // rfind from position 0 can match only at the start, making this a prefix test.
        if (marker->Name().rfind("PF_Country", 0) != 0) continue;
        ++markers;
        const int country = static_cast<int>(CountryOfMarkerName(marker->Name()));
        engine::GameObject* flag = marker->Find("Base/FlagSprite");
        const char* own = StageSelectCtr::GetCountrySpriteNameForStageFromID(country);
        if (own == nullptr) {
            // With no sprite name for the country, a missing flag and a hidden one both pass.
            EXPECT_TRUE(flag == nullptr || !flag->ActiveInHierarchy()) << marker->Name() << " shows a flag";
            continue;
        }
        ASSERT_NE(flag, nullptr) << marker->Name();
        EXPECT_TRUE(flag->ActiveInHierarchy()) << marker->Name();
        EXPECT_EQ(flag->Get<ui::Sprite>()->SpriteName(), own) << marker->Name();
    }
    // Without this count, a map with no matching children would pass unchecked.
    EXPECT_EQ(markers, 5);
}

}  // namespace
}  // namespace volix::test
