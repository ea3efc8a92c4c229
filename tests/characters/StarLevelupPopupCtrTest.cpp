/*
 * Drives the star level-up popup inside the loaded character scene, from the state of its button
 * and labels to the replies of a purchase. Each test changes the player data held by
 * GameDataManager first and then calls CharacterSet, which makes the popup show that data.
 * Purchase replies are fed straight to BuyFinished, and the events they post are recorded by a
 * listener. The last test goes through a real click instead, to see the refusal the player gets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "characters/StarLevelupPopupCtr.h"
#include "core/Message.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/SceneTest.h"
#include "ui/Controls.h"
#include "ui/Label.h"

namespace volix {
namespace {

using engine::GameObject;

class StarLevelupPopupCtrTest : public test::SceneTest {
protected:
    void SetUp() override {
        GetEngine().GetSettings().Set("character_panel", "none");
        LoadScene("CharacterShowcase");
        StepSeconds(0.3);
        GameObject* window = At("UI Root")->Find("PF_StarLevelUpPopup");
        ASSERT_NE(window, nullptr);
        popup = window->Get<StarLevelupPopupCtr>();
        ASSERT_NE(popup, nullptr);
        // This is a copy, so a test can change its level without touching the player's list.
        row = (*GameDataManager::Ins().PlayerCharacterInfoList)[0];
        // The product for a character is the currency row whose id equals the character id. The
        // price must be above zero, or the test with one star too few would set a negative
        // balance.
        for (const r_item_currency& item : *GameDataManager::Ins().RefItemCurrency)
            if (item._currency_id() == row._character_id()) price = static_cast<int>(item._buy_price());
        ASSERT_GT(price, 0);
    }
    bool BuyEnabled() {
        return At("UI Root/PF_StarLevelUpPopup/ConfirmButton")->Get<ui::BoxCollider>()->IsEnabled();
    }
    // Gives a reply code to the popup and returns the events it posted, in order. Each call
    // creates a fresh listener, so events of an earlier call are not in its list. The list is read
    // right after BuyFinished without stepping a frame, so only events delivered during the call
    // count.
    std::vector<EVENT_TYPE> Posted(int rt) {
        struct Listener : engine::Component {
            std::vector<EVENT_TYPE> seen;
            void OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) { seen.push_back(type); }
        };
        auto& listener = GetEngine().CreateObject("listener").Add<Listener>();
        for (EVENT_TYPE type : {EVENT_TYPE::RESULT_FAILED_STAR, EVENT_TYPE::UPDATE_USER_INFO,
                                EVENT_TYPE::CLOSE_STAR_LEVELUP_POPUP, EVENT_TYPE::UPDATE_STAR_STORE})
            EventManager::Ins().AddListener(type, OnEvent::Of(listener));
        popup->BuyFinished(rt);
        return listener.seen;
    }

    StarLevelupPopupCtr* popup = nullptr;
    p_character_info row;
    int price = 0;
};

TEST_F(StarLevelupPopupCtrTest, StarsEnableTheBuyAndTheRowCountsWhatIsLeft) {
    // One star below the price disables the button, and exactly the price enables it.
    GameDataManager::Ins().PlayerInfo->_star(price - 1);
    popup->CharacterSet(row, false);
    EXPECT_FALSE(BuyEnabled());
    // Nothing has been bought yet, so all 10 purchases are left.
    EXPECT_EQ(LabelText("UI Root/PF_StarLevelUpPopup/Progress/Label"), "10" + Message::Ins().ADS_COUNT);
    GameDataManager::Ins().PlayerInfo->_star(price);
    popup->CharacterSet(row, false);
    EXPECT_TRUE(BuyEnabled());
    EXPECT_TRUE(popup->isLevelup);
    row._character_level(10);
    popup->CharacterSet(row, false);
    EXPECT_FALSE(popup->isLevelup);
    EXPECT_TRUE(IsActive("UI Root/PF_StarLevelUpPopup/MaxLevel"));
    EXPECT_EQ(LabelText("UI Root/PF_StarLevelUpPopup/Character_2/Label"),
              Message::Ins().CHARACTER_LEVEL + "10");
}

TEST_F(StarLevelupPopupCtrTest, ReplyCodesOfTheStarPurchase) {
    popup->CharacterSet(row, false);
    EXPECT_EQ(Posted(-1), (std::vector<EVENT_TYPE>{EVENT_TYPE::RESULT_FAILED_STAR}));
    // Codes 0 and -3 post none of the four events listened for; the test expects silence, not a
    // failure event.
    EXPECT_TRUE(Posted(0).empty());
    EXPECT_TRUE(Posted(-3).empty());
    // Success comes last because it closes the popup the earlier calls still use.
    EXPECT_EQ(Posted(1),
              (std::vector<EVENT_TYPE>{EVENT_TYPE::UPDATE_USER_INFO, EVENT_TYPE::CLOSE_STAR_LEVELUP_POPUP,
                                       EVENT_TYPE::UPDATE_STAR_STORE}));
    EXPECT_FALSE(IsActive("UI Root/PF_StarLevelUpPopup"));
    ASSERT_NE(PopUpManager::Instance().GetPopupObject(), nullptr) << "the purchase's reward popup";
}

TEST_F(StarLevelupPopupCtrTest, ASoldOutProductIsRefusedBeforeAnyRequest) {
    p_starshop bought;
    bought._currency_id(row._character_id());
    // 10 bought of 10 allowed leaves 0, the number the label must show.
    bought._buy_count(10);
    bought._max_buyCount(10);
    GameDataManager::Ins().PlayerStarShopList =
        std::make_shared<std::vector<p_starshop>>(std::vector<p_starshop>{bought});
    // Enough stars are given so that the refusal can only come from the purchase limit.
    GameDataManager::Ins().PlayerInfo->_star(price);
    popup->CharacterSet(row, false);
    EXPECT_EQ(LabelText("UI Root/PF_StarLevelUpPopup/Progress/Label"), "0" + Message::Ins().ADS_COUNT);
    ASSERT_TRUE(Click("UI Root/PF_StarLevelUpPopup/ConfirmButton"));
    StepSeconds(0.5);
    GameObject* shown = PopUpManager::Instance().GetPopupObject();
    ASSERT_NE(shown, nullptr);
    bool found = false;
    for (auto* label : shown->FindAllInChildren<ui::Label>(false))
        if (label->Text() == Message::Ins().BUY_COUNT_EXCEED) found = true;
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace volix
