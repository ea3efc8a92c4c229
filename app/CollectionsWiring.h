#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The collection book: its prefab kind, its row of the main scene's controller table and its
// links to the shell, the atlases and the character popup.
void InstallCollectionsWiring(engine::Engine& engine);
// The main showcase's "collection" entry: seeds a sample book (claimable, locked and claimed rows
// of every kind), loads the main scene again, opens the book and the panel named by the setting
// "collection_panel" (normal, theme, level, country, landmark, landmark_locked, buff, landmark_info).
void RunCollectionShowcase(engine::Engine& engine);

}  // namespace volix
