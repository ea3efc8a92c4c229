#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/EventManager.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/WidgetSteps.h"

namespace volix::ui {
class Prefab;
}

namespace volix {

// What the star store, the brand-point store and their popups use of the screens around them
// (the title's atlases and templates, the shell, the character screen). The game installs it at
// start; each hook is optional and a missing one does the plain thing noted beside it.
struct StarStoreLinks {
    std::function<std::string()> currencyAtlas;                  // else "Currency"
    std::function<std::string(int characterId)> characterAtlas;  // else "Character"
    // A row template by name ("PF_StarItem"...); else the prefab of that name.
    std::function<std::shared_ptr<const ui::Prefab>(std::string_view name)> rowTemplate;
    // Attaches the star-store character popup to the star store's "LevelUpPopup" and gives it
    // back; else the popup has none.
    std::function<engine::Component*(engine::GameObject& popup)> attachLevelupPopup;
    // Opens that popup for the player's character of that id; false when the player holds none.
    std::function<bool(engine::Component& popup, int characterId)> openLevelupPopup;

    std::string CurrencyAtlas() const;
    std::string CharacterAtlas(int characterId) const;
    std::shared_ptr<const ui::Prefab> RowTemplate(std::string_view name) const;
};

// The installed links, one set for the process.
StarStoreLinks& StarStoreHooks();

// Lays the template `prefabName` into a scene window (which keeps its name and place), replacing
// the window's stand-in content. A popup takes its template's depth, so that it draws over the
// store it opens from; a panel keeps the scene's. False when the template cannot be read.
bool LayStarStoreWindow(engine::GameObject& window, std::string_view prefabName, bool popup);

// Runs a purchase's save script on the data manager, which outlives the popup (a popup closed by
// the back key stops its own routines), and then `done` with whether the script was committed.
void SavePurchase(std::string script, std::function<void(bool committed)> done);

// The click routine of a button that does one thing: the press feedback (`newAnimation` picks its
// look), then `posted` with `sender` when the pressed button is named `name` and both still live.
engine::Routine PressThenPost(engine::Handle<engine::GameObject> button, bool newAnimation, std::string name,
                              EVENT_TYPE posted, engine::Handle<engine::Component> sender);

// Small widget steps of these windows; each does nothing for a missing widget.
namespace StarStoreWidgets {
using ui::WidgetSteps::BindClick;
using ui::WidgetSteps::SetCollider;
using ui::WidgetSteps::SetSpriteSized;
using ui::WidgetSteps::SetText;
// "piece_1".."piece_5" for grades 1 to 5, else empty.
std::string PieceSpriteName(int grade);
}  // namespace StarStoreWidgets

}  // namespace volix
