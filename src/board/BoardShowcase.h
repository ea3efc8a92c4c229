#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// "BoardShowcase": a sample stage played by a real board controller in the play widgets (time bar,
// labels, letter targets, start effect, revival panel and stage-info popup), for screenshots and tests.
void RegisterBoardShowcaseScene(engine::Engine& engine);

}  // namespace volix
