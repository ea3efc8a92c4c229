/*
 * Drives a scroll list through the UI system's press, move and release calls and checks which
 * notices it sends and in what order. Each test moves the list, steps frames or seconds so that
 * glides and springs can run, then compares the notices gathered so far. A stop notice comes last,
 * once no glide or spring moves the list any more; a glide that is cut short sends none of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"

namespace volix::ui {
namespace {

// A list of twenty rows in a window of five, its notices written down in order.
class ScrollStopTest : public UiTest {
protected:
    ScrollStopTest() {
        engine::GameObject& v = Child(*root, "ScrollView");
        Panel& p = v.Add<Panel>();
        p.SetClipping(true);
        p.SetClipRegion({0, 0}, {400, 500});
        v.Add<BoxCollider>().SetSize({400, 500});
        view = &v.Add<ScrollView>();
        engine::GameObject& grid = Child(v, "Grid", {0, 200, 0});
        Grid& g = grid.Add<Grid>();
        g.cellHeight = 100;
        g.maxPerLine = 1;
        // Twenty cells of 100 make 2000 units of rows behind a window of 500, so a drag of 200
        // from the top stays inside the range.
        for (int i = 0; i < 20; ++i) Child(grid, "Row" + std::to_string(i)).Add<Widget>().SetSize(380, 90);
        g.Reposition();
        view->ResetPosition();
        view->onDragFinished = [this] { notices.push_back("drag"); };
        view->onSpringFinished = [this] { notices.push_back("spring"); };
        view->onStoppedMoving = [this] {
            notices.push_back("stop");
            // Taken inside the notice, so a test can tell whether the list still moved afterwards.
            stoppedAt = Y();
        };
    }
    float Y() const { return view->GetGameObject().LocalPosition().y; }
    // A drag of the list on screen (y down) over four frames; the finger lifts without waiting.
    void Fling(float fromY, float toY) {
        UISystem& ui = UISystem::Ins();
        ui.Press(540, fromY);
        for (int i = 1; i <= 4; ++i) {
            // Fling(1100, 900) moves to 1050, 1000, 950 and 900, one frame each, so the finger
            // still has speed when it lifts.
            ui.Move(540, fromY + (toY - fromY) * i / 4);
            StepFrames(1);
        }
        ui.Release(540, toY);
    }

    ScrollView* view = nullptr;
    std::vector<std::string> notices;
    float stoppedAt = 0;
};

TEST_F(ScrollStopTest, AFlingInsideTheListStopsOnceWhenItsGlideRunsOut) {
    Fling(1100, 900);
    // No frame has run since the release, so growth from here on is the glide and not the drag.
    const float released = Y();
    StepFrames(3);
    EXPECT_GT(Y(), released) << "the list glides on after the release";
    EXPECT_EQ(notices, (std::vector<std::string>{"drag"}));
    StepSeconds(3);
    EXPECT_EQ(notices, (std::vector<std::string>{"drag", "stop"}));
    EXPECT_FLOAT_EQ(stoppedAt, Y());
    EXPECT_FALSE(view->IsSpringing());
}

TEST_F(ScrollStopTest, PastTheEndItStopsOnlyWhenTheSpringBackArrives) {
    const float top = Y();
    Fling(900, 1100);  // down, past the list's top
    StepSeconds(3);
    EXPECT_EQ(notices, (std::vector<std::string>{"drag", "spring", "stop"}));
    EXPECT_NEAR(stoppedAt, top, 0.5);
}

TEST_F(ScrollStopTest, ASpringAskedForStopsAndANewPressCancelsTheGlideItInterrupts) {
    // 300 up from the top lies within the scroll range, so no second spring has to bring the list
    // back.
    view->SpringTo({0, Y() + 300, 0});
    StepSeconds(3);
    EXPECT_EQ(notices, (std::vector<std::string>{"spring", "stop"}));

    notices.clear();
    Fling(1100, 900);
    StepFrames(2);
    // Caught mid-glide and held still: that glide never came to rest by itself.
    UISystem::Ins().Press(540, 960);
    UISystem::Ins().Move(540, 980);
    StepSeconds(1);
    EXPECT_EQ(notices, (std::vector<std::string>{"drag"}));
    UISystem::Ins().Release(540, 980);
    StepFrames(2);
    // The held second leaves this drag no speed, so its stop follows within two frames; the caught
    // glide adds none.
    EXPECT_EQ(notices, (std::vector<std::string>{"drag", "drag", "stop"}));
}

TEST_F(ScrollStopTest, StopEndsTheGlideWhereItIsAndASwitchedOffListTakesNoDrag) {
    Fling(1100, 900);
    StepFrames(2);
    view->Stop();
    const float stopped = Y();
    StepSeconds(1);
    EXPECT_FLOAT_EQ(Y(), stopped);
    EXPECT_EQ(notices, (std::vector<std::string>{"drag"})) << "a stop is no rest";

    view->SetEnabled(false);
    Fling(1100, 700);
    EXPECT_FLOAT_EQ(Y(), stopped);
    EXPECT_EQ(notices, (std::vector<std::string>{"drag"}));
    view->SetEnabled(true);
    Fling(1100, 900);
    EXPECT_GT(Y(), stopped);
}

}  // namespace
}  // namespace volix::ui
