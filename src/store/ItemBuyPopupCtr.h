#pragma once

#include <optional>
#include <string>

#include "core/PlayerRecord.h"
#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

// A play item's or booster's count in the player record: its id and its column (the same name
// in the save).
struct ReadyItemColumn {
    int itemId;
    const char* column;
    int (p_info::*get)() const;
    void (p_info::*set)(int);
};
// Null for an id that is no play item or booster.
const ReadyItemColumn* ReadyItemColumnOf(int itemId);

inline constexpr int kItemBuyGem = 4110102;
inline constexpr int kItemBuyGold = 4110103;

// The save script of buying `count` of `item` at `totalCost`: the paying currency, then the
// item's count. Empty for an item outside the table or a price in neither gold nor gems.
std::string ItemBuyScript(const r_playitem& item, const p_info& player, int count, int totalCost);

// The ready screen's play-item purchase popup on "ItemBuyPopup": one item for gold or gems, in a
// count chosen with plus and minus up to the item's holding limit.
class ItemBuyPopupCtr : public engine::Component {
public:
    r_playitem targetPlayItemInfo;
    engine::Handle<engine::GameObject> goPopup, goItemPlusButton, goItemMinusButton, goCloseButton,
        goItemBuyButton;
    engine::Handle<ui::Label> itemNameLabel, itemCntLabel, itemCostLabel, itemExplanationLabel;
    engine::Handle<ui::Sprite> itemSprite, moneySprite;
    int buyItemCnt = 1;
    int currentItemCnt = 0;
    int maxItemBuyCnt = 0;
    int totalCost = 0;
    bool isBuy = false;

    void OpenItemBuyPopup(const r_playitem& aTargetPlayItemInfo);
    void CompareCurrency();
    void SetButtonStateChange(bool isActive);
    void CloseButtonClick(engine::GameObject& button);
    void ItemPlusButtonClick(engine::GameObject& button);
    void ItemMinusButtonClick(engine::GameObject& button);
    void ItemBuyButtonClick(engine::GameObject& button);
    engine::Routine CoCloseButtonClick(engine::Handle<engine::GameObject> button);
    engine::Routine CoItemPlusButtonClick(engine::Handle<engine::GameObject> button);
    engine::Routine CoItemMinusButtonClick(engine::Handle<engine::GameObject> button);
    engine::Routine CoItemBuyButtonClick(engine::Handle<engine::GameObject> button);
    // Reads `isBuy` for the main scene as the popup closes, and clears it.
    bool TakeIsBuy() {
        const bool bought = isBuy;
        isBuy = false;
        return bought;
    }

    void OnCreate() override;

private:
    void ShowCount();
    bool buying_ = false;
};

}  // namespace volix
