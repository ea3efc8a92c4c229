#include "shell/MainSceneFixture.h"
#include "store/StoreCtr.h"
#include "store/StoreRow.h"
#include "store/StoreSceneTest.h"
#include "title/AdjustCtr.h"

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
        // Past the first-run walkthroughs, whose overlays cover the scene.
        Exec("UPDATE p_info SET tutorial = 10, is_first_gacha = 1;");
    }
    void Enter(const std::string& sql = "") {
        if (!sql.empty()) Exec(sql);
        Relogin();
        EnterMain();
    }

    StoreCtr* Store() {
        engine::GameObject* window = At("UI Root/Store");
        return window != nullptr ? window->Get<StoreCtr>() : nullptr;
    }
    std::string RowPath(int tab, int id) {
        for (engine::GameObject* row : Store()->TabRows(tab)) {
            if (auto* c = row->Get<StoreCurrencyCtr>(); c && c->GetitemCurrencyInfo()._currency_id() == id)
                return row->Path();
            if (auto* p = row->Get<StorePackageCtr>(); p && p->GetItemPackageInfo()._package_id() == id)
                return row->Path();
        }
        return "<no row " + std::to_string(id) + ">";
    }
    int Gems() { return GameDataManager::Ins().PlayerInfo->_gem(); }
    // Buys a package through its row and confirm, then clears the reward popup.
    void BuyPackage(int id) {
        ASSERT_TRUE(Click(RowPath(store::kPackageTab, id) + "/BuyButton"));
        ASSERT_TRUE(Until([&] { return PopupOpen(); }));
        ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton"));
        ASSERT_TRUE(Until([&] { return !PopupOpen(); }));
        StepSeconds(1);
        PopUpManager::Instance().DestroyAllPopUp();
        StepSeconds(1);
    }
    int PackageMails() {
        return std::stoi(Query("SELECT COUNT(*) FROM p_mailbox_info WHERE item_title = '패키지 상점 구매'"));
    }
    bool PopupOpen() { return IsActive("UI Root/BuyStorePopup"); }
    // The gem icon's store, then its star-store button.
    void OpenStarStoreFromTheStore() {
        ASSERT_TRUE(Click("UI Root/TopInfo/Info/GemInfo/Icon"));
        ASSERT_TRUE(Until([&] { return Store() != nullptr && IsActive("UI Root/Store"); }));
        StepSeconds(1);
        ASSERT_TRUE(Click("UI Root/Store/GameObject/Panel/StarStoreButton"));
        ASSERT_TRUE(Until([&] { return IsActive("UI Root/SpecialStore"); }));
        StepSeconds(1);
    }

    FakePurchases* purchases = nullptr;
};

// The top bar's gem icon opens the gem tab; the cheapest gem product, cancelled, then bought:
// double the first time and single the next, each completed purchase tracked in won, a fresh
// login keeps it.
TEST_F(StoreRoadTest, TheGemIconOpensTheGemTabWhereMoneyBuysGems) {
    Enter();
    // The title scene starts the analytics service; this road starts past it.
    AdjustCtr::StartService();
    const std::string token =
        GetEngine().GetSettings().Values().at("analytics_event_tokens").at("4110114").get<std::string>();
    const platform::AnalyticsEvent won{token, platform::AnalyticsRevenue{1200, "KRW"}};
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
    EXPECT_TRUE(fakes.analytics.tracked.empty()) << "a cancelled purchase is not tracked";

    ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton"));
    ASSERT_TRUE(Until([&] { return Gems() == before + 120; }));
    EXPECT_EQ(fakes.analytics.tracked, std::vector<platform::AnalyticsEvent>{won});
    ASSERT_TRUE(Until([&] { return !PopupOpen(); }));
    ASSERT_TRUE(Until([&] { return Popup() != nullptr; }));
    PopUpManager::Instance().DestroyAllPopUp();
    StepSeconds(1);

    ASSERT_TRUE(Click(RowPath(store::kGemTab, 4110114) + "/BuyButton"));
    ASSERT_TRUE(Until([&] { return PopupOpen(); }));
    ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton"));
    ASSERT_TRUE(Until([&] { return Gems() == before + 180; }));
    EXPECT_EQ(purchases->asked, (std::vector<int>{4110114, 4110114, 4110114}));
    EXPECT_EQ(fakes.analytics.tracked, (std::vector<platform::AnalyticsEvent>{won, won}));
    StepSeconds(1);

    Relogin();
    EXPECT_EQ(Gems(), before + 180);
}

// Gold bought with too few gems: the shortage popup's gem shortcut turns the open store to its gem
// tab and leaves nothing stacked over it.
TEST_F(StoreRoadTest, GoldShortOfGemsLeadsToTheGemTab) {
    Enter("UPDATE p_info SET gem = 9;");
    ASSERT_TRUE(Click("UI Root/TopInfo/Info/GoldInfo/Icon"));
    ASSERT_TRUE(Until([&] { return Store() != nullptr && Store()->ShownTab() == store::kGoldTab; }));
    StepSeconds(1);
    ASSERT_TRUE(Click(RowPath(store::kGoldTab, 4110124) + "/BuyButton"));
    ASSERT_TRUE(Until([&] { return PopupOpen(); }));
    ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton"));
    ASSERT_TRUE(Until([&] { return IsActive("UI Root/BuyFailedPopup/GemButton"); }));
    EXPECT_EQ(Gems(), 9);
    ASSERT_TRUE(Click("UI Root/BuyFailedPopup/GemButton"));
    ASSERT_TRUE(Until([&] { return !IsActive("UI Root/BuyFailedPopup"); }));
    StepSeconds(1);
    EXPECT_TRUE(IsActive("UI Root/Store"));
    EXPECT_EQ(Store()->ShownTab(), store::kGemTab);
    EXPECT_FALSE(PopupOpen());
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_STORE});
}

// The carrier package for gems and a money package: their grants, the mails, the package-shop row,
// neither offered again, and a fresh login keeps every value.
TEST_F(StoreRoadTest, BothPackagesGrantOnceAndLeaveTheTab) {
    Enter("UPDATE p_info SET gem = 1000;");
    ASSERT_TRUE(Click("UI Root/TopInfo/Info/GemInfo/Icon"));
    ASSERT_TRUE(Until([&] { return Store() != nullptr; }));
    ASSERT_TRUE(Click("UI Root/Store/GameObject/Panel/PackageButton"));
    ASSERT_TRUE(Until([&] { return Store()->ShownTab() == store::kPackageTab; }));
    StepSeconds(1);
    const int carriers = GameDataManager::Ins().PlayerInfo->_carrier();

    ASSERT_NO_FATAL_FAILURE(BuyPackage(4320401));
    const int gems = Gems();
    EXPECT_LT(gems, 1000);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_carrier(), carriers + 2);
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_max_carrier_from_store(), 2);
    EXPECT_EQ(PackageMails(), 0) << "the carrier package grants at once";

    ASSERT_NO_FATAL_FAILURE(BuyPackage(4320503));
    EXPECT_EQ(purchases->asked, std::vector<int>{4320503});
    const int mails = PackageMails();
    EXPECT_GT(mails, 0) << "the money package mails its items";
    EXPECT_EQ(Query("SELECT buy_count FROM p_package_shop WHERE currency_id = 4320503"), "1");
    for (int id : {4320401, 4320503})
        for (engine::GameObject* row : Store()->TabRows(store::kPackageTab))
            EXPECT_NE(row->Get<StorePackageCtr>()->GetItemPackageInfo()._package_id(), id);

    const p_info before = *GameDataManager::Ins().PlayerInfo;
    Relogin();
    const p_info& after = *GameDataManager::Ins().PlayerInfo;
    EXPECT_EQ(after._gem(), before._gem());
    EXPECT_EQ(after._gold(), before._gold());
    EXPECT_EQ(after._carrier(), before._carrier());
    EXPECT_EQ(after._max_carrier_from_store(), before._max_carrier_from_store());
    EXPECT_EQ(PackageMails(), mails);
}

// The star store's road from the main scene: the store window's star-store button.
TEST_F(StoreRoadTest, TheStoresStarButtonOpensTheStarStore) {
    Enter();
    ASSERT_NO_FATAL_FAILURE(OpenStarStoreFromTheStore());
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_SPECIAL_STORE});
}

// Escape on the star store, past the first-run tutorial (during it the back key is ignored): its
// purchase popup closes first, then the store itself, with nothing left stacked.
TEST_F(StoreRoadTest, EscapeClosesTheStarStoresPopupThenTheStarStore) {
    Enter("UPDATE p_info SET tutorial = 10, is_first_gacha = 1;");
    ASSERT_NO_FATAL_FAILURE(OpenStarStoreFromTheStore());
    engine::GameObject* grid = At("UI Root/SpecialStore/GameObject/Panel/ItemListPanel/ScrollView/Grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->ChildCount(), 0u);
    ASSERT_TRUE(Click(grid->Child(0)->Path() + "/BuyButton"));
    ASSERT_TRUE(Until([&] { return IsActive("UI Root/BuyStarStorePopup"); }));
    StepSeconds(1);
    EXPECT_EQ(Stack(), (std::vector<E>{E::OPEN_SPECIAL_STORE, E::OPEN_STAR_STORE_POPUP}));

    PressBack();
    ASSERT_TRUE(Until([&] { return !IsActive("UI Root/BuyStarStorePopup"); }));
    StepSeconds(1);
    EXPECT_TRUE(IsActive("UI Root/SpecialStore")) << "the first Escape closes only the popup";
    EXPECT_EQ(Stack(), std::vector<E>{E::OPEN_SPECIAL_STORE});

    PressBack();
    ASSERT_TRUE(Until([&] { return !IsActive("UI Root/SpecialStore"); })) << "the star store stayed open";
    StepSeconds(1);
    EXPECT_TRUE(Stack().empty());
}

}  // namespace
}  // namespace volix::test
