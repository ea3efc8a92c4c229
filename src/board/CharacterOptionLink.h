#pragma once

#include <functional>
#include <vector>

#include "board/BoardServices.h"
#include "core/ValueClasses.h"

namespace volix::engine {
class GameObject;
}

namespace volix {

class TileManager;

// What the play scene uses of the equipped characters' options: the option list, the board
// flags, the stage-start firing with its cut-ins, and the stage-finish bonuses. The characters
// subsystem provides it; the game installs the maker at start.
class CharacterOptionLink {
public:
    virtual ~CharacterOptionLink() = default;
    virtual ItemOptionFlags& OptionFlags() = 0;
    virtual const std::vector<optionClass>& GetOptionList() const = 0;
    // Builds the option list afresh from the equipped characters.
    virtual void CheckCharacterOption() = 0;
    // The stage-start firing; onDone runs once it has played out.
    virtual void RunItemOptionInit(std::function<void()> onDone) = 0;
    // The item cut-in (multi-eraser or hint); onDone runs when it has ended.
    virtual void ItemEffectAnimation(ITEM_TYPE type, std::function<void()> onDone) = 0;
    virtual float CheckGoldBonus() const = 0;
    virtual float CheckPieceProb() const = 0;
};

// Makes the play scene's option controller with its cut-in panels under `uiParent`, acting on
// `board`; none when nothing is installed. The link lives as long as the objects it made.
using CharacterOptionMaker =
    std::function<CharacterOptionLink*(engine::GameObject& uiParent, TileManager& board)>;
CharacterOptionMaker& InstalledCharacterOptionMaker();

}  // namespace volix
