#pragma once

#include <functional>
#include <string>

#include "core/EventManager.h"

namespace volix {

// What the character screens use of the screens around them (the shell, the collection book,
// the atlases and the scene manager). The game installs it at start; each hook is optional and
// a missing one does the plain thing noted beside it.
struct CharacterLinks {
    std::function<std::string(int characterId)> characterAtlas;       // else "Character"
    std::function<std::string(int characterId)> largeCharacterAtlas;  // else the character atlas
    std::function<std::string()> currencyAtlas;                       // else "Currency"
    // The screen was opened over the stage-ready or world-rank screen.
    std::function<bool()> isStageInfo;  // else false
    // The main scene's front window (`MAINSCENE_STATE`).
    std::function<int()> mainSceneState;  // else 0
    // Opens the main scene's character info popup (hidden until then) on a character.
    std::function<void(int characterId, bool made)> openCharacterInfo;
    std::function<void()> setMyCharacter;
    // The collection book's new-mark check of one kind, started as its own routine.
    std::function<void(int kind)> checkNewmark;
    // Whether making this character completed a theme set.
    std::function<bool(int characterId)> themeCheckNew;  // else false

    std::string CharacterAtlas(int characterId) const;
    std::string LargeCharacterAtlas(int characterId) const;
    std::string CurrencyAtlas() const;
    int TutorialState() const;

    static constexpr int kOPEN_STAGE_SELECT = 3;
    static constexpr int kOPEN_READY_TO_PLAY = 4;
};

// The installed links, one set for the process.
CharacterLinks& Links();

}  // namespace volix
