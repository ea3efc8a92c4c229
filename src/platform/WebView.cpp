/*
 * Stands in for an in-app web view by passing web addresses to the engine's device and returning a
 * page object that merely remembers its address and visibility. A refused address still yields a
 * page, and its error message waits in the queue until Poll drains it.
 */
#include "platform/WebView.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace volix::platform {

bool IsWebAddress(const std::string& url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

namespace {

class DesktopWebPage final : public WebPage {
public:
    explicit DesktopWebPage(std::string url) : url_(std::move(url)) {}
    std::weak_ptr<int> AliveToken() const { return alive_; }
    const std::string& Url() const override { return url_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    bool Visible() const override { return visible_; }

private:
    std::string url_;
    bool visible_ = false;
    // Messages queued for a page that has since closed are dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<WebPage> DesktopWebView::Open(const std::string& url, const WebViewMargins&,
                                              WebPageMessage onMessage) {
    auto page = std::make_unique<DesktopWebPage>(url);
    if (IsWebAddress(url)) {
        if (engine::Engine* e = engine::Engine::Current())
            e->GetDevice().OpenUrl(url);
        else
            engine::LogWarning("web view: no engine to open the page with");
    } else {
        engine::LogWarning("web view: not a web address, not opened");
        // Queued so that the caller already holds the page when the message comes. The lambda
        // keeps only a weak token, which expires when the page is destroyed.
        queue_.Post([alive = page->AliveToken(), onMessage = std::move(onMessage)] {
            if (!alive.expired() && onMessage) onMessage("error: not a web address");
        });
    }
    return page;
}

void DesktopCommunityWidget::Open() {
    ++openings_;
    engine::LogInfo("community widget opened (desktop stand-in)");
}

}  // namespace volix::platform
