/*
 * Checks the store's pure rules without a scene or a server: rounding and texts, tab order,
 * package visibility, advert countdowns, badges, and the SQL that credits a purchase. Small
 * builders fill reference rows and progress rows with the fields a rule reads, and the tests
 * compare the results with literal strings or ids. SQL is compared as text and not run, so
 * spacing, line ends and column order are part of what is checked. The credit test is the one with
 * state that carries over, because its calls share one mission list that the rule writes to.
 */
#include <gtest/gtest.h>

#include "core/Message.h"
#include "store/StoreRules.h"

namespace volix::store {
namespace {

// The name is fixed so that the confirm heads below can be compared as whole strings. A bonus of 0
// stands for a product without one.
r_item_currency Product(int store, int id, int buyCurrency, float price, float bonus = 0) {
    r_item_currency p;
    p._store_id(store);
    p._currency_id(id);
    p._currency_name("상품");
    p._buy_currency(buyCurrency);
    p._buy_price(price);
    p._bonus_rate(bonus);
    return p;
}

// A buy limit of 1 is set here and comes back as the last value of the p_package_shop insert in
// the mail test. A cooltime of 0 means the package has no waiting days to show.
r_package_item Package(int id, int buyCurrency, int price, int cooltime = 0) {
    r_package_item p;
    p._package_id(id);
    p._package_name("패키지");
    p._buy_currency(buyCurrency);
    p._buy_price(price);
    p._buy_cooltime(cooltime);
    p._max_buycount(1);
    return p;
}

// The amount texts and the bonus: ⌊r·a + 0.5⌋ in single precision on rows and grants, half to
// even in the confirm body (12.5 shows 12, grants 13).
TEST(StoreRules, AmountTextsAndBonusesFollowTheirRounding) {
    struct Case {
        int a;
        float r;
        int withBonus;
        long long body;
        const char* rate;
        const char* bonusText;
    };
    // The row {5000, 0.1f} traces as 5000 · 0.1 = 500, which gives 5,500 in the row text, 5500 as
    // the grant and 500 in the body. At rate 0 the texts still appear, as "+0%" and an unchanged
    // amount, so leaving them out is not up to these functions.
    const Case cases[] = {
        {1000, 0.15f, 1150, 150, "+15%", "[s]1,000[/s] ▶ 1,150개"},
        {100, 0.125f, 113, 12, "+12.5%", "[s]100[/s] ▶ 113개"},
        {5000, 0.1f, 5500, 500, "+10%", "[s]5,000[/s] ▶ 5,500개"},
        {3, 0.5f, 5, 2, "+50%", "[s]3[/s] ▶ 5개"},  // 1.5 + 0.5 floors to 2; the body's 1.5 rounds to 2
        {60, 0, 60, 0, "+0%", "[s]60[/s] ▶ 60개"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(WithBonus(c.a, c.r), c.withBonus);
        EXPECT_EQ(BodyBonus(c.a, c.r), c.body);
        EXPECT_EQ(RateText(c.r), c.rate);
        EXPECT_EQ(BonusText(c.a, c.r, "개"), c.bonusText);
    }
    EXPECT_EQ(NormalText(12000, "개"), "12,000개");
    EXPECT_EQ(FirstBuyText(500, "개"), "500+500개");
    // Money prices carry the won sign and digit grouping in both places. A gem price is grouped on
    // the row but written plainly in the popup, so the two functions can't be merged.
    EXPECT_EQ(RowPriceText(kPayMoney, 1200), "￦ 1,200");
    EXPECT_EQ(RowPriceText(kPayGem, 1200), "1,200");
    EXPECT_EQ(PopupPriceText(kPayGem, 1200), "1200");
    EXPECT_EQ(PopupPriceText(kPayMoney, 1200), "￦ 1,200");
}

// What the confirm popup writes and keeps: a gem product never bought doubles, whatever its bonus.
TEST(StoreRules, ConfirmBodiesAndRewardsByPurchaseHistory) {
    struct Case {
        r_item_currency product;
        int a;
        bool bought;
        const char* head;
        int reward;
    };
    // The first two cases differ in history alone. With 100 gems at 0.125, a known buyer reads +12
    // and gets 113, while a first buyer reads +100 and gets 200. The gold product was not bought
    // before either, yet it keeps its 10% and does not double. The gem advert grants 2 without any
    // bonus in its head, and the carrier advert stays at 1.
    const Case cases[] = {
        {Product(kGemStore, 4110115, kPayMoney, 3900, 0.125f), 100, true, "상품 (+12개)\n", 113},
        {Product(kGemStore, 4110115, kPayMoney, 3900, 0.125f), 100, false, "상품 (+100개)\n", 200},
        {Product(kGoldStore, 4110126, kPayGem, 55, 0.1f), 5000, false, "상품 (+500개)\n", 5500},
        {Product(kGoldStore, 4110124, kPayGem, 10), 1000, true, "상품\n", 1000},
        {Product(kGemStore, kGemAdvert, kPayAdvert, 0), 1, false, "상품\n", 2},
        {Product(kCarrierStore, kCarrierAdvert, kPayAdvert, 0), 1, false, "상품\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product._currency_id());
        EXPECT_EQ(ProductBodyHead(c.product, c.a, c.bought, "개"), c.head);
        EXPECT_EQ(PopupRewardAmount(c.product, c.a, c.bought), c.reward);
    }
}

TEST(StoreRules, PackageLimitLines) {
    p_info fresh;
    p_info raised;
    // The value 2 is what CarrierPackageScript writes on a sale, so this player counts as having
    // bought the carrier package.
    raised._max_carrier_from_store(2);
    const auto limit = [](const r_package_item& p, const p_info& player) {
        return PackageLimitText(p, player, "1회", "0회", "없음", "일");
    };
    EXPECT_EQ(limit(Package(kCarrierPackage, kPayGem, 300), fresh), "1회");
    EXPECT_EQ(limit(Package(kCarrierPackage, kPayGem, 300), raised), "0회");
    // A cooltime wins the line here: 7 is joined to the day unit as "7일". Without one, the first
    // package shows one purchase and package 4320501 shows no limit.
    EXPECT_EQ(limit(Package(4320502, kPayMoney, 2500, 7), fresh), "7일");
    EXPECT_EQ(limit(Package(kFirstPackage, kPayMoney, 1200), fresh), "1회");
    EXPECT_EQ(limit(Package(4320501, kPayMoney, 3900), fresh), "없음");
}

// Dearest first, equal prices in reference order; money products that credit nothing are not
// offered.
TEST(StoreRules, TabsOrderByPriceAndOfferOnlyCreditedMoneyProducts) {
    // 4110125 and 4110126 cost the same 28, so a sort that is not stable could swap them. 4110199
    // at 9900 would sit between 65000 and 1200 if it were offered, which makes its absence from
    // the gem result visible.
    const std::vector<r_item_currency> products = {
        Product(kGoldStore, 4110124, kPayGem, 10),    Product(kGoldStore, 4110125, kPayGem, 28),
        Product(kGoldStore, 4110126, kPayGem, 28),    Product(kGemStore, 4110114, kPayMoney, 1200),
        Product(kGemStore, 4110199, kPayMoney, 9900), Product(kGemStore, 4110131, kPayMoney, 65000),
    };
    std::vector<int> gold;
    for (const auto& p : TabProducts(products, kGoldStore)) gold.push_back(p._currency_id());
    EXPECT_EQ(gold, (std::vector<int>{4110125, 4110126, 4110124}));
    std::vector<int> gem;
    for (const auto& p : TabProducts(products, kGemStore)) gem.push_back(p._currency_id());
    EXPECT_EQ(gem, (std::vector<int>{4110131, 4110114}));
    EXPECT_EQ(CreditOf(4110115), Credit::Gem);
    EXPECT_EQ(CreditOf(4110131), Credit::Gem);
}

TEST(StoreRules, SoldOncePackagesDropOnceBought) {
    const std::vector<r_package_item> all = {
        Package(kCarrierPackage, kPayGem, 300), Package(4320501, kPayMoney, 3900),
        Package(4320502, kPayMoney, 2500), Package(kFirstPackage, kPayMoney, 1200)};
    // Runs the filter for one purchase state: the shop rows, the purchase log and the carrier
    // limit reached through the store. Returning ids keeps the order under test along with the
    // selection.
    const auto shown = [&](std::vector<p_package_shop> shop, std::vector<l_iap> log, int raised) {
        std::vector<int> ids;
        for (const auto& p : ShownPackages(all, shop, log, raised)) ids.push_back(p._package_id());
        return ids;
    };
    p_package_shop first;
    first._currency_id(kFirstPackage);
    l_iap firstLog;
    firstLog._package_id(kFirstPackage);
    p_package_shop carrier;
    carrier._currency_id(kCarrierPackage);
    // The input starts with the 300 package, while the result runs 3900, 2500, 1200, 300, so this
    // line checks the ordering too.
    EXPECT_EQ(shown({}, {}, 0), (std::vector<int>{4320501, 4320502, kFirstPackage, kCarrierPackage}));
    EXPECT_EQ(shown({first}, {}, 0), (std::vector<int>{4320501, 4320502, kCarrierPackage}));
    // Either record is enough to hide the first package: its shop row above, or its entry in the
    // purchase log here. The carrier package likewise goes by the raised limit or by its shop row.
    EXPECT_EQ(shown({}, {firstLog}, 0), (std::vector<int>{4320501, 4320502, kCarrierPackage}));
    EXPECT_EQ(shown({}, {}, 2), (std::vector<int>{4320501, 4320502, kFirstPackage}));
    EXPECT_EQ(shown({carrier}, {}, 0), (std::vector<int>{4320501, 4320502, kFirstPackage}));
}

// The advert countdown on the server's clock.
TEST(StoreRules, AdvertCountdowns) {
    // The flag chooses the form: false gives minutes and seconds, true adds hours in front.
    EXPECT_EQ(CountdownText(9, false), "00:09");
    EXPECT_EQ(CountdownText(600, false), "10:00");
    const DateTime evening{2026, 3, 1, 21, 30, 15};
    // A final argument of 0 gives the coming midnight, whatever minimum time is passed before it.
    // With 3, in the last check, the passed time itself is the answer.
    const DateTime midnight = NextAdvertTime(evening, DateTime::Min(), 0);
    EXPECT_EQ(midnight, (DateTime{2026, 3, 2, 0, 0, 0}));
    // From 21:30:15 to midnight is 8985 seconds. One less is 8984, which is 2 hours, 29 minutes
    // and 44 seconds.
    EXPECT_EQ(CountdownText(midnight.ToSeconds() - evening.ToSeconds() - 1, true), "02:29:44");
    const DateTime soon = evening.AddSeconds(10);
    EXPECT_EQ(NextAdvertTime(evening, soon, 3), soon);
}

TEST(StoreRules, BadgesLightOneCurrencyTabAndThePackageTab) {
    auto discounted = Product(kGemStore, 4110114, kPayMoney, 1200);
    discounted._discount_rate(0.2f);
    auto bonus = Product(kCarrierStore, 4110108, kPayGem, 20);
    bonus._event_bonus_amount(3);
    auto sale = Package(4320501, kPayMoney, 3900);
    sale._discount_rate(0.3f);
    // Both currency rows qualify on their own, the gem one by its discount and the carrier one by
    // its event bonus. With both present just the gem tab lights, and the second call shows that
    // the carrier tab does light once the gem row is gone.
    const StoreBadges both = StoreEventBadges({discounted, bonus}, {sale});
    EXPECT_TRUE(both.gem);
    EXPECT_FALSE(both.carrier);
    EXPECT_FALSE(both.gold);
    EXPECT_TRUE(both.package);
    const StoreBadges carrierOnly = StoreEventBadges({bonus}, {Package(4320502, kPayMoney, 2500)});
    EXPECT_TRUE(carrierOnly.carrier);
    EXPECT_FALSE(carrierOnly.package);
}

p_mission_progress Mission(int id, int current, int target, int rewarded = 0) {
    p_mission_progress m;
    m._mission_id(id);
    m._current_amount(current);
    m._condition_amount(target);
    m._isRewarded(rewarded);
    return m;
}

// The credit: the wallet line and the purchase mission capped at its target; a rewarded mission
// and the carrier total are left alone.
TEST(StoreRules, CreditScriptsCapTheirMission) {
    p_info player;
    player._gold(100);
    player._gem(500);
    player._carrier(3);
    // The gold mission has 1000 left and the purchase adds 5500, so 14500 is cut to 10000. The gem
    // mission is already rewarded and must produce no UPDATE line.
    std::vector<p_mission_progress> missions = {Mission(kGoldMission, 9000, 10000),
                                                Mission(kGemMission, 0, 100, 1)};
    EXPECT_EQ(CreditScript(4110124, 5500, player, missions),
              "UPDATE p_info SET gold = 5600;\nUPDATE p_mission_progress SET current_amount = 10000 WHERE "
              "mission_id = 6401012;\n");
    // The script call also changes the list it was given, so memory and save agree without a
    // reload.
    EXPECT_EQ(missions[0]._current_amount(), 10000);
    EXPECT_EQ(CreditScript(4110114, 120, player, missions), "UPDATE p_info SET gem = 620;\n");
    EXPECT_EQ(missions[1]._current_amount(), 0);
    EXPECT_EQ(CreditScript(4110112, 30, player, missions), "UPDATE p_info SET carrier = 33;\n");
    EXPECT_EQ(CreditScript(4110113, 1, player, missions), "");
    // 500 - 300 = 200: the gem credit of 120 above left the player object untouched, so writing
    // the new balance back is the caller's job.
    EXPECT_EQ(GemPriceLine(player, 300), "UPDATE p_info SET gem = 200;\n");
    // Gems and carriers change in one statement, 500 - 300 and 3 + 2, and a second statement
    // raises the limit to 2.
    EXPECT_EQ(CarrierPackageScript(player, 300),
              "UPDATE p_info SET gem = 200, carrier = 5;\nUPDATE p_info SET max_carrier_from_store = 2;");
}

TEST(StoreRules, MoneyPackageMailsExpireTogetherAYearOn) {
    // Two of the item slots are filled, and the script has two mail inserts, one for each.
    r_package_item package = Package(4320502, kPayMoney, 2500);
    package._item1_id(4110103);
    package._item1_value(20000);
    package._item2_id(4310204);
    package._item2_value(2);
    // Item 4310204 gets no reference row on purpose: its mail is still written, with an empty
    // name.
    r_currency gold;
    gold._currency_id(4110103);
    gold._currency_name("골드");
    // The title carries its SQL quotes before it goes through MailTitle, and the script shows them
    // once. Both mails share one timestamp, 2026-01-02 03:04:05, and expire on the same day and
    // time in 2027.
    const std::string script = MoneyPackageScript(
        package, 7, {gold}, std::string(Message::MailTitle("'패키지 상점 구매'")), {2026, 1, 2, 3, 4, 5});
    EXPECT_EQ(
        script,
        "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount, "
        "send_date, item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, 0, 0, "
        "4110103, '골드', 20000, '2026-01-02 03:04:05', '2026-01-02 03:04:05', '2027-01-02 03:04:05', 0, "
        "'패키지 상점 구매', 1);\n"
        "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount, "
        "send_date, item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, 0, 0, "
        "4310204, '', 2, '2026-01-02 03:04:05', '2026-01-02 03:04:05', '2027-01-02 03:04:05', 0, "
        "'패키지 상점 구매', 1);\n"
        "INSERT INTO p_package_shop(player_uid, currency_id, buy_count, max_buyCount) VALUES(7, 4320502, 1, "
        "1);\n");
}

}  // namespace
}  // namespace volix::store
