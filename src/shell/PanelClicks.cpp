/*
 * Attaches a click handler to one of two click sources, so callers can pass a lookup result
 * without checking it first.
 */
#include "shell/PanelClicks.h"

#include <utility>

#include "ui/Controls.h"

namespace volix {

void BindPanelClick(engine::GameObject* object, std::function<void(engine::GameObject&)> onClick) {
    if (object == nullptr) return;
    if (ui::Button* button = object->Get<ui::Button>())
        button->onClick.Add(std::move(onClick));
    else
        ui::EventListener::Get(*object).onClick.Add(std::move(onClick));
}

}  // namespace volix
