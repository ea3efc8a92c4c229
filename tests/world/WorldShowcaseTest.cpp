#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "support/SceneTest.h"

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
    if (!c.stage.empty()) GetEngine().GetSettings().Set("world_stage", c.stage);
    LoadScene("WorldShowcase");
    StepSeconds(1);
    if (c.reason.empty()) {
        EXPECT_FALSE(GetEngine().QuitRequested()) << GetEngine().QuitError();
        return;
    }
    EXPECT_TRUE(GetEngine().QuitRequested());
    EXPECT_NE(GetEngine().QuitError().find(c.reason), std::string::npos) << GetEngine().QuitError();
}

INSTANTIATE_TEST_SUITE_P(Panels, WorldShowcaseTest,
                         ::testing::Values(ShowcaseCase{"nonsense", "", "unknown world_panel \"nonsense\""},
                                           ShowcaseCase{"nonsense", "1", "unknown world_panel \"nonsense\""},
                                           ShowcaseCase{"ready", "1", "no stage 1"},
                                           ShowcaseCase{"stagemap", "200110199", "no stage 200110199"},
                                           ShowcaseCase{"map", "", ""}, ShowcaseCase{"city", "1", ""},
                                           ShowcaseCase{"passport", "", ""},
                                           ShowcaseCase{"carrier", "200110405", ""}));

}  // namespace
}  // namespace volix::test
