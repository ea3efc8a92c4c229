/*
 * Checks that AskPopupUntilShown runs its callback at once, keeps a refused request while another
 * popup is open, and drops it once the callback has returned true.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/PopUpManager.h"
#include "services/PopupAsk.h"
#include "support/SceneTest.h"

namespace volix {
namespace {

class PopupAskTest : public test::SceneTest {
protected:
    PopupAskTest() {
        GetEngine().RegisterScene("Blank", [](engine::Engine&) {});
        LoadScene("Blank");
    }
    PopUpManager& Popups() { return PopUpManager::Instance(); }
    // The second of frames lets the closing finish and gives a waiting ask the chance to run
    // again.
    void CloseShown() {
        ASSERT_NE(Popups().GetPopupObject(), nullptr);
        Popups().DestroyPopUp(nullptr);
        StepSeconds(1.0);
    }
};

TEST_F(PopupAskTest, ARefusedPopupIsShownOnceTheOpenOneHasClosedAndThenNotAgain) {
    ASSERT_TRUE(Popups().displayPopupMessage("first", nullptr));
    int asks = 0, shown = 0;
    AskPopupUntilShown([&] {
        ++asks;
        if (!Popups().displayPopupMessage("second", nullptr)) return false;
        ++shown;
        return true;
    });
    StepFrames(10);
    EXPECT_EQ(asks, 1) << "not asked again while the first is open";
    EXPECT_EQ(shown, 0);
    CloseShown();
    EXPECT_EQ(shown, 1);
    // An ask that outlived its success would bring "second" back after this close, so shown
    // staying at 1 is the proof that it ended.
    CloseShown();
    StepFrames(10);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Popups().GetPopupObject(), nullptr);
}

TEST_F(PopupAskTest, AFreeServiceShowsAtOnce) {
    int asks = 0;
    AskPopupUntilShown([&] {
        ++asks;
        return Popups().displayPopupMessage("now", nullptr);
    });
    EXPECT_EQ(asks, 1);
    EXPECT_NE(Popups().GetPopupObject(), nullptr);
}

}  // namespace
}  // namespace volix
