/*
 * Alternates single game frames with short real waits on the web client.
 */
#include "support/WebSteps.h"

#include <chrono>

#include "platform/Platform.h"
#include "support/EngineTest.h"

namespace volix::test {

bool StepFramesUntil(engine::Engine& engine, const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        StepFrames(engine, 1);
        platform::Platform::Web().Wait(std::chrono::milliseconds(50));
    }
    // One more look, so a condition met by the last frame counts.
    return done();
}

}  // namespace volix::test
