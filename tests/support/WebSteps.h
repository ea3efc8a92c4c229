#pragma once

#include <functional>

#include "engine/Engine.h"

namespace volix::test {

// Steps whole fixed frames until done() holds, letting the platform's web client wait for the
// network (at most 50 ms at a time) between frames while transfers are in flight. Gives up after
// maxFrames and returns whether done() held. Game time still moves by whole frames only.
bool StepFramesUntil(engine::Engine& engine, const std::function<bool()>& done, int maxFrames = 600);

}  // namespace volix::test
