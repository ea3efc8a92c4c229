#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The tutorial director in the game: its state published to the screens, its starts in the main
// and play scenes, and the screens its walkthroughs drive.
void InstallTutorialWiring(engine::Engine& engine);

}  // namespace volix
