#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Define.h"
#include "core/EventManager.h"
#include "core/LocalDatabase.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "platform/Platform.h"
#include "platform/Purchases.h"
#include "rewards/RewardWindows.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "store/BuyStorePopup.h"
#include "store/StoreCtr.h"
#include "store/StoreHooks.h"
#include "store/StoreRow.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Prefab.h"

namespace volix::test {

// The device's store, scripted: each purchase takes the next outcome (completed when none is
// left) and answers on the next poll.
class FakePurchases final : public platform::Purchases {
public:
    // Taken from the front, one for each purchase, so a test queues them in the order it will buy.
    std::deque<platform::PurchaseOutcome> outcomes;
    // Product ids in the order they were asked for, including purchases that then fail.
    std::vector<int> asked;
    int made = 0;

protected:
    // The ask is recorded and counted before the outcome is known, so made counts attempts and not
    // successes. A transaction id is issued for a completed purchase, and other outcomes finish
    // with an empty one.
    void Begin(int productId) override {
        asked.push_back(productId);
        const platform::PurchaseOutcome outcome =
            outcomes.empty() ? platform::PurchaseOutcome::Completed : outcomes.front();
        if (!outcomes.empty()) outcomes.pop_front();
        // Unique in the process, as a store's transactions are.
        static int issued = 0;
        ++made;
        Finish(outcome, outcome == platform::PurchaseOutcome::Completed ? "fake-" + std::to_string(++issued)
                                                                        : std::string());
    }
};

// A player's save in the data folder, the local server answering from it, the store window and
// its confirm popup under "UI Root" as the main scene has them, and the store's neighbours
// recorded.
class StoreSceneTest : public SceneTest {
protected:
    // The mission rows that Start inserts spell this uid out as 7, so changing it here means
    // changing that SQL too.
    static constexpr int kUid = 7;

    // Members are built before this body runs, so the server is already up and its address can be
    // put into the settings.
    StoreSceneTest() {
        SaveFolder::MakeSave(Save(), SaveFolder::Player(kUid, 100, 500, 5));
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
        auto settings = nlohmann::json::parse(in);
        // Both addresses lead to the local server, while the other settings stay as the project's
        // config file has them.
        settings[kSettingServerUrl] = server.Server().BaseUrl();
        settings[kSettingContentUrl] = server.Server().BaseUrl();
        EXPECT_TRUE(Define::Ins().ApplySettings(settings));
        // The installed hooks are one object for the whole process. This copy must be taken before
        // the two replacements below, and hooks that are not replaced keep working as they were.
        hooksBefore = StoreHooks::Installed();
        StoreHooks& hooks = StoreHooks::Installed();
        hooks.trackPurchase = [this](int id) { tracked.push_back(id); };
        hooks.showRewardAd = [this](int id) { adverts.push_back(id); };
        // The builder runs when Start loads the scene, not here. An ASSERT inside it leaves just
        // the lambda, which is why Start checks again that both controllers exist.
        GetEngine().RegisterScene("StoreTest", [](engine::Engine& e) {
            std::string error;
            ASSERT_TRUE(ui::BuildSceneFile(e, "RewardsShowcase", error)) << error;
            engine::GameObject* root = e.FindObject("UI Root");
            engine::GameObject& store = root->AddChild("Store");
            ASSERT_TRUE(BuildRewardWindow(store, "PF_Store"));
            store.Add<StoreCtr>();
            engine::GameObject& popup = root->AddChild("BuyStorePopup");
            ASSERT_TRUE(BuildRewardWindow(popup, "PF_BuyStorePopup"));
            popup.Add<BuyStorePopupCtr>();
            // The popup begins hidden, and Buy switches it on before opening it.
            popup.SetActive(false);
        });
    }
    // The replaced hooks hold a pointer to this fixture, so they must be gone before it is.
    ~StoreSceneTest() override { StoreHooks::Installed() = hooksBefore; }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }
    void Exec(const std::string& sql) { SaveFolder::Exec(Save(), sql); }
    // For a query that yields one whole number: std::stoi throws on empty or other text, which
    // fails the test.
    int Int(const std::string& sql) { return std::stoi(SaveFolder::Scalar(Save(), sql)); }

    template <class Row>
    std::vector<Row> Rows(const char* table) {
        // Opens its own connection and closes it before the result is checked, so a failed read
        // does not leave the save open. On failure the test is marked failed and the caller gets
        // an empty list.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(Save().c_str(), &db), SQLITE_OK);
        auto rows = ReadTableRows<Row>(db, table);
        sqlite3_close(db);
        EXPECT_TRUE(rows);
        return rows ? rows.value() : std::vector<Row>{};
    }

    // Each currency targets itself, so a product's own id is also the id its reference row points
    // to.
    static r_currency Currency(int id, int amount, std::string name) {
        r_currency c;
        c._currency_id(id);
        c._currency_name(std::move(name));
        c._target_currency_id(id);
        c._amount(amount);
        return c;
    }
    static r_item_currency Product(int store, int id, int buyCurrency, float price, float bonus = 0) {
        r_item_currency p;
        p._store_id(store);
        p._currency_id(id);
        p._currency_name("상품 " + std::to_string(id));
        p._buy_currency(buyCurrency);
        p._buy_price(price);
        p._bonus_rate(bonus);
        return p;
    }
    static r_package_item Package(int id, int buyCurrency, int price,
                                  std::vector<std::pair<int, int>> items) {
        r_package_item p;
        p._package_id(id);
        p._package_name("패키지 " + std::to_string(id));
        p._buy_currency(buyCurrency);
        p._buy_price(price);
        p._max_buycount(1);
        // The comma joins both setters under one condition, so an id is not set without its
        // amount. Slots beyond the given items keep their defaults, and a fourth item would be
        // ignored.
        if (items.size() > 0) p._item1_id(items[0].first), p._item1_value(items[0].second);
        if (items.size() > 1) p._item2_id(items[1].first), p._item2_value(items[1].second);
        if (items.size() > 2) p._item3_id(items[2].first), p._item3_value(items[2].second);
        return p;
    }

    // Reference rows as the served content has them (a few), the player as saved, the scene.
    void Start() {
        GameDataManager& d = GameDataManager::Ins();
        // The callback sets the flag some frames later, so the engine has to be stepped until the
        // request has answered.
        bool ready = false;
        d.StartRoutine(d.CoServerInfoRequest([&] { ready = true; }));
        StepFramesUntil(GetEngine(), [&] { return ready; });
        d.RefCurrency = NewRowList<r_currency>();
        *d.RefCurrency = {Currency(4110102, 1, "보석"),       Currency(4110103, 1, "골드"),
                          Currency(4110105, 1, "캐리어"),     Currency(4110108, 5, "캐리어 5개"),
                          Currency(4110113, 1, "보석"),       Currency(4110114, 60, "보석 60개"),
                          Currency(4110124, 1000, "골드"),    Currency(4110126, 6000, "골드 6,000"),
                          Currency(4310301, 1, "캐리어 확장")};
        d.RefItemCurrency = NewRowList<r_item_currency>();
        *d.RefItemCurrency = {
            Product(4210005, 4110124, 4110102, 10),   Product(4210005, 4110126, 4110102, 55, 0.1f),
            Product(4210006, 4110114, 4120101, 1200), Product(4210006, 4110113, 4120103, 0),
            Product(4210007, 4110108, 4110102, 20),   Product(4210007, 4110105, 4120103, 0)};
        d.RefPackageItem = NewRowList<r_package_item>();
        *d.RefPackageItem = {Package(4320401, 4110102, 300, {{4310301, 2}, {4110101, 2}}),
                             Package(4320503, 4120101, 1200, {{4110102, 100}, {4110103, 500}})};
        d.RefMissionList = NewRowList<r_mission>();
        // These go in before LoadPlayer, which reads the mission table once. Gold stands 1000
        // short of its target and gems 50 short, so a larger purchase runs into the cap.
        Exec(
            "INSERT INTO p_mission_progress VALUES(0, 7, 6401012, 9000, 10000, 0, '2026-01-01 00:00:00', 0);"
            "INSERT INTO p_mission_progress VALUES(0, 7, 6401013, 50, 100, 0, '2026-01-01 00:00:00', 0);");
        // The player comes before the scene, so the store's components find their data when they
        // start.
        LoadPlayer();
        LoadScene("StoreTest");
        StepFrames(2);
        Settle();
        ASSERT_NE(At("UI Root/Store")->Get<StoreCtr>(), nullptr);
        ASSERT_NE(At("UI Root/BuyStorePopup")->Get<BuyStorePopupCtr>(), nullptr);
    }

    void LoadPlayer() {
        GameDataManager& d = GameDataManager::Ins();
        // An empty p_info table makes at(0) throw instead of going on without a player.
        d.PlayerInfo = std::make_shared<p_info>(Rows<p_info>("p_info").at(0));
        d.PlayerMissionProgressList = NewRowList<p_mission_progress>();
        *d.PlayerMissionProgressList = Rows<p_mission_progress>("p_mission_progress");
        d.PlayerPackageShopList = NewRowList<p_package_shop>();
        *d.PlayerPackageShopList = Rows<p_package_shop>("p_package_shop");
        // The purchase log is not read from the save: it starts empty on each load.
        d.LogIAPList = NewRowList<l_iap>();
    }

    // Steps until no transfer has run for 40 frames (scripts run a frame after their ask).
    void Settle() {
        int quiet = 0;
        StepFramesUntil(
            GetEngine(),
            [&] {
                // One transfer in flight sets the count back to zero, so a follow-up request
                // started in the gap is waited for as well.
                quiet = platform::Platform::Web().InFlight() == 0 ? quiet + 1 : 0;
                return quiet >= 40;
            },
            1200);
    }

    // Both accessors dereference without a check, relying on the asserts at the end of Start.
    StoreCtr& Store() { return *At("UI Root/Store")->Get<StoreCtr>(); }
    BuyStorePopupCtr& Popup() { return *At("UI Root/BuyStorePopup")->Get<BuyStorePopupCtr>(); }

    // The row of a product in its tab.
    template <class Ctr>
    Ctr* Row(int tab, int id) {
        // Rows that lack the requested controller are passed over, and a product that is not shown
        // gives null, so a test can also check absence.
        for (engine::GameObject* row : Store().TabRows(tab)) {
            Ctr* ctr = row->Get<Ctr>();
            // The two controllers name their getters differently. The branch not taken is
            // discarded at compile time, so each type needs just its own getter.
            if constexpr (std::is_same_v<Ctr, StorePackageCtr>) {
                if (ctr && ctr->GetItemPackageInfo()._package_id() == id) return ctr;
            } else {
                if (ctr && ctr->GetitemCurrencyInfo()._currency_id() == id) return ctr;
            }
        }
        return nullptr;
    }

    // Opens the confirm for a row as the main scene does on its OPEN_STORE_POPUP, then says yes.
    void Buy(StoreCurrencyCtr& row) {
        Popup().GetGameObject().SetActive(true);
        Popup().OpenBuyStorePopup(row.GetitemCurrencyInfo());
        Yes();
    }
    void Buy(StorePackageCtr& row) {
        Popup().GetGameObject().SetActive(true);
        // A package is handed over together with the reward list its row holds, where a currency
        // row passes its product alone.
        Popup().OpenBuyStorePopup(row.GetItemPackageInfo(), row.RewardList());
        Yes();
    }
    void Yes() {
        // The click goes through the button's path as a player's would. A failed ASSERT leaves
        // this helper but not the calling test.
        ASSERT_TRUE(Click("UI Root/BuyStorePopup/YesButton")) << LastClickFailure();
        Settle();
    }

    // Records the posts of these types, in order.
    void Record(std::initializer_list<EVENT_TYPE> types) {
        // The listeners belong to a component under "UI Root", so this works after Start. Events
        // posted earlier are missed.
        engine::Component& recorder =
            GetEngine().FindObject("UI Root")->AddChild("Recorder").Add<engine::Component>();
        for (EVENT_TYPE type : types)
            EventManager::Ins().AddListener(
                type, OnEvent(recorder, [this](EVENT_TYPE t, engine::Component*, const EventParams&) {
                    posts.push_back(t);
                }));
    }

    StoreHooks hooksBefore;
    std::vector<int> tracked;
    std::vector<int> adverts;
    std::vector<EVENT_TYPE> posts;
    // Declared before the server, whose clock reads it at each call: a test that assigns a new
    // time moves the server's clock without a restart.
    DateTime serverNow{2026, 1, 1, 9, 0, 0};
    LocalServerFixture server{[this](localserver::ServerOptions& o) {
        o.now = [this] { return serverNow; };
        o.savesDir = DataDir();
    }};
};

}  // namespace volix::test
