/*
 * Builds small windows out of labels and sprites and runs the layout checker over them, comparing
 * the lines it returns with the faults planted. Windows without a fault must give an empty list;
 * the others must give exactly the expected number of lines, so a false alarm fails a test just as
 * a missed fault does. The last test skips the checker and reads the draw list itself.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "support/LayoutCheck.h"

namespace volix::ui {
namespace {

class LayoutCheckTest : public UiTest {
protected:
    // The box keeps the size given here whatever the text, so a test can plant text that is too
    // long for it. Positions are box centres relative to the parent.
    Label& MakeLabel(engine::GameObject& parent, const std::string& name, const std::string& text,
                     engine::Vector3 at, engine::Vector2 box, int depth = 5) {
        Label& l = Child(parent, name, at).Add<Label>();
        l.SetOverflow(Overflow::ClampContent);
        l.SetSize(box.x, box.y);
        l.SetFontSize(40);
        l.SetDepth(depth);
        l.SetText(text);
        return l;
    }
    // The sprite name matters beyond its looks: the checker lets a badge lie on a label but
    // reports a star that does the same.
    Sprite& MakePicture(engine::GameObject& parent, const std::string& name, const std::string& sprite,
                        engine::Vector3 at, engine::Vector2 size, int depth) {
        Sprite& s = Child(parent, name, at).Add<Sprite>();
        s.SetAtlas("Common");
        s.SetSpriteName(sprite);
        s.SetSize(size.x, size.y);
        s.SetDepth(depth);
        return s;
    }
    // Both parts must occur in the same line. An empty part is found in every string, so passing
    // "" for the second one searches for the first alone.
    static bool Names(const std::vector<std::string>& found, const std::string& a, const std::string& b) {
        for (const std::string& f : found)
            if (f.find(a) != std::string::npos && f.find(b) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LayoutCheckTest, ANeatWindowPasses) {
    engine::GameObject& w = Child(*root, "Window");
    w.Add<Panel>();
    MakePicture(w, "Bg", "row_bg", {0, 0, 0}, {800, 400}, 0);
    MakeLabel(w, "Title", "보상 획득", {0, 100, 0}, {600, 60});
    MakeLabel(w, "Body", "친구를 도와줘요.", {0, -20, 0}, {600, 60});
    // Spans x -380 to -320, which leaves 20 units to the Body box starting at -300. Nothing
    // overlaps, and everything stays inside the 800 by 400 background.
    MakePicture(w, "Icon", "icon_gold", {-350, -20, 0}, {60, 60}, 6);
    EXPECT_EQ(test::CheckLayout(w), std::vector<std::string>{});
}

TEST_F(LayoutCheckTest, NamesEachFaultWithTheWindowAndTheWidgets) {
    engine::GameObject& w = Child(*root, "Popup");
    w.Add<Panel>();
    // Covers the whole screen, so if it were taken for the window, the Delete label below could
    // never count as outside. The board has to be the measure: its bottom edge is at -250, and
    // Delete spans -325 to -275.
    MakePicture(w, "Dim", "black_bg", {}, {1080, 1920}, 0).SetAlpha(0.6f);
    MakePicture(w, "Board", "popup_bg", {}, {600, 500}, 1);
    // One word wider than its bar runs out of its box.
    MakeLabel(w, "Bar/Count", "x300000000", {0, 150, 0}, {120, 50});
    // Two labels on one spot.
    MakeLabel(w, "Name", "시계탑", {0, 0, 0}, {300, 50});
    // Shifted by 20 and 10 from Name, so the two boxes of 300 by 50 share most of their area.
    MakeLabel(w, "Lock", "잠김", {20, 10, 0}, {300, 50});
    // Below the board.
    MakeLabel(w, "Delete", "탈퇴", {0, -300, 0}, {200, 50});
    // A stamp drawn over a label.
    MakeLabel(w, "Stars", "별 세 개", {0, -150, 0}, {300, 50}, 5);
    // Depth 9 against the label's 5 puts the stamp on top.
    MakePicture(w, "Stamp", "icon_star", {0, -150, 0}, {80, 80}, 9);
    // A badge on a label is on the list of intended overlays.
    MakePicture(w, "Name/New", "badge_new", {0, 0, 0}, {40, 40}, 9);

    std::vector<std::string> found = test::CheckLayout(w);
    EXPECT_TRUE(Names(found, "\"Bar/Count\"", "outside its own box")) << testing::PrintToString(found);
    EXPECT_TRUE(Names(found, "\"Name\"", "\"Lock\"")) << testing::PrintToString(found);
    EXPECT_TRUE(Names(found, "\"Delete\"", "outside its window")) << testing::PrintToString(found);
    EXPECT_TRUE(Names(found, "\"Stamp\" covers label \"Stars\"", "")) << testing::PrintToString(found);
    EXPECT_FALSE(Names(found, "New", "")) << testing::PrintToString(found);
    for (const std::string& f : found) EXPECT_NE(f.find("window \"UI Root/Popup\""), std::string::npos) << f;
    // One line for each planted fault: the count catches duplicates and complaints about the dim
    // that the searches above would let through.
    EXPECT_EQ(found.size(), 4u) << testing::PrintToString(found);
}

// The reward popups keep their dim in a back panel beside the board: the title belongs on the
// board all the same.
TEST_F(LayoutCheckTest, ADimInABackPanelMakesTheBoardThePopupsWindow) {
    engine::GameObject& screen = Child(*root, "Screen");
    screen.Add<Panel>();
    MakeLabel(screen, "Heading", "팝업 쇼케이스", {0, 800, 0}, {600, 60});
    engine::GameObject& popup = Child(screen, "Popup");
    MakePicture(Child(popup, "BackPanel"), "Dim", "black_bg", {}, {1080, 1920}, 10).SetAlpha(0.6f);
    engine::GameObject& panel = Child(popup, "Panel");
    MakePicture(panel, "Board", "popup_bg", {}, {760, 620}, 11);
    MakeLabel(panel, "Body", "출석 보상", {0, 0, 0}, {600, 60}, 12);
    MakeLabel(panel, "Amount", "골드 1,500개", {0, -100, 0}, {600, 60}, 12);
    // The board's top edge is at 310 and this box spans 295 to 365, so the title sticks out.
    // Measured against the full-screen dim it would pass.
    MakeLabel(panel, "Title", "보상 획득", {0, 330, 0}, {400, 70}, 12);

    std::vector<std::string> found = test::CheckLayout(screen);
    EXPECT_TRUE(Names(found, "\"Popup/Panel/Title\"", "outside its window")) << testing::PrintToString(found);
    // Heading at y 800 is far above the board but belongs to the screen, not to the popup, so it
    // must not be reported.
    EXPECT_EQ(found.size(), 1u) << testing::PrintToString(found);
}

TEST_F(LayoutCheckTest, HiddenAndClippedAwayWidgetsAreNotLookedAt) {
    engine::GameObject& w = Child(*root, "List");
    Panel& clip = w.Add<Panel>();
    clip.SetClipping(true);
    // The clip shows y -100 to 100. The two rows at 400 overlap each other and would be reported
    // if clipped widgets were still compared.
    clip.SetClipRegion({0, 0}, {600, 200});
    // A row scrolled out of the clip, and a hidden label, both over another label.
    MakeLabel(w, "Shown", "첫 줄", {0, 0, 0}, {300, 50});
    MakeLabel(w, "Scrolled", "첫 줄", {0, 400, 0}, {300, 50});
    MakeLabel(w, "ScrolledToo", "둘째 줄", {10, 400, 0}, {300, 50});
    Label& hidden = MakeLabel(w, "Hidden", "숨김", {0, 0, 0}, {300, 50});
    hidden.GetGameObject().SetActive(false);
    // Active but fully transparent: a second way to be invisible, besides the inactive object
    // above.
    Label& clear = MakeLabel(w, "Clear", "투명", {0, 0, 0}, {300, 50});
    clear.SetAlpha(0);
    EXPECT_EQ(test::CheckLayout(w), std::vector<std::string>{});
}

// A walkthrough hides its copy of a list row by scaling it to nothing; its outlined name must not
// stay behind as a speck of pixels over what lies under it.
TEST_F(LayoutCheckTest, AWidgetScaledFlatDrawsNothing) {
    engine::GameObject& w = Child(*root, "Window");
    w.Add<Panel>();
    engine::GameObject& copy = Child(w, "Copy", {200, 0, 0});
    MakePicture(copy, "Frame", "row_bg", {}, {200, 200}, 5);
    MakeLabel(copy, "Name", "탐험가 루카", {0, -80, 0}, {200, 40}, 6).SetEffect(LabelEffect::Outline);
    // Flat in both directions, then in x alone: one zero axis is enough to leave no area.
    for (engine::Vector3 scale : {engine::Vector3{0, 0, 1}, engine::Vector3{0, 1, 1}}) {
        copy.SetLocalScale(scale);
        // Layout comes before building the list, so that the list reflects the new scale.
        UISystem::Ins().Layout();
        const DrawList& list = UISystem::Ins().BuildDrawList();
        for (const DrawItem& item : list.items)
            EXPECT_TRUE(item.source == nullptr || item.source->GetGameObject().Parent() != &copy)
                << item.source->GetGameObject().Name() << " is drawn at scale " << scale.x << "," << scale.y;
    }
    copy.SetLocalScale({1, 1, 1});
    UISystem::Ins().Layout();
    // Frame and Name return at full scale, which shows that the scale, not a broken setup, kept
    // them out before.
    EXPECT_EQ(UISystem::Ins().BuildDrawList().items.size(), 2u);
}

}  // namespace
}  // namespace volix::ui
