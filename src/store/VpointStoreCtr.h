/*
 * Declares the three components of the point store: the panel with its list, a single row, and the
 * popup that buys. They reach each other through events and the shared game data, not through
 * pointers. Each finds its widgets in OnCreate, so the Init and Open methods come after it.
 */
#pragma once

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Grid;
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

// The brand-point store on "VpointStore": character pieces for brand points, sent to the mailbox.
class VpointStoreCtr : public engine::Component {
public:
    engine::Handle<engine::GameObject> panel;
    engine::Handle<ui::Label> playerVpointLabel;
    engine::Handle<ui::Grid> grid;
    engine::Handle<engine::GameObject> goCloseButton;
    // Copied from the reference table in OnCreate; later changes to that table do not reach it.
    std::vector<r_vpoint_shop> refVpointShopList;

    void Init();
    void ClickButton(engine::GameObject& goButton);
    engine::Routine CoClickButton(engine::Handle<engine::GameObject> goButton);
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    void OnCreate() override;

private:
    void ShowBalance();
};

// One row of the list, created by the panel, which calls Init straight after adding it.
class VpointStoreItemCtr : public engine::Component {
public:
    r_vpoint_shop vpointItemInfo;
    engine::Handle<ui::Sprite> pieceSprite, gradeSprite, characterSprite;
    engine::Handle<ui::Label> priceLabel;
    engine::Handle<engine::GameObject> goBuyButton;

    void Init(const r_vpoint_shop& aRefVpointShop);
    const r_vpoint_shop& GetVpointItemInfo() const { return vpointItemInfo; }
    // "piece_1".."piece_5" for grades 1 to 5, empty for any other.
    static std::string SetPieceSprite(int aGrade);
    void ClickButton(engine::GameObject& goButton);
    engine::Routine CoClickButton(engine::Handle<engine::GameObject> goButton);

    void OnCreate() override;
};

// The purchase popup of the brand-point store on "BuyVpointStorePopup".
class BuyVpointStorePopupCtr : public engine::Component {
public:
    // The row on offer, set by OpenVpointStorePopup; Purchase buys whatever stands here.
    r_vpoint_shop targetVpointShopItemInfo;
    engine::Handle<ui::Label> vpointCount, buyCount, itemName, itemCount, priceLabel;
    engine::Handle<ui::Sprite> pieceSprite, characterSprite;
    engine::Handle<engine::GameObject> goNoButton, goYesButton;

    void OpenVpointStorePopup(const r_vpoint_shop& aRefVpointItem);
    static std::string SetPieceSprite(int aGrade) { return VpointStoreItemCtr::SetPieceSprite(aGrade); }
    void ClickButton(engine::GameObject& goButton);
    engine::Routine CoClickButton(engine::Handle<engine::GameObject> goButton);
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);
    bool Buying() const { return buying_; }

    void OnCreate() override;

private:
    // Returns without a save when the player or currency table is missing, points are short or the
    // plan has no script.
    void Purchase();
    // True from just before the save until its callback runs, whether or not the save succeeded.
    bool buying_ = false;
};

}  // namespace volix
