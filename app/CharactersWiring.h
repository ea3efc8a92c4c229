#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// The character screens' links to the shell, the title's atlases and scene manager, the popup
// service's buff rows and the play scene's option controller, and the character showcase.
void InstallCharacters(engine::Engine& engine);

// Opens the main scene's character info popup on a character, from the character list and the
// collection book alike.
void OpenCharacterInfo(int characterId, bool made);

}  // namespace volix
