#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "rewards/RewardWindows.h"
#include "support/SceneTest.h"
#include "ui/Atlas.h"
#include "ui/Sprite.h"

namespace volix::test {
namespace {

class RewardWindowsTest : public SceneTest {
protected:
    // Every sprite under the object names a sprite of its atlas.
    void ExpectSpritesExist(engine::GameObject& root, const std::string& panel) {
        for (ui::Sprite* sprite : root.FindAllInChildren<ui::Sprite>(true)) {
            if (sprite->SpriteName().empty()) continue;
            std::shared_ptr<const ui::Atlas> atlas = ui::AtlasLibrary::Get(sprite->AtlasName());
            ASSERT_NE(atlas, nullptr) << panel << ": " << sprite->AtlasName();
            EXPECT_NE(atlas->Find(sprite->SpriteName()), nullptr)
                << panel << ": " << sprite->GetGameObject().Path() << " shows " << sprite->AtlasName() << "/"
                << sprite->SpriteName();
        }
    }
};

// Each window opened with sample rows: every child path its controller names is in its layout,
// and every sprite it shows is in its atlas.
TEST_F(RewardWindowsTest, EveryPathAndSpriteOfEachWindowExists) {
    for (const char* panel :
         {"mailbox", "claimall", "missions", "checkin", "attendance", "openevent", "planner"}) {
        engine::ClearLogHistory();
        GetEngine().GetSettings().Set("showcase_panel", panel);
        LoadScene("RewardsShowcase");
        StepFrames(10);
        for (const engine::LogEntry& line : engine::LogHistory())
            EXPECT_EQ(line.text.find("lacks"), std::string::npos) << panel << ": " << line.text;
        ExpectSpritesExist(*At("UI Root"), panel);
    }
    EXPECT_TRUE(IsActive("UI Root/PlannerEvent/Panel/ScrollView/Table/Mission_3/Reward_3/GetButton"));
    EXPECT_EQ(
        LabelText("UI Root/PlannerEvent/Panel/ScrollView/Table/Mission_1/Reward_1/ConditionBG/Icon/Label"),
        "[EC341FFF]3[-][514F4FFF]/10");
}

// The main scene's windows come with stand-in children of the same names as the layout's; the
// controller, attached in the same frame, must find the layout's.
TEST_F(RewardWindowsTest, AWindowsStandInChildrenDoNotHideTheLayoutsPaths) {
    LoadScene("RewardsShowcase");
    StepFrames(1);
    engine::GameObject& window = GetEngine().CreateObject("OpenEvent", At("UI Root"));
    window.AddChild("Background").AddChild("Banner");
    engine::ClearLogHistory();
    ASSERT_NE(AttachOpenEvent(window), nullptr);
    for (const engine::LogEntry& line : engine::LogHistory())
        EXPECT_EQ(line.text.find("lacks"), std::string::npos) << line.text;
    StepFrames(1);
    EXPECT_NE(window.Find("Background/CloseButton"), nullptr);
}

}  // namespace
}  // namespace volix::test
