/*
 * Drives the purchase popup of the play scene through clicks and compares four places that must
 * agree: the popup's labels, the player in memory, the saved row and the board's pause flag. Each
 * test calls StartPlay and then OpenEraser, and after that presses buttons by their path below the
 * popup. A changed balance or item row is put in place before StartPlay, while the save is broken
 * only once the popup is open. The figures rest on a seeded 50 gems and a price of 6 a piece.
 */
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "play/PlayItemBuyCtr.h"
#include "services/PopUpManager.h"
#include "ui/Color.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"

namespace volix::test {
namespace {

// Ends in a slash so that a button or label path can be appended directly.
constexpr const char* kPopup = "UI Root/AnchorCenter/PlayItemBuyPopup/Background/";

class PlayItemBuyCtrTest : public PlaySceneTest {
protected:
    void SetUp() override { SeedPlayer(); }

    PlayItemBuyCtr& Popup() { return *manager->_playItemBuyCtr.Get(); }

    // Opens the popup from the eraser's buy button (the eraser is held 0 times).
    void OpenEraser() {
        // A failed ASSERT leaves only this helper, and the calling test still runs on.
        ASSERT_TRUE(Click("UI Root/AnchorBottom/ItemButtons/DestroyButton/BuyButton"));
        StepSeconds(1.5);
        ASSERT_TRUE(IsActive("UI Root/AnchorCenter/PlayItemBuyPopup"));
        ASSERT_FALSE(manager->stack.empty());
    }

    void Press(const std::string& button) {
        ASSERT_TRUE(Click(std::string(kPopup) + button)) << button;
        StepSeconds(0.3);
    }

    // Reads touchability from the collider, not from the button's look. A button without a
    // collider counts as not touchable.
    bool BuyTakesTouch() {
        auto* collider = At(std::string(kPopup) + "BuyButton")->Get<ui::BoxCollider>();
        return collider != nullptr && collider->IsEnabled();
    }
};

TEST_F(PlayItemBuyCtrTest, PlusStopsAtTheLimitWithItsMessage) {
    StartPlay();
    OpenEraser();
    EXPECT_EQ(LabelText(std::string(kPopup) + "BuyUI/ItemCntLabel"), "1");
    EXPECT_EQ(LabelText(std::string(kPopup) + "BuyButton/Label"), "6");
    EXPECT_TRUE(board->isNowPause);
    Press("BuyUI/PlusButton");
    Press("BuyUI/PlusButton");
    // Two presses take the count from 1 to 3, and 3 times 6 gives the 18 on the button.
    EXPECT_EQ(Popup().buyItemCnt, 3);
    EXPECT_EQ(LabelText(std::string(kPopup) + "BuyButton/Label"), "18");
    // A third press is refused: the count stays at 3 and a message popup opens instead.
    Press("BuyUI/PlusButton");
    EXPECT_EQ(Popup().buyItemCnt, 3);
    engine::GameObject* message = PopUpManager::Instance().GetPopupObject();
    ASSERT_NE(message, nullptr);
    // The limit message covers the popup until the player closes it.
    ASSERT_TRUE(Click(message->Path() + "/ConfirmButton")) << LastClickFailure();
    StepSeconds(0.5);
    Press("BuyUI/MinusButton");
    EXPECT_EQ(Popup().buyItemCnt, 2);
}

TEST_F(PlayItemBuyCtrTest, ABalanceEqualToTheTotalPaysAndOneUnitMoreCannot) {
    // 12 is exactly two pieces at 6. Memory and save get the same balance before the scene starts.
    Player()._gem(12);
    WriteSave(Player());
    StartPlay();
    OpenEraser();
    Press("BuyUI/PlusButton");
    EXPECT_EQ(Popup().totalCost, 12);
    EXPECT_TRUE(BuyTakesTouch());
    // The third piece makes the total 18 against 12 gems, so the button stops taking touches and
    // its price turns red.
    Press("BuyUI/PlusButton");
    EXPECT_EQ(Popup().totalCost, 18);
    EXPECT_FALSE(BuyTakesTouch());
    const ui::Color red = ui::Color::Bytes(228, 46, 46, 255);
    EXPECT_EQ(ui::Find<ui::Label>(At("UI Root"), "AnchorCenter/PlayItemBuyPopup/Background/BuyButton/Label")
                  ->GetColor(),
              red);
}

TEST_F(PlayItemBuyCtrTest, APurchaseChangesMemoryOnceTheSaveHoldsItAndShowsTheBadge) {
    StartPlay();
    OpenEraser();
    Press("BuyUI/PlusButton");
    Press("BuyUI/PlusButton");
    Press("BuyButton");
    StepSeconds(1);
    EXPECT_EQ(Player()._gem(), 50 - 18);
    EXPECT_EQ(Player()._beak_item_count(), 3);
    EXPECT_EQ(Saved("gem"), 32);
    EXPECT_EQ(Saved("beak_item_count"), 3);
    EXPECT_FALSE(IsActive("UI Root/AnchorCenter/PlayItemBuyPopup"));
    EXPECT_TRUE(IsActive("UI Root/AnchorBottom/ItemButtons/DestroyButton/Sprite"));
    EXPECT_EQ(LabelText("UI Root/AnchorBottom/ItemButtons/DestroyButton/Sprite/Count"), "3");
    EXPECT_FALSE(board->isNowPause);
}

TEST_F(PlayItemBuyCtrTest, AFailedPurchaseSpendsNothingAndKeepsThePopupOpen) {
    StartPlay();
    OpenEraser();
    // Broken only after the popup is open, so that the purchase is the write that fails.
    BreakSave();
    Press("BuyButton");
    StepSeconds(1);
    EXPECT_EQ(Player()._gem(), 50);
    EXPECT_EQ(Player()._beak_item_count(), 0);
    EXPECT_EQ(Saved("gem"), 50);
    EXPECT_TRUE(IsActive("UI Root/AnchorCenter/PlayItemBuyPopup"));
    // The failed attempt must also end the buying state, not just leave the popup on screen.
    EXPECT_FALSE(Popup().Buying());
}

TEST_F(PlayItemBuyCtrTest, AnItemPricedInAnotherCurrencyCannotBeBought) {
    // Edits the shared item table before the scene starts, so the popup opens with the changed
    // currency.
    for (r_playitem& row : *GameDataManager::Ins().RefPlayitem)
        if (row._item_id() == 4310103) row._buy_currency(4110101);
    StartPlay();
    OpenEraser();
    EXPECT_FALSE(BuyTakesTouch());
    // Calls the handler directly, because a click would stop at the disabled collider. The handler
    // has to refuse the purchase by itself.
    Popup().ClickButton(At(std::string(kPopup) + "BuyButton"));
    StepSeconds(1);
    EXPECT_EQ(Player()._beak_item_count(), 0);
    EXPECT_EQ(Player()._gem(), 50);
    EXPECT_EQ(Player()._gold(), 1000);
}

TEST_F(PlayItemBuyCtrTest, CloseResumesTheBoard) {
    StartPlay();
    OpenEraser();
    Press("CloseButton");
    StepSeconds(1);
    EXPECT_FALSE(IsActive("UI Root/AnchorCenter/PlayItemBuyPopup"));
    EXPECT_FALSE(board->isNowPause);
    // Opening put an entry on the manager's stack, and closing has to take it off again.
    EXPECT_TRUE(manager->stack.empty());
}

}  // namespace
}  // namespace volix::test
