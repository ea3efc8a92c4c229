/*
 * Shows what the next level of one character costs in stars and what it changes, then runs the
 * purchase. CharacterSet copies the store rows and the rewards for that character into the
 * members; the buy routine and BuyFinished work from those copies later, so CharacterSet has to
 * come before a purchase. Button taps run as routines that first wait for the press effect.
 * Closing goes over the event bus: a close tap and a successful purchase both post
 * CLOSE_STAR_LEVELUP_POPUP, and OnEvent then hides the object.
 */
#include "characters/StarLevelupPopupCtr.h"

#include "characters/CharacterLinks.h"
#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "ui/Find.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;
namespace W = CharacterWidgets;

namespace {
constexpr int kCapLevel = 10;
}

void StarLevelupPopupCtr::OnCreate() {
    GameObject& self = GetGameObject();
    W::SetSprite(&self, "MaxLevel/Sprite", Links().CurrencyAtlas(), "");
    // The click callbacks hold a Handle and test it, so a tap that arrives after this component is
    // gone does nothing.
    engine::Handle<StarLevelupPopupCtr> handle(this);
    W::BindClick(ui::FindObject(&self, "CloseButton"), [handle](GameObject& go) {
        if (handle) handle->StartRoutine(handle->CoClickCloseButton(&go));
    });
    W::BindClick(ui::FindObject(&self, "ConfirmButton"), [handle](GameObject& go) {
        if (handle) handle->StartRoutine(handle->CoClickBuyButton(&go));
    });
    // Keeps a repeated OnCreate from adding the listener a second time.
    if (!registered_) {
        registered_ = true;
        EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_STAR_LEVELUP_POPUP, OnEvent::Of(*this));
    }
}

void StarLevelupPopupCtr::OnStart() {}

// Refills the popup for one character; the same object serves one character after another. Without
// a product row the price reads 0 and the confirm button is off.
void StarLevelupPopupCtr::CharacterSet(const p_character_info& info, bool isEffect) {
    GameObject& self = GetGameObject();
    self.SetActive(true);
    if (isEffect) ui::ScaleFromTo(self, {0.7f, 0.7f, 0}, self.LocalScale(), 0.3f);
    GameDataManager& data = GameDataManager::Ins();
    const Message& m = Message::Ins();
    // Cleared first, or a character without a row would keep the product of the one shown before.
    // The loops below don't stop at a match, so among duplicate rows the last one counts.
    refItemCurrency.reset();
    playerStarShopInfo.reset();
    if (data.RefItemCurrency) {
        for (const r_item_currency& row : *data.RefItemCurrency)
            if (row._currency_id() == info._character_id()) refItemCurrency = row;
    }
    if (data.PlayerStarShopList) {
        for (const p_starshop& row : *data.PlayerStarShopList)
            if (row._currency_id() == info._character_id()) playerStarShopInfo = row;
    }
    if (!refItemCurrency)
        engine::LogWarning("characters: no star-store product for " + std::to_string(info._character_id()));
    // Buys left: a player row with a limit of 10 and 3 bought gives 7. Without a player row the
    // store row's whole limit stands, and with neither row it is 0.
    const int left = playerStarShopInfo
                         ? playerStarShopInfo->_max_buyCount() - playerStarShopInfo->_buy_count()
                     : refItemCurrency ? refItemCurrency->_max_buyCount()
                                       : 0;
    W::SetText(&self, "Progress/Label", std::to_string(left) + m.ADS_COUNT);
    const float price = refItemCurrency ? refItemCurrency->_buy_price() : 0.0f;
    const int stars = data.PlayerInfo ? data.PlayerInfo->_star() : 0;
    // A price of 50 passes with 50 stars and fails with 49. The product test is needed as well,
    // because a missing row makes the price 0, which a balance of 0 would cover.
    W::SetCollider(ui::FindObject(&self, "ConfirmButton"),
                   refItemCurrency && price <= static_cast<float>(stars));
    W::SetText(&self, "ConfirmButton/Label", FormatThousands(static_cast<int64_t>(price)));

    const int level = info._character_level();
    const int grade = info._character_grade();
    const std::string atlas = Links().CharacterAtlas(info._character_id());
    W::FillCharacterPair(self, info, atlas);
    W::SetText(&self, "Character_1/Label", m.CHARACTER_LEVEL + std::to_string(level));
    // The second label is the level on offer: level 9 gives 9 and 10, while at the cap both labels
    // read 10.
    W::SetText(&self, "Character_2/Label",
               m.CHARACTER_LEVEL + std::to_string(level == kCapLevel ? level : level + 1));
    if (level == kCapLevel) {
        W::SetActive(&self, "LevelUp", false);
        W::SetActive(&self, "MaxLevel", true);
        // BuyFinished picks the reward to show by this flag, so it has to be set in both branches.
        isLevelup = false;
        W::SetSprite(&self, "MaxLevel/Sprite", "", std::to_string(info._max_level_reward()), true);
        W::SetText(&self, "MaxLevel/Count", m.COUNT + FormatThousands(info._reward_amount()));
        maxLevelReward = popup_reward(info._max_level_reward(), info._reward_amount());
    } else {
        W::SetActive(&self, "LevelUp", true);
        W::SetActive(&self, "MaxLevel", false);
        isLevelup = true;
        static const std::vector<r_character_skill> kNone;
        const std::vector<r_character_skill>& skills =
            data.RefCharacterSkill ? *data.RefCharacterSkill : kNone;
        // Fills one option row with the skill's value at this level and at the next. An id of 0
        // hides the row, except the first main row, which is left as it stands. An id without a
        // skill row still shows, with an empty name.
        auto fill = [&](const std::string& path, int id, bool firstMain) {
            GameObject* row = ui::FindObject(&self, path);
            if (row == nullptr) return;
            if (id == 0) {
                if (!firstMain) row->SetActive(false);
                return;
            }
            row->SetActive(true);
            const r_character_skill* skill = CharacterRules::FindSkill(skills, id);
            const bool bonus = skill != nullptr && skill->_skill_type() == 1;
            W::SetText(row, "Option_name", skill != nullptr ? skill->_skill_name() : "");
            W::SetText(row, "Before_value", CharacterRules::SkillValueText(skills, id, level));
            W::SetText(row, "After_value",
                       std::string(bonus ? "[FFEB00]" : "[00FECC]") +
                           CharacterRules::SkillValueText(skills, id, level + 1));
            W::SetBadge(ui::FindObject(row, "BonusBG"), skill != nullptr ? skill->_skill_type() : 0, true);
            if (!firstMain) W::SetActive(row, "Arrow", true);
        };
        const int main[5] = {info._character_option1(), info._character_option2(), info._character_option3(),
                             info._character_option4(), info._character_option5()};
        const int sub[3] = {info._sub_option1(), info._sub_option2(), info._sub_option3()};
        for (int i = 0; i < 5; ++i)
            fill("LevelUp/MainOption/MainOption_" + std::to_string(i + 1), main[i], i == 0);
        for (int i = 0; i < 3; ++i)
            fill("LevelUp/SubOption/SubOption_" + std::to_string(i + 1), sub[i], false);
    }
    popupReward = popup_reward(info._character_id(), 1);
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_STAR_LEVELUP_POPUP, this);
}

// Hides the object but keeps the component and its listener, so CharacterSet can show it again.
void StarLevelupPopupCtr::ClosePopup() {
    GetGameObject().SetActive(false);
}

void StarLevelupPopupCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    if (type == EVENT_TYPE::CLOSE_STAR_LEVELUP_POPUP) ClosePopup();
}

// The confirm button's state depends on price and stars, not on the purchase limit, so the limit
// is tested here: with 10 of 10 bought the player gets a message and no request goes out.
engine::Routine StarLevelupPopupCtr::CoClickBuyButton(GameObject* go) {
    engine::Routine press = EffectManager::Ins().ClickButton(go, true);
    co_await std::move(press);
    if (playerStarShopInfo && playerStarShopInfo->_max_buyCount() == playerStarShopInfo->_buy_count()) {
        PopUpManager::Instance().displayPopupMessage(Message::Ins().BUY_COUNT_EXCEED, nullptr);
        co_return;
    }
    if (!refItemCurrency) co_return;
    engine::Handle<StarLevelupPopupCtr> handle(this);
    // The reply may come after the popup is destroyed; the Handle drops it then.
    GameDataManager::Ins().BuyCurrency(refItemCurrency->_currency_id(), refItemCurrency->_store_id(),
                                       [handle](int rt) {
                                           if (handle) handle->BuyFinished(rt);
                                       });
}

// A code of -1 reports the failure and leaves the popup open, 0 and the other negative codes end
// without a word, and 1 or more counts as bought.
void StarLevelupPopupCtr::BuyFinished(int rt) {
    EventManager& bus = EventManager::Ins();
    if (rt == -1) {
        bus.PostNotification(EVENT_TYPE::RESULT_FAILED_STAR, this);
        return;
    }
    if (rt < 1) return;
    const Message& m = Message::Ins();
    bus.PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    bus.PostNotification(EVENT_TYPE::CLOSE_STAR_LEVELUP_POPUP, this);
    // Both rewards were stored by CharacterSet before the purchase, and hiding the popup doesn't
    // clear them.
    if (isLevelup)
        PopUpManager::Instance().PopUp_RewarConfirm(m.POPUP_TITLE_BUY_COMPLETE, m.BUY_COMPLETE_LOCKER,
                                                    popupReward, PopUpManager::POPUP_STATE::STARSHOP_CHAR,
                                                    nullptr);
    else
        PopUpManager::Instance().PopUp_RewarConfirm(m.POPUP_TITLE_GET_REWARD, m.CHARACTER_LEVEL_MAX,
                                                    maxLevelReward, PopUpManager::POPUP_STATE::STARSHOP_ITEM,
                                                    nullptr);
    bus.PostNotification(EVENT_TYPE::UPDATE_STAR_STORE, this);
}

engine::Routine StarLevelupPopupCtr::CoClickCloseButton(GameObject* go) {
    engine::Routine press = EffectManager::Ins().ClickButton(go, true);
    co_await std::move(press);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_STAR_LEVELUP_POPUP, this);
}

}  // namespace volix
