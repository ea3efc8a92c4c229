#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "ui/Prefab.h"

namespace volix {

// The main scene's object template held in the prefab manager's slot `name`, when `name` is one
// of `offered`; none otherwise. Outside the main scene (the showcase) the templates may not be
// loaded yet: they are loaded then.
std::shared_ptr<const ui::Prefab> MainSceneTemplate(std::string_view name,
                                                    std::initializer_list<std::string_view> offered);

}  // namespace volix
