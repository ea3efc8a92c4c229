/*
 * Finds a main scene template by name and loads the set when the slot is empty. The name has to
 * pass two lists: the caller's offered names and the table of slots here.
 */
#include "MainSceneTemplates.h"

#include <algorithm>
#include <utility>

#include "title/PrefabManager.h"

namespace volix {

std::shared_ptr<const ui::Prefab> MainSceneTemplate(std::string_view name,
                                                    std::initializer_list<std::string_view> offered) {
    if (std::find(offered.begin(), offered.end(), name) == offered.end()) return nullptr;
    // Pointers to members let the same slot be read again after a load, so a template that has
    // just arrived is the one returned.
    const std::pair<std::string_view, PrefabManager::Template PrefabManager::*> kSlots[] = {
        {"PF_CountrySelectItem", &PrefabManager::PF_CountrySelectItem},
        {"PF_CityListItem", &PrefabManager::PF_CityListItem},
        {"PF_ReadyToPlayItem", &PrefabManager::PF_ReadyToPlayItem},
        {"PF_WorldRankingItem", &PrefabManager::PF_WorldRankingItem},
        {"PF_WeeklyReward", &PrefabManager::PF_WeeklyReward},
        {"PF_RankingItem", &PrefabManager::PF_RankingItem},
        {"PF_CountryRankingItem", &PrefabManager::PF_CountryRankingItem},
        {"PF_Tile", &PrefabManager::PF_Tile},
        {"PF_TargetTile", &PrefabManager::PF_TargetTile},
    };
    PrefabManager& prefabs = PrefabManager::Ins();
    for (const auto& [slot, member] : kSlots)
        if (slot == name) {
            // One empty slot loads the whole set. If the slot is still empty afterwards, the
            // result is null, as for an unknown name.
            if (!(prefabs.*member)) prefabs.LoadMainSceneItem();
            return prefabs.*member;
        }
    return nullptr;
}

}  // namespace volix
