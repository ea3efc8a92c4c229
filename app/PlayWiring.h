#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The play scene's links to the loading overlay, the loaders and the store, and its scene.
void InstallPlayScene(engine::Engine& engine);

}  // namespace volix
