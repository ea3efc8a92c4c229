#include "shell/MainSceneFixture.h"
#include "store/StoreCtr.h"
#include "store/StoreRow.h"
#include "store/StoreSceneTest.h"

namespace volix::test {
namespace {

using E = EVENT_TYPE;
using platform::PurchaseOutcome;

// The store as a player meets it in the main scene, against the local server.
class StoreRoadTest : public MainSceneTest {
protected:
    void SetUp() override {
        purchases = &platform::Platform::Use(std::make_unique<FakePurchases>());
        NewPlayer();
        SeedStages(200110103);
        Relogin();
        EnterMain();
    }

    StoreCtr* Store() {
        engine::GameObject* window = At("UI Root/Store");
        return window != nullptr ? window->Get<StoreCtr>() : nullptr;
    }
    std::string RowPath(int tab, int id) {
        for (engine::GameObject* row : Store()->TabRows(tab))
            if (row->Get<StoreCurrencyCtr>()->GetitemCurrencyInfo()._currency_id() == id) return row->Path();
        return "<no row " + std::to_string(id) + ">";
    }
    int Gems() { return GameDataManager::Ins().PlayerInfo->_gem(); }
    bool PopupOpen() { return IsActive("UI Root/BuyStorePopup"); }

    FakePurchases* purchases = nullptr;
};

// The top bar's gem icon opens the gem tab; the cheapest gem product, cancelled, then bought:
// double the first time and single the next, the gem mission capped, a fresh login keeps it.
TEST_F(StoreRoadTest, TheGemIconOpensTheGemTabWhereMoneyBuysGems) {
    ASSERT_TRUE(Click("UI Root/TopInfo/Info/GemInfo/Icon"));
    ASSERT_TRUE(Until([&] { return !Stack().empty(); }));
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_STORE});
    ASSERT_NE(Store(), nullptr);
    EXPECT_EQ(Store()->ShownTab(), store::kGemTab);
    StepSeconds(1);
    const int before = Gems();

    purchases->outcomes = {PurchaseOutcome::Cancelled};
    ASSERT_TRUE(Click(RowPath(store::kGemTab, 4110114) + "/BuyButton"));
    ASSERT_TRUE(Until([&] { return PopupOpen(); }));
    EXPECT_NE(LabelText("UI Root/BuyStorePopup/Label").find("(+60개)"), std::string::npos);
    EXPECT_EQ(LabelText("UI Root/BuyStorePopup/YesButton/Label"), "￦ 1,200");
    ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton"));
    StepSeconds(1);
    EXPECT_TRUE(PopupOpen());
    EXPECT_EQ(Gems(), before);

    ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton"));
    ASSERT_TRUE(Until([&] { return Gems() == before + 120; }));
    ASSERT_TRUE(Until([&] { return !PopupOpen(); }));
    ASSERT_TRUE(Until([&] { return Popup() != nullptr; }));
    PopUpManager::Instance().DestroyAllPopUp();
    StepSeconds(1);

    ASSERT_TRUE(Click(RowPath(store::kGemTab, 4110114) + "/BuyButton"));
    ASSERT_TRUE(Until([&] { return PopupOpen(); }));
    ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton"));
    ASSERT_TRUE(Until([&] { return Gems() == before + 180; }));
    EXPECT_EQ(purchases->asked, (std::vector<int>{4110114, 4110114, 4110114}));
    StepSeconds(1);

    Relogin();
    EXPECT_EQ(Gems(), before + 180);
}

}  // namespace
}  // namespace volix::test
