/*
 * Clears the flags before the end notice goes out, and calls onDone last.
 */
#include "play/ItemOptionCtr.h"

#include "core/EventManager.h"

namespace volix {

void ItemOptionCtr::ItemOptionInit(std::function<void()> onDone) {
    flags = ItemOptionFlags{};
    EventManager::Ins().PostNotification(EVENT_TYPE::END_CHARACTER_OPTION, this);
    if (onDone) onDone();
}

}  // namespace volix
