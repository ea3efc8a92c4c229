#pragma once

#include <functional>

#include "engine/GameObject.h"

namespace volix {

// Adds a click handler to a panel's button: on its button widget when it has one, else on the
// object's listener. A missing object (a broken template, already logged) binds nothing.
void BindPanelClick(engine::GameObject* object, std::function<void(engine::GameObject&)> onClick);

}  // namespace volix
