/*
 * Tests the purchase rules as plain functions, with no database or scene: each call takes a
 * product, a player and reference rows, and returns the outcome, the changed copies and the SQL
 * script to save. The small builders at the top make rows with just the fields the rules read. The
 * star store tests cover rounding, caps and the mailbox fallback; the rest cover the point store
 * and the gold or gem item popup. A refused purchase is recognised by its empty script and
 * untouched balance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "store/ItemBuyPopupCtr.h"
#include "store/StarStorePurchase.h"

namespace volix {
namespace {

constexpr int kShard = 1213002;
constexpr int kPieceProduct = 4130103;
constexpr int kHintProduct = 4130201;
constexpr int kShuffleProduct = 4130299;

// The cap and the amount are per row, so a product and the piece it grants can disagree on the
// cap; the piece tests depend on that.
r_currency Currency(int id, int target, int max, int amount, const char* name = "x") {
    r_currency c;
    c._currency_id(id);
    c._currency_name(name);
    c._target_currency_id(target);
    c._target_currency_max(max);
    c._amount(amount);
    return c;
}

// Carries a bonus rate of 0.5 so that applying it would show: the tests expect the plain amounts
// of 3 and 5 as reward.
r_item_currency Product(int id, int category, float price) {
    r_item_currency row;
    row._store_id(kStarStoreId);
    row._currency_id(id);
    row._currency_name("product");
    row._item_category(category);
    row._buy_price(price);
    row._bonus_rate(0.5f);
    return row;
}

struct Refs {
    Refs() {
        r_character_norm norm;
        // The character id is the piece id less 100000, here 1113002.
        norm._character_id(kShard - 100000);
        norm._piece_id(kShard);
        norm._character_grade(3);
        norms = {norm};
        // The piece's own row has a cap of 999; the product's row caps at 100.
        currencies = {Currency(kShard, kShard, 999, 1),
                      Currency(kPieceProduct, kShard, 100, 5, "벨라 조각 5개"),
                      Currency(kHintProduct, 4310101, 99, 3), Currency(kShuffleProduct, 4310102, 99, 3)};
        r_need_piece need;
        need._character_grade(3);
        need._character_level(1);
        need._need_piece(30);
        needs = {need};
    }
    // The leading 7 equals the uid that Player() sets, so the grant and the player belong
    // together.
    ShardGrantRefs Get() const {
        return {7,
                norms,
                currencies,
                needs,
                DateTime{2026, 12, 27, 9, 0, 0},
                "조각 보유량 초과",
                DateTime{2027, 12, 27, 9, 0, 0}};
    }
    std::vector<r_character_norm> norms;
    std::vector<r_currency> currencies;
    std::vector<r_need_piece> needs;
};

p_info Player(int star, int hints = 0) {
    p_info p;
    p._player_uid(7);
    p._star(star);
    p._hint_item_count(hints);
    return p;
}

p_character_info Held(int count) {
    p_character_info c;
    c._character_uid(11);
    c._piece_id(kShard);
    c._piece_count(count);
    return c;
}

using Outcome = StarPurchasePlan::Outcome;

TEST(StarStorePurchase, PricesAreCheckedAsFloatsAndTakenRoundedHalfToEven) {
    const Refs refs;
    // The price is compared unrounded but charged rounded. At 12.5, 12 stars fall short even
    // though the charge would be 12, and 13 stars leave 1 because the half goes to the even 12. At
    // 13.5 the even neighbour is 14, so 14 stars leave 0.
    const struct {
        float price;
        int stars;
        Outcome outcome;
        int left;
    } cases[] = {
        {20, 20, Outcome::Bought, 0},           {20, 19, Outcome::ShortOfStars, 19},
        {12.5f, 12, Outcome::ShortOfStars, 12}, {12.5f, 13, Outcome::Bought, 1},
        {13.5f, 13, Outcome::ShortOfStars, 13}, {13.5f, 14, Outcome::Bought, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " with " << c.stars);
        const StarPurchasePlan plan =
            PlanStarPurchase(Product(kHintProduct, 4, c.price), Player(c.stars), {}, refs.Get());
        EXPECT_EQ(plan.outcome, c.outcome);
        EXPECT_EQ(plan.player._star(), c.left);
        if (c.outcome == Outcome::Bought)
            EXPECT_EQ(plan.script, "UPDATE p_info SET star = " + std::to_string(c.left) +
                                       ";\nUPDATE p_info SET hint_item_count = 3;\n");
        else
            EXPECT_TRUE(plan.script.empty());
    }
}

TEST(StarStorePurchase, ItemsOverTheirCapOrOutsideTheSixColumnsTakeNoStars) {
    const Refs refs;
    // 97 + 3 = 100 passes the cap of 99, so nothing is granted in part and the stars stay at 50.
    const StarPurchasePlan full =
        PlanStarPurchase(Product(kHintProduct, 4, 20), Player(50, 97), {}, refs.Get());
    EXPECT_EQ(full.outcome, Outcome::ItemFull);
    EXPECT_TRUE(full.script.empty());
    EXPECT_EQ(full.player._star(), 50);
    EXPECT_EQ(full.player._hint_item_count(), 97);

    // 96 + 3 lands exactly on 99: the cap itself may be reached.
    const StarPurchasePlan atCap =
        PlanStarPurchase(Product(kHintProduct, 4, 20), Player(50, 96), {}, refs.Get());
    EXPECT_EQ(atCap.outcome, Outcome::Bought);
    EXPECT_EQ(atCap.player._hint_item_count(), 99);
    EXPECT_EQ(atCap.reward._reward_id(), kHintProduct);
    EXPECT_EQ(atCap.reward._reward_amount(), 3) << "the amount granted, no bonus";

    // This product has a currency row and the player can pay, yet its target 4310102 has no column
    // in the star store. The gold and gem popup does know that id, as the last test shows, so the
    // two lookups must stay separate.
    const StarPurchasePlan shuffle =
        PlanStarPurchase(Product(kShuffleProduct, 4, 20), Player(50), {}, refs.Get());
    EXPECT_EQ(shuffle.outcome, Outcome::Refused);
    EXPECT_TRUE(shuffle.script.empty());
    EXPECT_EQ(shuffle.player._star(), 50);

    // No currency row carries this id, so there is no target to grant.
    const StarPurchasePlan unknown = PlanStarPurchase(Product(4139999, 4, 20), Player(50), {}, refs.Get());
    EXPECT_EQ(unknown.outcome, Outcome::Refused);
    const StarPurchasePlan level = PlanStarPurchase(Product(kHintProduct, 5, 20), Player(50), {}, refs.Get());
    EXPECT_EQ(level.outcome, Outcome::Refused) << "a character level is the character screen's purchase";
}

TEST(StarStorePurchase, PiecesUseTheProductRowsCap) {
    const Refs refs;
    // 95 + 5 = 100 just fits the product's cap, so the held row grows and no mail is written.
    const StarPurchasePlan added =
        PlanStarPurchase(Product(kPieceProduct, 3, 110), Player(110), {Held(95)}, refs.Get());
    ASSERT_EQ(added.outcome, Outcome::Bought);
    EXPECT_FALSE(added.mailed);
    EXPECT_EQ(added.characters[0]._piece_count(), 100);
    EXPECT_EQ(added.script,
              "UPDATE p_info SET star = 0;\n"
              "UPDATE p_character_info SET piece_count = 100 WHERE piece_id = 1213002;\n");
    // For pieces the reward names the piece itself, whereas an item's reward above names the
    // product.
    EXPECT_EQ(added.reward._reward_id(), kShard);
    EXPECT_EQ(added.reward._reward_amount(), 5);

    // A mailed purchase still counts as bought; the held count stays at 96 and the script carries
    // the pieces as a mail.
    const StarPurchasePlan mailed =
        PlanStarPurchase(Product(kPieceProduct, 3, 110), Player(200), {Held(96)}, refs.Get());
    ASSERT_EQ(mailed.outcome, Outcome::Bought);
    EXPECT_TRUE(mailed.mailed) << "96 + 5 passes the product's cap of 100, not the piece's 999";
    EXPECT_EQ(mailed.characters[0]._piece_count(), 96);
    EXPECT_NE(mailed.script.find("INSERT INTO p_mailbox_info"), std::string::npos);
    EXPECT_NE(mailed.script.find("'벨라 조각 5개'"), std::string::npos);

    // With no held row the grant creates one at level 0, holding just the 5 pieces, and marks the
    // character as new.
    const StarPurchasePlan created =
        PlanStarPurchase(Product(kPieceProduct, 3, 110), Player(200), {}, refs.Get());
    ASSERT_EQ(created.outcome, Outcome::Bought);
    ASSERT_EQ(created.characters.size(), 1u);
    EXPECT_EQ(created.characters[0]._character_level(), 0);
    EXPECT_EQ(created.characters[0]._piece_count(), 5);
    EXPECT_NE(created.script.find("UPDATE p_newcheck SET character_new = 1;"), std::string::npos);
}

r_vpoint_shop VpointProduct(int price, int max) {
    r_vpoint_shop row;
    row._product_id(4140103);
    row._buy_price(price);
    row._max_buyCount(max);
    return row;
}

TEST(VpointStorePurchase, PointsBuyAMailWithTheStoreTitleAndRaiseTheBadge) {
    const std::vector<r_currency> currencies = {Currency(4140103, 1215001, 999, 10, "아틀라스 조각 10개")};
    p_info player = Player(0);
    player._v_point(100);
    const DateTime now{2026, 12, 27, 9, 0, 0};
    // The price equals the balance, which is enough. The title is passed with its SQL quotes
    // already on, and the script must not quote it again.
    const VpointPurchasePlan even =
        PlanVpointPurchase(VpointProduct(100, 3), player, currencies, now, "'V.POINT 상점 구매'");
    EXPECT_FALSE(even.shortOfPoints);
    EXPECT_EQ(even.pointsAfter, 0);
    // rfind() at position 0 is a prefix test. With the ends_with() check below it fixes the order
    // of the script: payment, mail, then badge.
    EXPECT_EQ(even.script.rfind("UPDATE p_info SET v_point = 0;\nINSERT INTO p_mailbox_info(", 0), 0u);
    EXPECT_NE(even.script.find("1215001, '아틀라스 조각 10개', 10"), std::string::npos);
    EXPECT_NE(even.script.find("'V.POINT 상점 구매'"), std::string::npos)
        << "the quoted title is one literal";
    EXPECT_EQ(even.script.find("''V.POINT"), std::string::npos);
    EXPECT_TRUE(even.script.ends_with("UPDATE p_newcheck SET mail_new = 1;\n"));

    // One point short: no script, and pointsAfter reports the unchanged balance.
    const VpointPurchasePlan short_ = PlanVpointPurchase(VpointProduct(101, 3), player, currencies, now, "t");
    EXPECT_TRUE(short_.shortOfPoints);
    EXPECT_TRUE(short_.script.empty());
    EXPECT_EQ(short_.pointsAfter, 100);
}

TEST(VpointStorePurchase, PurchasesLeftAreTheLimitLessThePlayersRow) {
    const r_vpoint_shop product = VpointProduct(100, 3);
    EXPECT_EQ(VpointPurchasesLeft(product, {}), 3);
    p_vpoint_shop bought;
    bought._currency_id(4140103);
    bought._buy_count(5);
    const std::vector<p_vpoint_shop> rows = {bought};
    // 3 - 5 gives -2, not 0. The result is not clamped, so a caller has to treat negative values
    // like zero.
    EXPECT_EQ(VpointPurchasesLeft(product, rows), -2);
}

TEST(ItemBuyScript, PaysInGoldOrGemsThenRaisesTheItemsColumn) {
    p_info player;
    player._gold(500);
    player._gem(40);
    player._time_add_item_count(2);
    player._beak3_item_count(1);
    const auto item = [](int id, int currency) {
        r_playitem row;
        row._item_id(id);
        row._buy_currency(currency);
        return row;
    };
    // The last argument is the total, not the price of one: 500 gold pays for three, and the
    // column goes from 2 to 5.
    EXPECT_EQ(ItemBuyScript(item(4310204, kItemBuyGold), player, 3, 500),
              "UPDATE p_info SET gold = 0;\nUPDATE p_info SET time_add_item_count = 5;\n");
    EXPECT_EQ(ItemBuyScript(item(4310104, kItemBuyGem), player, 1, 30),
              "UPDATE p_info SET gem = 10;\nUPDATE p_info SET beak3_item_count = 2;\n");
    // An item without a column gives an empty script, so no gold is taken for something that
    // cannot be granted.
    EXPECT_EQ(ItemBuyScript(item(4310301, kItemBuyGold), player, 1, 10), "") << "no count to raise";
    EXPECT_EQ(ItemBuyScript(item(4310101, 4110104), player, 1, 10), "")
        << "a price in stars is no price here";
    for (int id : {4310101, 4310102, 4310103, 4310104, 4310201, 4310202, 4310203, 4310204})
        EXPECT_NE(ReadyItemColumnOf(id), nullptr) << id;
}

}  // namespace
}  // namespace volix
