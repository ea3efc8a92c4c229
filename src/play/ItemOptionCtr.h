#pragma once

#include <functional>
#include <vector>

#include "board/BoardServices.h"
#include "engine/Component.h"

namespace volix {

// Until the characters' options come in, the equipped characters give no options: the list is
// empty and the start-of-stage roll ends at once with END_CHARACTER_OPTION.
class ItemOptionCtr : public engine::Component {
public:
    ItemOptionFlags flags;

    // No characters give options yet, so there is nothing to rebuild.
    void CheckCharacterOption() {}
    const std::vector<optionClass>& GetOptionList() const { return options_; }
    // Tests give the stage start a time option.
    void SetOptionList(std::vector<optionClass> options) { options_ = std::move(options); }
    void ItemOptionInit(std::function<void()> onDone);

private:
    std::vector<optionClass> options_;
};

}  // namespace volix
