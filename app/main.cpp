// The volix program: parses the command line, then runs the engine headless or in a window.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GameServices.h"
#include "engine/Engine.h"
#include "engine/Program.h"
#include "platform/Platform.h"
#include "ui/Display.h"

namespace {

// This machine has no in-app web view, and a browser window for every board the game shows at
// start would be in the way: a page is only kept here, and the popup shows its address, which the
// player can tap to open in the browser.
class AddressOnlyWebView final : public volix::platform::WebView {
public:
    std::unique_ptr<volix::platform::WebPage> Open(const std::string& url,
                                                   const volix::platform::WebViewMargins&,
                                                   volix::platform::WebPageMessage) override {
        return std::make_unique<Page>(url);
    }
    void Poll() override {}

private:
    class Page final : public volix::platform::WebPage {
    public:
        explicit Page(std::string url) : url_(std::move(url)) {}
        const std::string& Url() const override { return url_; }
        void SetVisible(bool visible) override { visible_ = visible; }
        bool Visible() const override { return visible_; }

    private:
        std::string url_;
        bool visible_ = false;
    };
};

void SetUpGame(volix::engine::Engine& engine) {
    volix::InstallGameServices(engine);
    volix::RegisterGameScenes(engine);
}

// Takes "--screenshot FILE" (or "--screenshot=FILE") out of the arguments; the rest go to the
// engine's parser. An empty result with `missing` set means the file name was left out.
std::optional<std::string> TakeScreenshotOption(std::vector<std::string_view>& args, bool& missing) {
    std::optional<std::string> path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--screenshot") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                missing = true;
                return std::nullopt;
            }
            path = std::string(args[i + 1]);
            args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
            --i;
        } else if (args[i].starts_with("--screenshot=")) {
            path = std::string(args[i].substr(13));
            if (path->empty()) missing = true;
            args.erase(args.begin() + std::ptrdiff_t(i));
            --i;
        }
    }
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    bool screenshotMissing = false;
    const std::optional<std::string> screenshot = TakeScreenshotOption(args, screenshotMissing);
    if (screenshotMissing) {
        std::fprintf(stderr, "volix: --screenshot needs a file name (see --help)\n");
        return 2;
    }
    const volix::engine::ParsedOptions parsed = volix::engine::ParseAppOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "volix: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(volix::engine::AppUsage().c_str(), stdout);
        std::fputs("  --screenshot FILE  draw offscreen (no display needed) and save the last frame as PNG\n",
                   stdout);
        return 0;
    }
    volix::platform::Platform::Install(std::make_unique<AddressOnlyWebView>());
    volix::engine::ProgramParts parts;
    parts.registerScenes = SetUpGame;
    parts.windowDriver = [](const volix::engine::AppOptions&) {
        return volix::ui::MakeWindowDriver([](std::chrono::steady_clock::time_point next) {
            volix::platform::Platform::Web().PollUntil(next);
        });
    };
    if (screenshot) {
        // Without --frames the picture is taken after two seconds of game time.
        parts.offscreenDriver = [path = *screenshot](const volix::engine::AppOptions& o) {
            // Frames step faster than real time offscreen; let transfers in flight arrive between
            // them, so a screen that waits on the server is pictured as a player would see it.
            return volix::ui::MakeScreenshotDriver(path, o.frames.value_or(120), [] {
                volix::platform::Platform::Web().Wait(std::chrono::milliseconds(50));
            });
        };
    }
    return volix::engine::RunProgram(*parsed.options, parts);
}
