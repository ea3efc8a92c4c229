#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The store window and its purchase confirm in the main scene's panel table, their rows as event
// senders, the store's links to the advert service, the analytics and the play scene, and the
// play scene's two store modes.
void InstallStoreWiring(engine::Engine& engine);

// The play scene's store object ("AnchorCenter/Store") made into the store window, once per
// scene; null outside the play scene.
class StoreCtr;
StoreCtr* PlaySceneStore();

}  // namespace volix
