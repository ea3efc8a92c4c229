/*
 * Asks the player to confirm a purchase and then runs it. One of the two OpenBuyStorePopup
 * overloads stores the product or package and writes the texts; a yes press snapshots that state
 * into a PurchaseOrder and hands it to a routine on the data manager. The purchasing flag spans
 * the time from the yes press to the end of the purchase and blocks further presses. Closing goes
 * through the CLOSE_STORE_POPUP event, and the purchase reports its result back through a handle,
 * because the popup may be gone by then.
 */
#include "store/BuyStorePopup.h"

#include "core/Message.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "store/StoreRow.h"
#include "store/StoreRules.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

void BuyStorePopupCtr::OnCreate() {
    FindWidgets();
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_STORE_POPUP, OnEvent::Of(*this));
}

// Called from OnCreate and from both open methods, so the popup can be filled before OnCreate has
// run. The flag makes later calls return at once; without it the click callbacks would be bound
// again.
void BuyStorePopupCtr::FindWidgets() {
    if (found) return;
    found = true;
    GameObject& root = GetGameObject();
    background = ui::Find<ui::Sprite>(&root, "Background");
    innerBackground = ui::Find<ui::Sprite>(&root, "Background/InnerBackground");
    underBackground = ui::Find<ui::Sprite>(&root, "Background/UnderBackground");
    goYesButton = ui::FindObject(&root, "YesButton");
    goCurrencyInfo = ui::FindObject(&root, "BuyCurrency");
    titleLabel = ui::Find<ui::Label>(&root, "TitleLabel");
    limitLabel = ui::Find<ui::Label>(&root, "BuyCurrency/Label");
    limitTitleLabel = ui::Find<ui::Label>(&root, "BuyCurrency/TitleLabel");
    innerLabel = ui::Find<ui::Label>(&root, "Label");
    goNoButton = ui::FindObject(&root, "NoButton");
    goBuyCurrencySprite = ui::Find<ui::Sprite>(&root, "YesButton/Sprite");
    goBuyCurrencyLabel = ui::Find<ui::Label>(&root, "YesButton/Label");
    if (goBuyCurrencySprite != nullptr) goBuyCurrencySprite->SetAtlas("Currency");
    const Handle<BuyStorePopupCtr> self(this);
    BindClick(goNoButton, [self](GameObject& button) {
        if (self) self->CloseButtonClick(button);
    });
    BindClick(goYesButton, [self](GameObject& button) {
        if (self) self->BuyCurrency(button);
    });
}

// For real money the icon is made transparent and the price sits in the middle at x 0. For other
// currencies the icon is visible and the price moves 20 units right to leave it room.
void BuyStorePopupCtr::ShowPrice(int buyCurrency, float price, bool plain) {
    (void)plain;
    if (goBuyCurrencySprite != nullptr) {
        goBuyCurrencySprite->SetSpriteName(std::to_string(buyCurrency));
        // Sizing follows the sprite change so that it applies to the new icon; the scale of 0.7
        // then shrinks the result.
        goBuyCurrencySprite->MakePixelPerfect();
        goBuyCurrencySprite->GetGameObject().SetLocalScale({0.7f, 0.7f, 0});
        goBuyCurrencySprite->SetAlpha(buyCurrency == store::kPayMoney ? 0 : 1);
    }
    if (goBuyCurrencyLabel != nullptr) {
        goBuyCurrencyLabel->SetText(store::PopupPriceText(buyCurrency, price));
        goBuyCurrencyLabel->GetGameObject().SetLocalPosition(
            buyCurrency == store::kPayMoney ? engine::Vector3{0, 0, 0} : engine::Vector3{20, 0, 0});
    }
}

void BuyStorePopupCtr::OpenBuyStorePopup(const r_item_currency& product) {
    const Message& text = Message::Ins();
    GameDataManager& data = GameDataManager::Ins();
    // State from an earlier opening is cleared first, so that an order for this product doesn't
    // carry the package or reward list shown before.
    refItemCurrency.reset();
    targetPackageItemInfo.reset();
    rewardList.clear();
    playerInfo = data.PlayerInfo;
    targetItemCurrencyInfo = product;
    // The matching row is copied, so the popup doesn't depend on the table staying loaded. Without
    // a match the pointer stays null and the amount below counts as 0.
    if (data.RefCurrency)
        for (const r_currency& row : *data.RefCurrency)
            if (row._currency_id() == product._currency_id())
                refItemCurrency = std::make_shared<const r_currency>(row);
    const int a = refItemCurrency ? refItemCurrency->_amount() : 0;
    // Without a purchase log the product counts as not bought before.
    const bool bought = data.LogIAPList && store::BoughtBefore(*data.LogIAPList, product._currency_id());
    std::string body = store::ProductBodyHead(product, a, bought, text.STORE_COUNT);
    FindWidgets();
    ShowPrice(product._buy_currency(), product._buy_price(), true);
    if (product._buy_currency() == store::kPayAdvert) {
        SetText(titleLabel, text.WATCHING_ADS);
        body += text.CONFIRM_WATCHING_ADS;
        SetText(limitTitleLabel, text.ADS_LIMIT);
        const p_info* player = playerInfo.get();
        // Adverts have separate counters, chosen by product id: a player whose _carrier_ads() is 3
        // sees "3" followed by the ADS_COUNT text for the carrier advert.
        if (player != nullptr && product._currency_id() == store::kCarrierAdvert)
            SetText(limitLabel, std::to_string(player->_carrier_ads()) + text.ADS_COUNT);
        else if (player != nullptr && product._currency_id() == store::kGemAdvert)
            SetText(limitLabel, std::to_string(player->_ads()) + text.ADS_COUNT);
    } else {
        SetText(titleLabel, text.BUY_GOODS);
        body += text.CONFIRM_BUY;
        SetText(limitTitleLabel, text.BUY_LIMIT);
        SetText(limitLabel, text.NO_COUNT);
    }
    SetText(innerLabel, body);
    // The reward is derived from the same amount and bought-before state as the body text, so both
    // describe the same purchase.
    popupReward = ProductOrder(product, a, bought).popupReward;
    purchasing = false;
}

void BuyStorePopupCtr::OpenBuyStorePopup(const r_package_item& package,
                                         const std::vector<popup_reward>& rewards) {
    const Message& text = Message::Ins();
    FindWidgets();
    SetText(titleLabel, text.BUY_GOODS);
    SetText(limitTitleLabel, text.BUY_LIMIT);
    targetItemCurrencyInfo.reset();
    refItemCurrency.reset();
    playerInfo = GameDataManager::Ins().PlayerInfo;
    targetPackageItemInfo = package;
    SetText(innerLabel, package._package_name() + "\n" + text.CONFIRM_BUY);
    ShowPrice(package._buy_currency(), static_cast<float>(package._buy_price()), true);
    // PackageLimitText needs a player record, so a default one is passed when no player data is
    // loaded.
    p_info none;
    SetText(limitLabel,
            store::PackageLimitText(package, playerInfo ? *playerInfo : none, text.STORE_PACKAGE_LOCKER_LIMIT,
                                    text.STORE_PACKAGE_LOCKER_ALREADY, text.NO_COUNT, text.STORE_DAY));
    rewardList = rewards;
    purchasing = false;
}

// Everything is copied by value: reopening the popup for another product doesn't alter an order
// that is already running.
PurchaseOrder BuyStorePopupCtr::Order() const {
    PurchaseOrder order;
    order.product = targetItemCurrencyInfo;
    order.package = targetPackageItemInfo;
    order.popupReward = popupReward;
    order.rewardList = rewardList;
    return order;
}

void BuyStorePopupCtr::CloseButtonClick(GameObject& button) {
    StartRoutine(PlaySFX(Handle<GameObject>(&button)));
}

void BuyStorePopupCtr::BuyCurrency(GameObject& button) {
    // One purchase at a time: a second yes would pay twice.
    if (purchasing) return;
    StartRoutine(PlaySFX(Handle<GameObject>(&button)));
}

// The name is copied before the wait because the button may not survive it, and the popup's own
// handle is tested afterwards for the same reason. If the popup is gone by then, no purchase is
// started.
Routine BuyStorePopupCtr::PlaySFX(Handle<GameObject> button) {
    Handle<BuyStorePopupCtr> self(this);
    const std::string name = button ? button->Name() : std::string();
    const bool yes = name == "YesButton" || name == "StarYesButton";
    if (yes) {
        // The flag is set before the wait, so a second yes during the press feedback ends here
        // even if it got past the check in BuyCurrency.
        if (purchasing) co_return;
        purchasing = true;
    }
    Routine press = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(press);
    if (!self) co_return;
    if (name == "CloseButton" || name == "NoButton") {
        EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_STORE_POPUP, this);
        co_return;
    }
    if (!yes) co_return;
    // The purchase runs on the data manager: hiding or closing this popup meanwhile must not cut
    // a paid purchase off between its save and memory.
    GameDataManager& data = GameDataManager::Ins();
    // Order() is evaluated now, while the popup is known to exist; the routine gets the finished
    // copy.
    data.StartRoutine(Purchase(Order(), self));
}

// Works from its parameters alone and touches the popup only through the handle. The result
// variable lives in this routine's frame, so its address stays valid while RunPurchase is awaited,
// and it reads NotForSale unless RunPurchase changes it.
Routine BuyStorePopupCtr::Purchase(PurchaseOrder order, Handle<BuyStorePopupCtr> popup) {
    PurchaseEnd end = PurchaseEnd::NotForSale;
    Routine purchase = RunPurchase(std::move(order), Handle<engine::Component>(popup.Get()), &end);
    co_await std::move(purchase);
    // If the popup still exists, it receives the result and accepts a yes again; otherwise the
    // result is dropped.
    if (BuyStorePopupCtr* p = popup.Get()) {
        p->lastEnd = end;
        p->purchasing = false;
    }
}

void BuyStorePopupCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    if (type != EVENT_TYPE::CLOSE_STORE_POPUP) return;
    // A hidden popup ignores the event, so no closing animation is started for a window that isn't
    // on screen.
    if (!GetGameObject().ActiveInHierarchy()) return;
    // Hosted by the effects: the fade hides this popup, which would stop a routine of its own.
    EffectManager& effects = EffectManager::Ins();
    effects.StartRoutine(effects.CloseWindow(&GetGameObject(), nullptr));
}

}  // namespace volix
