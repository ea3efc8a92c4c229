#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/WidgetSteps.h"

namespace volix {

namespace ui {
class Label;
class Sprite;
}  // namespace ui

// One product row of a currency tab: its picture, the amount with any bonus or first-purchase
// double, its price and, for the two advert products, the adverts left today and a countdown.
class StoreCurrencyCtr : public engine::Component {
public:
    void OnCreate() override;

    void Init(const r_item_currency& product);
    void UpdateCurrencyInfo(const r_item_currency& product) { Init(product); }
    void CheckFirstBuyGem(const r_item_currency& product);
    void CoCheckFirstBuyGem(const r_item_currency& product);
    engine::Routine RequestIAP(r_item_currency product);
    engine::Routine SetAdsCurrency();
    engine::Routine SetCarrierAdsCurrency();
    engine::Routine UpdateAdsInfo();
    engine::Routine UpdateCarrierAdsInfo();
    // Starts the row's countdown, stopping the one it ran before: a row never runs two.
    void StartCountdown();
    void ClickBuyCurrencyButton(engine::GameObject& button);

    const r_item_currency& GetitemCurrencyInfo() const { return itemCurrencyInfo; }
    bool HasProduct() const { return hasProduct; }
    // Whether an advert can be watched now (the buy button shown); true for other products.
    bool AdvertAvailable() const;
    bool CountdownRunning() const { return countdown.IsRunning(); }

    r_item_currency itemCurrencyInfo;
    std::shared_ptr<const r_currency> refCurrency;
    ui::Sprite* prefabBG = nullptr;
    ui::Sprite* bonusInfoBG = nullptr;
    ui::Sprite* adsInfoBG = nullptr;
    ui::Sprite* currencySprite = nullptr;
    engine::GameObject* goNormalInfo = nullptr;
    ui::Label* normalCurrencyLabel = nullptr;
    engine::GameObject* goBonusInfo = nullptr;
    ui::Label* bonusCurrencyLabel = nullptr;
    ui::Label* firstCurrencyLabel = nullptr;
    ui::Label* bonusRateLabel = nullptr;
    ui::Sprite* buyCurrencySprite = nullptr;
    ui::Label* buyCurrencyLabel = nullptr;
    engine::GameObject* goCurrencyBuyButton = nullptr;
    engine::GameObject* goRemainButton = nullptr;
    ui::Label* remainLabel = nullptr;
    engine::GameObject* goAdsInfo = nullptr;
    engine::GameObject* goFirstInfo = nullptr;
    ui::Label* adsCountLabel = nullptr;
    ui::Label* countLabel = nullptr;
    ui::Label* nextAdsLabel = nullptr;
    engine::GameObject* goFirstBuy = nullptr;
    DateTime serverTime;
    DateTime adsNextTime;

private:
    void ShowPrice();
    void ShowAmount();
    void SetAdvertShown(bool available);
    engine::Routine ReadServerTime();
    engine::Routine AdvertState(bool gem);
    engine::Routine Countdown(bool gem);
    int Amount() const;

    bool hasProduct = false;
    bool isAdvert = false;
    bool gemAdvert = false;
    engine::RoutineHandle countdown;
};

// One package row: its name, description, price and up to five items.
class StorePackageCtr : public engine::Component {
public:
    void OnCreate() override;
    void Init(const r_package_item& package);
    void ClickBuyCurrencyButton(engine::GameObject& button);

    const r_package_item& GetItemPackageInfo() const { return itemPackageInfo; }
    const std::vector<popup_reward>& RewardList() const { return rewardList; }

    r_package_item itemPackageInfo;
    std::vector<ui::Sprite*> lineSprite;
    std::vector<ui::Sprite*> itemSprite;
    ui::Sprite* buyCurrency = nullptr;
    std::vector<ui::Label*> itemCount;
    ui::Label* packageName = nullptr;
    ui::Label* itemInfo = nullptr;
    ui::Label* itemPrice = nullptr;
    engine::GameObject* grid = nullptr;
    engine::GameObject* goBuyButton = nullptr;
    std::vector<int> packageItemIDList;
    std::vector<popup_reward> rewardList;

private:
    bool forSale = true;
};

using ui::WidgetSteps::BindClick;
using ui::WidgetSteps::SetText;

// Waits for a fresh purchase log: one fetch serves every row and tab that asks while it runs.
engine::Routine FetchPurchaseLog();

// Both rows' buy click: the press feedback, then OPEN_STORE_POPUP with the row as sender.
engine::Routine PressAndOpenPopup(engine::Handle<engine::GameObject> button,
                                  engine::Handle<engine::Component> row);

}  // namespace volix
