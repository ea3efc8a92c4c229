#include <gtest/gtest.h>

#include <string>

#include "board/GameData.h"
#include "board/TileManager.h"
#include "play/ContinueCtr.h"
#include "play/GameManager.h"
#include "play/StageFinishCtr.h"
#include "shell/MainSceneFixture.h"
#include "store/StoreCtr.h"
#include "store/StoreRow.h"
#include "store/StoreSceneTest.h"
#include "support/PlayBoard.h"
#include "ui/Label.h"
#include "ui/Widget.h"

namespace volix::test {
namespace {

constexpr int kStoreStage = 200111010;
constexpr const char* kStore = "UI Root/AnchorCenter/Store";

// The store's two play-scene modes as a player meets them: the real play scene on a stage of the
// save, the real store over it, the local server behind both.
class StorePlayRoadTest : public MainSceneTest {
protected:
    void SetUp() override {
        purchases = &platform::Platform::Use(std::make_unique<FakePurchases>());
        NewPlayer();
    }

    // Loads the play scene on `stageId` of the reference data and waits for the board's start.
    void Play(int stageId) {
        GameDataManager& data = GameDataManager::Ins();
        data.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
        data.G_IntoPlayScene->SetPassiveItemInit();
        data.G_IntoPlayScene->g_IntoPlaySceneSet("Tile_21001", Ref(stageId));
        data.G_IntoMainScene = std::make_shared<g_IntoMainScene>();
        LoadScene("PlayScene");
        ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->bStartAniEnd; })) << "no board";
    }
    TileManager* Board() {
        GameManager* manager = GameManager::Existing();
        return manager != nullptr ? manager->m_ScriptTileManager.Get() : nullptr;
    }
    StoreCtr* Store() {
        engine::GameObject* window = At(kStore);
        return window != nullptr ? window->Get<StoreCtr>() : nullptr;
    }
    // On screen: active, and its panel not faded out.
    bool StoreShown() {
        engine::GameObject* window = At(kStore);
        const ui::Panel* panel = window != nullptr ? window->Get<ui::Panel>() : nullptr;
        return window != nullptr && window->ActiveInHierarchy() && panel != nullptr && panel->Alpha() > 0.99f;
    }
    std::string RowPath(int tab, int id) {
        for (engine::GameObject* row : Store()->TabRows(tab))
            if (auto* c = row->Get<StoreCurrencyCtr>(); c && c->GetitemCurrencyInfo()._currency_id() == id)
                return row->Path();
        return "<no row " + std::to_string(id) + ">";
    }
    int Gems() { return GameDataManager::Ins().PlayerInfo->_gem(); }

    FakePurchases* purchases = nullptr;
};

// The first clear of the store's stage (its stamp flag still 0) offers the packages once, in the
// real store on the package tab; closing it and confirming the result again offers nothing more.
TEST_F(StorePlayRoadTest, TheFirstClearOfTheStoreStageOffersThePackagesOnce) {
    SeedStages(kStoreStage);
    Relogin();
    ASSERT_EQ(Query("SELECT isClear FROM p_stage_info WHERE stage_id = " + std::to_string(kStoreStage)), "0");
    ASSERT_NO_FATAL_FAILURE(Play(kStoreStage));
    EXPECT_EQ(Store(), nullptr) << "the store is built when it is first offered";
    PlayToTheEnd(GetEngine(), *Board());
    ASSERT_EQ(GameData::GetInstance().playState, GameState::PLAY_STATE::GAME_OVER);
    StageFinishCtr* finish = GameManager::Existing()->GetStageFinishCtr();
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(Until([&] { return finish->isEnd; })) << "the result never settled";
    ASSERT_TRUE(Board()->result.cleared);

    ASSERT_TRUE(Until([&] { return StoreShown(); })) << "no package offer";
    StepSeconds(1);
    ASSERT_NE(Store(), nullptr);
    EXPECT_EQ(Store()->ShownTab(), store::kPackageTab);
    EXPECT_FALSE(Store()->TabRows(store::kPackageTab).empty());
    EXPECT_FALSE(IsActive(std::string(kStore) + "/GameObject/Panel/StarStoreButton"));
    ASSERT_TRUE(Click(std::string(kStore) + "/GameObject/Panel/PopCloseButton"));
    ASSERT_TRUE(Until([&] { return !StoreShown(); }));

    // The result's reward confirm (shown or not) asks for the offer again: nothing comes.
    if (IsActive(finish->GetGameObject().Find("RewardPanel/Buttons/ConfirmButton")->Path()))
        ASSERT_TRUE(Click(finish->GetGameObject().Find("RewardPanel/Buttons/ConfirmButton")->Path()));
    else
        finish->RewardConfirmButtonClick(finish->GetGameObject());
    StepSeconds(2);
    EXPECT_FALSE(StoreShown());
    EXPECT_TRUE(Store()->IsFirst()) << "closed, the next opening is a fresh one";
}

// Out of time and short of gems: the continue's yes opens the store's gem page; gems bought
// there through the device's store, the page closed, the offer is back with the new balance and
// its yes now pays the revival. Memory and save agree at each step.
TEST_F(StorePlayRoadTest, TheContinuesGemPageSellsGemsAndTheOfferThenTakesThem) {
    SeedStages(200110103);
    Exec("UPDATE p_info SET gem = 3;");
    Relogin();
    ASSERT_NO_FATAL_FAILURE(Play(200110103));
    ContinueCtr* offer = GameManager::Existing()->GetContinueCtr();
    ASSERT_NE(offer, nullptr);
    const int price = offer->Price();
    ASSERT_GT(price, 3);
    ASSERT_TRUE(Until([&] { return offer->IsShown(); }, 60 * 200)) << "the time never ran out";
    StepSeconds(0.5);
    ASSERT_TRUE(Click(offer->goYesButton->Path()));
    ASSERT_TRUE(Until([&] { return StoreShown(); })) << "no gem page";
    StepSeconds(1);
    EXPECT_EQ(Store()->ShownTab(), store::kGemTab);
    EXPECT_EQ(Gems(), 3) << "nothing paid for the revival yet";

    ASSERT_TRUE(Click(RowPath(store::kGemTab, 4110114) + "/BuyButton"));
    ASSERT_TRUE(Until([&] { return IsActive(std::string(kStore) + "/BuyStorePopup"); }));
    StepSeconds(0.5);
    ASSERT_TRUE(Click(std::string(kStore) + "/BuyStorePopup/YesButton"));
    ASSERT_TRUE(Until([&] { return Gems() == 3 + 120; })) << "the first purchase counts double";
    EXPECT_EQ(purchases->asked, std::vector<int>{4110114});
    EXPECT_EQ(Query("SELECT gem FROM p_info"), "123");
    ASSERT_TRUE(Until([&] { return Popup() != nullptr; })) << "no reward popup";
    PopUpManager::Instance().DestroyAllPopUp();
    StepSeconds(1);

    ASSERT_TRUE(Click(std::string(kStore) + "/GameObject/Panel/GemPopCloseButton"));
    ASSERT_TRUE(Until([&] { return !StoreShown(); }));
    ASSERT_TRUE(Until([&] { return offer->IsShown(); })) << "the offer never came back";
    StepSeconds(0.5);
    EXPECT_EQ(LabelText(offer->gemAmountLabel->GetGameObject().Path()), "123");
    EXPECT_EQ(offer->yesLabel->GetColor(), offer->originGemColor);
    ASSERT_TRUE(Click(offer->goYesButton->Path()));
    ASSERT_TRUE(Until([&] { return Gems() == 123 - price; })) << "the revival was not paid";
    StepSeconds(0.5);
    EXPECT_EQ(Query("SELECT gem FROM p_info"), std::to_string(123 - price));
    EXPECT_TRUE(Board()->isRevival);
    EXPECT_FALSE(offer->IsShown());
    EXPECT_FALSE(StoreShown());

    Relogin();
    EXPECT_EQ(Gems(), 123 - price);
}

}  // namespace
}  // namespace volix::test
