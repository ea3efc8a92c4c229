#pragma once

#include <optional>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

// The star store's character popup: one character level for stars, or at level 10 the
// character's cap reward. The star store attaches it to its "LevelUpPopup".
class StarLevelupPopupCtr : public engine::Component {
public:
    static constexpr int BUY_LIMIT = 10;
    std::optional<r_item_currency> refItemCurrency;
    std::optional<p_starshop> playerStarShopInfo;
    bool isLevelup = false;
    popup_reward popupReward{0, 0};
    popup_reward maxLevelReward{0, 0};

    void OnCreate() override;
    void OnStart() override;
    void CharacterSet(const p_character_info& info, bool isEffect);
    void ClosePopup();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);
    // What a purchase's reply code does.
    void BuyFinished(int rt);

private:
    engine::Routine CoClickBuyButton(engine::GameObject* go);
    engine::Routine CoClickCloseButton(engine::GameObject* go);
    bool registered_ = false;
};

}  // namespace volix
