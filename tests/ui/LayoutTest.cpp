#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"

namespace volix::ui {
namespace {

using engine::Vector3;

TEST(UIRootFit, TallScreensFitWidthOthersFitHeight) {
    UIRoot root;
    auto fit = [&](int w, int h) {
        // The screen-fit rule the scene controllers apply: height over width of 1.7 or more.
        bool tall = float(h) / float(w) >= 1.7f;
        root.fitWidth = tall;
        root.fitHeight = !tall;
        return root.VirtualSize(w, h);
    };
    engine::Vector2 phone = fit(1080, 1920);
    EXPECT_FLOAT_EQ(phone.x, 1080);
    EXPECT_FLOAT_EQ(phone.y, 1920);
    EXPECT_TRUE(root.fitWidth);
    engine::Vector2 tablet = fit(1536, 2048);
    EXPECT_FALSE(root.fitWidth);
    EXPECT_FLOAT_EQ(tablet.y, 1920);
    EXPECT_FLOAT_EQ(tablet.x, 1440);
    fit(1000, 1700);
    EXPECT_TRUE(root.fitWidth);  // exactly 1.7
    EXPECT_FLOAT_EQ(root.PixelScale(540, 960), 0.5f);
}

TEST_F(UiTest, GridRepositionOrder) {
    engine::GameObject& g = Child(*root, "Grid");
    Grid& grid = g.Add<Grid>();
    grid.cellWidth = 100;
    grid.cellHeight = 50;
    grid.maxPerLine = 2;
    grid.sorting = Sorting::Alphabetic;
    for (const char* n : {"c", "a", "hidden", "d", "b"}) Child(g, n, {999, 999});
    g.Find("hidden")->SetActive(false);
    grid.repositionNow = true;
    StepFrames(1);  // repositioned in the frame's layout pass
    auto at = [&](const char* n) { return g.Find(n)->LocalPosition(); };
    EXPECT_EQ(at("a"), (Vector3{0, 0, 0}));
    EXPECT_EQ(at("b"), (Vector3{100, 0, 0}));
    EXPECT_EQ(at("c"), (Vector3{0, -50, 0}));
    EXPECT_EQ(at("d"), (Vector3{100, -50, 0}));
    EXPECT_EQ(at("hidden"), (Vector3{999, 999, 0}));
    EXPECT_FALSE(grid.repositionNow);

    // Unsorted, vertical, centred: tree order down the columns, the block centred on the grid.
    grid.sorting = Sorting::None;
    grid.arrangement = Arrangement::Vertical;
    grid.pivot = Pivot::Center;
    grid.Reposition();
    EXPECT_EQ(at("c"), (Vector3{-50, 25, 0}));
    EXPECT_EQ(at("a"), (Vector3{-50, -25, 0}));
    EXPECT_EQ(at("d"), (Vector3{50, 25, 0}));
    EXPECT_EQ(at("b"), (Vector3{50, -25, 0}));
}

TEST_F(UiTest, TableSizesCellsByContent) {
    engine::GameObject& t = Child(*root, "Table");
    Table& table = t.Add<Table>();
    table.columns = 2;
    float sizes[3][2] = {{100, 40}, {60, 80}, {120, 20}};
    for (int i = 0; i < 3; ++i) {
        Widget& w = Child(t, "w" + std::to_string(i)).Add<Widget>();
        w.SetSize(sizes[i][0], sizes[i][1]);
    }
    table.Reposition();
    // Cells start at their content's top-left corner; column 0 is as wide as its widest (120).
    EXPECT_EQ(t.Find("w0")->LocalPosition(), (Vector3{50, -20, 0}));
    EXPECT_EQ(t.Find("w1")->LocalPosition(), (Vector3{150, -40, 0}));
    EXPECT_EQ(t.Find("w2")->LocalPosition(), (Vector3{60, -90, 0}));
}

TEST_F(UiTest, AnchorsFollowTheRootAndRelease) {
    engine::GameObject& bar = Child(*root, "Sprite");
    Widget& w = bar.Add<Widget>();
    Anchor& a = bar.Add<Anchor>();
    a.SetTarget(root);
    a.SetHorizontal(0, -960, 1, 960);
    a.SetVertical(0, 0, 0, 300);
    a.ResetAndUpdateAnchors();
    EXPECT_FLOAT_EQ(w.Width(), 1080 + 1920);
    EXPECT_FLOAT_EQ(w.Height(), 300);
    EXPECT_EQ(bar.LocalPosition(), (Vector3{0, -960 + 150, 0}));
    // A wider screen in units moves the edges with it on the next layout pass.
    UISystem::Ins().SetScreenSize(1080, 2400);
    StepFrames(1);
    EXPECT_EQ(bar.LocalPosition(), (Vector3{0, -1200 + 150, 0}));
    a.Release();
    UISystem::Ins().SetScreenSize(1080, 1920);
    StepFrames(1);
    EXPECT_EQ(bar.LocalPosition(), (Vector3{0, -1200 + 150, 0}));
}

class ScrollViewTest : public UiTest {
protected:
    ScrollViewTest() {
        engine::GameObject& v = Child(*root, "ScrollView");
        Panel& p = v.Add<Panel>();
        p.SetClipping(true);
        p.SetClipRegion({0, 0}, {400, 500});
        view = &v.Add<ScrollView>();
        engine::GameObject& grid = Child(v, "Grid", {0, 200, 0});
        Grid& g = grid.Add<Grid>();
        g.cellHeight = 100;
        g.maxPerLine = 1;
        for (int i = 0; i < 20; ++i) {
            Widget& row = Child(grid, "Row" + std::to_string(i)).Add<Widget>();
            row.SetSize(380, 90);
        }
        g.Reposition();
    }
    ScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, SpringReachesItsTargetAndReports) {
    int done = 0;
    view->SpringTo({0, 700, 0}, 8, [&] { ++done; });
    StepFrames(10);
    EXPECT_TRUE(view->IsSpringing());
    float y = view->GetGameObject().LocalPosition().y;
    EXPECT_GT(y, 300);
    EXPECT_LT(y, 700);
    StepSeconds(3);
    EXPECT_FALSE(view->IsSpringing());
    EXPECT_EQ(view->GetGameObject().LocalPosition(), (Vector3{0, 700, 0}));
    EXPECT_EQ(done, 1);
    // The window stays put on screen: the clip offset moved the other way.
    EXPECT_FLOAT_EQ(view->Window().Center().y, -700);
}

TEST_F(ScrollViewTest, ResetAndDragPastTheEndSpringsBack) {
    view->ResetPosition();
    LocalRect content = view->ContentBounds(), window = view->Window();
    EXPECT_FLOAT_EQ(content.y1, window.y1);
    float top = view->GetGameObject().LocalPosition().y;
    // Drag the list down past its top: it springs back once released.
    UISystem& ui = UISystem::Ins();
    view->GetGameObject().Add<BoxCollider>().SetSize({400, 500});
    ui.Press(540, 960);
    for (int i = 1; i <= 10; ++i) {
        ui.Move(540, 960 + 20.0f * i);
        StepFrames(1);
    }
    ui.Release(540, 1160);
    EXPECT_LT(view->GetGameObject().LocalPosition().y, top - 150);
    StepSeconds(3);
    EXPECT_NEAR(view->GetGameObject().LocalPosition().y, top, 0.5);
}

// The list's touch area is a collider on the view itself, as in the showcase: it has to stay on the
// window while the content moves, or presses stop reaching it after a few drags.
TEST_F(ScrollViewTest, DragsReachBothEndsAndBack) {
    view->ResetPosition();
    view->GetGameObject().Add<BoxCollider>().SetSize({400, 500});
    UISystem& ui = UISystem::Ins();
    auto drag = [&](float fromY, float toY) {
        ui.Press(540, fromY);
        for (int i = 1; i <= 8; ++i) {
            ui.Move(540, fromY + (toY - fromY) * i / 8);
            StepFrames(1);
        }
        ui.Release(540, toY);
        StepSeconds(1.5);
    };
    auto bottomReached = [&] { return view->ContentBounds().y0 >= view->Window().y0 - 0.5f; };
    auto topReached = [&] { return view->ContentBounds().y1 <= view->Window().y1 + 0.5f; };
    // Upwards from low in the list, down from high in it.
    int drags = 0;
    for (; drags < 12 && !bottomReached(); ++drags) drag(960 + 200, 960 - 100);
    EXPECT_TRUE(bottomReached()) << "after " << drags << " drags";
    EXPECT_FALSE(topReached());
    for (drags = 0; drags < 12 && !topReached(); ++drags) drag(960 - 200, 960 + 100);
    EXPECT_TRUE(topReached()) << "after " << drags << " drags";
    EXPECT_FALSE(bottomReached());
}

TEST_F(ScrollViewTest, CenterOnChild) {
    view->ResetPosition();
    engine::GameObject* row = view->GetGameObject().Find("Grid/Row10");
    view->CenterOn(*row);
    StepSeconds(3);
    engine::Vector3 at = view->GetGameObject().WorldToLocal(row->WorldPosition());
    EXPECT_NEAR(at.y, view->Window().Center().y, 0.5);
    EXPECT_NEAR(row->WorldPosition().y, 0, 0.5);
}

}  // namespace
}  // namespace volix::ui
