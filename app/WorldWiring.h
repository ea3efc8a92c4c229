#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The travel screens in the main scene's controller table, their event senders and their links
// to the shell and the title's loaders.
void InstallWorldWiring(engine::Engine& engine);
// "WorldShowcase": the travel windows with the sample traveller, one shown by the setting
// "world_panel" (map, countries, city, stagemap, ready, boosters, carrier, passport).
void RegisterWorldScenes(engine::Engine& engine);

}  // namespace volix
