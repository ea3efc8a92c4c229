/*
 * Checks the rules of a draw without any screen: how the pool is built, which row a dice value
 * takes, how amounts, coupon grades, payment and odds texts come out. The first tests use small
 * hand-made rows with exact answers. The statistics at the end work on the content tables: a model
 * computes the probability of each product and amount straight from the rows, seeded rolls are
 * counted, and a chi-square value compares the two. The same comparison is also fed faulty rolls,
 * to show that it would notice them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "core/JsonRows.h"
#include "draws/GachaRoll.h"

namespace volix {
namespace {

// The weight is relative to the rest of the pool, not a percentage, and the maximum amount is
// exclusive: 1 and 3 give 1 or 2.
r_gacha_detail Row(int id, int gachaType, int productType, float weight, int min, int max) {
    r_gacha_detail d;
    d._product_id(id);
    d._product_name("p" + std::to_string(id));
    d._gacha_type(static_cast<std::uint8_t>(gachaType));
    d._gacha_product_type(productType);
    d._gacha_probability(weight);
    d._gacha_min_amount(min);
    d._gacha_max_amount(max);
    return d;
}

// The five shares are whole percents for the grades 3 to 7, in that order.
r_gacha_coupon Coupon(int id, int n, int r, int sr, int ssr, int ur) {
    r_gacha_coupon c;
    c._ticket_id(id);
    c._n_probability(n);
    c._r_probability(r);
    c._sr_probability(sr);
    c._ssr_probability(ssr);
    c._ur_probability(ur);
    return c;
}

template <class Row>
std::vector<Row> ContentRows(const char* table) {
    std::ifstream in(std::string(VOLIX_SOURCE_DIR) + "/content/data/" + table + ".json");
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<Row> rows;
    for (const auto& j : doc) {
        auto row = RowFromJson<Row>(j);
        // A row that does not convert fails the test and names its table; the remaining rows are
        // still returned.
        EXPECT_TRUE(row) << table;
        if (row) rows.push_back(std::move(row).value());
    }
    return rows;
}

// For draw type 1, row 2 drops out although its product type 7 is the highest. Rows 3 and 5 of
// product type 5 come first, then 1 and 4 of type 3, each pair in table order.
TEST(GachaPool, HighestProductTypeFirstAndTableOrderWithinOneType) {
    const std::vector<r_gacha_detail> all = {Row(1, 1, 3, 1, 1, 2), Row(2, 2, 7, 1, 1, 2),
                                             Row(3, 1, 5, 1, 1, 2), Row(4, 1, 3, 1, 1, 2),
                                             Row(5, 1, 5, 1, 1, 2)};
    std::vector<int> ids;
    for (const auto& d : BuildGachaPool(all, 1)) ids.push_back(d._product_id());
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 1, 4}));
}

TEST(GachaRoll, ADiceOnARunningSumTakesTheRowEndingThereAndPastTheLastSumTheLastWeightedRow) {
    const std::vector<r_gacha_detail> pool = {Row(1, 1, 5, 30, 1, 2), Row(2, 1, 4, 70, 1, 2),
                                              Row(3, 1, 3, 0, 1, 2)};
    const GachaCandidates c = MakeGachaCandidates(pool);
    EXPECT_EQ(c.total, 100.0f);
    // The running sums are 30, 100 and 100. A dice of exactly 30 still belongs to row 0 and the
    // next float above it to row 1. At 100.5 no sum is reached, and the answer is row 1, because
    // row 2 has no weight and must not be drawn.
    const struct {
        float dice;
        int picked;
    } cases[] = {{0.0f, 0}, {30.0f, 0}, {std::nextafter(30.0f, 100.0f), 1}, {100.0f, 1}, {100.5f, 1}};
    for (const auto& k : cases) EXPECT_EQ(PickGachaCandidate(c, k.dice), k.picked) << k.dice;
    // Weights whose single-precision running sum stays below the double total.
    std::vector<r_gacha_detail> many;
    for (int i = 0; i < 10; ++i) many.push_back(Row(10 + i, 1, 3, 0.1f, 1, 2));
    const GachaCandidates fine = MakeGachaCandidates(many);
    // One float step past the last running sum matches no row, so this reaches the fallback, which
    // must give the last index, 9.
    EXPECT_EQ(PickGachaCandidate(fine, std::nextafter(fine.rows.back().ratio_point, 10.0f)), 9);
}

TEST(GachaRoll, AmountsLeaveOutTheMaximumAndCurrencyRowsGiveEmptyEntries) {
    engine::Random random(5);
    const GachaCandidates one = MakeGachaCandidates(std::vector{Row(1213001, 1, 5, 1, 1, 3)});
    std::set<int> seen;
    // With two possible amounts, 400 rolls are ample to see both, so a 3 would show that the
    // maximum had been let in.
    for (int i = 0; i < 400; ++i) seen.insert(RollGacha(one, random).amount);
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
    // An equal minimum and maximum is a fixed amount, not an empty range.
    const GachaCandidates fixed = MakeGachaCandidates(std::vector{Row(1213001, 1, 5, 1, 5, 5)});
    EXPECT_EQ(RollGacha(fixed, random).amount, 5);
    // Product type 1 gives a default entry, whatever its amount range says.
    const GachaCandidates gold = MakeGachaCandidates(std::vector{Row(4110103, 1, 1, 1, 100, 501)});
    EXPECT_EQ(RollGacha(gold, random), GachaRewardList{});
}

TEST(CouponGrade, EveryGradeOwnsItsShareOfOneToHundred) {
    // The running sums are 60, 90, 99 and 100, so 60 is the last roll of grade 3 and 61 the first
    // of grade 4. Only 100 gives grade 6, and grade 7 with its share of 0 is never reached.
    const r_gacha_coupon c = Coupon(4110214, 60, 30, 9, 1, 0);
    const struct {
        int roll, grade;
    } cases[] = {{1, 3}, {60, 3}, {61, 4}, {90, 4}, {91, 5}, {99, 5}, {100, 6}};
    for (const auto& k : cases) EXPECT_EQ(CouponGrade(c, k.roll), k.grade) << k.roll;
    // The shares add up to 50, so a roll of 51 belongs to no grade and gives 0.
    EXPECT_EQ(CouponGrade(Coupon(1, 50, 0, 0, 0, 0), 51), 0);
}

// Ten draws cost 10 tickets or 270 gems, never a mix: 9 tickets do not lower the price in gems. An
// uncovered payment still reports the full amount, 270.
TEST(GachaPayment, TicketsOnlyWhenTheyCoverTheWholePurchase) {
    r_gacha ten;
    ten._gacha_count(10);
    ten._gacha_cost_id(kGemCurrencyId);
    ten._gacha_cost_value(270);
    const struct {
        int tickets, gems;
        bool ticketsUsed;
        int amount;
        bool covered;
    } cases[] = {{10, 0, true, 10, true},
                 {9, 270, false, 270, true},
                 {9, 269, false, 270, false},
                 {0, 1000, false, 270, true}};
    for (const auto& k : cases) {
        p_info player;
        player._premium_ticket(k.tickets);
        player._gem(k.gems);
        const GachaPayment pay = PaymentOf(ten, player);
        EXPECT_EQ(pay.tickets, k.ticketsUsed) << k.tickets;
        EXPECT_EQ(pay.amount, k.amount) << k.tickets;
        EXPECT_EQ(pay.covered, k.covered) << k.tickets << " " << k.gems;
        // The payment is subtracted without a look at whether it is covered: the case with 269
        // gems ends at -1. Callers have to check covered first.
        TakePayment(pay, player);
        EXPECT_EQ(player._premium_ticket(), k.ticketsUsed ? k.tickets - 10 : k.tickets);
        EXPECT_EQ(player._gem(), k.ticketsUsed ? k.gems : k.gems - 270);
    }
}

// A second decimal appears only where it is needed: 2.5 stays at one, while 10/3 becomes 3.33. The
// half in 0.125 is rounded up to 0.13.
TEST(GachaOdds, PercentTextsKeepOneOrTwoDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{60, "60.0%"},    {5, "5.0%"},         {2.5, "2.5%"},
                 {0.125, "0.13%"}, {10.0 / 3, "3.33%"}, {0, "0.0%"}};
    for (const auto& k : cases) EXPECT_EQ(PercentText(k.value), k.text) << k.value;
    // The share of a grade is split evenly over its rows: 30 over 4 rows is 7.5 for each.
    EXPECT_EQ(ShareText(30, 4), "7.5%");
    EXPECT_EQ(ShareText(10, 3), "3.33%");
    EXPECT_EQ(ShareText(0, 3), "0.0%");
}

// What the odds panel shows for every row is the share the roll gives it.
TEST(GachaOdds, EachShownShareIsTheRowsTrueShareOfItsPool) {
    const auto details = ContentRows<r_gacha_detail>("r_gacha_detail");
    const auto gachas = ContentRows<r_gacha>("r_gacha");
    for (int type : {1, 2}) {
        const auto pool = BuildGachaPool(details, type);
        // The grade shares are taken from the single-draw row of the type.
        const auto row = std::find_if(gachas.begin(), gachas.end(), [type](const r_gacha& g) {
            return g._gacha_type() == type && g._gacha_count() == 1;
        });
        ASSERT_NE(row, gachas.end());
        const float shares[] = {row->_n_probability(), row->_r_probability(), row->_sr_probability(),
                                row->_ssr_probability(), row->_ur_probability()};
        const GachaCandidates c = MakeGachaCandidates(pool);
        for (const auto& d : pool) {
            // The product type less 3 is the index into the shares, so a lower type would read
            // before the array.
            ASSERT_GE(d._gacha_product_type(), 3);
            const int count =
                static_cast<int>(std::count_if(pool.begin(), pool.end(), [&](const r_gacha_detail& o) {
                    return o._gacha_product_type() == d._gacha_product_type();
                }));
            // Two routes to one number: the grade's share divided by its rows, and the row's own
            // weight over the pool's total. They agree only while the rows of a grade carry equal
            // weights that add up to the grade's share.
            EXPECT_EQ(ShareText(shares[d._gacha_product_type() - 3], count),
                      PercentText(100.0 * d._gacha_probability() / c.total))
                << d._product_id();
        }
    }
}

// --- Statistics: 200,000 seeded rolls against the rule's own probabilities. ---

using Category = std::pair<int, int>;  // product, amount

// The chi-square quantile at 1 - 1e-6 (Wilson and Hilferty).
double Critical(int degrees) {
    const double k = degrees;
    const double z = 4.753424;
    // With 10 degrees t is about 1.686 and the limit about 48, while a correct roll gives a value
    // near 10 on average. A false alarm is thus about one in a million.
    const double t = 1 - 2 / (9 * k) + z * std::sqrt(2 / (9 * k));
    return k * t * t * t;
}

double ChiSquare(const std::map<Category, int>& observed, const std::map<Category, double>& expected, int n,
                 int& degrees) {
    double chi = 0;
    for (const auto& [key, p] : expected) {
        // This is a divisor, so every expected category needs a probability above 0.
        const double e = p * n;
        const auto o = observed.find(key);
        // A category that never came counts as 0 seen and adds its whole expected count to the
        // sum.
        const double seen = o == observed.end() ? 0 : o->second;
        chi += (seen - e) * (seen - e) / e;
    }
    for (const auto& [key, count] : observed)
        if (!expected.count(key)) chi += 1e9;  // a result the rule cannot give
    // One less than the categories, because the number of rolls is fixed and the last count
    // follows from the others.
    degrees = static_cast<int>(expected.size()) - 1;
    return chi;
}

constexpr int kRolls = 200000;

// Works from the plain rows and not from the candidates under test, so a mistake in their running
// sums cannot hide in the model.
std::map<Category, double> PoolModel(const std::vector<r_gacha_detail>& pool) {
    double total = 0;
    for (const auto& d : pool) total += d._gacha_probability();
    std::map<Category, double> model;
    for (const auto& d : pool) {
        // Amounts 1 to 3 have a span of 2, so 1 and 2 each get half of the row's probability. An
        // equal minimum and maximum would give 0, which is raised to 1 for the single fixed
        // amount.
        const int span = std::max(d._gacha_max_amount() - d._gacha_min_amount(), 1);
        for (int a = d._gacha_min_amount(); a < d._gacha_min_amount() + span; ++a)
            model[{d._product_id(), a}] += d._gacha_probability() / total / span;
    }
    return model;
}

// A coupon draws from the rows of every pool. The grade is chosen by its share and then each row
// of the grade is equally likely, so the weights play no part.
std::map<Category, double> CouponModel(const r_gacha_coupon& c, const std::vector<r_gacha_detail>& all) {
    const int shares[] = {c._n_probability(), c._r_probability(), c._sr_probability(), c._ssr_probability(),
                          c._ur_probability()};
    std::map<Category, double> model;
    for (int grade = 3; grade <= 7; ++grade) {
        std::vector<const r_gacha_detail*> rows;
        for (const auto& d : all)
            if (d._gacha_product_type() == grade) rows.push_back(&d);
        for (const auto* d : rows) {
            const int span = std::max(d->_gacha_max_amount() - d->_gacha_min_amount(), 1);
            for (int a = d->_gacha_min_amount(); a < d->_gacha_min_amount() + span; ++a)
                if (shares[grade - 3] > 0)
                    model[{d->_product_id(), a}] += shares[grade - 3] / 100.0 / rows.size() / span;
        }
    }
    return model;
}

double Statistic(const std::function<std::optional<GachaRewardList>(engine::Random&)>& roll,
                 const std::map<Category, double>& model, int& degrees) {
    // A fresh generator with a fixed seed on each call makes the result independent of other tests
    // and of their order.
    engine::Random random(20261227);
    std::map<Category, int> seen;
    for (int i = 0; i < kRolls; ++i)
        if (auto r = roll(random)) ++seen[{r->product_id, r->amount}];
    return ChiSquare(seen, model, kRolls, degrees);
}

TEST(GachaStatistics, PoolsRollProductsAndAmountsByTheirWeights) {
    const auto details = ContentRows<r_gacha_detail>("r_gacha_detail");
    for (int type : {1, 2}) {
        const auto pool = BuildGachaPool(details, type);
        const GachaCandidates c = MakeGachaCandidates(pool);
        int degrees = 0;
        const double chi =
            Statistic([&](engine::Random& r) { return RollGacha(c, r); }, PoolModel(pool), degrees);
        EXPECT_LT(chi, Critical(degrees)) << "pool " << type;

        // The same check catches a roll that never reaches the last row.
        GachaCandidates dropped = c;
        // The total and the last weighted index must shrink along with the rows, so that the dice
        // covers just the shortened pool. The other rows then come a little too often and the last
        // one not at all, while the model still describes the full pool.
        dropped.rows.pop_back();
        dropped.total = dropped.rows.back().ratio_point;
        dropped.lastWeighted = static_cast<int>(dropped.rows.size()) - 1;
        const double broken =
            Statistic([&](engine::Random& r) { return RollGacha(dropped, r); }, PoolModel(pool), degrees);
        EXPECT_GT(broken, Critical(degrees)) << "pool " << type;
    }
}

TEST(GachaStatistics, CouponsRollGradesFromOneToHundredThenAnEqualPick) {
    const auto details = ContentRows<r_gacha_detail>("r_gacha_detail");
    for (const r_gacha_coupon& coupon : ContentRows<r_gacha_coupon>("r_gacha_coupon")) {
        int degrees = 0;
        const auto model = CouponModel(coupon, details);
        const double chi =
            Statistic([&](engine::Random& r) { return RollCoupon(coupon, details, r); }, model, degrees);
        EXPECT_LT(chi, Critical(degrees)) << coupon._ticket_id();
    }
    // A roll of 1 to 99 starves the last grade: the 1 % top grade of 4110214 never comes.
    const r_gacha_coupon coupon = Coupon(4110214, 70, 25, 4, 1, 0);
    const auto faulty = [&](engine::Random& r) -> std::optional<GachaRewardList> {
        // The upper bound is exclusive, so this rolls 1 to 99. The running sums are 70, 95, 99 and
        // 100, and grade 6 would need the 100.
        const int grade = CouponGrade(coupon, r.Range(1, 100));
        std::vector<const r_gacha_detail*> rows;
        for (const auto& d : details)
            if (d._gacha_product_type() == grade) rows.push_back(&d);
        // Here the exclusive bound is what is wanted: the index runs from 0 to one below the size.
        const r_gacha_detail& d = *rows[static_cast<std::size_t>(r.Range(0, static_cast<int>(rows.size())))];
        return GachaRewardList{d._product_id(), "",
                               RollGachaAmount(d._gacha_min_amount(), d._gacha_max_amount(), r),
                               static_cast<GACHA_PRODUCT_TYPE>(grade), 1};
    };
    int degrees = 0;
    // The missing grade should have come in 1 % of 200,000 rolls. Its categories are all unseen,
    // so together they add their 2,000 expected rolls to the value.
    const double broken = Statistic(faulty, CouponModel(coupon, details), degrees);
    EXPECT_GT(broken, Critical(degrees));
}

}  // namespace
}  // namespace volix
