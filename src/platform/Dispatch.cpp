#include "platform/Dispatch.h"

#include <exception>
#include <string>

#include "platform/Seams.h"

namespace volix::platform {

void RunGuarded(std::string_view what, const std::function<void()>& callback) {
    try {
        callback();
    } catch (const std::exception& e) {
        seam::LogError(std::string(what) + " failed: " + e.what());
    } catch (...) {
        seam::LogError(std::string(what) + " failed");
    }
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> ready;
    ready.swap(pending_);
    for (auto& callback : ready) RunGuarded("platform callback", callback);
}

}  // namespace volix::platform
