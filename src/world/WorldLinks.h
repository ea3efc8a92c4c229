#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/EventManager.h"
#include "core/RefStageRows.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"

namespace volix::engine {
class GameObject;
}

namespace volix {

// What the travel screens need of the main scene's shell and of the title's loaders, which they
// may not include: the program installs the real ones, tests a fake. Each call is safe to make
// when nothing is behind it.
class WorldLinks {
public:
    virtual ~WorldLinks() = default;

    // --- The shell ---
    // Opens a country's city list (as a tap on a marker would).
    virtual void OpenCitySelect(const std::vector<r_stage_info>&) {}
    // The dark backdrop behind the travel windows.
    virtual void SetStageBlack(bool) {}
    // The reward-character preview of the given character.
    virtual void ShowRewardCharacter(int) {}

    // --- The title's loaders ---
    virtual const ui::Atlas* CharacterAtlas(int) { return nullptr; }
    virtual const ui::Atlas* CurrencyAtlas() { return nullptr; }
    virtual const ui::Atlas* LandmarkAtlas(int) { return nullptr; }
    virtual const ui::Atlas* TileAtlas(int) { return nullptr; }
    virtual const ui::Atlas* CountryButtonAtlas(int) { return nullptr; }
    virtual const ui::Atlas* CountryNameAtlas(int) { return nullptr; }
    // An object template of the template manager by its slot name ("PF_CityListItem", ...).
    virtual std::shared_ptr<const ui::Prefab> Template(std::string_view) { return nullptr; }

    // --- The scene manager's shared slots ---
    virtual std::shared_ptr<r_stage_info> TargetStage() { return nullptr; }
    virtual void SetTargetStage(std::shared_ptr<r_stage_info>) {}
    virtual void SetLoading(bool) {}
    virtual bool IsLoading() { return false; }
};

// A do-nothing link for controllers that were given none.
WorldLinks& NoWorldLinks();

}  // namespace volix
