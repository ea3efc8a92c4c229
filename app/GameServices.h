#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// Everything the game installs once on a new engine before its first scene: the prefab kinds of
// every layer, the popup service and the data manager's link to it. The program and the scene
// tests call it, so both run the game as it is put together.
void InstallGameServices(engine::Engine& engine);

// The game's scenes and the showcase scenes.
void RegisterGameScenes(engine::Engine& engine);

}  // namespace volix
