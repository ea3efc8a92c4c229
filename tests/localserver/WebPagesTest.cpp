/*
 * Checks the pages the local server gives to a browser, and the announcements inside its server
 * information. Two tests send GET requests to a running fixture; the escaping test calls
 * WebPageHtml directly and needs no server.
 */
#include <gtest/gtest.h>

#include "WebPages.h"
#include "core/Cipher.h"
#include "support/LocalServerFixture.h"

namespace volix {
namespace {

// The plain pages and the announcements come from the shared settings file.
TEST(LocalServerWebPages, BoardPagesAndTheCouponPageAreHtmlFromTheSettings) {
    test::LocalServerFixture server;
    auto client = server.Client();
    for (const char* path :
         {"/board/notice", "/board/terms", "/board/privacy", "/page/Coupon/UseCoupon.aspx"}) {
        auto res = client->Get(path);
        // The result is empty when the request itself failed, so it has to be tested before it is
        // dereferenced.
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos) << path;
        EXPECT_NE(res->body.find("<h1>Volix"), std::string::npos) << path;
    }
    auto missing = client->Get("/board/elsewhere");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST(LocalServerWebPages, TextsAreEscapedAndEachLineIsAParagraph) {
    // The title covers the angle brackets, the text the ampersand and quotes; its newline must end
    // one paragraph and begin the next.
    const std::string html = localserver::WebPageHtml({"A <b>", "one & two\n\"three\""});
    EXPECT_NE(html.find("<title>A &lt;b&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("<p>one &amp; two</p>\n<p>&quot;three&quot;</p>"), std::string::npos);
}

TEST(LocalServerWebPages, TheServerInformationCarriesTheAnnouncements) {
    test::LocalServerFixture server([](localserver::ServerOptions& o) {
        o.systemMessages = {"first", "second"};
    });
    auto res = server.Client()->Get("/page/Init/GetServerInfo.aspx");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // The body is Base64 around JSON, so it is decoded before parsing.
    const auto reply = nlohmann::json::parse(cipher::Base64Decode(res->body).text);
    const auto& row = reply["b_server_info"][0];
    EXPECT_EQ(row["system_message1"], "first");
    EXPECT_EQ(row["system_message2"], "second");
    // Only two messages were configured, yet the third field must still be there as an empty
    // string.
    EXPECT_EQ(row["system_message3"], "");
}

}  // namespace
}  // namespace volix
