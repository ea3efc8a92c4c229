#include <gtest/gtest.h>

#include "UiFixture.h"

namespace volix::ui {
namespace {

// Two buttons that overlap at the centre, each under a panel arrangement; the case says which
// one a tap at the centre reaches (and so which draws on top: one key serves both).
struct OrderCase {
    const char* name;
    // Panels as "Name:depth" under their parent path; the buttons go into the last two paths.
    std::vector<std::pair<std::string, int>> panels;
    std::string lowPath, highPath;
    int lowDepth, highDepth;
    std::string winner;
};

class TapOrderTest : public UiTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TapOrderTest, TheTopmostDrawnButtonTakesTheTap) {
    const OrderCase& c = GetParam();
    for (const auto& [path, depth] : c.panels) {
        size_t slash = path.rfind('/');
        engine::GameObject* parent = slash == std::string::npos ? root : root->Find(path.substr(0, slash));
        ASSERT_NE(parent, nullptr) << path;
        Child(*parent, path.substr(slash == std::string::npos ? 0 : slash + 1)).Add<Panel>().SetDepth(depth);
    }
    auto parentOf = [&](const std::string& p) { return p.empty() ? root : root->Find(p); };
    MakeButton(*parentOf(c.lowPath), "Low", c.lowDepth);
    MakeButton(*parentOf(c.highPath), "High", c.highDepth, {50, 0});
    Tap(20, 0);
    EXPECT_EQ(clicks, std::vector<std::string>{c.winner});

    // The draw list agrees: the winner's sprite comes later.
    UISystem::Ins().BuildDrawList();
    const DrawList& list = UISystem::Ins().LastDrawList();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].at.cx > 540 + 25, c.winner == "High");
}

INSTANTIATE_TEST_SUITE_P(
    Panels, TapOrderTest,
    ::testing::Values(
        // A child panel sits above its parent's own widgets, whatever their depths.
        OrderCase{"ChildPanelOverParentWidgets",
                  {{"Option", 20}, {"Option/Language", 5}},
                  "Option",
                  "Option/Language",
                  100,
                  0,
                  "High"},
        // A nested panel's depth counts only among its siblings: Language (5) under Option (20)
        // still draws over Other (10), a sibling of Option.
        OrderCase{"NestedDepthIsAmongSiblingsOnly",
                  {{"Option", 20}, {"Option/Language", 5}, {"Other", 10}},
                  "Other",
                  "Option/Language",
                  0,
                  0,
                  "High"},
        OrderCase{"SiblingPanelsByDepth", {{"A", 10}, {"B", 3}}, "B", "A", 0, 0, "High"},
        // Equal depths: the later one in the tree wins.
        OrderCase{"TiedPanelsByTreeOrder", {{"A", 60}, {"B", 60}}, "A", "B", 50, 1, "High"},
        // One subtree never interleaves with another: B's high widget stays under A's child.
        OrderCase{
            "SubtreesDoNotInterleave", {{"B", 1}, {"A", 2}, {"A/Inner", 0}}, "B", "A/Inner", 500, 0, "High"},
        OrderCase{"WidgetDepthInsideOnePanel", {{"A", 1}}, "A", "A", 7, 3, "Low"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, AWidgetlessRowTakesTapsAnywhereOverItsPictures) {
    // A list row: a collider with no size on an object that draws nothing, pictures below.
    engine::GameObject& row = Child(*root, "Row");
    row.Add<BoxCollider>();
    int taps = 0;
    EventListener::Get(row).onClick = [&](engine::GameObject&) { ++taps; };
    Child(row, "Bg").Add<Sprite>().SetSize(860, 180);
    Child(row, "Name", {300, 0}).Add<Label>().SetSize(200, 60);
    LocalRect r = HitRect(row);
    EXPECT_FLOAT_EQ(r.Width(), 860);
    EXPECT_FLOAT_EQ(r.Height(), 180);
    for (engine::Vector2 p : {engine::Vector2{0, 0}, {-420, 80}, {420, -80}, {300, 0}}) Tap(p.x, p.y);
    Tap(0, 100);  // above the row
    EXPECT_EQ(taps, 4);
}

TEST_F(UiTest, TapPointNamesWhatStandsInTheWay) {
    engine::GameObject& under = MakeButton(*root, "Under", 1).GetGameObject();
    engine::GameObject& cover = Child(*root, "Cover");
    cover.Add<Panel>().SetDepth(5);
    engine::GameObject& blocker = Child(cover, "Blocker");
    blocker.Add<Sprite>().SetSize(1080, 1920);
    blocker.Add<BoxCollider>();
    Button& off = MakeButton(*root, "Off", 1, {0, 600});
    off.GetGameObject().Get<BoxCollider>()->SetEnabled(false);
    engine::GameObject& away = MakeButton(*root, "Away", 1, {2000, 0}).GetGameObject();

    UISystem& ui = UISystem::Ins();
    engine::Vector2 at;
    std::string why;
    EXPECT_FALSE(ui.TapPoint(under, at, why));
    EXPECT_EQ(why, "covered by UI Root/Cover/Blocker");
    EXPECT_FALSE(ui.TapPoint(off.GetGameObject(), at, why));
    EXPECT_EQ(why, "collider off");
    EXPECT_FALSE(ui.TapPoint(away, at, why));
    EXPECT_EQ(why, "off screen");

    // A blocker with a hole on one side: the tap finds the uncovered part.
    blocker.Get<Sprite>()->SetSize(1080, 1920);
    blocker.SetLocalPosition({1080 / 2 + 50, 0, 0});
    ASSERT_TRUE(ui.TapPoint(under, at, why)) << why;
    EXPECT_LT(at.x, 540 + 50);
    engine::Input& input = GetEngine().GetInput();
    EXPECT_TRUE(input.Tap("UI Root/Under"));
    EXPECT_FALSE(input.Tap("UI Root/Away"));
    EXPECT_EQ(input.LastTapFailure(), "UI Root/Away: off screen");
    EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
}

}  // namespace
}  // namespace volix::ui
