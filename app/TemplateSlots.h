#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "title/PrefabManager.h"

namespace volix {

// A screen's name for one of the main scene's row templates, and where the manager keeps it.
using TemplateSlot = std::pair<std::string_view, PrefabManager::Template PrefabManager::*>;

// The template of `name` among `slots`, or null for a name not among them. Outside the main scene
// (the showcase) the templates may not be loaded yet: they are loaded first.
PrefabManager::Template MainSceneTemplate(std::span<const TemplateSlot> slots, std::string_view name);

}  // namespace volix
