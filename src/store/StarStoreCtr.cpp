/*
 * Runs the star shop: a panel with a character tab and an item tab, the product rows in them, and
 * the popup that buys a product for stars. The panel builds both grids of rows once, at creation,
 * and later just shows one and hides the other. A row's buy button posts an event to open the
 * popup, which is then filled from the row's product. A purchase is planned on the side, saved,
 * and copied into the player's data once the save is committed; the events that follow close the
 * popup and refresh the star count on the panel. Clicks go through routines that wait for the
 * button feedback and then act on the button's object name.
 */
#include "store/StarStoreCtr.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/MailRow.h"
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
#include "ui/Controls.h"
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

// Null when the rows are not loaded or none matches. The pointer reaches into the list
// GameDataManager holds, so use it at once and copy what has to last.
const r_currency* FindCurrency(int id) {
    const auto& rows = GameDataManager::Ins().RefCurrency;
    if (!rows) return nullptr;
    for (const r_currency& c : *rows)
        if (c._currency_id() == id) return &c;
    return nullptr;
}

// Finds the character a piece belongs to. Callers pass a currency row's target id, which for a
// piece product is the piece id.
const r_character_norm* FindNormByPiece(int pieceId) {
    const auto& rows = GameDataManager::Ins().RefCharacterNorm;
    if (!rows) return nullptr;
    for (const r_character_norm& c : *rows)
        if (c._piece_id() == pieceId) return &c;
    return nullptr;
}

// Passes over a missing object or one without a toggle, so callers can hand in a handle's result
// unchecked.
void SetToggle(GameObject* go, bool on) {
    if (go == nullptr) return;
    if (auto* toggle = go->Get<ui::Toggle>()) toggle->Set(on, false);
}

}  // namespace

// --- The panel ---

void SpecialStoreCtr::OnCreate() {
    // The order matters: the scene's grid is emptied first, then copied for the item tab, and then
    // both grids are filled, so no placeholder child ends up among the products.
    GameObject& self = GetGameObject();
    goPanel = ui::FindObject(&self, "GameObject");
    goGrid = ui::Find<ui::Grid>(self, "GameObject/Panel/ItemListPanel/ScrollView/Grid");
    scroll = ui::Find<ui::ScrollView>(self, "GameObject/Panel/ItemListPanel/ScrollView");
    // The character tab uses the scene's own grid; the item tab gets the copy made below.
    characterGrid = goGrid;
    myStarLabel = ui::Find<ui::Label>(self, "GameObject/Panel/StarInfoLabel");
    goCloseButton = ui::FindObject(&self, "GameObject/Panel/CloseButton");
    goShopButton = ui::FindObject(&self, "GameObject/Panel/ShopButton");
    goCharacterButton = ui::FindObject(&self, "GameObject/Panel/CharacterButton");
    goItemButton = ui::FindObject(&self, "GameObject/Panel/ItemButton");
    goStarLevelupPopup = ui::FindObject(&self, "GameObject/Panel/LevelUpPopup");

    Handle<SpecialStoreCtr> me(this);
    W::BindClick(goCloseButton.Get(), [me](GameObject& b) {
        if (me) me->ClickCloseButton(b);
    });
    W::BindClick(goShopButton.Get(), [me](GameObject& b) {
        if (me) me->ClickShopButton(b);
    });
    // Both tabs share one handler; PlaySFX tells them apart by name after the feedback.
    for (GameObject* tab : {goCharacterButton.Get(), goItemButton.Get()})
        W::BindClick(tab, [me](GameObject& b) {
            if (me) me->UpdatePanel(b);
        });
    // The hook may be unset. The handle then stays empty and OpenCharacterPopup answers false.
    if (GameObject* popup = goStarLevelupPopup.Get())
        if (const auto& attach = StarStoreHooks().attachLevelupPopup) starLevelupPopupCtr = attach(*popup);
    EventManager::Ins().AddListener(EVENT_TYPE::UPDATE_STAR_STORE, OnEvent::Of(*this));

    if (ui::ScrollView* view = scroll.Get()) view->ResetPosition();
    ui::Grid* scene = goGrid.Get();
    if (scene == nullptr) return;
    GameObject& sceneGrid = scene->GetGameObject();
    // Detaching the child is what makes the count fall, so the loop ends no matter when Destroy
    // does its work.
    while (sceneGrid.ChildCount() > 0) {
        GameObject* old = sceneGrid.Child(0);
        old->SetParent(nullptr);
        engine::Destroy(old);
    }
    const int gui = GetEngine().NameToLayer("GUI");
    // The copy takes the scene grid's parent, position and layout settings, so the two tabs fill
    // the same place in one scroll view.
    GameObject& copy = GetEngine().CreateObject("ItemGrid", sceneGrid.Parent());
    copy.SetLayer(gui);
    copy.SetLocalPosition(sceneGrid.LocalPosition());
    ui::Grid& items = copy.Add<ui::Grid>();
    items.arrangement = scene->arrangement;
    items.cellWidth = scene->cellWidth;
    items.cellHeight = scene->cellHeight;
    items.maxPerLine = scene->maxPerLine;
    items.sorting = scene->sorting;
    items.hideInactive = scene->hideInactive;
    items.pivot = scene->pivot;
    itemGrid = &items;

    // Both grids are hidden once filled, and UpdateList shows the one that is wanted.
    BuildRows(items, kStarItemCategory, "PF_StarItem");
    copy.SetActive(false);
    BuildRows(*scene, kStarPieceCategory, "PF_StarCharacter");
    sceneGrid.SetActive(false);
}

// False when there is no popup, when no open hook is set, or when the hook itself refuses.
bool SpecialStoreCtr::OpenCharacterPopup(int characterId) {
    engine::Component* popup = starLevelupPopupCtr.Get();
    const auto& open = StarStoreHooks().openLevelupPopup;
    return popup != nullptr && open && open(*popup, characterId);
}

// Picks the star store's products of one category and makes a row from the template for each. A
// missing template is logged and leaves the grid empty, while the rest of the panel goes on
// working.
void SpecialStoreCtr::BuildRows(ui::Grid& grid, int category, const char* templateName) {
    std::vector<r_item_currency> rows;
    if (const auto& all = GameDataManager::Ins().RefItemCurrency)
        for (const r_item_currency& row : *all)
            if (row._store_id() == kStarStoreId && row._item_category() == category) rows.push_back(row);
    // Rows go in rising product id, so 30, 10, 20 are shown as 10, 20, 30. Rows with equal ids
    // keep their order from the table.
    std::stable_sort(rows.begin(), rows.end(), [](const r_item_currency& a, const r_item_currency& b) {
        return a._currency_id() < b._currency_id();
    });
    std::shared_ptr<const ui::Prefab> prefab = StarStoreHooks().RowTemplate(templateName);
    if (!prefab) {
        engine::LogError(std::string("star store: no template ") + templateName);
        return;
    }
    const int gui = GetEngine().NameToLayer("GUI");
    for (const r_item_currency& row : rows) {
        GameObject& go = ui::Instantiate(*prefab, &grid.GetGameObject());
        // Named by product, so each row has its own path.
        go.SetName(std::to_string(row._currency_id()));
        go.SetLayer(gui);
        // Init writes to the price label that the row's OnCreate looks up, so the component must
        // have been created by then.
        go.Add<SpecialStoreItemCtr>().Init(row);
    }
    // Placed once, after the last row is in, because the layout depends on all the children.
    grid.Reposition();
    // Each call replaces the list, so it holds the rows of the latest category built.
    refItemCurrencyList = std::move(rows);
}

void SpecialStoreCtr::OnStart() {
    // The scene shows the panel once for this set-up; a panel opened before its first frame stays.
    if (!opened_) GetGameObject().SetActive(false);
}

// Run at each opening. The pop-in must be tested before UpdatePanel is called, since that call
// clears `isFirst`.
void SpecialStoreCtr::Init() {
    opened_ = true;
    if (ui::Label* label = myStarLabel.Get())
        if (const auto& player = GameDataManager::Ins().PlayerInfo)
            label->SetText(FormatThousands(player->_star()));
    if (isFirst)
        if (GameObject* panel = goPanel.Get())
            ui::ScaleFromTo(*panel, {0.7f, 0.7f, 0}, panel->LocalScale(), 0.3f);
    // `isCharTap` remembers the last tab, but it decides the tab shown only while `isFirst` is
    // down; otherwise UpdatePanel goes to the characters whichever button it gets.
    GameObject* tab = isCharTap ? goCharacterButton.Get() : goItemButton.Get();
    if (tab != nullptr) UpdatePanel(*tab);
}

// The first call after an opening selects the character tab at once, without click feedback. Later
// calls are real tab changes and go through PlaySFX.
void SpecialStoreCtr::UpdatePanel(GameObject& goButton) {
    SetToggle(&goButton, true);
    if (isFirst) {
        // Both toggles are set here because Init may have passed the item tab: with `isCharTap`
        // false from last time, that tab was just switched on above and has to go off again.
        SetToggle(goCharacterButton.Get(), true);
        SetToggle(goItemButton.Get(), false);
        isFirst = false;
        isCharTap = true;
        UpdateList(0);
        return;
    }
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

// 0 shows the characters and 1 the items; another number would hide both. The tabs share one
// scroll view, so it returns to its start, or a short list could open at the position left by a
// long one.
void SpecialStoreCtr::UpdateList(int type) {
    if (ui::Grid* g = characterGrid.Get()) g->GetGameObject().SetActive(type == 0);
    if (ui::Grid* g = itemGrid.Get()) g->GetGameObject().SetActive(type == 1);
    if (ui::ScrollView* view = scroll.Get()) view->ResetPosition();
}

void SpecialStoreCtr::ClickCloseButton(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

void SpecialStoreCtr::ClickShopButton(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

// One routine serves the close, shop and tab buttons. The touch event goes out before the wait, so
// listeners hear of the click before its effect takes place.
Routine SpecialStoreCtr::PlaySFX(Handle<GameObject> goButton) {
    EventManager::Ins().PostNotification(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    Routine feedback = EffectManager::Ins().ClickButton(goButton.Get(), true);
    co_await std::move(feedback);
    GameObject* button = goButton.Get();
    // The button may be destroyed during the feedback; with no name to read, the click is dropped.
    if (button == nullptr) co_return;
    // These are object names in the scene, so renaming a button there disconnects it from its
    // action without an error.
    const std::string& name = button->Name();
    if (name == "CloseButton") {
        // Raised before the event, so if a listener reopens the panel straight away it already
        // starts afresh on the character tab.
        isFirst = true;
        EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_SPECIAL_STORE, this);
    } else if (name == "ShopButton") {
        isFirst = true;
        EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_CARRIER_STORE, this);
    } else if (name == "CharacterButton") {
        isCharTap = true;
        // The clicked tab's own toggle was set in UpdatePanel, which leaves the other one to
        // switch off here.
        SetToggle(goItemButton.Get(), false);
        UpdateList(0);
    } else if (name == "ItemButton") {
        isCharTap = false;
        SetToggle(goCharacterButton.Get(), false);
        UpdateList(1);
    }
}

// Reads the stars from the player record, not from the event, so whoever posts it must have
// changed the record first.
void SpecialStoreCtr::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType != EVENT_TYPE::UPDATE_STAR_STORE) return;
    if (ui::Label* label = myStarLabel.Get())
        if (const auto& player = GameDataManager::Ins().PlayerInfo)
            label->SetText(FormatThousands(player->_star()));
}

// --- A row ---

void SpecialStoreItemCtr::OnCreate() {
    // Finds the widgets used for either category; those that belong to pieces or to items alone
    // are looked up in Init.
    GameObject& self = GetGameObject();
    characterSprite = ui::Find<ui::Sprite>(self, "Character");
    goBuyButton = ui::FindObject(&self, "BuyButton");
    priceLabel = ui::Find<ui::Label>(self, "BuyButton/Label");
    Handle<SpecialStoreItemCtr> me(this);
    W::BindClick(goBuyButton.Get(), [me](GameObject& b) {
        if (me) me->ClickBuyButton(b);
    });
    // Bound on item rows as well, where the click has no effect because they have no character.
    W::BindClick(ui::FindObject(&self, "Character"), [me](GameObject& b) {
        if (me) me->ClickCharacter(b);
    });
}

void SpecialStoreItemCtr::ClickCharacter(GameObject& goCharacter) {
    // The character is set only on a piece row whose currency and character rows were both found.
    if (refCharacterNorm) StartRoutine(CoClickCharacter(Handle<GameObject>(&goCharacter)));
}

Routine SpecialStoreItemCtr::CoClickCharacter(Handle<GameObject> goCharacter) {
    Routine feedback = EffectManager::Ins().ClickButton(goCharacter.Get(), false);
    co_await std::move(feedback);
    // The panel is looked up through the parents after the wait, so the row needs no pointer to
    // it.
    SpecialStoreCtr* store = GetGameObject().FindInParents<SpecialStoreCtr>();
    if (store != nullptr && refCharacterNorm) store->OpenCharacterPopup(refCharacterNorm->_character_id());
}

void SpecialStoreItemCtr::SetPieceBackground(int aGrade, ui::Sprite* aSprite) {
    // Grades run from 1 to 5. For another number the sprite is left as it was, which lets the
    // popup pass 0 when it has no character.
    if (aSprite == nullptr || aGrade < 1 || aGrade > 5) return;
    aSprite->SetSpriteName(W::PieceSpriteName(aGrade));
}

// Fills the row from its product. Without a currency row the product still gets a price, but an
// item shows a count of 0 and a piece keeps the template's pictures.
void SpecialStoreItemCtr::Init(const r_item_currency& aRefItemCurrency) {
    itemCurrencyInfo = aRefItemCurrency;
    GameObject& self = GetGameObject();
    const r_currency* currency = FindCurrency(aRefItemCurrency._currency_id());
    if (currency == nullptr)
        engine::LogWarning("star store: no currency row for " +
                           std::to_string(aRefItemCurrency._currency_id()));
    if (aRefItemCurrency._item_category() == kStarPieceCategory) {
        pieceSprite = ui::Find<ui::Sprite>(self, "PieceSprite");
        gradeSprite = ui::Find<ui::Sprite>(self, "CharacterGrade");
        if (ui::Sprite* piece = pieceSprite.Get()) piece->GetGameObject().SetLocalScale({1.3f, 1.3f, 1});
        // Two steps lead from product to character: a product 11 whose currency row targets 205
        // belongs to the character with piece id 205.
        const r_character_norm* norm = currency ? FindNormByPiece(currency->_target_currency_id()) : nullptr;
        if (norm != nullptr) {
            // Kept as a copy, because the later click must not depend on a pointer into the
            // reference list.
            refCharacterNorm = *norm;
            const int grade = norm->_character_grade();
            SetPieceBackground(grade, pieceSprite.Get());
            W::SetSpriteSized(&self, "Character", StarStoreHooks().CharacterAtlas(norm->_character_id()),
                              std::to_string(norm->_character_id()));
            if (ui::Sprite* badge = gradeSprite.Get()) {
                badge->SetSpriteName(std::to_string(grade));
                badge->SetAlpha(1);
            }
        }
    } else {
        nameLabel = ui::Find<ui::Label>(self, "Character/Name");
        countLabel = ui::Find<ui::Label>(self, "Character/Count");
        if (ui::Label* name = nameLabel.Get()) name->SetText(aRefItemCurrency._currency_name());
        if (ui::Label* count = countLabel.Get())
            count->SetText(FormatThousands(currency ? currency->_amount() : 0));
        W::SetSpriteSized(&self, "Character", StarStoreHooks().CurrencyAtlas(),
                          std::to_string(aRefItemCurrency._currency_id()));
    }
    // The cast drops any fraction, so a price of 120.5 would read 120.
    if (ui::Label* price = priceLabel.Get())
        price->SetText(FormatThousands(static_cast<int64_t>(aRefItemCurrency._buy_price())));
}

void SpecialStoreItemCtr::ClickBuyButton(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

// Not a coroutine itself: it hands back the helper's routine, and the row goes along as a handle
// because it may be destroyed before the event is posted.
Routine SpecialStoreItemCtr::PlaySFX(Handle<GameObject> goButton) {
    return PressThenPost(std::move(goButton), false, "BuyButton", EVENT_TYPE::OPEN_STORE_POPUP,
                         Handle<engine::Component>(this));
}

// --- The purchase popup ---

void BuyStarStorePopupCtr::OnCreate() {
    GameObject& self = GetGameObject();
    goItem = ui::FindObject(&self, "Item");
    goCharacter = ui::FindObject(&self, "Character");
    // The popup listens for the same close event it posts, so the no button and a finished
    // purchase close it by one path.
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_STAR_STORE_POPUP, OnEvent::Of(*this));
}

// Both star categories use the "Item" layout and hide the "Character" one. It must run before the
// labels are filled, because the handles they are reached through are set here.
void BuyStarStorePopupCtr::SetPopupObject(int item_type) {
    GameObject* item = goItem.Get();
    if (item_type == kStarPieceCategory || item_type == kStarItemCategory) {
        goYesButton = ui::FindObject(item, "YesButton");
        goNoButton = ui::FindObject(item, "NoButton");
        buyPrice = ui::Find<ui::Label>(item, "YesButton/Label");
        buyLimit = ui::Find<ui::Label>(item, "BuyLimit/Label");
        starCount = ui::Find<ui::Label>(item, "StarInfo/Label");
        itemSprite = ui::Find<ui::Sprite>(item, "Item/Currency/Sprite");
        itemName = ui::Find<ui::Label>(item, "Item/Currency/Label");
        pieceSprite = ui::Find<ui::Sprite>(item, "Item/Currency/PieceSprite");
        // A piece product puts a character atlas on this sprite, so the currency atlas is restored
        // at each opening; otherwise an item's picture would be looked up in the wrong atlas.
        if (ui::Sprite* sprite = itemSprite.Get()) sprite->SetAtlas(StarStoreHooks().CurrencyAtlas());
        if (GameObject* character = goCharacter.Get()) character->SetActive(false);
        if (item != nullptr) item->SetActive(true);
    }
    Handle<BuyStarStorePopupCtr> me(this);
    W::BindClick(goNoButton.Get(), [me](GameObject& b) {
        if (me) me->CloseButtonClick(b);
    });
    W::BindClick(goYesButton.Get(), [me](GameObject& b) {
        if (me) me->BuyCurrency(b);
    });
}

void BuyStarStorePopupCtr::OpenBuyStarStorePopup(const r_item_currency& aItemCurrencyInfo) {
    // Purchase buys from this copy, so the popup does not depend on the row that opened it.
    targetItemInfo = aItemCurrencyInfo;
    const r_currency* currency = FindCurrency(aItemCurrencyInfo._currency_id());
    SetPopupObject(aItemCurrencyInfo._item_category());
    const Message& m = Message::Ins();
    if (ui::Label* label = starCount.Get())
        if (const auto& player = GameDataManager::Ins().PlayerInfo)
            label->SetText(FormatThousands(player->_star()));
    if (ui::Label* label = buyLimit.Get()) label->SetText(m.NO_COUNT);
    if (ui::Label* label = buyPrice.Get())
        label->SetText(FormatThousands(static_cast<int64_t>(aItemCurrencyInfo._buy_price())));
    // The popup shows what the purchase grants: the product's amount, without the bonus rate.
    const int amount = currency != nullptr ? currency->_amount() : 0;
    // One sprite shows both kinds: a piece takes its character's atlas and picture, an item the
    // picture named by its product id.
    ui::Sprite* picture = itemSprite.Get();
    if (aItemCurrencyInfo._item_category() == kStarPieceCategory) {
        const r_character_norm* norm = currency ? FindNormByPiece(currency->_target_currency_id()) : nullptr;
        if (ui::Sprite* piece = pieceSprite.Get()) {
            piece->GetGameObject().SetActive(true);
            SpecialStoreItemCtr::SetPieceBackground(norm ? norm->_character_grade() : 0, piece);
        }
        if (picture != nullptr && norm != nullptr) {
            picture->SetAtlas(StarStoreHooks().CharacterAtlas(norm->_character_id()));
            picture->SetSpriteName(std::to_string(norm->_character_id()));
        }
        // The reward of a piece carries the piece id, or 0 when no character is found, while an
        // item's reward carries the product id.
        popupReward = popup_reward(norm ? norm->_piece_id() : 0, amount);
    } else {
        if (ui::Sprite* piece = pieceSprite.Get()) piece->GetGameObject().SetActive(false);
        if (picture != nullptr) picture->SetSpriteName(std::to_string(aItemCurrencyInfo._currency_id()));
        popupReward = popup_reward(aItemCurrencyInfo._currency_id(), amount);
    }
    // Comes after the atlas and name are chosen, since the size is taken from the picture being
    // shown.
    if (picture != nullptr) picture->MakePixelPerfect();
    if (ui::Label* label = itemName.Get()) label->SetText(aItemCurrencyInfo._currency_name());
}

void BuyStarStorePopupCtr::CloseButtonClick(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

void BuyStarStorePopupCtr::BuyCurrency(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

// `buying_` is read after the wait for both buttons, so a click made just before a save began
// neither closes the popup during it nor starts a second purchase.
Routine BuyStarStorePopupCtr::PlaySFX(Handle<GameObject> goButton) {
    Routine feedback = EffectManager::Ins().ClickButton(goButton.Get(), false);
    co_await std::move(feedback);
    GameObject* button = goButton.Get();
    if (button == nullptr) co_return;
    if (button->Name() == "NoButton") {
        if (!buying_) EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_STAR_STORE_POPUP, this);
        co_return;
    }
    if (button->Name() != "YesButton" || buying_) co_return;
    Purchase();
}

// Plans the purchase, saves it, and touches the player's data last. Every refusal returns before
// `buying_` is raised, so the popup stays usable.
void BuyStarStorePopupCtr::Purchase() {
    GameDataManager& data = GameDataManager::Ins();
    const Message& m = Message::Ins();
    // Held by the callback too, so the record outlives the save.
    std::shared_ptr<p_info> player = data.PlayerInfo;
    // The plan dereferences all of these lists, so one that is not loaded stops the purchase
    // before anything is worked out.
    if (!player || !data.RefCurrency || !data.RefCharacterNorm || !data.RefNeedPiece ||
        !data.PlayerCharacterInfoList) {
        engine::LogError("star store: no player or reference rows for a purchase");
        return;
    }
    // One reading of the clock serves both the grant and the mail expiry, so the two cannot
    // disagree.
    const DateTime now = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
    const ShardGrantRefs refs{
        player->_player_uid(),   *data.RefCharacterNorm, *data.RefCurrency, *data.RefNeedPiece, now,
        m.MAIL_GACHA_PIECE_OVER, MailExpiry(now)};
    StarPurchasePlan plan = PlanStarPurchase(targetItemInfo, *player, *data.PlayerCharacterInfoList, refs);
    // Too few stars is answered with an event, a full item or a refusal with a message; a refusal
    // also logs the plan's reason.
    switch (plan.outcome) {
        case StarPurchasePlan::Outcome::ShortOfStars:
            EventManager::Ins().PostNotification(EVENT_TYPE::RESULT_FAILED_STAR, this);
            return;
        case StarPurchasePlan::Outcome::ItemFull:
            PopUpManager::Instance().displayPopupMessage(m.MAIL_REWARD_FULL, nullptr);
            return;
        case StarPurchasePlan::Outcome::Refused:
            engine::LogError("star store: " + plan.problem);
            PopUpManager::Instance().displayPopupMessage(m.PURCHASE_FAIL, nullptr);
            return;
        case StarPurchasePlan::Outcome::Bought:
            break;
    }
    // Raised before the save is started, because the callback lowers it: the other way round, a
    // callback that ran at once would leave the popup locked.
    buying_ = true;
    W::SetCollider(goYesButton.Get(), false);
    const std::filesystem::path save = GetEngine().GetDevice().DataDir() / GameDataManager::PDB_NAME;
    // Copied out first because the plan is moved into the callback in the same call, and the order
    // in which arguments are evaluated is not fixed.
    std::string script = plan.script;
    SavePurchase(std::move(script), [self = Handle<BuyStarStorePopupCtr>(this), plan = std::move(plan),
                                     product = targetItemInfo, player, save](bool committed) mutable {
        // The popup may be gone by now. Its lock is released if it still exists, and the purchase
        // is applied either way.
        if (BuyStarStorePopupCtr* popup = self.Get()) {
            popup->buying_ = false;
            W::SetCollider(popup->goYesButton.Get(), true);
        }
        if (!committed) {
            // Nothing was saved, so nothing is spent; the popup stays open for another try.
            engine::LogError("star store: the purchase was not saved; stars and items kept");
            return;
        }
        // Memory follows the save only once it holds.
        GameDataManager& data = GameDataManager::Ins();
        player->_star(plan.player._star());
        // An item changes one count, so just that column is copied from the plan: if the plan
        // holds 7, the record is set to 7, not raised by 7.
        if (product._item_category() == kStarItemCategory) {
            if (const r_currency* currency = FindCurrency(product._currency_id()))
                if (const StarItemColumn* column = StarItemColumnOf(currency->_target_currency_id()))
                    ((*player).*column->set)((plan.player.*column->get)());
        } else if (data.PlayerCharacterInfoList) {
            // Must run while the plan still owns the characters, as the next statement moves them
            // into the list. That list is assigned in place, so others who share it see the new
            // characters.
            TakeSavedCharacterUids(plan.characters, save);
            *data.PlayerCharacterInfoList = std::move(plan.characters);
        }
        EventManager& events = EventManager::Ins();
        // Posted after stars, counts and characters are in place, so the panel's label shows the
        // new number. The sender is fetched again for each event, because a listener may have
        // destroyed the popup.
        for (EVENT_TYPE type : {EVENT_TYPE::LOADING_MAILBOX_NEW, EVENT_TYPE::UPDATE_USER_INFO,
                                EVENT_TYPE::CLOSE_STAR_STORE_POPUP, EVENT_TYPE::GET_NEW_CHARACTER,
                                EVENT_TYPE::LOADING_CHARACTER_NEW, EVENT_TYPE::UPDATE_STAR_STORE})
            events.PostNotification(type, self.Get());
        const Message& m = Message::Ins();
        // Shown even if the popup is gone, since the reward comes from the plan the callback owns.
        PopUpManager::Instance().PopUp_RewarConfirm(m.POPUP_TITLE_BUY_COMPLETE, m.BUY_COMPLETE_LOCKER,
                                                    plan.reward, PopUpManager::POPUP_STATE::STARSHOP_ITEM,
                                                    nullptr);
    });
}

void BuyStarStorePopupCtr::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType != EVENT_TYPE::CLOSE_STAR_STORE_POPUP) return;
    StartRoutine(EffectManager::Ins().CloseWindow(&GetGameObject(), nullptr));
}

}  // namespace volix
