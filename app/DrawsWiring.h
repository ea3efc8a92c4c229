#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The draw screen's row of the main scene's window table, its links to the shell, the collection
// book and the title's keepers, and its showcase scene "GachaShowcase".
void InstallDrawsWiring(engine::Engine& engine);

}  // namespace volix
