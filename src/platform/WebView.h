#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dispatch.h"

namespace volix::platform {

// Margins of the page inside the window, in pixels.
struct WebViewMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const WebViewMargins&) const = default;
};

// One showing of a page. Destroying it closes the page.
class WebPage {
public:
    virtual ~WebPage() = default;
    virtual const std::string& Url() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
};

using WebPageMessage = std::function<void(const std::string&)>;

// The in-app web view: made for each showing, it loads one address. The page's messages (also its
// load errors) reach onMessage during a poll.
class WebView {
public:
    virtual ~WebView() = default;
    virtual std::unique_ptr<WebPage> Open(const std::string& url, const WebViewMargins& margins,
                                          WebPageMessage onMessage) = 0;
    virtual void Poll() = 0;
};

// The community widget of an outside portal.
class CommunityWidget {
public:
    virtual ~CommunityWidget() = default;
    virtual void Open() = 0;
};

// Desktop stand-in: hands each web address to the desktop's browser through the engine's device
// (which records it when the engine runs for tests). Other kinds of address are refused with a
// message, since a web view only ever shows web pages.
class DesktopWebView final : public WebView {
public:
    std::unique_ptr<WebPage> Open(const std::string& url, const WebViewMargins& margins,
                                  WebPageMessage onMessage) override;
    void Poll() override { queue_.Drain(); }

private:
    MainThreadQueue queue_;
};

// Desktop stand-in: there is no portal here, so an opening is only counted and logged.
class DesktopCommunityWidget final : public CommunityWidget {
public:
    void Open() override;
    int Openings() const { return openings_; }

private:
    int openings_ = 0;
};

bool IsWebAddress(const std::string& url);

}  // namespace volix::platform
