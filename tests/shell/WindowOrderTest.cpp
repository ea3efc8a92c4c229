#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "core/Message.h"
#include "services/PopUpManager.h"
#include "shell/MainSceneFixture.h"
#include "shell/TopInfoCtr.h"
#include "support/WindowCrawler.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"
#include "ui/Window.h"

namespace volix {
namespace {

// The windows of the real main scene as a player meets them: taps by screen point, through the
// hit test the window uses.
class WindowOrderTest : public test::MainSceneTest {
public:
    // For the cases' steps.
    using test::SceneTest::At;
    using test::EngineTest::GetEngine;
    using test::EngineTest::StepSeconds;

    // Taps the object by point as soon as a finger can reach it (a window fades or slides in).
    void TapByPoint(const std::string& path) {
        engine::GameObject* target = At(path);
        ASSERT_NE(target, nullptr) << path;
        engine::Input& input = GetEngine().GetInput();
        for (int frame = 0; frame < 60; ++frame) {
            if (input.Tap(*target)) {
                StepSeconds(0.8);
                return;
            }
            StepFrames(1);
        }
        FAIL() << path << ": " << input.LastTapFailure();
    }

    ui::Window* WindowAt(const std::string& path) {
        engine::GameObject* o = At(path);
        return o != nullptr ? o->Get<ui::Window>() : nullptr;
    }

    // Whether everything `upper` draws comes after everything `lower` draws.
    testing::AssertionResult DrawnAbove(const engine::GameObject& upper, const engine::GameObject& lower) {
        std::string why;
        if (test::DrawnAbove(upper, lower, why)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << why;
    }
};

struct TravelCase {
    const char* name;
    std::vector<const char*> taps;  // from the bare map
    const char* window;
    const char* key;
};

class TravelWindowGridTest : public WindowOrderTest, public testing::WithParamInterface<TravelCase> {};

const TravelCase kTravel[] = {
    {"CityList", {"UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base"}, "UI Root/CitySelect", "SELECT_COUNTRY"},
    {"StageMap",
     {"UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base", "UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/1"},
     "UI Root/StageSelect",
     "SELECT_CITY"},
};

// A travel window takes every tap over the screen: none reaches the top bar's hidden offers, the
// bottom menu or the map markers beneath.
TEST_P(TravelWindowGridTest, NoPointOfTheScreenReachesBeneathTheWindow) {
    const TravelCase& c = GetParam();
    ReturningOnBareMap();
    for (const char* tap : c.taps) TapByPoint(tap);
    engine::GameObject* window = At(c.window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(test::GridPointsOutside(*window, true), std::vector<std::string>{});
    const ui::Window* top = ui::UISystem::Ins().Windows().Top();
    EXPECT_EQ(top != nullptr ? top->Key() : "no window shown", c.key);
}

INSTANTIATE_TEST_SUITE_P(Travel, TravelWindowGridTest, testing::ValuesIn(kTravel),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverCase {
    const char* name;
    std::function<void(WindowOrderTest&)> openLower;
    std::function<void(WindowOrderTest&)> openUpper;
    const char* lower;  // empty: the service popup shown
    const char* upper;  // empty: the service popup shown
    const char* close;  // under the upper window
};

class WindowOverWindowTest : public WindowOrderTest, public testing::WithParamInterface<OverCase> {};

const OverCase kOver[] = {
    {"ProfileOverLeaderboard",
     [](WindowOrderTest& t) { t.TapByPoint("UI Root/TopInfo/Widget/RankingButton"); },
     [](WindowOrderTest& t) {
         // The first row a finger reaches: the player's own, the local server ranks them alone.
         engine::GameObject* grid = t.At("UI Root/Ranking/Panel/RankingList/ScrollView/Grid");
         ASSERT_NE(grid, nullptr);
         for (std::size_t i = 0; i < grid->ChildCount(); ++i)
             if (grid->Child(i)->ActiveInHierarchy() && t.GetEngine().GetInput().Tap(*grid->Child(i))) {
                 t.StepSeconds(0.8);
                 return;
             }
         FAIL() << "no leaderboard row takes a tap";
     },
     "UI Root/Ranking", "UI Root/UserProfileInfo", "CloseButton"},
    {"LanguageOverOptions",
     [](WindowOrderTest& t) { t.TapByPoint("UI Root/TopInfo/Info/OptionButton"); },
     [](WindowOrderTest& t) {
         t.TapByPoint("UI Root/Option/Panel/Grid/Language/SelectButton");
     },
     "UI Root/Option", "UI Root/Option/OptionLanguage", "Panel/CloseButton"},
    {"MessageOverOptions",
     [](WindowOrderTest& t) { t.TapByPoint("UI Root/TopInfo/Info/OptionButton"); },
     [](WindowOrderTest&) { ASSERT_TRUE(PopUpManager::Instance().displayPopupMessage("over", nullptr)); },
     "UI Root/Option", "", "ConfirmButton"},
    {"TermsPageOverTermsPopup",
     [](WindowOrderTest& t) {
         t.TapByPoint("UI Root/TopInfo/Info/OptionButton");
         t.TapByPoint("UI Root/Option/Panel/TermsButton");
     },
     [](WindowOrderTest& t) {
         engine::GameObject* popup = PopUpManager::Instance().GetPopupObject();
         ASSERT_NE(popup, nullptr);
         ASSERT_NE(popup->Find("Popup/ServiceLabel"), nullptr);
         ASSERT_TRUE(t.GetEngine().GetInput().Tap(*popup->Find("Popup/ServiceLabel")))
             << t.GetEngine().GetInput().LastTapFailure();
         t.StepSeconds(0.8);
     },
     "", "UI Root/PF_ShowLandmark", "Sprite/buttonClose"},
};

// A window opened from another draws and takes taps above it, whatever depths the layouts give
// them, and its close button answers a tap by point.
TEST_P(WindowOverWindowTest, TheNewerWindowIsAboveItsOpenerAndClosesByPoint) {
    const OverCase& c = GetParam();
    ReturningOnBareMap();
    c.openLower(*this);
    engine::GameObject* lower = *c.lower != '\0' ? At(c.lower) : Popup();
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(lower->Get<ui::Window>(), nullptr) << c.lower << " is no window";
    ASSERT_TRUE(Until([&] { return lower->Get<ui::Window>()->Shown(); }, 300));
    StepSeconds(1.5);  // the leaderboard's rows arrive
    c.openUpper(*this);
    engine::GameObject* upper = *c.upper != '\0' ? At(c.upper) : Popup();
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(upper->Get<ui::Window>(), nullptr) << c.name << ": the upper one is no window";
    engine::Handle<engine::GameObject> upperLeft(upper);  // a service popup is destroyed on close
    ASSERT_TRUE(Until([&] { return upper->Get<ui::Window>()->Shown(); }, 300)) << c.name;
    StepSeconds(1);
    EXPECT_EQ(ui::UISystem::Ins().Windows().Top(), upper->Get<ui::Window>());
    EXPECT_TRUE(DrawnAbove(*upper, *lower));
    EXPECT_EQ(test::GridPointsOutside(*upper, true), std::vector<std::string>{});
    engine::GameObject* close = upper->Find(c.close);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(upper->Get<ui::Window>()->CloseButton(), close);
    ASSERT_TRUE(GetEngine().GetInput().Tap(*close)) << GetEngine().GetInput().LastTapFailure();
    StepSeconds(1.5);
    EXPECT_TRUE(!upperLeft || !upperLeft->Get<ui::Window>()->Shown());
    EXPECT_EQ(ui::UISystem::Ins().Windows().Top(), lower->Get<ui::Window>());
}

INSTANTIATE_TEST_SUITE_P(Over, WindowOverWindowTest, testing::ValuesIn(kOver),
                         [](const auto& info) { return std::string(info.param.name); });


// The back key and the close buttons as a player uses them: every tap by point, every close
// leaving the stack in step, and Escape on the bare map asking to quit.
class BackKeyTest : public WindowOrderTest {
public:
    void Escape() {
        PressBack();
        StepSeconds(1);
    }
    void TapClose(const std::string& windowPath) {
        ui::Window* window = WindowAt(windowPath);
        ASSERT_NE(window, nullptr) << windowPath;
        ASSERT_NE(window->CloseButton(), nullptr) << windowPath;
        TapByPoint(window->CloseButton()->Path());
    }
    // Escape on the bare map: the quit question, which No puts away.
    void ExpectQuitQuestion() {
        engine::GameObject* popup = Popup();
        ASSERT_NE(popup, nullptr) << "no quit question";
        engine::GameObject* label = popup->Find("Background/Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Get<ui::Label>()->Text(), Message::Ins().QUIT_GAME);
        TapByPoint(popup->Path() + "/NoButton");
        EXPECT_EQ(Popup(), nullptr);
        EXPECT_TRUE(Stack().empty());
    }
};

TEST_F(BackKeyTest, TheNoticeBoardsCloseLeavesNothingAndEscapeThenAsksToQuit) {
    ReturningOnBareMap();
    TapByPoint("UI Root/TopInfo/Widget/NoticeButton");
    ASSERT_TRUE(Until([&] { return Stack() == std::vector<EVENT_TYPE>{EVENT_TYPE::WEBVIEW_OPEN}; }, 300));
    TapClose("UI Root/PF_ShowLandmark");
    EXPECT_TRUE(Stack().empty()) << "the board's own X takes its entry";
    Escape();
    EXPECT_FALSE(IsActive("UI Root/TodayCheck")) << "no check-in reopened";
    ExpectQuitQuestion();
}

TEST_F(BackKeyTest, TheOptionsCloseOverTheLanguageListByEscapeAndByTheirX) {
    using E = EVENT_TYPE;
    ReturningOnBareMap();
    TapByPoint("UI Root/TopInfo/Info/OptionButton");
    TapByPoint("UI Root/Option/Panel/Grid/Language/SelectButton");
    EXPECT_EQ(Stack(), (std::vector<E>{E::OPEN_OPTION, E::OPEN_OPTION_LANG}));
    Escape();
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_OPTION}) << "Escape tapped the list's X";
    EXPECT_TRUE(IsActive("UI Root/Option/Panel"));
    TapByPoint("UI Root/Option/Panel/Grid/Language/SelectButton");
    TapClose("UI Root/Option/OptionLanguage");
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_OPTION}) << "the list's X";
    TapClose("UI Root/Option");
    EXPECT_TRUE(Stack().empty()) << "the options' X";
    Escape();
    ExpectQuitQuestion();
}

// The top bar's event table folds out as a window: Escape folds it, as a tap beside it does, and
// the next Escape asks to quit.
TEST_F(BackKeyTest, EscapeFoldsTheEventTableThenAsksToQuit) {
    ReturningOnBareMap();
    TopInfoCtr* top = Main()->GetTopInfoCtr();
    ASSERT_NE(top, nullptr);
    for (bool byEscape : {true, false}) {
        TapByPoint("UI Root/TopInfo/Widget/EventButton");
        ASSERT_TRUE(top->IsEventTableOpen());
        EXPECT_EQ(test::ShownWindowKeys(), std::vector<std::string>{"EVENT_TABLE"});
        if (byEscape)
            Escape();
        else
            TapByPoint("UI Root/TopInfo/InvisibleButton");
        EXPECT_FALSE(top->IsEventTableOpen()) << (byEscape ? "Escape" : "a tap beside it");
        EXPECT_TRUE(test::ShownWindowKeys().empty());
    }
    Escape();
    ExpectQuitQuestion();
}

// The character screen's sort list folds at a tap beside it, so the detail a row opens lies above
// all of the screen and no list item takes its taps; the list goes when its screen closes, too.
TEST_F(BackKeyTest, TheCharacterSortListFoldsAtATapBesideItAndWithItsScreen) {
    ReturningOnBareMap();
    TapByPoint("UI Root/BottomMenu/Menu/Grid/CharacterButton");
    const std::string order = "UI Root/CharacterInfo/Panel/CharacterListPanel/OrderList";
    TapByPoint(order + "/Button");
    ASSERT_NE(At(order + "/List"), nullptr) << "the list drops down";
    TapByPoint(order + "/Button");
    EXPECT_EQ(At(order + "/List"), nullptr) << "its button folds it";
    TapByPoint(order + "/Button");
    engine::GameObject* grid = At("UI Root/CharacterInfo/Panel/CharacterListPanel/ScrollView/Grid");
    ASSERT_NE(grid, nullptr);
    engine::GameObject* row = nullptr;
    for (std::size_t i = 0; i < grid->ChildCount() && row == nullptr; ++i)
        if (grid->Child(i)->ActiveInHierarchy()) row = grid->Child(i)->Find("Background");
    ASSERT_NE(row, nullptr);
    TapByPoint(row->Path());
    EXPECT_EQ(At(order + "/List"), nullptr) << "a tap beside the list folds it";
    engine::GameObject* detail = At("UI Root/CharacterInfo/Panel/CharacterDetailPanel");
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->Get<ui::Window>()->Shown());
    EXPECT_TRUE(DrawnAbove(*detail, *At("UI Root/CharacterInfo")));
    EXPECT_EQ(test::GridPointsOutside(*detail, true), std::vector<std::string>{});
    Escape();
    TapByPoint(order + "/Button");
    ASSERT_NE(At(order + "/List"), nullptr);
    Escape();
    EXPECT_FALSE(IsActive("UI Root/CharacterInfo"));
    TapByPoint("UI Root/BottomMenu/Menu/Grid/CharacterButton");
    EXPECT_EQ(At(order + "/List"), nullptr) << "the list went with its screen";
}

// The check-in, closed by Escape or by its X, stays closed on the next Escape.
class CheckInCloseTest : public BackKeyTest, public testing::WithParamInterface<bool> {};

TEST_P(CheckInCloseTest, StaysClosedOnTheNextEscape) {
    ReturningOnBareMap();
    TapByPoint("UI Root/TopInfo/Widget/AttendanceButton");
    ASSERT_TRUE(Until([&] { return Stack() == std::vector<EVENT_TYPE>{EVENT_TYPE::OPEN_TODAY_CHECK}; }, 600));
    StepSeconds(2);  // its stamp shows
    if (GetParam())
        Escape();
    else
        TapClose("UI Root/TodayCheck");
    ASSERT_TRUE(Until([&] { return !IsActive("UI Root/TodayCheck"); }, 300));
    StepSeconds(1);
    // The attendance board may follow the check-in; it closes the same way.
    if (Stack() == std::vector<EVENT_TYPE>{EVENT_TYPE::ATTENDANCE_EVENT_OPEN}) Escape();
    EXPECT_TRUE(Stack().empty());
    Escape();
    EXPECT_FALSE(IsActive("UI Root/TodayCheck")) << "the next Escape reopened it";
    ExpectQuitQuestion();
}

INSTANTIATE_TEST_SUITE_P(By, CheckInCloseTest, testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Escape" : "ItsX"); });

// Each of the store's openers, the top bar's three currency icons and the bottom menu's button,
// opens the store over the map, and Escape closes it again.
class StoreOpenerTest : public BackKeyTest, public testing::WithParamInterface<const char*> {};

TEST_P(StoreOpenerTest, OpensTheStoreAndEscapeClosesIt) {
    ReturningOnBareMap();
    TapByPoint(GetParam());
    ASSERT_TRUE(Until([&] { return Stack() == std::vector<EVENT_TYPE>{EVENT_TYPE::OPEN_STORE}; }, 300))
        << "no store from " << GetParam();
    Escape();
    EXPECT_TRUE(Stack().empty());
}

INSTANTIATE_TEST_SUITE_P(Openers, StoreOpenerTest,
                         testing::Values("UI Root/TopInfo/Info/GemInfo/Icon", "UI Root/TopInfo/Info/GoldInfo/Icon",
                                         "UI Root/TopInfo/Info/CarrierInfo/Icon",
                                         "UI Root/BottomMenu/Menu/Grid/FriendButton"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(name.find('/', 8) + 1);
                             std::erase_if(name, [](char c) { return c == '/'; });
                             return name;
                         });

}  // namespace
}  // namespace volix
