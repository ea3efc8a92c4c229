#pragma once

#include <string>

namespace volix::engine {
class Engine;
}

namespace volix {

class MainSceneManager;

// The star store, the brand-point store, their purchase popups, the shortage popup and the
// ready screen's item purchase popup in the main scene's panel table, with their links to the
// title's atlases and templates, the shell and the character screen.
void InstallStarStoreWiring(engine::Engine& engine);

// The showcase's views of these windows ("shortage", "star_store", "star_confirm", "vpoint",
// "item_buy"); false for another name.
bool OpenStarStoreShowcasePanel(const std::string& panel, MainSceneManager& main);

}  // namespace volix
