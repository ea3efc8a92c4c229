#include <gtest/gtest.h>

#include <string>

#include "shell/MainSceneFixture.h"
#include "ui/Window.h"

namespace volix {
namespace {

class WebLinksTest : public test::MainSceneTest {
protected:
    // The page at `url` is one the game server answers with a page: the address is under the
    // server's own, and a GET of it is an HTML page.
    void ExpectServed(const std::string& url, const std::string& path) {
        SCOPED_TRACE(url);
        EXPECT_EQ(url, server.Server().BaseUrl() + path);
        ASSERT_EQ(url.rfind(server.Server().BaseUrl(), 0), 0u);
        const auto page = server.Client()->Get("/" + url.substr(server.Server().BaseUrl().size()));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    }
    std::string LastPage() {
        return fakes.webView.openings.empty() ? "<none>" : fakes.webView.openings.back()->url;
    }
    void ClosePage() {
        ASSERT_TRUE(Click("UI Root/PF_ShowLandmark/Sprite/buttonClose"));
        StepFrames(2);
        ASSERT_TRUE(fakes.webView.openings.back()->closed);
    }
};

// The notice board of the top bar and the options' terms, privacy and coupon links open pages
// the game server really serves, wherever it listens.
TEST_F(WebLinksTest, TheMainScenesLinksOpenPagesTheServerServes) {
    ReturningOnBareMap();
    ASSERT_NE(server.Server().BaseUrl(), "http://127.0.0.1:8090/");

    ASSERT_TRUE(Click("UI Root/TopInfo/Widget/NoticeButton"));
    ASSERT_TRUE(Until([&] { return !fakes.webView.openings.empty(); }));
    ExpectServed(LastPage(), "board/notice");
    ClosePage();

    ASSERT_TRUE(Click("UI Root/TopInfo/Info/OptionButton"));
    ASSERT_TRUE(Until([&] { return At("UI Root/Option")->Get<ui::Window>()->Shown(); }));
    const std::size_t urlsBefore = GetEngine().GetDevice().OpenedUrls().size();
    ASSERT_TRUE(Click("UI Root/Option/Panel/CouponButton"));
    ASSERT_TRUE(Until([&] { return GetEngine().GetDevice().OpenedUrls().size() == urlsBefore + 1; }));
    ExpectServed(GetEngine().GetDevice().OpenedUrls().back(), "page/Coupon/UseCoupon.aspx");

    ASSERT_TRUE(Click("UI Root/Option/Panel/TermsButton"));
    ASSERT_TRUE(Until([&] { return Popup() != nullptr && Popup()->Find("Popup/ServiceLabel") != nullptr; }));
    const std::string terms = Popup()->Path();
    const std::size_t opened = fakes.webView.openings.size();
    ASSERT_TRUE(Click(terms + "/Popup/ServiceLabel"));
    ASSERT_TRUE(Until([&] { return fakes.webView.openings.size() == opened + 1; }));
    ExpectServed(LastPage(), "board/terms");
    ClosePage();
    ASSERT_TRUE(Click(terms + "/Popup/InformationLabel"));
    ASSERT_TRUE(Until([&] { return fakes.webView.openings.size() == opened + 2; }));
    ExpectServed(LastPage(), "board/privacy");
    ClosePage();
}

}  // namespace
}  // namespace volix
