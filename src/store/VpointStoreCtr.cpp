/*
 * Sells character pieces for the player's points through a list panel, one component per row and a
 * purchase popup. The panel builds its rows once, on creation, from the reference table; pressing
 * a row's buy button leads to OPEN_VPOINT_POPUP, and the popup is filled by OpenVpointStorePopup
 * before it can buy. A purchase is planned first, then saved as a script, and only a committed
 * save changes the points held in memory. The events posted after that close the popup and make
 * the panel read the new balance from the shared PlayerInfo.
 */
#include "store/VpointStoreCtr.h"

#include <string>

#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "store/StarStoreLinks.h"
#include "store/StarStorePurchase.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;
namespace W = StarStoreWidgets;

namespace {

// The product's currency row and the character whose pieces it grants.
struct VpointProduct {
    // Points into the shared currency table, so it is used within the call that looked it up and
    // not stored.
    const r_currency* currency = nullptr;
    // Null whenever `currency` is null, because the piece id to search for comes from that row.
    const r_character_norm* norm = nullptr;
};

// Resolves a shop row in two steps: its product id finds the currency row, and that row's target
// id finds the character whose piece id matches. Either pointer stays null when its table is not
// loaded or holds no match, so callers test both. The loops run to the end, so the last of several
// matches wins.
VpointProduct ProductOf(const r_vpoint_shop& row) {
    VpointProduct product;
    const GameDataManager& data = GameDataManager::Ins();
    if (data.RefCurrency)
        for (const r_currency& c : *data.RefCurrency)
            if (c._currency_id() == row._product_id()) product.currency = &c;
    if (product.currency != nullptr && data.RefCharacterNorm)
        for (const r_character_norm& n : *data.RefCharacterNorm)
            if (n._piece_id() == product.currency->_target_currency_id()) product.norm = &n;
    return product;
}

// Reads the balance afresh on each call and shows 0 while no player is loaded.
std::string Points() {
    const auto& player = GameDataManager::Ins().PlayerInfo;
    return FormatThousands(player ? player->_v_point() : 0);
}

// Shared by the rows and the popup. Without a sprite or a character it changes nothing. The scale
// is set last, so 0.8 holds whatever MakePixelPerfect does to the object.
void SetCharacter(ui::Sprite* sprite, const r_character_norm* norm) {
    if (sprite == nullptr || norm == nullptr) return;
    sprite->SetAtlas(StarStoreHooks().CharacterAtlas(norm->_character_id()));
    sprite->SetSpriteName(std::to_string(norm->_character_id()));
    sprite->MakePixelPerfect();
    sprite->GetGameObject().SetLocalScale({0.8f, 0.8f, 0});
}

}  // namespace

// --- The panel ---

void VpointStoreCtr::OnCreate() {
    GameObject& self = GetGameObject();
    panel = ui::FindObject(&self, "GameObject");
    playerVpointLabel = ui::Find<ui::Label>(self, "GameObject/Panel/VpointInfoLabel");
    grid = ui::Find<ui::Grid>(self, "GameObject/Panel/ItemListPanel/ScrollView/Grid");
    goCloseButton = ui::FindObject(&self, "GameObject/Panel/CloseButton");
    // The click handler holds a handle and not `this`, so a click that arrives after the component
    // is gone does nothing.
    Handle<VpointStoreCtr> me(this);
    W::BindClick(goCloseButton.Get(), [me](GameObject& b) {
        if (me) me->ClickButton(b);
    });
    // A copy, so the rows below are built from the panel's own list.
    if (const auto& rows = GameDataManager::Ins().RefVpointShopList) refVpointShopList = *rows;
    std::shared_ptr<const ui::Prefab> prefab = StarStoreHooks().RowTemplate("PF_VpointItem");
    // Needs both the grid and the row template; if either is missing, the panel stays without rows
    // and only the log tells why.
    if (ui::Grid* g = grid.Get(); g != nullptr && prefab) {
        const int gui = GetEngine().NameToLayer("GUI");
        for (const r_vpoint_shop& row : refVpointShopList) {
            GameObject& go = ui::Instantiate(*prefab, &g->GetGameObject());
            go.SetName(std::to_string(row._product_id()));
            go.SetLayer(gui);
            // Init writes through the handles that the row's OnCreate finds, so OnCreate has to
            // have run by this point.
            go.Add<VpointStoreItemCtr>().Init(row);
        }
        // Laid out once, after the last row has been added.
        g->Reposition();
    } else {
        engine::LogError("brand-point store: no grid or no row template");
    }
    // The popup posts this event after a saved purchase, which is how the balance here follows it.
    EventManager::Ins().AddListener(EVENT_TYPE::UPDATE_STAR_STORE, OnEvent::Of(*this));
}

// Readies the panel for showing: the list returns to its start, the panel grows from 0.7 to its
// own scale, and the balance is read again. The rows are left as OnCreate built them.
void VpointStoreCtr::Init() {
    if (ui::Grid* g = grid.Get())
        if (GameObject* parent = g->GetGameObject().Parent())
            if (auto* view = parent->Get<ui::ScrollView>()) view->ResetPosition();
    if (GameObject* p = panel.Get()) ui::ScaleFromTo(*p, {0.7f, 0.7f, 0}, p->LocalScale(), 0.3f);
    ShowBalance();
}

void VpointStoreCtr::ShowBalance() {
    if (ui::Label* label = playerVpointLabel.Get()) label->SetText(Points());
}

void VpointStoreCtr::ClickButton(GameObject& goButton) {
    StartRoutine(CoClickButton(Handle<GameObject>(&goButton)));
}

Routine VpointStoreCtr::CoClickButton(Handle<GameObject> goButton) {
    return PressThenPost(std::move(goButton), true, "CloseButton", EVENT_TYPE::CLOSE_VPOINT_STORE,
                         Handle<engine::Component>(this));
}

void VpointStoreCtr::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType == EVENT_TYPE::UPDATE_STAR_STORE) ShowBalance();
}

// --- A row ---

void VpointStoreItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    pieceSprite = ui::Find<ui::Sprite>(self, "PieceSprite");
    gradeSprite = ui::Find<ui::Sprite>(self, "GradeSprite");
    characterSprite = ui::Find<ui::Sprite>(self, "Character");
    priceLabel = ui::Find<ui::Label>(self, "BuyButton/Label");
    goBuyButton = ui::FindObject(&self, "BuyButton");
    Handle<VpointStoreItemCtr> me(this);
    W::BindClick(goBuyButton.Get(), [me](GameObject& b) {
        if (me) me->ClickButton(b);
    });
}

std::string VpointStoreItemCtr::SetPieceSprite(int aGrade) {
    return W::PieceSpriteName(aGrade);
}

// Fills the row even when no character is found: that case logs a warning, uses grade 0, which has
// no piece sprite name, and leaves the character picture alone, while the price is still shown.
void VpointStoreItemCtr::Init(const r_vpoint_shop& aRefVpointShop) {
    vpointItemInfo = aRefVpointShop;
    const VpointProduct product = ProductOf(aRefVpointShop);
    if (product.norm == nullptr)
        engine::LogWarning("brand-point store: no character for product " +
                           std::to_string(aRefVpointShop._product_id()));
    const int grade = product.norm ? product.norm->_character_grade() : 0;
    if (ui::Sprite* piece = pieceSprite.Get()) piece->SetSpriteName(SetPieceSprite(grade));
    if (ui::Sprite* badge = gradeSprite.Get()) badge->SetSpriteName(std::to_string(grade));
    if (ui::Sprite* character = characterSprite.Get(); character != nullptr && product.norm != nullptr) {
        SetCharacter(character, product.norm);
        // Placed here and not in SetCharacter, because the popup uses that helper too and keeps
        // its own layout position.
        character->GetGameObject().SetLocalPosition({0, 60, 0});
    }
    if (ui::Label* price = priceLabel.Get()) price->SetText(FormatThousands(aRefVpointShop._buy_price()));
}

void VpointStoreItemCtr::ClickButton(GameObject& goButton) {
    StartRoutine(CoClickButton(Handle<GameObject>(&goButton)));
}

Routine VpointStoreItemCtr::CoClickButton(Handle<GameObject> goButton) {
    return PressThenPost(std::move(goButton), true, "BuyButton", EVENT_TYPE::OPEN_VPOINT_POPUP,
                         Handle<engine::Component>(this));
}

// --- The purchase popup ---

void BuyVpointStorePopupCtr::OnCreate() {
    GameObject& self = GetGameObject();
    vpointCount = ui::Find<ui::Label>(self, "Item/VpointInfo/Label");
    buyCount = ui::Find<ui::Label>(self, "Item/BuyLimit/Label");
    itemName = ui::Find<ui::Label>(self, "Item/Item/Currency/Name");
    itemCount = ui::Find<ui::Label>(self, "Item/Item/Currency/Count");
    priceLabel = ui::Find<ui::Label>(self, "Item/YesButton/Label");
    pieceSprite = ui::Find<ui::Sprite>(self, "Item/Item/Currency/Piece");
    characterSprite = ui::Find<ui::Sprite>(self, "Item/Item/Currency/Sprite");
    goNoButton = ui::FindObject(&self, "Item/NoButton");
    goYesButton = ui::FindObject(&self, "Item/YesButton");
    Handle<BuyVpointStorePopupCtr> me(this);
    // Both buttons share one handler; CoClickButton tells them apart by object name, so renaming
    // them in the layout would break the popup.
    for (GameObject* button : {goNoButton.Get(), goYesButton.Get()})
        W::BindClick(button, [me](GameObject& b) {
            if (me) me->ClickButton(b);
        });
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_VPOINT_POPUP, OnEvent::Of(*this));
}

void BuyVpointStorePopupCtr::OpenVpointStorePopup(const r_vpoint_shop& aRefVpointItem) {
    // Kept as a copy because Purchase reads it later, when the Yes button is pressed.
    targetVpointShopItemInfo = aRefVpointItem;
    const VpointProduct product = ProductOf(aRefVpointItem);
    const Message& m = Message::Ins();
    const GameDataManager& data = GameDataManager::Ins();
    if (ui::Label* label = vpointCount.Get()) label->SetText(Points());
    // Stays empty when the player has no purchase list, so the limit is then worked out from no
    // purchases.
    std::span<const p_vpoint_shop> bought;
    if (data.PlayerVpointShopList) bought = *data.PlayerVpointShopList;
    if (ui::Label* label = buyCount.Get())
        label->SetText(FormatThousands(VpointPurchasesLeft(aRefVpointItem, bought)) + m.ADS_COUNT);
    if (ui::Label* label = itemName.Get())
        label->SetText(product.currency ? product.currency->_currency_name() : "");
    if (ui::Label* label = itemCount.Get())
        label->SetText(FormatThousands(product.currency ? product.currency->_amount() : 0) + m.STORE_COUNT);
    if (ui::Sprite* piece = pieceSprite.Get())
        piece->SetSpriteName(SetPieceSprite(product.norm ? product.norm->_character_grade() : 0));
    SetCharacter(characterSprite.Get(), product.norm);
    if (ui::Label* label = priceLabel.Get()) label->SetText(FormatThousands(aRefVpointItem._buy_price()));
}

void BuyVpointStorePopupCtr::ClickButton(GameObject& goButton) {
    StartRoutine(CoClickButton(Handle<GameObject>(&goButton)));
}

// Plays the press feedback first and acts afterwards. No posts the close event, Yes starts the
// purchase, and a button of another name does nothing.
Routine BuyVpointStorePopupCtr::CoClickButton(Handle<GameObject> goButton) {
    Routine feedback = EffectManager::Ins().ClickButton(goButton.Get(), true);
    co_await std::move(feedback);
    GameObject* button = goButton.Get();
    // Checked after the wait, since the button can vanish or a purchase can begin meanwhile. Of
    // two quick presses on Yes, the second stops here while the first is still being saved; No is
    // ignored then as well.
    if (button == nullptr || buying_) co_return;
    if (button->Name() == "NoButton") {
        EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_VPOINT_POPUP, this);
        co_return;
    }
    if (button->Name() != "YesButton") co_return;
    Purchase();
}

void BuyVpointStorePopupCtr::Purchase() {
    GameDataManager& data = GameDataManager::Ins();
    const Message& m = Message::Ins();
    // This shared pointer is also captured by the save callback, which keeps the player record
    // alive until the save ends.
    std::shared_ptr<p_info> player = data.PlayerInfo;
    if (!player || !data.RefCurrency) return;
    const DateTime now = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
    const VpointPurchasePlan plan =
        PlanVpointPurchase(targetVpointShopItemInfo, *player, *data.RefCurrency, now, m.MAIL_VPOINT_SHOP);
    // Tested before the empty script, so a lack of points gets its own event and not the general
    // failure message.
    if (plan.shortOfPoints) {
        EventManager::Ins().PostNotification(EVENT_TYPE::RESULT_FAILED_VPOINT, this);
        return;
    }
    if (plan.script.empty()) {
        engine::LogError("brand-point store: " + plan.problem);
        PopUpManager::Instance().displayPopupMessage(m.PURCHASE_FAIL, nullptr);
        return;
    }
    // Set before SavePurchase, because the callback undoes both locks; setting them afterwards
    // would leave the popup locked if the callback had already run.
    buying_ = true;
    W::SetCollider(goYesButton.Get(), false);
    // The popup is held by handle and the player by shared pointer, so a committed purchase still
    // updates the points when the popup has gone.
    SavePurchase(plan.script, [self = Handle<BuyVpointStorePopupCtr>(this), player,
                               points = plan.pointsAfter](bool committed) {
        if (BuyVpointStorePopupCtr* popup = self.Get()) {
            popup->buying_ = false;
            W::SetCollider(popup->goYesButton.Get(), true);
        }
        // The buttons already work again here and the popup stays open, so the player can try once
        // more or leave.
        if (!committed) {
            engine::LogError("brand-point store: the purchase was not saved; points kept");
            return;
        }
        // Takes the balance computed by the plan, and does so before the events, since
        // UPDATE_STAR_STORE makes the panel read this value.
        player->_v_point(points);
        EventManager& events = EventManager::Ins();
        for (EVENT_TYPE type : {EVENT_TYPE::CLOSE_VPOINT_POPUP, EVENT_TYPE::LOADING_MAILBOX_NEW,
                                EVENT_TYPE::UPDATE_USER_INFO, EVENT_TYPE::UPDATE_STAR_STORE})
            events.PostNotification(type, self.Get());
        PopUpManager::Instance().displayPopupMessage(Message::Ins().BUY_COMPLETE, nullptr);
    });
}

// Closing runs through the event, so No and a finished purchase share this one path.
void BuyVpointStorePopupCtr::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType != EVENT_TYPE::CLOSE_VPOINT_POPUP) return;
    StartRoutine(EffectManager::Ins().CloseWindow(&GetGameObject(), nullptr));
}

}  // namespace volix
