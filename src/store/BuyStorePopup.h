#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRecord.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "store/StoreGrant.h"

namespace volix {

namespace ui {
class Label;
class Sprite;
}  // namespace ui

// The yes/no popup every purchase of the carrier, gem, gold and package tabs goes through, and
// the confirm of a rewarded advert. Its yes button runs the purchase; no purchase starts while one
// runs.
class BuyStorePopupCtr : public engine::Component {
public:
    void OnCreate() override;

    void OpenBuyStorePopup(const r_item_currency& product);
    void OpenBuyStorePopup(const r_package_item& package, const std::vector<popup_reward>& rewards);
    void CloseButtonClick(engine::GameObject& button);
    void BuyCurrency(engine::GameObject& button);
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> button);
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);

    // What the yes button would buy now.
    PurchaseOrder Order() const;
    bool Purchasing() const { return purchasing; }
    // How the last purchase ended (none before the first).
    std::optional<PurchaseEnd> LastEnd() const { return lastEnd; }

    std::optional<r_item_currency> targetItemCurrencyInfo;
    std::optional<r_package_item> targetPackageItemInfo;
    std::shared_ptr<const r_currency> refItemCurrency;
    std::shared_ptr<p_info> playerInfo;
    popup_reward popupReward{0, 0};
    std::vector<popup_reward> rewardList;
    ui::Sprite* background = nullptr;
    ui::Sprite* innerBackground = nullptr;
    ui::Sprite* underBackground = nullptr;
    engine::GameObject* goYesButton = nullptr;
    engine::GameObject* goCurrencyInfo = nullptr;
    ui::Label* titleLabel = nullptr;
    ui::Label* limitLabel = nullptr;
    ui::Label* limitTitleLabel = nullptr;
    ui::Label* innerLabel = nullptr;
    engine::GameObject* goNoButton = nullptr;
    ui::Sprite* goBuyCurrencySprite = nullptr;
    ui::Label* goBuyCurrencyLabel = nullptr;

private:
    void FindWidgets();
    void ShowPrice(int buyCurrency, float price, bool plain);

    bool found = false;
    bool purchasing = false;
    std::optional<PurchaseEnd> lastEnd;
};

}  // namespace volix
