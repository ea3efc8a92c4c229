/*
 * Checks what the notice board shows, what it stores and what closing it sets off. The fixture
 * wires a counting check-in into the main scene, and a test opens the board with a chosen number
 * of stage rows, shows a page, closes it and compares the count. The day switch is checked through
 * the stored preferences, and the web view and the browser through the platform fakes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/MainSceneManager.h"
#include "shell/PanelFixture.h"
#include "shell/ShowLandmarkCtr.h"
#include "ui/Controls.h"

namespace volix {
namespace {

// The daily check-in's window as the main scene holds it; it counts its starts.
struct FakeCheckIn final : TodayCheckPanel {
    // Points at the fixture's counter, so a test can read the count without reaching the panel,
    // which the main scene creates.
    int* inits;
    explicit FakeCheckIn(int* counter) : inits(counter) {}
    void Init() override { ++*inits; }
    void OpenPopup() override {}
    void BackButtonReward() override {}
};

// The notice board of the main scene's web-view popup, beside a main scene whose start-up is
// held back and whose only window is the check-in.
class NoticeBoardTest : public test::PanelTest {
protected:
    // The panel table is shared by the whole process, so it is copied before the check-in is wired
    // into it. The wiring has to come before AttachPanels for the main scene to get the counting
    // panel.
    NoticeBoardTest() : saved_(MainScenePanelTable::Installed()) {
        GetEngine().GetSettings().Set("notice_url", "https://lounge.example/notice");
        MainScenePanelTable::Installed().Wire<TodayCheckPanel>(
            [this](engine::GameObject&) { return std::make_unique<FakeCheckIn>(&checkIns); });
        GetEngine().CreateObject("TodayCheck", At("UI Root"));
        MainSceneManager& main = GetEngine().CreateObject("MainSceneManager").Add<MainSceneManager>();
        main.runStartUp = false;
        main.AttachPanels();
    }
    // Puts the shared table back, or later tests would get a check-in that writes to this
    // fixture's counter.
    ~NoticeBoardTest() override { MainScenePanelTable::Installed() = saved_; }
    // The rows are default ones, since only their number matters here. They are set before the
    // window exists, and one frame passes before the board is used.
    ShowLandmarkCtr& OpenBoard(std::size_t stageRows) {
        auto rows = std::make_shared<std::vector<p_stage_info>>(stageRows);
        manager->PlayerStageInfoList = rows;
        ShowLandmarkCtr& board = Open<ShowLandmarkCtr>("PF_ShowLandmark");
        StepFrames(1);
        return board;
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void Close() {
        ASSERT_TRUE(Click("UI Root/PF_ShowLandmark/Sprite/buttonClose"));
        StepFrames(1);
    }
    int checkIns = 0;

private:
    MainScenePanelTable saved_;
};

TEST_F(NoticeBoardTest, TheBoardAtStartChainsTheCheckInOnlyPastFiveStages) {
    struct Case {
        std::size_t rows;
        bool tutorial, button;
        int checkIns;
    };
    // Five rows are too few and six are enough. The tutorial chains the check-in even with one
    // row, and opening by the button does not chain it even with nine.
    const Case cases[] = {
        {5, false, false, 0}, {6, false, false, 1}, {1, true, false, 1}, {9, false, true, 0}};
    Listen({EVENT_TYPE::WEBVIEW_OPEN});
    for (const Case& c : cases) {
        checkIns = 0;
        ShowLandmarkCtr& board = OpenBoard(c.rows);
        board.ShowWebview(c.tutorial, c.button);
        EXPECT_EQ(IsActive("UI Root/PF_ShowLandmark/Sprite/Toggle"), !c.button) << c.rows;
        EXPECT_EQ(GetEngine().GetPreferences().GetInt("isShowWebView"), 1);
        EXPECT_EQ(fakes.webView.openings.back()->url, "https://lounge.example/notice");
        EXPECT_EQ(LabelText("UI Root/PF_ShowLandmark/Address/Label"), "https://lounge.example/notice");
        Close();
        EXPECT_EQ(checkIns, c.checkIns)
            << c.rows << (c.tutorial ? " tutorial" : "") << (c.button ? " button" : "");
        // The window goes before the next case opens its own under the same path, so that lookups
        // by path find the new one.
        GetEngine().Destroy(*At("UI Root/PF_ShowLandmark"));
        StepFrames(1);
    }
    EXPECT_EQ(std::count(posted.begin(), posted.end(), EVENT_TYPE::WEBVIEW_OPEN), 4);
}

// A terms page opened from the options after the start-up's board brings up no check-in when it
// closes: the player is in the options, and the check-in came with the board already.
TEST_F(NoticeBoardTest, ATermsPageClosedAfterTheBoardChainsNoCheckIn) {
    // Nine rows are enough to chain the check-in, so an unchanged count below comes from the kind
    // of page and not from the number of stages.
    ShowLandmarkCtr& board = OpenBoard(9);
    board.ShowWebview(false, false);
    Close();
    ASSERT_EQ(checkIns, 1);
    for (bool privacy : {false, true}) {
        privacy ? board.ShowTermsTwo() : board.ShowTermsOne();
        StepFrames(1);
        Close();
        EXPECT_EQ(checkIns, 1) << (privacy ? "privacy" : "terms") << " page";
    }
    // The same board is used again, so a terms page must leave nothing behind that would stop the
    // chain.
    board.ShowWebview(false, false);
    Close();
    EXPECT_EQ(checkIns, 2) << "the board itself still chains it";
}

TEST_F(NoticeBoardTest, TheDaySwitchHidesTheBoardUntilTheNextLocalMidnight) {
    // 23:59 local on the fixture's day.
    GetEngine().Tick(14 * 3600 + 59 * 60);
    ShowLandmarkCtr& board = OpenBoard(6);
    board.ShowWebview(false, false);
    ASSERT_TRUE(Click("UI Root/PF_ShowLandmark/Sprite/Toggle"));
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("isHideWebView"), 1);
    // The clock starts at 09:00 on 1 January and the tick adds 14 hours 59 minutes, so midnight is
    // one minute away. A span of 24 hours would give 23:59 on the 2nd instead.
    EXPECT_EQ(GetEngine().GetPreferences().GetString("initHideWebViewTime"), "2026-01-02 00:00:00");
    ASSERT_TRUE(Click("UI Root/PF_ShowLandmark/Sprite/Toggle"));
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("isHideWebView"), 0);

    board.ShowWebview(false, false);
    EXPECT_FALSE(At("UI Root/PF_ShowLandmark/Sprite/Toggle")->Get<ui::Toggle>()->Value());
}

TEST_F(NoticeBoardTest, TheBackKeysCloseEventClosesItAndATapOnTheAddressOpensTheBrowser) {
    ShowLandmarkCtr& board = OpenBoard(1);
    board.ShowWebview(false, true);
    ASSERT_TRUE(Click("UI Root/PF_ShowLandmark/Address"));
    EXPECT_EQ(GetEngine().GetDevice().OpenedUrls().back(), "https://lounge.example/notice");
    // Closes the board through the event alone, with no click on its close button.
    EventManager::Ins().PostNotification(EVENT_TYPE::WEBVIEW_CLOSE, nullptr);
    StepFrames(1);
    EXPECT_TRUE(fakes.webView.openings.back()->closed);
    // A closed board is parked far off to the left, so the test reads its position.
    EXPECT_EQ(At("UI Root/PF_ShowLandmark")->LocalPosition().x, -10000.0f);
}

}  // namespace
}  // namespace volix
