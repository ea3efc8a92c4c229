#include "store/StoreSceneTest.h"

namespace volix::test {
namespace {

using E = EVENT_TYPE;
using platform::PurchaseOutcome;

class StorePurchaseTest : public StoreSceneTest {
protected:
    void SetUp() override {
        fake = &platform::Platform::Use(std::make_unique<FakePurchases>());
        Start();
        Record({E::LOADING_MAILBOX_NEW, E::UPDATE_USER_INFO, E::CLOSE_STORE_POPUP, E::UPDATE_GOLD_INFO,
                E::UPDATE_GEM_INFO, E::UPDATE_CARRIER_INFO, E::UPDATE_PACKAGE_INFO, E::RESULT_FAILED_GEM});
    }
    void TearDown() override {
        StoreSceneTest::TearDown();
        platform::Platform::Reset();
    }

    const p_info& Player() { return *GameDataManager::Ins().PlayerInfo; }
    int Mission(int id) {
        for (const p_mission_progress& m : *GameDataManager::Ins().PlayerMissionProgressList)
            if (m._mission_id() == id) return m._current_amount();
        return -1;
    }
    int SavedMission(int id) {
        return Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = " + std::to_string(id));
    }
    size_t Owed() {
        const auto reply = server.Post("Billing/Pending", {{"player_uid", "7"}}, UtcSendTime(10, 0, 0));
        return nlohmann::json::parse(reply.plain.text)["l_receipt"].size();
    }
    void ExpectMemoryAsSaved() {
        const p_info saved = Rows<p_info>("p_info").at(0);
        EXPECT_EQ(Player()._gem(), saved._gem());
        EXPECT_EQ(Player()._gold(), saved._gold());
        EXPECT_EQ(Player()._carrier(), saved._carrier());
        EXPECT_EQ(Player()._max_carrier_from_store(), saved._max_carrier_from_store());
        EXPECT_EQ(Mission(6401012), SavedMission(6401012));
        EXPECT_EQ(Mission(6401013), SavedMission(6401013));
    }

    FakePurchases* fake = nullptr;
};

// A gem-priced product: price and credit in one script, the mission capped, the posts in order.
TEST_F(StorePurchaseTest, AGemPricedProductPaysCreditsAndCapsItsMission) {
    StoreCurrencyCtr* row = Row<StoreCurrencyCtr>(store::kGoldTab, 4110124);
    ASSERT_NE(row, nullptr);
    Buy(*row);
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::Granted);
    EXPECT_EQ(Player()._gem(), 490);
    EXPECT_EQ(Player()._gold(), 1100);
    EXPECT_EQ(Mission(6401012), 10000);
    ExpectMemoryAsSaved();
    EXPECT_EQ(posts, (std::vector<E>{E::LOADING_MAILBOX_NEW, E::UPDATE_USER_INFO, E::CLOSE_STORE_POPUP,
                                     E::UPDATE_GOLD_INFO, E::LOADING_MAILBOX_NEW, E::UPDATE_USER_INFO}));
    EXPECT_EQ(tracked, std::vector<int>{4110124});
    EXPECT_TRUE(fake->asked.empty());
}

// Too few gems: the shortage post and nothing else; not even the analytics hear of it.
TEST_F(StorePurchaseTest, TooFewGemsPostsTheShortageAndChangesNothing) {
    Exec("UPDATE p_info SET gem = 9");
    LoadPlayer();
    Buy(*Row<StoreCurrencyCtr>(store::kGoldTab, 4110124));
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::ShortOfGems);
    EXPECT_EQ(posts, std::vector<E>{E::RESULT_FAILED_GEM});
    EXPECT_TRUE(tracked.empty());
    EXPECT_EQ(Player()._gem(), 9);
    EXPECT_EQ(Player()._gold(), 100);
    ExpectMemoryAsSaved();
    EXPECT_TRUE(Popup().GetGameObject().ActiveSelf());
}

// A money product: cancelled and failed purchases leave no trace; a completed one is received,
// credited double the first time, the mission capped, tracked and consumed; the next one single.
TEST_F(StorePurchaseTest, AMoneyProductIsGrantedOnlyOnceItsPurchaseCompleted) {
    fake->outcomes = {PurchaseOutcome::Cancelled, PurchaseOutcome::Failed, PurchaseOutcome::Completed,
                      PurchaseOutcome::Completed};
    StoreCurrencyCtr* row = Row<StoreCurrencyCtr>(store::kGemTab, 4110114);
    ASSERT_NE(row, nullptr);
    Buy(*row);
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::Cancelled);
    EXPECT_FALSE(PopUpManager::Instance().GetPopupObject());
    Buy(*row);
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::Refused);
    EXPECT_TRUE(PopUpManager::Instance().GetPopupObject());
    PopUpManager::Instance().DestroyAllPopUp();
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(tracked.empty());
    EXPECT_EQ(Player()._gem(), 500);

    Buy(*row);
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::Granted);
    EXPECT_EQ(Player()._gem(), 620);
    EXPECT_EQ(Mission(6401013), 100);
    EXPECT_EQ(tracked, std::vector<int>{4110114});
    EXPECT_EQ(Owed(), 0u);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_receipt_granted WHERE player_uid = 7"), 1);
    ExpectMemoryAsSaved();
    PopUpManager::Instance().DestroyAllPopUp();
    // The first purchase is in the log now: the gem tab's refresh drops the double.
    Settle();
    Buy(*row);
    EXPECT_EQ(Player()._gem(), 680);
    EXPECT_EQ(fake->asked, (std::vector<int>{4110114, 4110114, 4110114, 4110114}));
}

// A grant whose save fails changes nothing and keeps the receipt owed; the next opening of the
// store grants it, once.
TEST_F(StorePurchaseTest, AFailedGrantIsGrantedOnceLater) {
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON p_info BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Buy(*Row<StoreCurrencyCtr>(store::kGemTab, 4110114));
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::SaveFailed);
    EXPECT_EQ(Player()._gem(), 500);
    EXPECT_EQ(Mission(6401013), 50);
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(tracked.empty());
    EXPECT_TRUE(Popup().GetGameObject().ActiveSelf());
    EXPECT_EQ(Owed(), 1u);
    ExpectMemoryAsSaved();

    Exec("DROP TRIGGER refuse");
    Store().Init(nullptr);
    Settle();
    EXPECT_EQ(Player()._gem(), 620);
    EXPECT_EQ(Owed(), 0u);
    Store().Init(nullptr);
    Settle();
    EXPECT_EQ(Player()._gem(), 620);
    ExpectMemoryAsSaved();
}

// A popup hidden while its purchase runs (the back key, a scene change) still gets the purchase
// saved and in memory alike.
TEST_F(StorePurchaseTest, APopupHiddenMidPurchaseLeavesMemoryAsSaved) {
    StoreCurrencyCtr* row = Row<StoreCurrencyCtr>(store::kGemTab, 4110114);
    Popup().GetGameObject().SetActive(true);
    Popup().OpenBuyStorePopup(row->GetitemCurrencyInfo());
    ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton"));
    ASSERT_TRUE(StepFramesUntil(GetEngine(), [&] { return !fake->asked.empty(); }));
    Popup().GetGameObject().SetActive(false);
    Settle();
    EXPECT_EQ(Player()._gem(), 620);
    EXPECT_EQ(Owed(), 0u);
    ExpectMemoryAsSaved();
    EXPECT_FALSE(Popup().Purchasing());
}

// The carrier-capacity package: its gems, two carriers and the capacity; a second one is refused.
TEST_F(StorePurchaseTest, TheCarrierPackageSellsOnce) {
    StorePackageCtr* row = Row<StorePackageCtr>(store::kPackageTab, 4320401);
    ASSERT_NE(row, nullptr);
    const int carriers = Player()._carrier();
    const r_package_item package = row->GetItemPackageInfo();
    const std::vector<popup_reward> rewards = row->RewardList();
    Buy(*row);
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::Granted);
    EXPECT_EQ(Player()._gem(), 200);
    EXPECT_EQ(Player()._carrier(), carriers + 2);
    EXPECT_EQ(Player()._max_carrier_from_store(), 2);
    ExpectMemoryAsSaved();
    EXPECT_EQ(Row<StorePackageCtr>(store::kPackageTab, 4320401), nullptr);
    PopUpManager::Instance().DestroyAllPopUp();
    GameDataManager::Ins().PlayerInfo->_gem(1000);
    Popup().GetGameObject().SetActive(true);
    Popup().OpenBuyStorePopup(package, rewards);
    Yes();
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::AlreadyOwned);
    EXPECT_EQ(Player()._gem(), 1000);
    EXPECT_EQ(Player()._carrier(), carriers + 2);
}

// A money package mails its items, keeps its package-shop row and leaves the tab.
TEST_F(StorePurchaseTest, AMoneyPackageMailsItsItems) {
    StorePackageCtr* row = Row<StorePackageCtr>(store::kPackageTab, 4320503);
    ASSERT_NE(row, nullptr);
    Buy(*row);
    EXPECT_EQ(Popup().LastEnd(), PurchaseEnd::Granted);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_mailbox_info WHERE item_title = '패키지 상점 구매'"), 2);
    EXPECT_EQ(Int("SELECT COUNT(DISTINCT expiration_date) FROM p_mailbox_info"), 1);
    EXPECT_EQ(
        Int("SELECT COUNT(*) FROM p_mailbox_info WHERE expiration_date = datetime(send_date, '+365 days')"),
        2);
    EXPECT_EQ(Int("SELECT buy_count FROM p_package_shop WHERE currency_id = 4320503"), 1);
    EXPECT_EQ(Row<StorePackageCtr>(store::kPackageTab, 4320503), nullptr);
    EXPECT_EQ(tracked, std::vector<int>{4320503});
    EXPECT_EQ(Owed(), 0u);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_receipt_granted"), 1);
}

// A run that died between a grant's save and telling the server: the save holds the grant with its
// receipt on record, the server still owes it. The next opening marks it granted, grants nothing.
TEST_F(StorePurchaseTest, AGrantSavedBeforeADeathIsNotGrantedAgain) {
    const std::string transaction = "earlier'run";
    const auto kept = server.Post(
        "Billing/Receipt", {{"player_uid", "7"}, {"product_id", "4110114"}, {"transaction", transaction}},
        UtcSendTime(10, 0, 0));
    ASSERT_NE(kept.plain.text.find("\"rt\":1"), std::string::npos) << kept.plain.text;
    Exec(store::GrantedReceiptLines(transaction, 7, DateTime{2026, 1, 1, 8, 0, 0}) +
         "UPDATE p_info SET gem = 620;");
    LoadPlayer();
    ASSERT_EQ(Owed(), 1u);

    Store().Init(nullptr);
    Settle();
    EXPECT_EQ(Player()._gem(), 620);
    EXPECT_EQ(Mission(6401013), 50);
    EXPECT_EQ(Owed(), 0u);
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(tracked.empty());
    EXPECT_FALSE(PopUpManager::Instance().GetPopupObject());
    ExpectMemoryAsSaved();
}

// The advert products go to the advert service; one that cannot be watched ignores its buy.
TEST_F(StorePurchaseTest, AdvertsGoToTheAdvertServiceAndAnUnavailableOneIgnoresItsBuy) {
    Popup().GetGameObject().SetActive(true);
    Popup().OpenBuyStorePopup(Row<StoreCurrencyCtr>(store::kGemTab, 4110113)->GetitemCurrencyInfo());
    Yes();
    EXPECT_EQ(adverts, std::vector<int>{4110113});
    EXPECT_TRUE(posts.empty());

    Popup().GetGameObject().SetActive(false);
    GameDataManager::Ins().PlayerInfo->_ads(0);
    Store().OpenTab(store::kGemTab);
    Settle();
    StoreCurrencyCtr* advert = Row<StoreCurrencyCtr>(store::kGemTab, 4110113);
    EXPECT_FALSE(advert->AdvertAvailable());
    std::vector<engine::Component*> opened;
    EventManager::Ins().AddListener(
        E::OPEN_STORE_POPUP,
        OnEvent(Store(), [&](E, engine::Component* s, const EventParams&) { opened.push_back(s); }));
    advert->ClickBuyCurrencyButton(*advert->goCurrencyBuyButton);
    StepFrames(30);
    EXPECT_TRUE(opened.empty());
}

// Showing a tab again and again runs one countdown per advert row.
TEST_F(StorePurchaseTest, TwentyTabShowsRunOneCountdown) {
    Store().OpenTab(store::kCarrierTab);
    Store().OpenTab(store::kGemTab);
    Settle();
    const std::size_t running = GetEngine().RunningRoutineCount();
    for (int i = 0; i < 20; ++i) {
        Store().UpdateList(store::kCarrierTab, false);
        Store().UpdateList(store::kGemTab, false);
    }
    Settle();
    EXPECT_EQ(GetEngine().RunningRoutineCount(), running);
    // The tab on show runs its advert row's countdown; a hidden tab's rows are paused.
    EXPECT_TRUE(Row<StoreCurrencyCtr>(store::kGemTab, 4110113)->CountdownRunning());
}

}  // namespace
}  // namespace volix::test
