#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// "BoardShowcase": a small board of tile views in each look, for screenshots of the tile template.
void RegisterBoardShowcaseScene(engine::Engine& engine);

}  // namespace volix
