#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "ui/Prefab.h"

namespace volix::engine {
class Engine;
}
namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

class TileManager;

// The play scene's widgets that show the board controller's state, found by path. The controller
// keeps its look as plain state; Mirror puts it on whichever of these widgets exist. A missing
// object is skipped, so a board without a play scene around it still runs.
class PlayWidgets {
public:
    // Paths under "UI Root".
    static constexpr const char* kProgressBar = "AnchorTop/TopUI/Progress Bar";
    static constexpr const char* kStartEffect = "AnchorCenter/StartEffect";
    static constexpr const char* kSpriteBG = "AnchorCenter/1_BG/SpriteBG";
    static constexpr const char* kWarningEffect = "AnchorCenter/WarningEffect";
    static constexpr const char* kGetRevival = "AnchorCenter/GetRevival";
    static constexpr const char* kLabelTimeCount = "AnchorTop/TopUI/LabelTimeCount";
    static constexpr const char* kLabelRemainCount = "AnchorTop/TopUI/LabelRemainCount";
    static constexpr const char* kLabelRemovableCount = "AnchorTop/TopUI/LabelRemovableCount";

    engine::Handle<engine::GameObject> uiRoot;
    engine::Handle<ui::Sprite> progressBar;  // "Foreground" of the time bar
    engine::Handle<ui::Sprite> progressBG;   // "Background" of the time bar
    engine::Handle<engine::GameObject> buttonStart, buttonClose;
    engine::Handle<ui::Label> labelTitle;
    engine::Handle<engine::GameObject> spriteBG;
    engine::Handle<engine::GameObject> warningEff;
    engine::Handle<engine::GameObject> goGetRevivalPopup, goGetRevivalConfirmButton;
    std::array<engine::Handle<engine::GameObject>, 3> goBarStar;  // "Star_1" to "Star_3"
    engine::Handle<ui::Label> labelTimeCount, labelRemainCount, labelRemovableCount;
    // Found when the scene starts.
    engine::Handle<engine::GameObject> feverEffect;
    engine::Handle<engine::GameObject> targetTiles;
    engine::Handle<ui::Label> lbBomb, lbDestroy;
    // Under "PopupBG" of the stage-info popup root.
    engine::Handle<engine::GameObject> popupInfoRoot;
    engine::Handle<ui::Label> timeText, scoreText, resultLabelTitle;

    // The widgets of the UI root; binds the start effect's close button and the revival confirm.
    void FindAtCreation(engine::Engine& engine, TileManager& board);
    // The scene objects and the stage-info popup's labels (popupRoot may be none).
    void FindAtSceneStart(engine::Engine& engine, engine::GameObject* popupRoot);

    // Puts the controller's state on the widgets; runs after every frame's updates.
    void Mirror(TileManager& board);

    // The stage-info popup: its close button shows unless the stage is over, its root follows OnOff.
    void ShowPopupOffButton(bool show);
    void ShowPopupInfo(bool show);

    // The board background must show when a revival resumes play.
    void EnsureBackgroundActive();
    void EnsureBackgroundOpaque();

    // A letter target icon under "TargetTiles": the i-th of the build, named and pictured by the
    // face number. None when there is no strip to put it in.
    engine::GameObject* MakeTargetIcon(const ui::Prefab* prefab, int faceNo, int index,
                                       const std::string& atlas);
    void DestroyTargetIcons();

private:
    bool setUpSeen_ = false;
    bool warningShown_ = true;
    bool wallShown_ = false;
};

}  // namespace volix
