/*
 * Checks the rule that hides a web view until a stored time, then brings up a showcase scene once
 * per panel name. Each showcase run passes its name through the title_panel setting, lets the
 * scene settle for 30 frames and compares the active state of five objects with that name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/SceneTest.h"
#include "title/StartSceneManager.h"
#include "ui/Label.h"

namespace volix {
namespace {

TEST(WebViewPreferenceTest, HiddenOnlyUntilTheStoredTimeHasPassed) {
    const DateTime now{2026, 12, 27, 9, 30, 0};
    EXPECT_FALSE(IsWebViewHidden(std::nullopt, now));
    EXPECT_TRUE(IsWebViewHidden("2026-12-28 00:00:00", now));
    EXPECT_TRUE(IsWebViewHidden("2026-12-27 09:30:00", now)) << "equal is not earlier";
    EXPECT_FALSE(IsWebViewHidden("2026-12-27 09:29:59", now));
    // Text that does not parse gives the same answer as no stored value: the web view is shown.
    EXPECT_FALSE(IsWebViewHidden("not a time", now));
}

// Every panel of the showcase comes up alone, with its sample data, and nothing is sent.
class TitleShowcaseTest : public test::SceneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TitleShowcaseTest, ShowsTheAskedPanel) {
    const std::string panel = GetParam();
    // Goes in before the load, so the scene finds the panel name when it starts.
    GetEngine().GetSettings().Set("title_panel", panel);
    LoadScene("TitleShowcase");
    StepFrames(30);
    const std::string center = "UI Root/AnchorCenter/";
    // Both sides are booleans, so each run also demands that the other panels are off: "login"
    // wants LoginPanel active and the remaining four inactive.
    EXPECT_EQ(IsActive(center + "LoginPanel"), panel == "login");
    EXPECT_EQ(IsActive(center + "InputPanel"), panel == "nickname");
    EXPECT_EQ(IsActive(center + "PopupPanel"), panel == "error");
    EXPECT_EQ(IsActive(center + "TermsPanel"), panel == "terms");
    EXPECT_EQ(
        IsActive(
            "SingleTon_GameSceneManager/PF_GameSceneMangerRoot(Clone)/AnchorCenter/CenterPanel/LoadingObj"),
        panel == "overlay");
    if (panel == "nickname") {
        EXPECT_EQ(LabelText(center + "InputPanel/InputPopup/ByteLabel"), "6byte");
    }
    EXPECT_EQ(GetEngine().ActiveScene(), "TitleShowcase");
}

INSTANTIATE_TEST_SUITE_P(Panels, TitleShowcaseTest,
                         ::testing::Values("login", "nickname", "error", "overlay", "terms"));

}  // namespace
}  // namespace volix
