#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The opening story (the shell's story start and its dialogue layer) and the board lessons'
// controller with what they use of the play scene.
void InstallStoryLessonWiring(engine::Engine& engine);

}  // namespace volix
