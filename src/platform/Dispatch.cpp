/*
 * Runs the queued callbacks in posting order, each behind the engine's guard.
 */
#include "platform/Dispatch.h"

namespace volix::platform {

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> ready;
    ready.swap(pending_);
    for (auto& callback : ready) engine::Engine::Guarded("platform callback", callback);
}

}  // namespace volix::platform
