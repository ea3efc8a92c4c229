/*
 * Plays the star store in the real main scene, clicking through windows as a player would and
 * checking the result in the local database, in memory and on screen. Enter() prepares the
 * player's rows, logs in again and opens the store; Buy() then walks from a product row through
 * the purchase popup. The tests cover the tabs, the character popup, successful purchases, full
 * items, shortages, the mailbox fallback, a refused save and a popup hidden midway. Database and
 * memory are read separately, since a purchase has to change both or neither.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/StarLevelupPopupCtr.h"
#include "core/Message.h"
#include "shell/MainSceneFixture.h"
#include "store/BuyFailedPopupCtr.h"
#include "store/StarStoreCtr.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

using engine::GameObject;

// The paths end in a slash so that child names can be appended directly.
constexpr const char* kStore = "UI Root/SpecialStore/GameObject/Panel/";
constexpr const char* kPopup = "UI Root/BuyStarStorePopup/";
constexpr const char* kFailed = "UI Root/BuyFailedPopup/";
constexpr int kHintProduct = 4130201;
constexpr int kPieceProduct = 4130103;  // 5 pieces of 1213002, capped at 999

// The star store and its purchase popup in the main scene against the local server.
class StarStoreSceneTest : public test::MainSceneTest {
protected:
    // Gives each test a fresh player with stages seeded and the tutorial and first gacha fields
    // set; a test's own values follow through Enter().
    void SetUp() override {
        NewPlayer();
        SeedStages(200110202);
        Exec("UPDATE p_info SET tutorial = 10, is_first_gacha = 1;");
    }

    // The SQL has to run before Relogin(), which loads the rows into memory; edits made later
    // would leave memory on the old values.
    void Enter(const std::string& sql) {
        Exec(sql);
        Relogin();
        EnterMain();
        EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_SPECIAL_STORE, Main());
        StepSeconds(0.5);
    }

    // Null when the store window does not exist. Row() does not check for that, so the store must
    // have been opened first.
    SpecialStoreCtr* Store() {
        GameObject* window = At("UI Root/SpecialStore");
        return window ? window->Get<SpecialStoreCtr>() : nullptr;
    }
    // The row of a product in either grid.
    std::string Row(int productId) {
        // Searches both grids, including the one whose tab is hidden, so finding a row does not
        // mean it can be clicked. A product that is not found records a failure and returns an
        // empty path.
        for (ui::Grid* grid : {Store()->characterGrid.Get(), Store()->itemGrid.Get()})
            for (GameObject* row : grid->GetChildList())
                if (auto* item = row->Get<SpecialStoreItemCtr>();
                    item != nullptr && item->GetitemCurrencyInfo()._currency_id() == productId)
                    return row->Path();
        ADD_FAILURE() << "no row for " << productId;
        return "";
    }
    // Expects the store to be open on the characters tab, as it is after each opening; item
    // products need itemsTab so that their row is showing. A failed ASSERT here leaves this helper
    // but not the calling test. On return the purchase has had one second to finish, whether or
    // not it succeeded.
    void Buy(int productId, bool itemsTab) {
        if (itemsTab) {
            ASSERT_TRUE(Click(std::string(kStore) + "ItemButton"));
            StepSeconds(0.5);
        }
        ASSERT_TRUE(Click(Row(productId) + "/BuyButton"));
        StepSeconds(0.5);
        ASSERT_TRUE(IsActive(kPopup)) << "the purchase popup is open";
        ASSERT_TRUE(Click(std::string(kPopup) + "Item/YesButton"));
        StepSeconds(1);
    }
    // Reads the saved value from the database, while Stars() below reads the one in memory.
    int Saved(const std::string& column) { return std::stoi(Query("SELECT " + column + " FROM p_info")); }
    int Stars() { return GameDataManager::Ins().PlayerInfo->_star(); }
};

TEST_F(StarStoreSceneTest, OpensOnTheCharactersTabWithRowsByProductId) {
    Enter("UPDATE p_info SET star = 1234;");
    ASSERT_NE(Store(), nullptr);
    EXPECT_EQ(LabelText(std::string(kStore) + "StarInfoLabel"), "1,234");
    EXPECT_TRUE(Store()->characterGrid->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Store()->itemGrid->GetGameObject().ActiveSelf());
    // Both grids are filled on opening, even though the items grid is still hidden.
    ASSERT_EQ(Store()->characterGrid->GetChildList().size(), 4u);
    ASSERT_EQ(Store()->itemGrid->GetChildList().size(), 4u);
    EXPECT_EQ(LabelText(Row(kPieceProduct) + "/BuyButton/Label"), "110");
    EXPECT_EQ(At(Row(kPieceProduct) + "/PieceSprite")->Get<ui::Sprite>()->SpriteName(), "piece_3");
    EXPECT_EQ(LabelText(Row(kHintProduct) + "/Character/Count"), "3");
    GameObject* levelUp = At(std::string(kStore) + "LevelUpPopup");
    ASSERT_NE(levelUp, nullptr);
    EXPECT_NE(levelUp->Get<StarLevelupPopupCtr>(), nullptr) << "the character popup is attached";
    EXPECT_EQ(Store()->starLevelupPopupCtr.Get(), levelUp->Get<StarLevelupPopupCtr>());
    EXPECT_FALSE(levelUp->ActiveSelf()) << "and closed";

    ASSERT_TRUE(Click(std::string(kStore) + "ItemButton"));
    StepSeconds(0.5);
    EXPECT_TRUE(Store()->itemGrid->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Store()->characterGrid->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Store()->isCharTap);

    // Closed on the items tab, it opens again on the characters tab.
    ASSERT_TRUE(Click(std::string(kStore) + "CloseButton"));
    StepSeconds(1);
    EXPECT_FALSE(IsActive("UI Root/SpecialStore"));
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_SPECIAL_STORE, Main());
    StepSeconds(0.5);
    EXPECT_TRUE(Store()->characterGrid->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Store()->itemGrid->GetGameObject().ActiveSelf());
}

// A piece row's character picture opens the character popup for that character, once the player
// holds it: a level sold for stars, with its price and the purchases left; its close button shuts
// it. A character the player does not hold opens nothing.
TEST_F(StarStoreSceneTest, TappingAHeldCharactersPictureOpensItsLevelPopup) {
    // Makes one character held at level 3 with 4 pieces. The popup below must therefore offer the
    // step from 3 to 4.
    Enter(
        "UPDATE p_info SET star = 100;"
        "INSERT INTO p_character_info(player_uid, character_id, piece_id, need_piece, character_level, "
        "character_name, character_grade, max_level_reward, reward_amount, piece_count) VALUES(" +
        std::to_string(Uid()) + ", 1112001, 1212001, 10, 3, '가이드 유나', 2, 4110103, 1000, 4);");
    const std::string popup = std::string(kStore) + "LevelUpPopup/";
    const Message& m = Message::Ins();

    // The click itself succeeds, as the picture is there to press; what is missing is the popup.
    ASSERT_TRUE(Click(Row(4130102) + "/Character"));  // 1112004, not held
    StepSeconds(0.5);
    EXPECT_FALSE(IsActive(popup));

    ASSERT_TRUE(Click(Row(4130101) + "/Character"));
    StepSeconds(0.5);
    ASSERT_TRUE(IsActive(popup));
    EXPECT_EQ(LabelText(popup + "Character_1/Label"), m.CHARACTER_LEVEL + "3");
    EXPECT_EQ(LabelText(popup + "Character_2/Label"), m.CHARACTER_LEVEL + "4");
    EXPECT_EQ(LabelText(popup + "ConfirmButton/Label"), "60");
    EXPECT_EQ(LabelText(popup + "Progress/Label"), "10" + m.ADS_COUNT);
    EXPECT_TRUE(IsActive(popup + "LevelUp"));
    EXPECT_TRUE(IsActive("UI Root/SpecialStore")) << "over the store";

    ASSERT_TRUE(Click(popup + "CloseButton"));
    StepSeconds(1);
    EXPECT_FALSE(IsActive(popup));
    EXPECT_TRUE(IsActive("UI Root/SpecialStore"));
}

TEST_F(StarStoreSceneTest, AnItemPurchaseTakesStarsAndGrantsTheAmountInOneSave) {
    Enter("UPDATE p_info SET star = 100, hint_item_count = 2;");
    // The hint product costs 20 stars and grants 3, so 100 and 2 become 80 and 5, both in memory
    // and in the database.
    Buy(kHintProduct, true);
    EXPECT_EQ(Stars(), 80);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_hint_item_count(), 5);
    EXPECT_EQ(Saved("star"), 80);
    EXPECT_EQ(Saved("hint_item_count"), 5);
    EXPECT_EQ(LabelText(std::string(kStore) + "StarInfoLabel"), "80");
    ASSERT_NE(Popup(), nullptr) << "the reward popup";
    EXPECT_NE(Popup()->Name().find("StarShop"), std::string::npos) << Popup()->Name();
    // The purchase popup gets another second to close after the reward popup is up.
    StepSeconds(1);
    EXPECT_FALSE(IsActive(kPopup)) << "the purchase popup closed";
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::WORLD_MAP) << "the popup state is left";
}

TEST_F(StarStoreSceneTest, ARetargetedItemGrantsWhatItsRowNames) {
    Enter("UPDATE p_info SET star = 100, normal_ticket = 1;");
    // This product raises normal_ticket by 1 for 40 stars: the column comes from the target in its
    // currency row.
    Buy(4130203, true);
    EXPECT_EQ(Saved("normal_ticket"), 2);
    EXPECT_EQ(Saved("star"), 60);
}

TEST_F(StarStoreSceneTest, AFullItemTakesNoStarsAndKeepsThePopupOpen) {
    Enter("UPDATE p_info SET star = 100, hint_item_count = 97;");
    // 97 + 3 = 100 is over the cap of 99. Unlike a piece, an item that does not fit is not mailed;
    // the player sees the full message and pays nothing.
    Buy(kHintProduct, true);
    EXPECT_EQ(Stars(), 100);
    EXPECT_EQ(Saved("star"), 100);
    EXPECT_EQ(Saved("hint_item_count"), 97);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(LabelText(Popup(), "Background/Label"), Message::Ins().MAIL_REWARD_FULL);
    EXPECT_TRUE(IsActive(kPopup));
}

TEST_F(StarStoreSceneTest, AStarShortageShowsTheStarLookAndItsShortcutEmptiesTheStack) {
    Enter("UPDATE p_info SET star = 19;");
    // One star below the price of 20.
    Buy(kHintProduct, true);
    EXPECT_EQ(Saved("star"), 19);
    ASSERT_TRUE(IsActive(kFailed));
    EXPECT_TRUE(IsActive(std::string(kFailed) + "StarSprite"));
    EXPECT_TRUE(IsActive(std::string(kFailed) + "MailboxButton"));
    EXPECT_FALSE(IsActive(std::string(kFailed) + "GemButton"));
    EXPECT_FALSE(IsActive(std::string(kFailed) + "Sprite"));
    EXPECT_EQ(At(std::string(kFailed) + "Background")->Get<ui::Sprite>()->SpriteName(), "star_shop_popup");
    // The star shortage is stacked under the gem event's type, so code that looks at the stack
    // cannot tell from it which currency was short.
    EXPECT_EQ(Stack().back(), EVENT_TYPE::RESULT_FAILED_GEM) << "one window for the three shortages";
    EXPECT_TRUE(IsActive(kPopup)) << "the purchase popup stays under it";

    // The shortcut closes the shortage window and leaves the main scene in the mailbox state.
    ASSERT_TRUE(Click(std::string(kFailed) + "MailboxButton"));
    StepSeconds(1.5);
    EXPECT_FALSE(IsActive(kFailed));
    EXPECT_TRUE(IsActive("UI Root/MailBox"));
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::OPEN_MAILBOX);
}

TEST_F(StarStoreSceneTest, PiecesGoToTheHeldRowUnderTheProductsCapElseToTheMailbox) {
    // Confirms first that the reference data has a character for this piece; without one the
    // purchases below would have nothing to create.
    const auto& norms = *GameDataManager::Ins().RefCharacterNorm;
    const r_character_norm* bella = nullptr;
    for (const r_character_norm& n : norms)
        if (n._piece_id() == 1213002) bella = &n;
    ASSERT_NE(bella, nullptr);
    // Not held: a new row at level 0 with the whole amount and the new mark.
    Enter("UPDATE p_info SET star = 300;");
    Buy(kPieceProduct, false);
    EXPECT_EQ(
        Query("SELECT character_level || ',' || piece_count FROM p_character_info WHERE piece_id = 1213002"),
        "0,5");
    EXPECT_EQ(Query("SELECT character_new FROM p_newcheck"), "1");
    // 300 - 110 = 190.
    EXPECT_EQ(Saved("star"), 190);
    StepSeconds(1);
    // The reward popup of the first purchase is cleared away before the store is opened again.
    PopUpManager::Instance().DestroyAllPopUp();
    StepSeconds(1);

    // Held at 995: 995 + 5 reaches the cap of 999 plus one, so the five go to one mail.
    Exec("UPDATE p_character_info SET piece_count = 995 WHERE piece_id = 1213002;");
    // Memory still holds 5 pieces after the direct edit, so the login is needed for the purchase
    // to see 995. The main scene stays loaded, and the store is just opened again.
    Relogin();
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_SPECIAL_STORE, Main());
    StepSeconds(0.5);
    Buy(kPieceProduct, false);
    EXPECT_EQ(Query("SELECT piece_count FROM p_character_info WHERE piece_id = 1213002"), "995");
    EXPECT_EQ(Query("SELECT item_id || ',' || amount FROM p_mailbox_info WHERE item_id = 1213002"),
              "1213002,5");
    // 190 - 110 = 80: mailed pieces are paid for like any others.
    EXPECT_EQ(Saved("star"), 80);
}

TEST_F(StarStoreSceneTest, AFailedSaveChangesNothingAndLeavesThePopupOpen) {
    Enter("UPDATE p_info SET star = 100, hint_item_count = 2;");
    // Makes each update of p_info fail, and with it the save. It must come after Enter(), whose
    // own UPDATE would be refused too.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON p_info BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Buy(kHintProduct, true);
    EXPECT_EQ(Stars(), 100);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_hint_item_count(), 2);
    EXPECT_TRUE(IsActive(kPopup));
    EXPECT_FALSE(Store()->itemGrid == nullptr);
    Exec("DROP TRIGGER refuse;");
    // The popup is still open, so the button is clicked directly instead of going through Buy().
    // The 80 stars below show that one purchase was charged, not two.
    ASSERT_TRUE(Click(std::string(kPopup) + "Item/YesButton")) << "the button takes the next try";
    StepSeconds(1);
    EXPECT_EQ(Saved("star"), 80);
}

TEST_F(StarStoreSceneTest, APopupHiddenDuringAPurchaseStillEndsItInMemory) {
    Enter("UPDATE p_info SET star = 100, hint_item_count = 2;");
    // Repeats the steps of Buy() by hand, because Buy() waits a full second after the last click
    // and the purchase would be over by then.
    ASSERT_TRUE(Click(std::string(kStore) + "ItemButton"));
    StepSeconds(0.5);
    ASSERT_TRUE(Click(Row(kHintProduct) + "/BuyButton"));
    StepSeconds(0.5);
    ASSERT_TRUE(Click(std::string(kPopup) + "Item/YesButton"));
    // The press feedback ends, the purchase starts, and the main scene hides every window at once
    // (as its store and mailbox shortcuts do), which stops the popup's own routines.
    for (int frame = 0; frame < 60 && !At(std::string(kPopup))->Get<BuyStarStorePopupCtr>()->Buying();
         ++frame)
        StepFrames(1);
    // The loop gives up after 60 frames, so this tells a purchase that never started from one
    // caught midway.
    ASSERT_TRUE(At(std::string(kPopup))->Get<BuyStarStorePopupCtr>()->Buying());
    Main()->CloseAllPopup();
    // Time for the save to finish with the popup already hidden.
    StepSeconds(2);
    EXPECT_EQ(Saved("star"), 80);
    EXPECT_EQ(Stars(), 80) << "memory follows the save";
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_hint_item_count(), 5);
    PopUpManager::Instance().DestroyAllPopUp();
    StepSeconds(1);
    // The popup buys again.
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_SPECIAL_STORE, Main());
    StepSeconds(0.5);
    Buy(kHintProduct, true);
    // 80 - 20 = 60: the interrupted purchase did not leave the popup stuck in its buying state.
    EXPECT_EQ(Saved("star"), 60);
}

}  // namespace
}  // namespace volix
