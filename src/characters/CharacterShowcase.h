#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// "CharacterShowcase": the character screen and its popups over the sample, offline. The setting
// "character_panel" picks what opens: none, list, detail, make, cap, confirm, info, production, buff, star.
void RegisterCharacterShowcaseScene(engine::Engine& engine);

}  // namespace volix
