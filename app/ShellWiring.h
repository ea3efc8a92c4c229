#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The main scene's links to the title's managers and the popup service's stack pop.
void InstallShellWiring(engine::Engine& engine);
// "MainScene" and its showcase "MainShowcase".
void RegisterShellScenes(engine::Engine& engine);
void RegisterMainShowcase(engine::Engine& engine);

}  // namespace volix
