/*
 * Sends taps, drags and direct clicks through the UI and compares the names that the click
 * listeners recorded. The fixture's buttons and the listeners set here append to the shared clicks
 * list, so one comparison at the end of a test proves both who was hit and in which order. A tap
 * that hits nothing leaves no entry, which is why the expected lists can be shorter than the
 * number of taps.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace volix::ui {
namespace {

TEST_F(UiTest, AlphaZeroPanelOverButtonTakesNoTaps) {
    engine::GameObject& low = Child(*root, "Low");
    low.Add<Panel>().SetDepth(0);
    MakeButton(low, "ButtonStart", 1);

    engine::GameObject& popup = Child(*root, "Popup");
    Panel& popupPanel = popup.Add<Panel>();
    popupPanel.SetDepth(10);
    // With the panel at alpha 0 its whole subtree is out of the hit test, so the first tap falls
    // through to ButtonStart although this panel lies ten depths higher.
    popupPanel.SetAlpha(0);
    // A see-through full-screen catcher, as popups put behind their windows.
    engine::GameObject& blocker = Child(popup, "Blocker");
    Sprite& catcher = blocker.Add<Sprite>();
    catcher.SetSize(1080, 1920);
    catcher.SetAlpha(0);
    blocker.Add<BoxCollider>();
    EventListener::Get(blocker).onClick = [this](engine::GameObject& g) { clicks.push_back(g.Name()); };

    Tap(0, 0);
    popupPanel.SetAlpha(1);
    Tap(0, 0);  // the blocker's own alpha is 0, yet it takes every tap
    popup.SetActive(false);
    Tap(0, 0);
    Tap(400, 400);  // nothing there
    // Four taps give three entries: panel invisible, panel visible, popup inactive, and the last
    // one on an empty spot.
    EXPECT_EQ(clicks, (std::vector<std::string>{"ButtonStart", "Blocker", "ButtonStart"}));
}

TEST_F(UiTest, TopmostColliderByDepthWinsAndDisabledButtonsPassTapsOn) {
    MakeButton(*root, "Under", 1);
    Button& over = MakeButton(*root, "Over", 5, {50, 0});
    Tap(20, 0);   // both overlap here
    Tap(-90, 0);  // only "Under"
    over.SetIsEnabled(false);
    Tap(20, 0);
    EXPECT_EQ(over.GetGameObject().Get<Sprite>()->GetColor().r, over.DisabledColor().r);  // greyed
    // Enabled again before the collider goes off, so the last tap tests the collider alone and the
    // colour check below sees the grey undone.
    over.SetIsEnabled(true);
    over.GetGameObject().Get<BoxCollider>()->SetEnabled(false);
    Tap(20, 0);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under", "Under", "Under"}));
    EXPECT_EQ(over.GetGameObject().Get<Sprite>()->GetColor(), Color::White());
}

// Panel depth is compared first: a widget of depth 0 in panel 2 beats one of depth 100 in panel 1.
// Widget depth decides within one panel.
TEST_F(UiTest, PanelDepthOutranksWidgetDepth) {
    engine::GameObject& back = Child(*root, "Back");
    back.Add<Panel>().SetDepth(1);
    MakeButton(back, "HighDepthInLowPanel", 100);
    engine::GameObject& front = Child(*root, "Front");
    front.Add<Panel>().SetDepth(2);
    MakeButton(front, "LowDepthInHighPanel", 0);
    Tap(0, 0);
    EXPECT_EQ(clicks, std::vector<std::string>{"LowDepthInHighPanel"});
    EXPECT_EQ(UISystem::Ins().HitTest(Screen(0, 0).x, Screen(0, 0).y)->Name(), "LowDepthInHighPanel");
}

TEST_F(UiTest, ClipWindowLimitsTaps) {
    engine::GameObject& view = Child(*root, "View");
    Panel& p = view.Add<Panel>();
    p.SetClipping(true);
    // Centre and size: the window spans y -100 to 100, so the button at y 400 lies outside it and
    // its tap is dropped.
    p.SetClipRegion({0, 0}, {400, 200});
    MakeButton(view, "Inside", 1, {0, 0});
    MakeButton(view, "Outside", 1, {0, 400});
    Tap(0, 0);
    Tap(0, 400);
    EXPECT_EQ(clicks, std::vector<std::string>{"Inside"});
}

TEST_F(UiTest, ClickListenersBindReplacesAndChainAdds) {
    Button& b = MakeButton(*root, "B", 1);
    std::vector<std::string> got;
    b.onClick = [&](engine::GameObject& g) { got.push_back("bound " + g.Name()); };  // replaces the fixture's
    b.onClick += [&](engine::GameObject&) { got.push_back("chained"); };
    // ClickObject goes straight to the object without a screen position and reports whether the
    // click was delivered.
    EXPECT_TRUE(UISystem::Ins().ClickObject(b.GetGameObject()));
    EXPECT_EQ(got, (std::vector<std::string>{"bound B", "chained"}));
    EXPECT_TRUE(clicks.empty());
    b.onClick.Clear();
    b.GetGameObject().SetActive(false);
    EXPECT_FALSE(UISystem::Ins().ClickObject(b.GetGameObject()));
}

TEST_F(UiTest, DragIsNotAClick) {
    // At 600 units high and centred on y 960, the button reaches down to 1260. The release at 1100
    // is therefore still on it, and the 140 pixels travelled are what rule out the click; the
    // second press moves about 7.
    MakeButton(*root, "B", 1, {}, {600, 600});
    UISystem& ui = UISystem::Ins();
    ui.Press(540, 960);
    ui.Move(540, 1100);
    ui.Release(540, 1100);
    EXPECT_TRUE(clicks.empty());
    ui.Press(540, 960);
    ui.Move(545, 965);  // within the threshold
    ui.Release(545, 965);
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

TEST_F(UiTest, EngineInputHitTestsThroughTheWidgets) {
    MakeButton(*root, "Back", 1);
    MakeButton(*root, "Front", 2);
    engine::Input& input = GetEngine().GetInput();
    engine::Vector2 centre = Screen(0, 0);
    input.Click(centre);
    // A click by path reaches Back even though Front covers it, unlike the click by position
    // before it.
    EXPECT_TRUE(input.Click("UI Root/Back"));
    input.Press(centre);
    input.Release(Screen(300, 0));  // ended off the button: no click
    EXPECT_EQ(clicks, (std::vector<std::string>{"Front", "Back"}));
}

TEST_F(UiTest, HandlerThatThrowsDoesNotEscape) {
    Button& b = MakeButton(*root, "B", 1);
    b.onClick = [](engine::GameObject&) { throw std::runtime_error("boom"); };
    EXPECT_NO_THROW(Tap(0, 0));
}

}  // namespace
}  // namespace volix::ui
