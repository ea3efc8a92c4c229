#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Prefab.h"
#include "ui/Window.h"

namespace volix::ui {
namespace {

class WindowTest : public UiTest {
protected:
    // A window from a layout: a small dialog with an OK button, hidden until shown.
    Window& MakeWindow(const std::string& name, const std::string& layer, int layoutDepth,
                       bool modal = true, engine::GameObject* parent = nullptr) {
        using nlohmann::json;
        json bg = {{"name", "Bg"}, {"sprite", {{"size", {600, 400}}}}};
        json ok = {{"name", "Ok"},
                   {"position", {0, -100, 0}},
                   {"sprite", {{"size", {200, 100}}, {"depth", 2}}},
                   {"collider", json::object()},
                   {"button", json::object()}};
        json node = {
            {"name", name},
            {"active", false},
            {"panel", {{"depth", layoutDepth}}},
            {"window", {{"key", "OPEN_" + name}, {"layer", layer}, {"modal", modal}, {"closeButton", "Ok"}}},
            {"children", json::array({bg, ok})}};
        std::string error;
        auto prefab = Prefab::FromJson(node, name + ".json", error);
        EXPECT_TRUE(prefab) << error;
        engine::GameObject& go = Instantiate(*prefab, parent != nullptr ? parent : root);
        go.Find("Ok")->Get<Button>()->onClick +=
            [this, name](engine::GameObject&) { clicks.push_back(name); };
        Window& w = *go.Get<Window>();
        w.onBackdrop += [this, name](Window&) { clicks.push_back(name + " backdrop"); };
        return w;
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (Window* w : UISystem::Ins().Windows().Shown()) keys.push_back(w->Key());
        return keys;
    }
    static int Depth(Window& w) { return w.Get<Panel>()->Depth(); }
};

TEST_F(WindowTest, AModalWindowTakesEveryTapThatMissesItsControls) {
    MakeButton(*root, "MapButton", 50, {0, 700});  // under the window, outside its picture
    Window& dialog = MakeWindow("Dialog", "screen", 0);
    EXPECT_EQ(dialog.CloseButton(), dialog.GetGameObject().Find("Ok"));
    Tap(0, 700);
    dialog.GetGameObject().SetActive(true);
    Tap(0, 700);   // the backdrop, not the map
    Tap(0, -100);  // the dialog's own button
    dialog.SetModal(false);
    Tap(0, 700);  // a window that is not modal lets the map have it
    EXPECT_EQ(clicks, (std::vector<std::string>{"MapButton", "Dialog backdrop", "Dialog", "MapButton"}));
}

TEST_F(WindowTest, TheNewestWindowOfALayerStacksOnTopWhateverTheLayoutSays) {
    Window& profile = MakeWindow("Profile", "screen", 40);
    Window& ranking = MakeWindow("Ranking", "screen", 60);
    Window& message = MakeWindow("Message", "popup", 1000);
    message.GetGameObject().SetActive(true);
    ranking.GetGameObject().SetActive(true);
    profile.GetGameObject().SetActive(true);  // opened from the ranking
    EXPECT_EQ(Keys(), (std::vector<std::string>{"OPEN_Ranking", "OPEN_Profile", "OPEN_Message"}));
    EXPECT_EQ(Depth(ranking), 101);
    EXPECT_EQ(Depth(profile), 102);
    EXPECT_EQ(Depth(message), 701);  // a popup stays above the screens opened after it
    message.GetGameObject().SetActive(false);
    Tap(0, -100);
    EXPECT_EQ(clicks, std::vector<std::string>{"Profile"});

    // Shown again from under the profile, the ranking goes on top.
    ranking.GetGameObject().SetActive(false);
    EXPECT_EQ(Keys(), std::vector<std::string>{"OPEN_Profile"});
    ranking.GetGameObject().SetActive(true);
    EXPECT_EQ(Depth(ranking), 103);
    EXPECT_EQ(UISystem::Ins().Windows().Top(), &ranking);
}

// The service popups sit on a root of their own above the screen's root; the web page a popup
// opens sits in the screen's root, and still comes above the popup that opened it.
TEST_F(WindowTest, APopupOpensAbovePopupsOfOtherRoots) {
    engine::GameObject& popupRoot = GetEngine().CreateObject("Popup Root");
    popupRoot.Add<UIRoot>();
    popupRoot.Add<Panel>().SetDepth(800);
    Window& terms = MakeWindow("Terms", "popup", 0, true, &popupRoot);
    Window& page = MakeWindow("Page", "popup", 950);
    terms.GetGameObject().SetActive(true);
    Tap(0, -100);
    page.GetGameObject().SetActive(true);  // opened from the terms
    Tap(0, -100);
    page.GetGameObject().SetActive(false);
    Tap(0, -100);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Terms", "Page", "Terms"}));
    EXPECT_EQ(UISystem::Ins().Windows().Top(), &terms);
}

TEST_F(WindowTest, ThePanelsAlphaShowsAndHidesAndListenersHearEachEdge) {
    Window& store = MakeWindow("Store", "screen", 19);
    std::vector<std::string> heard;
    WindowStack& stack = UISystem::Ins().Windows();
    int id =
        stack.AddListener([&](Window& w, bool shown) { heard.push_back((shown ? "+" : "-") + w.Key()); });
    Panel& panel = *store.Get<Panel>();
    panel.SetAlpha(0);
    store.GetGameObject().SetActive(true);  // active but see-through: not shown
    EXPECT_FALSE(store.Shown());
    panel.SetAlpha(0.5f);
    panel.SetAlpha(1);  // no edge
    panel.SetAlpha(0);
    store.GetGameObject().SetActive(false);
    panel.SetAlpha(1);  // inactive: still hidden
    store.GetGameObject().SetActive(true);
    root->SetActive(false);  // the parent goes, the window with it
    stack.RemoveListener(id);
    root->SetActive(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"+OPEN_Store", "-OPEN_Store", "+OPEN_Store", "-OPEN_Store"}));
    EXPECT_TRUE(store.Shown());
}

TEST_F(WindowTest, HiddenWindowsAreFoundAndCloseAllHidesOneLayer) {
    Window& a = MakeWindow("A", "screen", 0);
    Window& b = MakeWindow("B", "screen", 0);
    Window& p = MakeWindow("P", "popup", 0);
    WindowStack& stack = UISystem::Ins().Windows();
    EXPECT_EQ(stack.Find<Window>(), &a);
    EXPECT_EQ(stack.FindKey("OPEN_B"), &b);
    for (Window* w : {&a, &b, &p}) w->GetGameObject().SetActive(true);
    stack.CloseAll(WindowLayer::Screen);
    EXPECT_EQ(Keys(), std::vector<std::string>{"OPEN_P"});
    engine::Destroy(&p.GetGameObject());
    StepFrames(1);
    EXPECT_EQ(stack.Top(), nullptr);
    EXPECT_EQ(stack.All().size(), 2u);
}

}  // namespace
}  // namespace volix::ui
