#pragma once

#include <optional>

#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Atlas;
class Label;
class Sprite;
class Widget;
}  // namespace volix::ui

namespace volix {

class GameManager;
class p_info;

// The in-play purchase popup on "AnchorCenter/PlayItemBuyPopup": more of a play item that ran out,
// for gold or gems at the reference price plus 10 %.
class PlayItemBuyCtr : public engine::Component {
public:
    engine::Handle<GameManager> _gameManager;
    std::optional<r_playitem> refPlayItem;
    engine::Handle<ui::Label> infoLabel, nameLabel;
    engine::Handle<engine::GameObject> goBuyButton;
    engine::Handle<ui::Sprite> buyCurrencySprite;
    engine::Handle<ui::Label> buyPriceLabel;
    engine::Handle<ui::Label> itemCountLabel;
    engine::Handle<engine::GameObject> goPlusButton, goMinusButton, goCloseButton;
    int targetCurrencyID = 0;
    engine::Handle<ui::Sprite> itemSprite;
    int buyItemCnt = 1;
    int currentItemCnt = 0;
    int maxItemCnt = 0;
    int totalCost = 0;
    const ui::Atlas* currencyAtlas = nullptr;
    engine::Handle<ui::Widget> background;
    engine::Handle<engine::GameObject> popupObject;

    static constexpr int kGem = 4110102;
    static constexpr int kGold = 4110103;

    void SetObject();
    engine::Routine Init(int aCurrency_id);
    void CompareCurrency();
    void ClickButton(engine::GameObject* button);
    engine::Routine CoClickButton(engine::Handle<engine::GameObject> button);
    void CloseAnimation();
    engine::Routine CoCloseAnimation();

    // True while a purchase waits for its save: the buy button takes no second press.
    bool Buying() const { return buying_; }

    void OnCreate() override;

private:
    engine::Routine Purchase();
    void Refresh();
    bool PaysInKnownCurrency() const;
    bool bound_ = false;
    bool buying_ = false;
};

// The player's count of a play item by its id; 0 for an id that is no play item.
int PlayItemCount(const p_info& player, int itemId);

}  // namespace volix
