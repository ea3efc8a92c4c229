#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/Color.h"

namespace volix::ui {
class Label;
class Panel;
}  // namespace volix::ui

namespace volix {

class TileManager;

// The continue offer of a normal stage's time-out, on "AnchorCenter/Continue": a revival for
// gems, or the give-up that fails the stage.
class ContinueCtr : public engine::Component {
public:
    static constexpr int kRevivalItemId = 4310205;

    engine::Handle<engine::GameObject> goContinue, goContinuePopup, goNoButton, goYesButton;
    engine::Handle<ui::Panel> continuePanel;
    engine::Handle<ui::Label> yesLabel, gemAmountLabel, titleLabel, explanationLabel;
    engine::Handle<TileManager> tileManager;
    engine::Handle<ui::Panel> getRevivalPanel;
    std::optional<r_playitem> revivalItemInfo;
    int playerGem = 0;
    // The store's gem page over the play scene, which shows the offer again when it closes; the
    // scene's set-up fills it, else the play scene's store hook serves.
    std::function<void()> openGemStore;
    const ui::Color originGemColor = ui::Color::Bytes(255, 255, 255, 255);
    const ui::Color lackGemColor = ui::Color::Bytes(210, 61, 29, 255);

    // Shows the offer with the gems and the price read afresh.
    void ShowContinue();
    void ClickYesButton(engine::GameObject& goButton);
    void ClickNoButton(engine::GameObject& goButton);
    engine::Routine CoClickYesButton(engine::Handle<engine::GameObject> goButton);
    engine::Routine CoClickNoButton(engine::Handle<engine::GameObject> goButton);
    // The back key: while the offer shows it answers no and returns true.
    bool GetPanelOn();
    // The give-up confirmed: the stage fails.
    void ShowFailResult(engine::GameObject* go);
    void CloseContinue();

    // Visible exactly while its panel's alpha is not 0.
    bool IsShown() const;
    // The revival's price in gems; 0 without its row.
    int Price() const;
    // True from a yes or no until the offer is back or gone, so a second press starts nothing.
    bool IsAnswering() const { return answering_; }

    void OnCreate() override;

private:
    bool answering_ = false;
};

}  // namespace volix
