#pragma once

#include <optional>
#include <vector>

#include "core/EventManager.h"
#include "core/RefCharacterRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Grid;
class Label;
class ScrollView;
class Sprite;
}  // namespace volix::ui

namespace volix {

// The star store on "SpecialStore": piece and item products for stars in two tabs, the star
// balance and a shortcut to the store's carrier tab. Its rows are built once per main scene.
class SpecialStoreCtr : public engine::Component {
public:
    engine::Handle<engine::GameObject> goPanel;
    engine::Handle<ui::Grid> goGrid, characterGrid, itemGrid;
    engine::Handle<ui::ScrollView> scroll;
    engine::Handle<ui::Label> myStarLabel;
    engine::Handle<engine::GameObject> goCloseButton, goShopButton, goCharacterButton, goItemButton;
    engine::Handle<engine::GameObject> goStarLevelupPopup;
    engine::Handle<engine::Component> starLevelupPopupCtr;
    std::vector<r_item_currency> refItemCurrencyList;
    bool isFirst = true;
    bool isCharTap = true;

    void Init();
    void UpdatePanel(engine::GameObject& goButton);
    void UpdateList(int type);
    void ClickCloseButton(engine::GameObject& goButton);
    void ClickShopButton(engine::GameObject& goButton);
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> goButton);
    void FirstReset() { isFirst = true; }
    // Opens the character popup for the player's character of that id; false when none opened.
    bool OpenCharacterPopup(int characterId);
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    void OnCreate() override;
    void OnStart() override;
    void OnDeactivate() override { isFirst = true; }

private:
    void BuildRows(ui::Grid& grid, int category, const char* templateName);
    bool opened_ = false;
};

// One product row of the star store.
class SpecialStoreItemCtr : public engine::Component {
public:
    r_item_currency itemCurrencyInfo;
    std::optional<r_character_norm> refCharacterNorm;
    engine::Handle<ui::Sprite> characterSprite, pieceSprite, gradeSprite;
    engine::Handle<ui::Label> nameLabel, countLabel, priceLabel;
    engine::Handle<engine::GameObject> goBuyButton;

    void Init(const r_item_currency& aRefItemCurrency);
    const r_item_currency& GetitemCurrencyInfo() const { return itemCurrencyInfo; }
    static void SetPieceBackground(int aGrade, ui::Sprite* aSprite);
    void ClickBuyButton(engine::GameObject& goButton);
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> goButton);
    // A piece row's character picture opens the star store's character popup for that character.
    void ClickCharacter(engine::GameObject& goCharacter);

    void OnCreate() override;

private:
    engine::Routine CoClickCharacter(engine::Handle<engine::GameObject> goCharacter);
};

// The purchase popup of the star store on "BuyStarStorePopup".
class BuyStarStorePopupCtr : public engine::Component {
public:
    r_item_currency targetItemInfo;
    popup_reward popupReward{0, 0};
    engine::Handle<engine::GameObject> goItem, goCharacter, goYesButton, goNoButton;
    engine::Handle<ui::Label> buyPrice, buyLimit, starCount, itemName;
    engine::Handle<ui::Sprite> itemSprite, pieceSprite;

    void OpenBuyStarStorePopup(const r_item_currency& aItemCurrencyInfo);
    void SetPopupObject(int item_type);
    void CloseButtonClick(engine::GameObject& goButton);
    void BuyCurrency(engine::GameObject& goButton);
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> goButton);
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);
    // True while a purchase waits for its save: "YesButton" takes no second press.
    bool Buying() const { return buying_; }

    void OnCreate() override;

private:
    void Purchase();
    bool buying_ = false;
};

}  // namespace volix
