/*
 * Runs the purchase popup for one play item, from its opening to the saved purchase. Init finds
 * the item's row and the player, fills the widgets and shows the popup, and must come before any
 * click, since clicks need that row. Plus and minus change the amount, and Refresh then recomputes
 * the cost and lets CompareCurrency allow or block buying. Purchase saves the wallet and the item
 * count first and changes the player record only once the save holds. Closing is announced by an
 * event; CloseAnimation does the hiding.
 */
#include "play/PlayItemBuyCtr.h"

#include <string>
#include <utility>

#include "core/EventManager.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "core/PlayerRecord.h"
#include "core/PopupTexts.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "play/PlayItemColumns.h"
#include "play/PlayRules.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "ui/Atlas.h"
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

// An id without a column row gives zero, the same as an item the player has run out of.
int PlayItemCount(const p_info& player, int itemId) {
    const PlayItemColumn* item = PlayItemColumnOf(itemId);
    return item != nullptr ? (player.*item->get)() : 0;
}

// If the manager is not found the handle stays empty, and Purchase then skips the manager's count
// and button update.
void PlayItemBuyCtr::OnCreate() {
    if (GameObject* manager = GetEngine().FindObject("@GameManager"))
        _gameManager = manager->Get<GameManager>();
}

// Widgets are looked up again at each opening, while the click handlers and the atlas are set up
// once. A child that is not found leaves an empty result, which the code below tests before use.
void PlayItemBuyCtr::SetObject() {
    GameObject& self = GetGameObject();
    background = ui::Find<ui::Widget>(self, "BlackBg");
    popupObject = ui::FindObject(&self, "Background");
    infoLabel = ui::Find<ui::Label>(self, "Background/ItemExplanation");
    nameLabel = ui::Find<ui::Label>(self, "Background/ItemName");
    goBuyButton = ui::FindObject(&self, "Background/BuyButton");
    buyCurrencySprite = ui::Find<ui::Sprite>(self, "Background/BuyButton/Sprite");
    buyPriceLabel = ui::Find<ui::Label>(self, "Background/BuyButton/Label");
    itemSprite = ui::Find<ui::Sprite>(self, "Background/ItemBG/Sprite");
    goPlusButton = ui::FindObject(&self, "Background/BuyUI/PlusButton");
    goMinusButton = ui::FindObject(&self, "Background/BuyUI/MinusButton");
    goCloseButton = ui::FindObject(&self, "Background/CloseButton");
    itemCountLabel = ui::Find<ui::Label>(self, "Background/BuyUI/ItemCntLabel");
    if (!bound_) {
        // Bound once: the popup opens many times in a stage.
        bound_ = true;
        // A second binding would make one press of plus add two. The handlers hold a handle, so a
        // press after the popup is gone does nothing.
        Handle<PlayItemBuyCtr> me(this);
        for (GameObject* b :
             {goPlusButton.Get(), goMinusButton.Get(), goCloseButton.Get(), goBuyButton.Get()})
            if (b != nullptr)
                if (auto* button = b->Get<ui::Button>())
                    button->onClick.Add([me](GameObject& pressed) {
                        if (PlayItemBuyCtr* ctr = me.Get()) ctr->ClickButton(&pressed);
                    });
        // An empty hook leaves currencyAtlas as it is, and Init skips SetAtlas while it is null.
        if (PlayHooks::Ins().currencyAtlas) currencyAtlas = PlayHooks::Ins().currencyAtlas();
    }
}

Routine PlayItemBuyCtr::Init(int aCurrency_id) {
    targetCurrencyID = aCurrency_id;
    SetObject();
    if (ui::Sprite* sprite = itemSprite.Get()) {
        if (currencyAtlas != nullptr) sprite->SetAtlas(currencyAtlas);
        sprite->SetSpriteName(std::to_string(aCurrency_id));
        sprite->MakePixelPerfect();
    }
    // Reset first, so an id without a row cannot leave the previous item on sale.
    refPlayItem.reset();
    if (const auto& list = GameDataManager::Ins().RefPlayitem)
        for (const r_playitem& row : *list)
            if (row._item_id() == aCurrency_id) {
                refPlayItem = row;
                break;
            }
    p_info* player = GameDataManager::Ins().PlayerInfo.get();
    if (!refPlayItem || player == nullptr) {
        // Without the item's row or a player there is nothing to sell: the board plays on.
        engine::LogError("purchase popup: no play item row or player for " + std::to_string(aCurrency_id));
        // The buy button's routine pauses the board before it starts Init, so this way out posts
        // the same event as the close button.
        EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_PLAYITEM_POPUP, this);
        co_return;
    }
    if (auto* l = nameLabel.Get()) l->SetText(refPlayItem->_item_name());
    if (auto* l = infoLabel.Get()) l->SetText(refPlayItem->_item_explanation());
    if (auto* s = buyCurrencySprite.Get()) {
        if (currencyAtlas != nullptr) s->SetAtlas(currencyAtlas);
        s->SetSpriteName(std::to_string(refPlayItem->_buy_currency()));
    }
    const int unit = PlayItemUnitPrice(refPlayItem->_item_price());
    if (auto* l = buyPriceLabel.Get()) l->SetText(std::to_string(unit));
    currentItemCnt = PlayItemCount(*player, aCurrency_id);
    // This is how many more may be bought, not the cap itself: with a cap of 10 and 7 held it is
    // 3, and plus refuses to go past 3.
    maxItemCnt = refPlayItem->_max_itemCount() - currentItemCnt;
    buyItemCnt = 1;
    if (auto* l = itemCountLabel.Get()) l->SetText("1");
    totalCost = unit;
    if (auto* l = buyPriceLabel.Get()) l->SetText(FormatThousands(totalCost));
    CompareCurrency();

    // Nothing above waits, so the popup is completely filled before it becomes visible.
    GetGameObject().SetActive(true);
    ui::TweenHandle fade;
    // The fade and the slide both last 0.5 seconds, so waiting for the fade leaves time for the
    // slide as well.
    if (ui::Widget* bg = background.Get()) fade = ui::AlphaTo(bg->GetGameObject(), 0.65f, 0.5f);
    if (GameObject* panel = popupObject.Get()) ui::MoveTo(*panel, {0, 0, 0}, 0.5f);
    while (!fade.IsDone()) co_await engine::NextFrame();
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_PLAYITEM_POPUP, this);
    co_await engine::Seconds(0.2);
}

// Purchase treats whatever is not gems as gold, so another currency must be refused before it gets
// there. Disabling the button's collider is not the only barrier.
bool PlayItemBuyCtr::PaysInKnownCurrency() const {
    return refPlayItem && (refPlayItem->_buy_currency() == kGem || refPlayItem->_buy_currency() == kGold);
}

// Reads totalCost, so the cost must be set before the call. An exact match is enough: 300 gold
// pays a cost of 300 but not 301.
void PlayItemBuyCtr::CompareCurrency() {
    const p_info* player = GameDataManager::Ins().PlayerInfo.get();
    if (!refPlayItem || player == nullptr) return;
    bool canPay = false;
    if (refPlayItem->_buy_currency() == kGem)
        canPay = player->_gem() >= totalCost;
    else if (refPlayItem->_buy_currency() == kGold)
        canPay = player->_gold() >= totalCost;
    // Another currency is one we cannot take: it would be free, so it cannot be bought.
    ui::Label* price = buyPriceLabel.Get();
    if (canPay) {
        if (price != nullptr) {
            // White on the green button's own dark green: a red outline made the price read red.
            price->SetColor(ui::Color::White());
            price->SetOutline(ui::Color::Bytes(31, 92, 45, 255), 2);
        }
    } else if (price != nullptr) {
        price->SetColor(ui::Color::Bytes(228, 46, 46, 255));
        price->SetOutline(ui::Color::White(), 2);
    }
    // The colours only inform; the collider is what keeps an unaffordable item from being pressed.
    if (GameObject* buy = goBuyButton.Get())
        if (auto* collider = buy->Get<ui::BoxCollider>()) collider->SetEnabled(canPay);
}

// Call after each change of buyItemCnt. A unit price of 50 and an amount of 3 give a cost of 150,
// which must be stored before CompareCurrency compares it with the wallet.
void PlayItemBuyCtr::Refresh() {
    if (auto* l = itemCountLabel.Get()) l->SetText(std::to_string(buyItemCnt));
    totalCost = PlayItemUnitPrice(refPlayItem ? refPlayItem->_item_price() : 0) * buyItemCnt;
    if (auto* l = buyPriceLabel.Get()) l->SetText(FormatThousands(totalCost));
    CompareCurrency();
}

void PlayItemBuyCtr::ClickButton(GameObject* button) {
    StartRoutine(CoClickButton(button));
}

// Works on the button's name after the click feedback. The button may be gone by then, so the
// handle is resolved only after the wait.
Routine PlayItemBuyCtr::CoClickButton(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(feedback);
    GameObject* pressed = button.Get();
    if (pressed == nullptr || !refPlayItem) co_return;
    const std::string& name = pressed->Name();
    if (name == "PlusButton") {
        if (buyItemCnt >= maxItemCnt) {
            PopUpManager::Instance().displayPopupMessage(Message::Ins().LIMIT_ITEM_COUNT, nullptr);
            co_return;
        }
        ++buyItemCnt;
        Refresh();
    } else if (name == "MinusButton") {
        // The amount stays at 1 or more: at 2 a press gives 1, and at 1 it is ignored.
        if (buyItemCnt < 2) co_return;
        --buyItemCnt;
        Refresh();
    } else if (name == "BuyButton") {
        // buying_ turns away a second press while a save is under way. Otherwise two purchases
        // could start from the same wallet figure and one payment would be lost.
        if (buying_ || !PaysInKnownCurrency()) co_return;
        Routine purchase = Purchase();
        co_await std::move(purchase);
    } else if (name == "CloseButton") {
        // The popup cannot be closed during a save, so it is still open if the save fails.
        if (buying_) co_return;
        EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_PLAYITEM_POPUP, this);
    }
}

// Works out both new totals before the save and uses the same figures for the database and for
// memory. With 500 gold, 2 items held and 3 bought for 150, it saves 350 gold and a count of 5.
Routine PlayItemBuyCtr::Purchase() {
    // The shared pointer keeps this record alive across the wait for the save.
    std::shared_ptr<p_info> player = GameDataManager::Ins().PlayerInfo;
    const PlayItemColumn* item = PlayItemColumnOf(refPlayItem->_item_id());
    if (player == nullptr || item == nullptr) co_return;
    const bool gem = refPlayItem->_buy_currency() == kGem;
    const int wallet = gem ? player->_gem() : player->_gold();
    // Tested again here, because the wallet may have changed since the button was last enabled.
    if (wallet < totalCost) co_return;
    const int newWallet = wallet - totalCost;
    const int newCount = (*player.*item->get)() + buyItemCnt;
    // The wallet line and the count line go into one script, so a single save call carries both
    // the payment and the goods.
    std::string sql = UpdateLine("p_info").Int(gem ? "gem" : "gold", newWallet).Line();
    sql += UpdateLine("p_info").Int(item->column, newCount).Line();
    buying_ = true;
    // Shared with the callback, so the callback has a valid place to write even if this routine
    // has ended.
    auto failed = std::make_shared<bool>(false);
    std::string wrapped = Common::EncryptString_AES(sql).text;
    Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(std::move(wrapped), nullptr,
                                                            [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    // Cleared before the result is examined, so both outcomes leave the buttons working again.
    buying_ = false;
    if (*failed) {
        // Nothing was saved, so nothing is spent; the popup stays open for another try.
        engine::LogError("play item purchase not saved; wallet and count kept");
        EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        co_return;
    }
    // Memory follows the save only once it holds.
    if (gem)
        player->_gem(newWallet);
    else
        player->_gold(newWallet);
    (*player.*item->set)(newCount);
    // Posted after the record has changed, so listeners read the new wallet and count.
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    if (GameManager* manager = _gameManager.Get()) {
        // Without this, a later use whose save fails could fall back to the count from before the
        // purchase, and the bought items would vanish.
        manager->NoteSavedItemCount(refPlayItem->_item_id(), newCount);
        manager->SetItemButton(player->_hint_item_count(), player->_beak_item_count(),
                               player->_beak3_item_count(), player->_shuffle_item_count());
    }
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_PLAYITEM_POPUP, this);
}

void PlayItemBuyCtr::CloseAnimation() {
    StartRoutine(CoCloseAnimation());
}

// Fades the background out while the panel slides away to the left. The object is switched off
// only after the fade, since doing it earlier would cut the animation short.
Routine PlayItemBuyCtr::CoCloseAnimation() {
    ui::TweenHandle fade;
    if (ui::Widget* bg = background.Get()) fade = ui::AlphaTo(bg->GetGameObject(), 0, 0.5f);
    if (GameObject* panel = popupObject.Get()) ui::MoveTo(*panel, {-2000, 0, 0}, 0.5f);
    while (!fade.IsDone()) co_await engine::NextFrame();
    GetGameObject().SetActive(false);
}

}  // namespace volix
