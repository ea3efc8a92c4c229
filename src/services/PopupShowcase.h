#pragma once

#include <string>

#include "engine/Component.h"

namespace volix::engine {
class Engine;
}

namespace volix {

// A demonstration scene of the popups, not part of the game: one button per popup, sample data,
// and the setting "showcase_popup" (message, question, maintenance, terms, stamp, reward, piece,
// card, package, buff) opens one at start, for screenshots.
class PopupShowcaseCtr : public engine::Component {
public:
    void OnCreate() override;
    void OnStart() override;
    // The back key (Escape in the window) closes the open popup, as the game's screens do.
    void OnUpdate() override;
    // Opens the popup of that name; false for an unknown name or while a popup is open.
    bool Show(const std::string& which);
};

// Registers the scene "PopupShowcase" (its file plus the controller on "UI Root").
void RegisterPopupShowcaseScene(engine::Engine& engine);

}  // namespace volix
