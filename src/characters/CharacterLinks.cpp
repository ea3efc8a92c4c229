/*
 * Answers atlas and tutorial queries from the installed hooks, with a plain default for an absent
 * one.
 */
#include "characters/CharacterLinks.h"

#include "services/EffectManager.h"

namespace volix {

std::string CharacterLinks::CharacterAtlas(int characterId) const {
    return characterAtlas ? characterAtlas(characterId) : "Character";
}

std::string CharacterLinks::LargeCharacterAtlas(int characterId) const {
    // Falls back through CharacterAtlas, so an installed ordinary atlas hook still counts.
    return largeCharacterAtlas ? largeCharacterAtlas(characterId) : CharacterAtlas(characterId);
}

std::string CharacterLinks::CurrencyAtlas() const {
    return currencyAtlas ? currencyAtlas() : "Currency";
}

int CharacterLinks::TutorialState() const {
    // This hook lives on EffectManager, not among the links.
    const auto& state = EffectManager::Ins().tutorialState;
    return state ? state() : 0;
}

CharacterLinks& Links() {
    static CharacterLinks links;
    return links;
}

}  // namespace volix
