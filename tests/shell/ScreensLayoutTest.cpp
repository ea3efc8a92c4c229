#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/MainSceneFixture.h"
#include "support/LayoutCheck.h"
#include "ui/Widget.h"

namespace volix::test {
namespace {

// A screen as a showcase opens it: the scene, its settings, and how long it takes to settle.
struct Screen {
    const char* name;
    const char* scene;
    std::vector<std::pair<const char*, const char*>> settings;
    double seconds = 3;
};

class ScreensLayoutTest : public MainSceneTest, public ::testing::WithParamInterface<Screen> {
protected:
    // Every shown object under a widget root is a window of its own for the check.
    std::vector<const engine::GameObject*> ShownWindows() {
        std::vector<const engine::GameObject*> roots;
        for (ui::UIRoot* root : GetEngine().FindComponents<ui::UIRoot>()) {
            const engine::GameObject& r = root->GetGameObject();
            for (size_t i = 0; i < r.ChildCount(); ++i)
                if (r.Child(i)->ActiveInHierarchy()) roots.push_back(r.Child(i));
        }
        return roots;
    }
};

TEST_P(ScreensLayoutTest, ShownTextFitsItsBoxAndWindowAndNothingCoversIt) {
    const Screen& screen = GetParam();
    for (const auto& [key, value] : screen.settings) GetEngine().GetSettings().Set(key, value);
    LoadScene(screen.scene);
    if (std::string(screen.scene) == "MainShowcase") {
        // The showcase object goes once its player is in the main scene and its panel is open.
        ASSERT_TRUE(Until([&] { return GetEngine().FindObject("MainShowcase") == nullptr; }, 3600));
    }
    StepSeconds(screen.seconds);
    std::vector<std::string> found = CheckLayout(ShownWindows());
    std::string all;
    for (const std::string& f : found) all += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found.size() << " layout faults:" << all;
}

const Screen kScreens[] = {
    {"Map", "MainShowcase", {}},
    {"Options", "MainShowcase", {{"showcase_panel", "options"}}},
    {"Profile", "MainShowcase", {{"showcase_panel", "profile"}}},
    {"Collection", "MainShowcase", {{"showcase_panel", "collection"}}, 10},
    // The stamp tab's landmarks at the first cities not cleared: a city begun and one not begun.
    {"CollectionLandmarkLocked",
     "MainShowcase",
     {{"showcase_panel", "collection"}, {"collection_panel", "landmark_locked"}},
     10},
    {"Languages", "MainShowcase", {{"showcase_panel", "languages"}}},
    {"StoreGem", "MainShowcase", {{"showcase_panel", "store_gem"}}},
    {"StorePackage", "MainShowcase", {{"showcase_panel", "store_package"}}},
    {"StoreConfirm", "MainShowcase", {{"showcase_panel", "store_confirm"}}},
    {"StarStore", "MainShowcase", {{"showcase_panel", "star_store"}}},
    {"ItemBuy", "MainShowcase", {{"showcase_panel", "item_buy"}}},
    {"PointShortage", "MainShowcase", {{"showcase_panel", "vpoint_shortage"}}},
    {"WorldRank", "MainShowcase", {{"showcase_panel", "worldrank"}}},
    {"WorldRankReady", "MainShowcase", {{"showcase_panel", "worldrank_ready"}}},
    {"Ranking", "MainShowcase", {{"showcase_panel", "ranking"}}},
    {"Story", "MainShowcase", {{"showcase_tutorial", "story"}}},
    {"CityList", "MainShowcase", {{"showcase_panel", "city"}}},
    {"EventTable", "MainShowcase", {{"showcase_panel", "events"}}},
    // The draw walkthrough on the character screen: the made character's level-up confirmation,
    // the sub slot to choose, each with the walkthrough's arrow.
    {"DrawWalkLevelUp", "MainShowcase", {{"showcase_tutorial", "3"}, {"showcase_taps", "18"}}},
    {"DrawWalkSlot", "MainShowcase", {{"showcase_tutorial", "3"}, {"showcase_taps", "22"}}},
    {"Countries", "WorldShowcase", {{"world_panel", "countries"}}},
    {"City", "WorldShowcase", {{"world_panel", "city"}}},
    {"StageMap", "WorldShowcase", {{"world_panel", "stagemap"}}},
    {"Ready", "WorldShowcase", {{"world_panel", "ready"}}},
    {"Characters", "CharacterShowcase", {{"character_panel", "list"}}},
    {"CharacterMake", "CharacterShowcase", {{"character_panel", "make"}}},
    {"Mailbox", "RewardsShowcase", {{"showcase_panel", "mailbox"}}},
    {"Missions", "RewardsShowcase", {{"showcase_panel", "missions"}}},
    {"Checkin", "RewardsShowcase", {{"showcase_panel", "checkin"}}},
    {"Planner", "RewardsShowcase", {{"showcase_panel", "planner"}}},
    {"OpenEvent", "RewardsShowcase", {{"showcase_panel", "openevent"}}},
    {"Attendance", "RewardsShowcase", {{"showcase_panel", "attendance"}}},
    {"Draws", "GachaShowcase", {{"showcase_panel", "gacha"}}},
    {"DrawOne", "GachaShowcase", {{"showcase_panel", "gacha_reveal"}}, 6},
    {"DrawTen", "GachaShowcase", {{"showcase_panel", "gacha_ten"}}, 6},
    {"Title", "TitleShowcase", {{"title_panel", "login"}}},
    {"Reward", "PopupShowcase", {{"showcase_popup", "reward"}}},
    {"Package", "PopupShowcase", {{"showcase_popup", "package"}}},
    {"Stamp", "PopupShowcase", {{"showcase_popup", "stamp"}}},
};

INSTANTIATE_TEST_SUITE_P(Screens, ScreensLayoutTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace volix::test
