/*
 * Plays three store shortcuts through the full main scene: the brand-point store, the shortage
 * popup that leads elsewhere, and the item purchase on the ready screen. Each test prepares the
 * player in the save, logs in again so that memory matches it, and enters the main scene. From
 * there it clicks by object path, steps time for the windows to react, and compares labels, the
 * save and the player in memory. Reading both the save and memory matters, since a purchase has to
 * change the two together. The last test makes the mail insert fail to show that a purchase is
 * saved as a whole or not at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Message.h"
#include "shell/MainSceneFixture.h"
#include "store/BuyFailedPopupCtr.h"
#include "store/ItemBuyPopupCtr.h"
#include "store/VpointStoreCtr.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

using engine::GameObject;

// These prefixes end in a slash so that child names can be appended, and they are also passed as
// they are to IsActive for the window itself.
constexpr const char* kVpointPopup = "UI Root/BuyVpointStorePopup/";
constexpr const char* kFailed = "UI Root/BuyFailedPopup/";
constexpr const char* kItemBuy = "UI Root/ItemBuyPopup/Background/";
constexpr const char* kReadyGrid = "UI Root/ReadyToPlay/ItemListPanel/ItemPanel/InnerPanel/Grid/";
constexpr int kVpointProduct = 4140101;  // 100 points, 10 pieces of 1214002 by mail

// The brand-point store, the shortage popup's looks and the ready screen's item purchase popup
// in the main scene against the local server.
class StoreShortcutsSceneTest : public test::MainSceneTest {
protected:
    void SetUp() override {
        NewPlayer();
        SeedStages(200110202);
    }
    // The given SQL follows the base UPDATE in one script, so it has to be complete statements,
    // and an empty string is fine. Relogin comes after the write because values changed in the
    // save would otherwise not reach the player in memory.
    void Enter(const std::string& sql) {
        Exec("UPDATE p_info SET tutorial = 10, is_first_gacha = 1;" + sql);
        Relogin();
        EnterMain();
    }
    // Reads the save, not the player in memory, so a test can tell the two apart.
    int Saved(const std::string& column) { return std::stoi(Query("SELECT " + column + " FROM p_info")); }
    BuyFailedPopupCtr* Failed() { return At("UI Root/BuyFailedPopup")->Get<BuyFailedPopupCtr>(); }
    // Asks whether the button's collider takes touches, not whether it can be seen. A missing
    // object gives false, but an existing one must have a BoxCollider.
    bool Touchable(const std::string& path) {
        GameObject* go = At(path);
        return go != nullptr && go->Get<ui::BoxCollider>()->IsEnabled();
    }
    void OpenVpointPopup() {
        // The store covers the bottom menu while it is open.
        if (!IsActive("UI Root/VpointStore/GameObject")) {
            ASSERT_TRUE(Click("UI Root/BottomMenu/Menu/Grid/VPointShopButton")) << LastClickFailure();
            // The steps of 0.6 seconds give the window time to open before the next click looks
            // for its buttons.
            StepSeconds(0.6);
        }
        ASSERT_TRUE(IsActive("UI Root/VpointStore/GameObject"));
        ASSERT_TRUE(Click("UI Root/VpointStore/GameObject/Panel/ItemListPanel/ScrollView/Grid/" +
                          std::to_string(kVpointProduct) + "/BuyButton"));
        StepSeconds(0.6);
        ASSERT_TRUE(IsActive(kVpointPopup));
    }
    // Leaves the purchase popup open for one item. The ready screen is opened just when the item's
    // row is not showing, so a second call from the same screen goes straight to the row's button.
    void OpenItemBuy(int itemId) {
        if (!IsActive(std::string(kReadyGrid) + std::to_string(itemId))) {
            Main()->OpenReadyToPlay(Ref(200110202));
            StepSeconds(1);
            ASSERT_TRUE(Click("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/ReadyButton"));
            StepSeconds(1);
        }
        ASSERT_TRUE(Click(std::string(kReadyGrid) + std::to_string(itemId) + "/Buttons/BuyButton"));
        StepSeconds(0.6);
    }
};

TEST_F(StoreShortcutsSceneTest, BrandPointsBuyAMailWhateverTheLimitShows) {
    // 250 points pay for two purchases at 100 and leave 50.
    Enter("UPDATE p_info SET v_point = 250;");
    OpenVpointPopup();
    EXPECT_EQ(LabelText(std::string(kVpointPopup) + "Item/VpointInfo/Label"), "250");
    EXPECT_EQ(LabelText(std::string(kVpointPopup) + "Item/BuyLimit/Label"), "3" + Message::Ins().ADS_COUNT);
    EXPECT_EQ(LabelText(std::string(kVpointPopup) + "Item/Item/Currency/Count"),
              "10" + Message::Ins().STORE_COUNT);
    // The second round shows that buying again works and that the limit label still reads 3, as it
    // did before the first purchase.
    for (int purchase = 1; purchase <= 2; ++purchase) {
        SCOPED_TRACE(purchase);
        if (purchase == 2) {
            // The purchase-complete notice from the first round has to go before the store can be
            // used again.
            PopUpManager::Instance().DestroyAllPopUp();
            StepSeconds(1);
            OpenVpointPopup();
        }
        ASSERT_TRUE(Click(std::string(kVpointPopup) + "Item/YesButton"));
        StepSeconds(1);
        EXPECT_EQ(Saved("v_point"), 250 - 100 * purchase);
        EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_v_point(), 250 - 100 * purchase);
        // The condition pins item, amount, title and unread state, so the count grows by one with
        // each purchase.
        EXPECT_EQ(Query("SELECT COUNT(*) FROM p_mailbox_info WHERE item_id = 1214002 AND amount = 10 AND "
                        "item_title = 'V.POINT 상점 구매' AND is_receive = 0"),
                  std::to_string(purchase));
        EXPECT_EQ(Query("SELECT mail_new FROM p_newcheck"), "1");
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(LabelText(Popup(), "Background/Label"), Message::Ins().BUY_COMPLETE);
        EXPECT_EQ(LabelText("UI Root/VpointStore/GameObject/Panel/VpointInfoLabel"),
                  std::to_string(250 - 100 * purchase));
        EXPECT_EQ(LabelText(std::string(kVpointPopup) + "Item/BuyLimit/Label"),
                  "3" + Message::Ins().ADS_COUNT);
    }
}

TEST_F(StoreShortcutsSceneTest, ABrandPointShortageLeadsToTheCharacterScreenWithAnEmptyStack) {
    // One point below the price of 100, the nearest balance that must be refused.
    Enter("UPDATE p_info SET v_point = 99;");
    OpenVpointPopup();
    ASSERT_TRUE(Click(std::string(kVpointPopup) + "Item/YesButton"));
    StepSeconds(0.6);
    EXPECT_EQ(Saved("v_point"), 99);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM p_mailbox_info WHERE item_id = 1214002"), "0");
    ASSERT_TRUE(IsActive(kFailed));
    EXPECT_TRUE(IsActive(std::string(kFailed) + "VpointSprite"));
    EXPECT_TRUE(IsActive(std::string(kFailed) + "CharacterButton"));
    EXPECT_FALSE(IsActive(std::string(kFailed) + "GemButton"));
    // Kept for the later looks, because the label is compared again after the popup has closed.
    const ui::Label* label = At(std::string(kFailed) + "Label")->Get<ui::Label>();
    EXPECT_EQ(label->GetColor(), ui::Color::Bytes(175, 215, 222, 255));

    ASSERT_TRUE(Click(std::string(kFailed) + "CharacterButton"));
    StepSeconds(1.5);
    EXPECT_FALSE(IsActive(kFailed));
    EXPECT_FALSE(IsActive(kVpointPopup));
    EXPECT_FALSE(IsActive("UI Root/VpointStore"));
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::OPEN_CHARACTER_INFO);
    // A single entry means that neither the store nor its popups stayed on the stack, so the back
    // key won't lead to them.
    EXPECT_EQ(Stack(), std::vector<EVENT_TYPE>{EVENT_TYPE::OPEN_CHARACTER_INFO});

    // A later look keeps the label color the brand-point look set; an unknown look changes nothing.
    Failed()->SetPopupImage(1);
    EXPECT_EQ(label->GetColor(), ui::Color::Bytes(175, 215, 222, 255));
    EXPECT_EQ(label->Effect(), ui::LabelEffect::Outline);
    // The gem button is still on from look 1. ActiveSelf is asked because the popup itself is
    // closed by now, so the button's own flag is what can be checked.
    Failed()->SetPopupImage(7);
    EXPECT_TRUE(At(std::string(kFailed) + "GemButton")->ActiveSelf());
    EXPECT_EQ(At(std::string(kFailed) + "Background")->Get<ui::Sprite>()->SpriteName(), "result_popup");
}

TEST_F(StoreShortcutsSceneTest, TheGemLooksShortcutPostsTheGemTabAndTheBackKeyCloses) {
    Enter("");
    std::vector<EVENT_TYPE> seen;
    // A listener needs a component as its owner, and an empty one on the root is enough.
    struct Spy : engine::Component {};
    Spy& spy = At("UI Root")->Add<Spy>();
    EventManager::Ins().AddListener(
        EVENT_TYPE::OPEN_GEM_STORE,
        OnEvent(spy, [&seen](EVENT_TYPE t, engine::Component*, const EventParams&) { seen.push_back(t); }));
    // Posts the shortage event directly, so no failed purchase is needed to get the gem look.
    EventManager::Ins().PostNotification(EVENT_TYPE::RESULT_FAILED_GEM, Main());
    StepSeconds(0.5);
    EXPECT_TRUE(IsActive(std::string(kFailed) + "Sprite"));
    EXPECT_TRUE(IsActive(std::string(kFailed) + "GemButton"));
    EXPECT_TRUE(IsActive(std::string(kFailed) + "ConfirmButton"));
    EXPECT_FALSE(IsActive(std::string(kFailed) + "MailboxButton"));
    EXPECT_FALSE(IsActive(std::string(kFailed) + "CharacterButton"));
    // Closing with the back key must not count as using the shortcut: the list checked at the end
    // holds exactly one post, the one from the later click.
    PressBack();
    StepSeconds(1);
    EXPECT_FALSE(IsActive(kFailed));
    EXPECT_TRUE(Stack().empty());

    EventManager::Ins().PostNotification(EVENT_TYPE::RESULT_FAILED_GEM, Main());
    StepSeconds(0.5);
    ASSERT_TRUE(Click(std::string(kFailed) + "GemButton"));
    StepSeconds(1);
    EXPECT_EQ(seen, std::vector<EVENT_TYPE>{EVENT_TYPE::OPEN_GEM_STORE});
    EXPECT_FALSE(IsActive(kFailed));
}

TEST_F(StoreShortcutsSceneTest, TheReadyScreenBuysItemsUpToTheirLimitAndRefreshesItsRows) {
    // Three hints at 300 use up the 900 gold exactly and take the count from 4 to 7. The 97
    // shuffles are for the second half, two short of 99.
    Enter("UPDATE p_info SET gold = 900, hint_item_count = 4, shuffle_item_count = 97;");
    OpenItemBuy(4310101);  // hint, 300 gold
    const std::string hintCount = std::string(kReadyGrid) + "4310101/ItemCnt/Label";
    const std::string before = LabelText(hintCount);
    ASSERT_TRUE(IsActive(kItemBuy));
    EXPECT_EQ(LabelText(std::string(kItemBuy) + "BuyButton/Label"), "300");
    EXPECT_TRUE(Touchable(std::string(kItemBuy) + "BuyButton"));
    ASSERT_TRUE(Click(std::string(kItemBuy) + "BuyUI/MinusButton"));
    StepSeconds(0.4);
    EXPECT_EQ(LabelText(std::string(kItemBuy) + "BuyUI/ItemCntLabel"), "1") << "minus stops at one";
    // Three presses go from 1 to 4 pieces, so the price becomes 4 · 300 = 1,200.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Click(std::string(kItemBuy) + "BuyUI/PlusButton"));
        StepSeconds(0.4);
    }
    EXPECT_EQ(LabelText(std::string(kItemBuy) + "BuyButton/Label"), "1,200");
    EXPECT_FALSE(Touchable(std::string(kItemBuy) + "BuyButton")) << "1,200 is more than 900";
    // Back to 3 pieces and 900 gold: a price equal to the balance can be paid, so the comparison
    // must not be strict.
    ASSERT_TRUE(Click(std::string(kItemBuy) + "BuyUI/MinusButton"));
    StepSeconds(0.4);
    EXPECT_TRUE(Touchable(std::string(kItemBuy) + "BuyButton")) << "900 is the whole balance";
    ASSERT_TRUE(Click(std::string(kItemBuy) + "BuyButton"));
    StepSeconds(1.5);
    EXPECT_EQ(Saved("gold"), 0);
    EXPECT_EQ(Saved("hint_item_count"), 7);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_hint_item_count(), 7);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 0);
    // The popup closes but the ready screen stays, so the next item can be opened from the same
    // rows.
    EXPECT_FALSE(IsActive(kItemBuy));
    EXPECT_TRUE(IsActive("UI Root/ReadyToPlay"));
    EXPECT_NE(LabelText(hintCount), before) << "the rows show the new count";
    // Looks for the digit alone, so the check does not depend on how the row formats its count.
    EXPECT_NE(LabelText(hintCount).find('7'), std::string::npos) << LabelText(hintCount);

    // Two below the limit: plus stops at two and says so.
    OpenItemBuy(4310102);
    // The gold is 0 by now, yet the popup opens and counts: the balance decides about the buy
    // button, the held count about plus.
    ASSERT_TRUE(IsActive(kItemBuy));
    ASSERT_TRUE(Click(std::string(kItemBuy) + "BuyUI/PlusButton"));
    StepSeconds(0.4);
    EXPECT_EQ(LabelText(std::string(kItemBuy) + "BuyUI/ItemCntLabel"), "2");
    // A third shuffle would make 97 + 3 = 100, one over the limit, so the count stays at 2 and a
    // notice appears.
    ASSERT_TRUE(Click(std::string(kItemBuy) + "BuyUI/PlusButton"));
    StepSeconds(0.4);
    EXPECT_EQ(LabelText(std::string(kItemBuy) + "BuyUI/ItemCntLabel"), "2");
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(LabelText(Popup(), "Background/Label"), Message::Ins().LIMIT_ITEM_COUNT);
}

TEST_F(StoreShortcutsSceneTest, TheItemPopupRefusesItemsItCannotCountOrPriceAndClosesAtTheLimit) {
    Enter("UPDATE p_info SET gold = 5000, shuffle_item_count = 99;");
    // A price of 100 against 5000 gold rules out a shortage as the cause of a refusal.
    const auto item = [](int id, int currency, int max) {
        r_playitem row;
        row._item_id(id);
        row._item_name("x");
        row._buy_currency(currency);
        row._item_price(100);
        row._max_itemCount(max);
        return row;
    };
    struct Case {
        const char* name;
        r_playitem row;
        std::string message;
    };
    const Message& m = Message::Ins();
    // Each row breaks one condition and meets the rest. The revival has a valid currency, the hint
    // has a count but a currency it can't be priced in, and the shuffle is valid but already held
    // 99 times out of 99.
    const Case cases[] = {
        {"a revival has no count", item(4310205, kItemBuyGold, 99), m.PURCHASE_FAIL},
        {"a star price is no price", item(4310101, 4110104, 99), m.PURCHASE_FAIL},
        {"held at the limit", item(4310102, kItemBuyGold, 99), m.LIMIT_ITEM_COUNT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is handed over directly, because the ready screen's own items would not offer
        // these combinations together.
        Main()->OpenItemBuyPopup(c.row);
        StepSeconds(1);
        EXPECT_FALSE(IsActive(kItemBuy));
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(LabelText(Popup(), "Background/Label"), c.message);
        EXPECT_EQ(Saved("gold"), 5000);
        // Clears the notice so that the next case reads its own message and not this one.
        PopUpManager::Instance().DestroyAllPopUp();
        StepSeconds(1);
    }
}

TEST_F(StoreShortcutsSceneTest, AFailedBrandPointSaveSpendsNothingAndMailsNothing) {
    Enter("UPDATE p_info SET v_point = 250;");
    OpenVpointPopup();
    // The trigger is added after the popup is open, so just the purchase meets it. RAISE(ABORT)
    // undoes the failing insert but not earlier statements of the same transaction, so the points
    // return to 250 only if the whole transaction is rolled back.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON p_mailbox_info BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    ASSERT_TRUE(Click(std::string(kVpointPopup) + "Item/YesButton"));
    StepSeconds(1);
    EXPECT_EQ(Saved("v_point"), 250) << "the point update went back with the mail";
    // Memory must not run ahead of the save: the new balance may be taken over once the save has
    // succeeded.
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_v_point(), 250);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM p_mailbox_info WHERE item_id = 1214002"), "0");
    EXPECT_TRUE(IsActive(kVpointPopup));
    // The button takes touches again after the failure, so the player can retry without reopening
    // the popup.
    EXPECT_TRUE(Touchable(std::string(kVpointPopup) + "Item/YesButton"));
}

}  // namespace
}  // namespace volix
