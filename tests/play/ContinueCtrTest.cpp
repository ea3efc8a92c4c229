/*
 * Plays the paid continue offer as a player would: a test builds the fixture with a gem count,
 * shows the offer, clicks its buttons and steps time while the payment or the give-up question
 * runs. The gem count lives in three places, the panel's labels, PlayerInfo in memory and the save
 * read by SavedGem, and the tests check that they agree. The expected numbers rest on
 * kRevivalPrice being 30. Build must come first, then ShowContinue, which also refreshes the
 * amount and the price colour.
 */
#include <gtest/gtest.h>

#include "ResultFixture.h"
#include "services/PopUpManager.h"
#include "ui/Label.h"

namespace volix::test {
namespace {

class ContinueCtrTest : public ResultTest {
protected:
    // The price is the label of the yes button. It takes originGemColor when the gems cover the
    // price, an equal count included, and lackGemColor when they fall short.
    ui::Color PriceColour() const { return offer->yesLabel->GetColor(); }
    // The give-up question's buttons, as the popup service builds them.
    bool AnswerPopup(bool yes) {
        engine::GameObject* popup = PopUpManager::Instance().GetPopupObject();
        if (popup == nullptr) return false;
        engine::GameObject* button = popup->Find(yes ? "YesButton" : "NoButton");
        if (button == nullptr) return false;
        const bool clicked = Click(button->Path());
        // The second lets the popup close and its answer take effect, so callers can check the
        // outcome at once.
        StepSeconds(1.0);
        return clicked;
    }
};

TEST_F(ContinueCtrTest, GemsEqualToThePricePayOnceAndLeaveNoneInMemoryOrSave) {
    Build(kRevivalPrice);
    offer->ShowContinue();
    EXPECT_TRUE(offer->IsShown());
    EXPECT_EQ(OfferLabel("PanelBG/TitleLabel"), "시간 연장");
    EXPECT_EQ(OfferLabel("PanelBG/Buttons/YesButton/Label"), "30");
    EXPECT_EQ(OfferLabel("PanelBG/GemPanel/GemAmount"), "30");
    EXPECT_EQ(PriceColour(), offer->originGemColor);

    ASSERT_TRUE(Click(offer->goYesButton->Path()));
    Click(offer->goYesButton->Path());  // a second press while paying
    EXPECT_TRUE(offer->GetPanelOn()) << "the back key is taken, and does nothing, while paying";
    StepSeconds(1.0);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gem(), 0);
    // 30 gems less one price of 30 leave 0, and the single loading pair below shows that the
    // second press started no payment of its own.
    EXPECT_EQ(SavedGem(), "0");
    EXPECT_FALSE(offer->IsShown());
    EXPECT_TRUE(board->isRevival);
    EXPECT_EQ(Count(EVENT_TYPE::LIGHT_LOADING_ACTIVE), 1);
    EXPECT_EQ(Count(EVENT_TYPE::LIGHT_LOADING_INACTIVE), 1);
    EXPECT_EQ(gemStoreOpens, 0);
    EXPECT_FALSE(offer->GetPanelOn()) << "hidden: the back key goes on to the pause";
}

TEST_F(ContinueCtrTest, AFailedPaymentTakesNothingAndTheOfferStays) {
    Build(kRevivalPrice + 5);
    // Breaks the save before the payment, so the 35 gems must survive in memory as well as on
    // disk.
    BreakSaves();
    offer->ShowContinue();
    ASSERT_TRUE(Click(offer->goYesButton->Path()));
    StepSeconds(1.0);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gem(), kRevivalPrice + 5);
    EXPECT_EQ(SavedGem(), "35");
    EXPECT_FALSE(board->isRevival);
    EXPECT_TRUE(offer->IsShown()) << "the player may pay again or give up";
    EXPECT_EQ(Count(EVENT_TYPE::LIGHT_LOADING_INACTIVE), 1) << "the light indicator does not stay up";
}

TEST_F(ContinueCtrTest, ShortGemsOpenTheStoreWhoseGemsTheOfferShowsOnReturn) {
    Build(kRevivalPrice - 1);
    offer->ShowContinue();
    EXPECT_EQ(PriceColour(), offer->lackGemColor);
    ASSERT_TRUE(Click(offer->goYesButton->Path()));
    StepSeconds(0.5);
    EXPECT_EQ(gemStoreOpens, 1);
    EXPECT_TRUE(offer->IsShown()) << "the offer stays behind the store";
    EXPECT_EQ(SavedGem(), "29");

    // The store's gem page sold 100 gems and closed: it shows the offer again.
    GameDataManager::Ins().PlayerInfo->_gem(129);
    // Memory and save are both raised to 129, because the payment below is checked in both: 129 -
    // 30 = 99.
    SaveFolder::Exec(Save(), "UPDATE p_info SET gem = 129;");
    offer->ShowContinue();
    EXPECT_EQ(OfferLabel("PanelBG/GemPanel/GemAmount"), "129");
    EXPECT_EQ(PriceColour(), offer->originGemColor);
    ASSERT_TRUE(Click(offer->goYesButton->Path()));
    StepSeconds(1.0);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gem(), 99);
    EXPECT_EQ(SavedGem(), "99");
}

TEST_F(ContinueCtrTest, NoThenNoBringsTheOfferBackAndNoThenYesFailsTheStage) {
    Build(kRevivalPrice);
    offer->ShowContinue();
    ASSERT_TRUE(Click(offer->goNoButton->Path()));
    StepSeconds(0.5);
    EXPECT_FALSE(offer->IsShown());
    ASSERT_TRUE(AnswerPopup(false));
    EXPECT_TRUE(offer->IsShown()) << "no, no: the offer is back";
    EXPECT_EQ(OfferLabel("PanelBG/GemPanel/GemAmount"), "30");
    EXPECT_EQ(services.fails, 0);

    // GetPanelOn is more than a query: on a shown offer it also answers no, which opens the popup
    // that AnswerPopup(true) then finds.
    EXPECT_TRUE(offer->GetPanelOn()) << "the back key answers no";
    StepSeconds(0.5);
    ASSERT_TRUE(AnswerPopup(true));
    StepSeconds(0.5);
    EXPECT_FALSE(offer->IsShown());
    EXPECT_EQ(services.fails, 1) << "no, yes: the defeat board";
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gem(), kRevivalPrice) << "giving up costs nothing";
}

TEST_F(ContinueCtrTest, ASecondOfferShowsTheGemsLeftAfterTheFirstPayment) {
    // 63 gems pay twice, 63 to 33 to 3, and the third offer is then short of the price.
    Build(kRevivalPrice * 2 + 3);
    offer->ShowContinue();
    ASSERT_TRUE(Click(offer->goYesButton->Path()));
    StepSeconds(1.0);
    offer->ShowContinue();
    EXPECT_EQ(OfferLabel("PanelBG/GemPanel/GemAmount"), "33");
    ASSERT_TRUE(Click(offer->goYesButton->Path()));
    StepSeconds(1.0);
    offer->ShowContinue();
    EXPECT_EQ(OfferLabel("PanelBG/GemPanel/GemAmount"), "3");
    EXPECT_EQ(PriceColour(), offer->lackGemColor);
    EXPECT_EQ(SavedGem(), "3");
}

}  // namespace
}  // namespace volix::test
