#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/EventManager.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "ui/Prefab.h"

namespace volix {

// What the draw screen needs of the main scene, the collection book, the tutorial and the
// title's atlas and template keepers, which sit beside it. The game's wiring gives the real
// ones; on its own each does the plain thing noted beside it.
class GachaHost {
public:
    virtual ~GachaHost() = default;
    // The collection book's new-mark check of one kind, awaited by the result show (none).
    virtual engine::Routine CheckNewmark(int) { co_return; }
    // One step of the draw lesson, on its overlay "PF_Tutorial_3" (nothing).
    virtual void ClickTutorial(engine::GameObject&, engine::GameObject&) {}
    // Atlas names ("Character", "Currency") and templates (read from assets/prefabs).
    virtual std::string CharacterAtlas(int) { return "Character"; }
    virtual std::string CurrencyAtlas() { return "Currency"; }
    virtual std::shared_ptr<const ui::Prefab> Template(std::string_view name) {
        return ui::Prefab::Load(name);
    }
};

}  // namespace volix
