/*
 * Checks how the terms popup opens and closes a web page, using a fake platform that records the
 * openings. The constructor sets both page addresses, loads the scene and then finds the popup and
 * its controller, so a test has to check ctr before using it. One popup is taken through a first
 * page, its close button and a second page, which shows whether anything of the first is left
 * behind.
 */
#include <gtest/gtest.h>

#include "shell/ShowLandmarkCtr.h"
#include "support/FakePlatform.h"
#include "support/SceneTest.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace volix {
namespace {

class ShowLandmarkCtrTest : public test::SceneTest {
protected:
    ShowLandmarkCtrTest() {
        GetEngine().GetSettings().Set("terms_url", "https://terms.example/service");
        GetEngine().GetSettings().Set("privacy_url", "https://terms.example/privacy");
        LoadScene("TitleShowcase");
        popup = At("UI Root/PF_ShowLandmark");
        ctr = popup != nullptr ? popup->Get<ShowLandmarkCtr>() : nullptr;
    }
    float Alpha() { return popup->Get<ui::Panel>()->Alpha(); }

    // Members are built before the constructor's body runs, so the fakes are in place when the
    // scene loads.
    test::ScopedFakePlatform fakes;
    engine::GameObject* popup = nullptr;
    ShowLandmarkCtr* ctr = nullptr;
};

TEST_F(ShowLandmarkCtrTest, TheTermsPagesOpenOverTheBarAndCloseBackOffScreen) {
    ASSERT_NE(ctr, nullptr);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(popup->LocalPosition().x, -10000.0f);
    // Set before the page opens, because the bottom margin is worked out from the height at that
    // moment: 80.44 becomes 80.
    GetEngine().GetScreen().height = 1080;

    ctr->ShowTermsOne();
    ASSERT_EQ(fakes.webView.openings.size(), 1u);
    EXPECT_EQ(fakes.webView.openings[0]->url, "https://terms.example/service");
    EXPECT_EQ(fakes.webView.openings[0]->margins.bottom, 80) << "1080 / 1920 x 143, cut to whole pixels";
    EXPECT_TRUE(fakes.webView.openings[0]->visible);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(popup->LocalPosition().x, 0.0f);
    EXPECT_FALSE(At("UI Root/PF_ShowLandmark/Sprite/Toggle")->ActiveSelf()) << "no day switch for the terms";
    ASSERT_NE(popup->Find(ShowLandmarkCtr::kWebViewObject), nullptr);

    ASSERT_TRUE(Click("UI Root/PF_ShowLandmark/Sprite/buttonClose"));
    StepFrames(1);
    EXPECT_TRUE(fakes.webView.openings[0]->closed);
    EXPECT_EQ(popup->Find(ShowLandmarkCtr::kWebViewObject), nullptr);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(popup->LocalPosition().x, -10000.0f);
    // An anchor still in force could hold the sprite on screen while its popup moves to -10000.
    EXPECT_FALSE(popup->Find("Sprite")->Get<ui::Anchor>()->IsAnchored());

    ctr->ShowTermsTwo();
    ASSERT_EQ(fakes.webView.openings.size(), 2u);
    EXPECT_EQ(fakes.webView.openings[1]->url, "https://terms.example/privacy");
    // The record of openings also keeps closed pages, so two openings with one page open means the
    // first did not linger.
    EXPECT_EQ(fakes.webView.OpenPages(), 1);
}

}  // namespace
}  // namespace volix
