/*
 * Walks the slots in order, so the first match wins; a member still empty after loading comes back
 * null.
 */
#include "TemplateSlots.h"

namespace volix {

PrefabManager::Template MainSceneTemplate(std::span<const TemplateSlot> slots, std::string_view name) {
    PrefabManager& prefabs = PrefabManager::Ins();
    for (const auto& [slot, member] : slots)
        if (slot == name) {
            if (!(prefabs.*member)) prefabs.LoadMainSceneItem();
            return prefabs.*member;
        }
    return nullptr;
}

}  // namespace volix
