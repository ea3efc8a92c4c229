#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The mailbox, missions, check-in and event windows in the main scene's panel table, their links to
// the shell, the draw screen and the collection book, and the showcase scene "RewardsShowcase".
void InstallRewardsWiring(engine::Engine& engine);

}  // namespace volix
