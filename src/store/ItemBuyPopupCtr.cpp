/*
 * Sells one play item for gold or gems in a count the player picks. Opening copies the item's row,
 * works out how many more the player may hold and starts at one; plus and minus change the count,
 * and each change recomputes the cost and whether the wallet covers it. Buying turns the choice
 * into a save script first, and the player record in memory changes after that script is
 * committed. While a save runs, `buying_` holds back a second purchase and the close button. The
 * button handlers work on what the last opening stored, so the popup has to be opened before they
 * mean anything.
 */
#include "store/ItemBuyPopupCtr.h"

#include "core/EventManager.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "core/SqlScript.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "store/StarStoreLinks.h"
#include "ui/Color.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;
namespace W = StarStoreWidgets;

namespace {

// Ties an item id to its column name in the save script and to the accessors of the same count in
// memory. Each accessor is named twice because getter and setter share a name; the member-pointer
// types in `ReadyItemColumn` pick the overload. Name and accessors must belong to the same count,
// or the save and the record drift apart.
constexpr ReadyItemColumn kReadyItemColumns[] = {
    {4310101, "hint_item_count", &p_info::_hint_item_count, &p_info::_hint_item_count},
    {4310102, "shuffle_item_count", &p_info::_shuffle_item_count, &p_info::_shuffle_item_count},
    {4310103, "beak_item_count", &p_info::_beak_item_count, &p_info::_beak_item_count},
    {4310104, "beak3_item_count", &p_info::_beak3_item_count, &p_info::_beak3_item_count},
    {4310201, "easymode_item_count", &p_info::_easymode_item_count, &p_info::_easymode_item_count},
    {4310202, "easy_combo_item_count", &p_info::_easy_combo_item_count, &p_info::_easy_combo_item_count},
    {4310203, "point_add_item_count", &p_info::_point_add_item_count, &p_info::_point_add_item_count},
    {4310204, "time_add_item_count", &p_info::_time_add_item_count, &p_info::_time_add_item_count},
};

// The code after this check treats whatever is not gems as gold, so a row priced in anything else
// has to be turned away here first.
bool PaysInGoldOrGems(const r_playitem& item) {
    return item._buy_currency() == kItemBuyGem || item._buy_currency() == kItemBuyGold;
}

// The sender may be null: a purchase can finish after its popup is gone, and its events still go
// out.
void Post(EVENT_TYPE type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

}  // namespace

// The result points into a constant table, so it stays valid across a coroutine's wait and inside
// the save callback.
const ReadyItemColumn* ReadyItemColumnOf(int itemId) {
    for (const ReadyItemColumn& item : kReadyItemColumns)
        if (item.itemId == itemId) return &item;
    return nullptr;
}

// Writes final values, not differences. With 5000 gold and 3 hints, buying 2 for 1800 gives a line
// setting gold to 3200 and one setting hint_item_count to 5. The empty string means "cannot be
// sold", and the buy routine stops on it.
std::string ItemBuyScript(const r_playitem& item, const p_info& player, int count, int totalCost) {
    const ReadyItemColumn* column = ReadyItemColumnOf(item._item_id());
    if (column == nullptr || !PaysInGoldOrGems(item)) return {};
    const bool gem = item._buy_currency() == kItemBuyGem;
    std::string script = UpdateLine("p_info")
                             .Int(gem ? "gem" : "gold", (gem ? player._gem() : player._gold()) - totalCost)
                             .Line();
    script += UpdateLine("p_info").Int(column->column, (player.*column->get)() + count).Line();
    return script;
}

void ItemBuyPopupCtr::OnCreate() {
    GameObject& self = GetGameObject();
    goPopup = ui::FindObject(&self, "Background");
    goItemPlusButton = ui::FindObject(&self, "Background/BuyUI/PlusButton");
    goItemMinusButton = ui::FindObject(&self, "Background/BuyUI/MinusButton");
    goCloseButton = ui::FindObject(&self, "Background/CloseButton");
    goItemBuyButton = ui::FindObject(&self, "Background/BuyButton");
    itemNameLabel = ui::Find<ui::Label>(self, "Background/ItemName");
    itemSprite = ui::Find<ui::Sprite>(self, "Background/ItemBG/Sprite");
    itemCntLabel = ui::Find<ui::Label>(self, "Background/BuyUI/ItemCntLabel");
    moneySprite = ui::Find<ui::Sprite>(self, "Background/BuyButton/Sprite");
    itemCostLabel = ui::Find<ui::Label>(self, "Background/BuyButton/Label");
    itemExplanationLabel = ui::Find<ui::Label>(self, "Background/ItemExplanation");
    // The click handlers hold a handle and test it, so a click that arrives after the popup is
    // destroyed does nothing.
    Handle<ItemBuyPopupCtr> me(this);
    W::BindClick(goCloseButton.Get(), [me](GameObject& b) {
        if (me) me->CloseButtonClick(b);
    });
    W::BindClick(goItemPlusButton.Get(), [me](GameObject& b) {
        if (me) me->ItemPlusButtonClick(b);
    });
    W::BindClick(goItemMinusButton.Get(), [me](GameObject& b) {
        if (me) me->ItemMinusButtonClick(b);
    });
    W::BindClick(goItemBuyButton.Get(), [me](GameObject& b) {
        if (me) me->ItemBuyButtonClick(b);
    });
}

// Fills the popup for one item and settles whether it can be sold at all. An item that cannot be
// counted or paid for, or one already held up to its limit, leads to a close event and a message.
void ItemBuyPopupCtr::OpenItemBuyPopup(const r_playitem& aTargetPlayItemInfo) {
    const std::string atlas = StarStoreHooks().CurrencyAtlas();
    // The previous item may have left this collider off because it was too dear; ShowCount decides
    // again for the new one.
    W::SetCollider(goItemBuyButton.Get(), true);
    targetPlayItemInfo = aTargetPlayItemInfo;
    // Cleared at each opening, so closing without a purchase does not report the previous one
    // through TakeIsBuy.
    isBuy = false;
    const Message& m = Message::Ins();
    if (ui::Label* label = itemNameLabel.Get()) label->SetText(aTargetPlayItemInfo._item_name());
    W::SetSpriteSized(&GetGameObject(), "Background/ItemBG/Sprite", atlas,
                      std::to_string(aTargetPlayItemInfo._item_id()));
    if (ui::Sprite* money = moneySprite.Get()) {
        money->SetAtlas(atlas);
        money->SetSpriteName(std::to_string(aTargetPlayItemInfo._buy_currency()));
        money->MakePixelPerfect();
        money->GetGameObject().SetLocalScale({0.8f, 0.8f, 0});
    }
    const ReadyItemColumn* column = ReadyItemColumnOf(aTargetPlayItemInfo._item_id());
    const auto& player = GameDataManager::Ins().PlayerInfo;
    if (column == nullptr || !PaysInGoldOrGems(aTargetPlayItemInfo) || !player) {
        // An item we hold no count of, or one nobody pays for, cannot be sold.
        engine::LogError("item purchase: " + std::to_string(aTargetPlayItemInfo._item_id()) +
                         " has no count or no gold or gem price");
        Post(EVENT_TYPE::CLOSE_ITEM_BUY, this);
        PopUpManager::Instance().displayPopupMessage(m.PURCHASE_FAIL, nullptr);
        return;
    }
    currentItemCnt = ((*player).*column->get)();
    // What is left under the holding limit: with a limit of 99 and 97 held, 2 can be bought. Zero
    // or a negative number, when more than the limit is held, takes the branch that closes the
    // popup.
    maxItemBuyCnt = aTargetPlayItemInfo._max_itemCount() - currentItemCnt;
    if (maxItemBuyCnt <= 0) {
        Post(EVENT_TYPE::CLOSE_ITEM_BUY, this);
        PopUpManager::Instance().displayPopupMessage(m.LIMIT_ITEM_COUNT, nullptr);
    } else {
        // One is within range here, because this branch needs at least one free place.
        buyItemCnt = 1;
        ShowCount();
        W::SetCollider(goItemPlusButton.Get(), true);
        W::SetCollider(goItemMinusButton.Get(), true);
    }
    if (ui::Label* label = itemExplanationLabel.Get())
        label->SetText(aTargetPlayItemInfo._item_explanation());
    if (GameObject* popup = goPopup.Get())
        ui::ScaleFromTo(*popup, {0.7f, 0.7f, 0}, popup->LocalScale(), 0.3f);
}

// Recomputes everything that depends on the count. The total must be set before CompareCurrency,
// which reads it: 3 items at 900 give 2700, and the wallet is compared with that.
void ItemBuyPopupCtr::ShowCount() {
    if (ui::Label* label = itemCntLabel.Get()) label->SetText(std::to_string(buyItemCnt));
    totalCost = buyItemCnt * targetPlayItemInfo._item_price();
    if (ui::Label* label = itemCostLabel.Get()) label->SetText(FormatThousands(totalCost));
    CompareCurrency();
}

// A wallet equal to the total is enough: with a total of 2700, 2700 gold gives a white price and a
// live button, 2699 a red price and a dead one. With no player or another currency, colours and
// collider stay as they are.
void ItemBuyPopupCtr::CompareCurrency() {
    const auto& player = GameDataManager::Ins().PlayerInfo;
    if (!player) return;
    bool affordable = false;
    if (targetPlayItemInfo._buy_currency() == kItemBuyGem)
        affordable = player->_gem() >= totalCost;
    else if (targetPlayItemInfo._buy_currency() == kItemBuyGold)
        affordable = player->_gold() >= totalCost;
    else
        return;
    ui::Label* cost = itemCostLabel.Get();
    if (affordable) {
        if (cost != nullptr) {
            // White on the green button's own dark green: a red outline made the price read red.
            cost->SetColor(ui::Color::White());
            cost->SetOutline(ui::Color::Bytes(31, 92, 45, 255), 2);
        }
    } else if (cost != nullptr) {
        cost->SetColor(ui::Color::Bytes(228, 46, 46, 255));
        cost->SetOutline(ui::Color::White(), 2);
    }
    W::SetCollider(goItemBuyButton.Get(), affordable);
}

// Locks or frees the popup around a save. The close button is locked too but keeps its colour.
// Passing true turns the buy button on whatever the wallet holds, so the failed-save path calls
// CompareCurrency right after it.
void ItemBuyPopupCtr::SetButtonStateChange(bool isActive) {
    const ui::Color tint = isActive ? ui::Color::White() : ui::Color{0.5f, 0.5f, 0.5f, 1};
    for (GameObject* button : {goItemBuyButton.Get(), goItemPlusButton.Get(), goItemMinusButton.Get()}) {
        W::SetCollider(button, isActive);
        if (button != nullptr)
            if (auto* sprite = button->Get<ui::Sprite>()) sprite->SetColor(tint);
    }
    W::SetCollider(goCloseButton.Get(), isActive);
}

// The button goes into the routine as a handle, since a plain reference could dangle while the
// click feedback plays.
void ItemBuyPopupCtr::CloseButtonClick(GameObject& button) {
    StartRoutine(CoCloseButtonClick(Handle<GameObject>(&button)));
}
void ItemBuyPopupCtr::ItemPlusButtonClick(GameObject& button) {
    StartRoutine(CoItemPlusButtonClick(Handle<GameObject>(&button)));
}
void ItemBuyPopupCtr::ItemMinusButtonClick(GameObject& button) {
    StartRoutine(CoItemMinusButtonClick(Handle<GameObject>(&button)));
}
void ItemBuyPopupCtr::ItemBuyButtonClick(GameObject& button) {
    if (buying_) return;
    // Raised at the click, before the feedback, and lowered again when the save fails or there is
    // nothing to buy.
    isBuy = true;
    StartRoutine(CoItemBuyButtonClick(Handle<GameObject>(&button)));
}

Routine ItemBuyPopupCtr::CoCloseButtonClick(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    // Tested after the wait, so a purchase that started during the feedback also keeps the popup
    // open.
    if (!buying_) Post(EVENT_TYPE::CLOSE_ITEM_BUY, this);
}

Routine ItemBuyPopupCtr::CoItemPlusButtonClick(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    // The count is compared after the wait, so several quick clicks each see the latest value and
    // cannot push it past the limit.
    if (buyItemCnt < maxItemBuyCnt) {
        ++buyItemCnt;
        ShowCount();
    } else {
        PopUpManager::Instance().displayPopupMessage(Message::Ins().LIMIT_ITEM_COUNT, nullptr);
    }
}

Routine ItemBuyPopupCtr::CoItemMinusButtonClick(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    // The count stops at one without a message, unlike the upper limit.
    if (buyItemCnt > 1) {
        --buyItemCnt;
        ShowCount();
    }
}

Routine ItemBuyPopupCtr::CoItemBuyButtonClick(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    // This shared copy keeps the record alive until the save callback writes to it.
    std::shared_ptr<p_info> player = GameDataManager::Ins().PlayerInfo;
    const ReadyItemColumn* column = ReadyItemColumnOf(targetPlayItemInfo._item_id());
    const std::string script =
        player ? ItemBuyScript(targetPlayItemInfo, *player, buyItemCnt, totalCost) : "";
    // `buying_` is tested again because two clicks can both pass the first test while their
    // feedback plays.
    if (script.empty() || column == nullptr || buying_) {
        isBuy = false;
        co_return;
    }
    buying_ = true;
    SetButtonStateChange(false);
    const bool gem = targetPlayItemInfo._buy_currency() == kItemBuyGem;
    // Wallet and count are worked out the same way as in ItemBuyScript, before the save starts, so
    // memory ends up with the very numbers the script wrote.
    const int wallet = (gem ? player->_gem() : player->_gold()) - totalCost;
    const int count = ((*player).*column->get)() + buyItemCnt;
    // The callback owns what it needs to update the record and reaches the popup through a handle,
    // so a committed purchase is applied even if the popup has been destroyed.
    SavePurchase(script,
                 [self = Handle<ItemBuyPopupCtr>(this), player, column, gem, wallet, count](bool committed) {
                     ItemBuyPopupCtr* popup = self.Get();
                     if (popup != nullptr) popup->buying_ = false;
                     if (!committed) {
                         // Nothing was saved, so nothing is spent; the popup stays open for another try.
                         engine::LogError("item purchase not saved; wallet and count kept");
                         if (popup != nullptr) {
                             popup->isBuy = false;
                             popup->SetButtonStateChange(true);
                             // Has to follow the unlock, which turns the buy button on without
                             // looking at the price.
                             popup->CompareCurrency();
                         }
                         return;
                     }
                     if (gem)
                         player->_gem(wallet);
                     else
                         player->_gold(wallet);
                     ((*player).*column->set)(count);
                     // Both events come after the setters, so a listener that reads the record
                     // finds the new wallet and count.
                     Post(EVENT_TYPE::CLOSE_ITEM_BUY, popup);
                     if (popup != nullptr) popup->SetButtonStateChange(true);
                     Post(EVENT_TYPE::UPDATE_USER_INFO, popup);
                 });
}

}  // namespace volix
