#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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

class ScreenTest : public MainSceneTest {
protected:
    // Opens the screen as its showcase does and lets it settle.
    void Open(const Screen& screen) {
        for (const auto& [key, value] : screen.settings) GetEngine().GetSettings().Set(key, value);
        LoadScene(screen.scene);
        if (std::string(screen.scene) == "MainShowcase") {
            // The showcase object goes once its player is in the main scene and its panel is open.
            ASSERT_TRUE(Until([&] { return GetEngine().FindObject("MainShowcase") == nullptr; }, 3600));
        }
        StepSeconds(screen.seconds);
    }
};

class ScreensLayoutTest : public ScreenTest, public ::testing::WithParamInterface<Screen> {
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
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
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

// Where one widget must lie against another on a screen of the table above, for layouts that were
// mended once and that the general check cannot tell apart from intended ones.
enum class Rule {
    Inside,       // a lies within b, `margin` in from b's edges, and no clip cuts it
    Below,        // a lies below b
    BelowGlyph,   // a lies below the glyph drawn on picture b
    Contrasting,  // a's text colour stands out from picture b's fill
};
struct PlaceCase {
    const char* name;
    const char* screen;
    const char* a;
    const char* b;
    Rule rule;
    float margin = 0;
};

class ScreenPlacementTest : public ScreenTest, public ::testing::WithParamInterface<PlaceCase> {};

float Luminance(const ui::Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

TEST_P(ScreenPlacementTest, AWidgetKeepsItsPlaceAgainstAnother) {
    const PlaceCase& p = GetParam();
    const Screen* screen = nullptr;
    for (const Screen& s : kScreens)
        if (std::string(s.name) == p.screen) screen = &s;
    ASSERT_NE(screen, nullptr) << p.screen;
    ASSERT_NO_FATAL_FAILURE(Open(*screen));
    engine::GameObject* a = GetEngine().FindObject(p.a);
    engine::GameObject* b = GetEngine().FindObject(p.b);
    ASSERT_NE(a, nullptr) << p.a;
    ASSERT_NE(b, nullptr) << p.b;
    const std::optional<DrawnWidget> da = Drawn(*a), db = Drawn(*b);
    ASSERT_TRUE(da.has_value()) << p.a << " draws nothing";
    ASSERT_TRUE(db.has_value()) << p.b << " draws nothing";
    constexpr float kSlack = 3;
    const auto at = [](const Square& s) {
        return "[" + std::to_string(int(s.x0)) + " " + std::to_string(int(s.y0)) + " " +
               std::to_string(int(s.x1)) + " " + std::to_string(int(s.y1)) + "]";
    };
    switch (p.rule) {
        case Rule::Inside:
            EXPECT_FALSE(da->cut) << p.a << " is cut by a clip";
            EXPECT_TRUE(da->x0 >= db->x0 + p.margin - kSlack && da->y0 >= db->y0 + p.margin - kSlack &&
                        da->x1 <= db->x1 - p.margin + kSlack && da->y1 <= db->y1 - p.margin + kSlack)
                << p.a << " " << at(*da) << " leaves " << p.b << " " << at(*db);
            break;
        case Rule::Below:
            EXPECT_GE(da->y0, db->y1 - kSlack)
                << p.a << " " << at(*da) << " reaches up onto " << p.b << " " << at(*db);
            break;
        case Rule::BelowGlyph:
            ASSERT_TRUE(db->glyph.has_value()) << p.b << " draws no glyph";
            EXPECT_GE(da->y0, db->glyph->y1 - kSlack)
                << p.a << " " << at(*da) << " reaches up onto the glyph of " << p.b << " " << at(*db->glyph);
            break;
        case Rule::Contrasting:
            ASSERT_TRUE(da->label) << p.a << " is no label";
            EXPECT_GE(std::abs(Luminance(da->color) - Luminance(db->color)), 0.4f)
                << p.a << " hardly stands out from " << p.b;
            break;
    }
}

const PlaceCase kPlacements[] = {
    // The city list's last reward, at the bar's end, keeps its icon and count on the panel.
    {"CityListLastRewardIcon", "CityList", "UI Root/CitySelect/CityPanel/CurrentProgress/Star3/Reward/Icon",
     "UI Root/CitySelect/CityPanel/BG", Rule::Inside, 24},
    {"CityListLastRewardCount", "CityList", "UI Root/CitySelect/CityPanel/CurrentProgress/Star3/Reward/Count",
     "UI Root/CitySelect/CityPanel/BG", Rule::Inside, 24},
    // The event table's countdowns fit their buttons.
    {"OpenEventCountdown", "EventTable", "UI Root/TopInfo/Widget/Background/Table/OpenEventButton/Label",
     "UI Root/TopInfo/Widget/Background/Table/OpenEventButton", Rule::Inside},
    {"AttendanceEventCountdown", "EventTable",
     "UI Root/TopInfo/Widget/Background/Table/AttendanceEventButton/Label",
     "UI Root/TopInfo/Widget/Background/Table/AttendanceEventButton", Rule::Inside},
    // A draw result's name lies under the halo and the card, not on their edge.
    {"DrawResultNameUnderHalo", "DrawOne",
     "UI Root/Gacha/GachaRunPanel/ResultPopup/ResultLabel/ItemNameLabel",
     "UI Root/Gacha/GachaRunPanel/ResultPopup/Halo", Rule::Below},
    {"DrawResultNameUnderShine", "DrawOne",
     "UI Root/Gacha/GachaRunPanel/ResultPopup/ResultLabel/ItemNameLabel",
     "UI Root/Gacha/GachaRunPanel/ResultPopup/ShineEff", Rule::Below},
    {"DrawResultNameUnderCard", "DrawOne",
     "UI Root/Gacha/GachaRunPanel/ResultPopup/ResultLabel/ItemNameLabel",
     "UI Root/Gacha/GachaRunPanel/ResultPopup/Character/PieceBG", Rule::Below},
    // An empty slot's words lie under its plus, inside the slot.
    {"EmptySlotWordsUnderPlus", "DrawWalkSlot",
     "UI Root/CharacterInfo/Panel/TopCharacterSlot/Grid/Sub2CharacterInfo/EmptyMessage",
     "UI Root/CharacterInfo/Panel/TopCharacterSlot/Grid/Sub2CharacterInfo/Background", Rule::BelowGlyph},
    {"EmptySlotWordsInSlot", "DrawWalkSlot",
     "UI Root/CharacterInfo/Panel/TopCharacterSlot/Grid/Sub2CharacterInfo/EmptyMessage",
     "UI Root/CharacterInfo/Panel/TopCharacterSlot/Grid/Sub2CharacterInfo/Background", Rule::Inside},
    // The point shortage's title reads on the frame it lies on.
    {"PointShortageTitle", "PointShortage", "UI Root/BuyFailedPopup/Title",
     "UI Root/BuyFailedPopup/Background", Rule::Contrasting},
};

INSTANTIATE_TEST_SUITE_P(Placements, ScreenPlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace volix::test
