#pragma once

#include <functional>
#include <vector>

#include "board/BoardServices.h"
#include "board/CharacterOptionLink.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix {

// The play scene's option controller. With the characters' controller linked it forwards every
// call there; without one (a game run without characters) the equipped characters give no
// options: the list is empty and the start-of-stage roll ends at once with END_CHARACTER_OPTION.
class PlayOptionCtr : public engine::Component {
public:
    // `link` must be a component; the forwarding stops once its object is gone.
    void SetLink(CharacterOptionLink* link);
    CharacterOptionLink* Link() const;

    ItemOptionFlags& OptionFlags();
    void CheckCharacterOption();
    const std::vector<optionClass>& GetOptionList() const;
    // Tests give the stage start a time option when no controller is linked.
    void SetOptionList(std::vector<optionClass> options) { options_ = std::move(options); }
    void ItemOptionInit(std::function<void()> onDone);
    void ItemEffectAnimation(ITEM_TYPE type, std::function<void()> onDone);
    float CheckGoldBonus() const;
    float CheckPieceProb() const;

private:
    CharacterOptionLink* link_ = nullptr;
    engine::Handle<engine::Component> linkLife_;
    ItemOptionFlags flags_;
    std::vector<optionClass> options_;
};

}  // namespace volix
