/*
 * Turns the draw tables into results: it filters one draw type's rows into a pool, lays their
 * weights end to end as running sums and finds the row that a random dice falls on. Coupons take
 * another path, first a grade by percentage, then an equal pick among that grade's rows. The
 * payment functions work as a pair, PaymentOf deciding what is due and TakePayment subtracting it.
 * Nothing is stored between calls; the random source belongs to the caller and is used in a fixed
 * order, the picks first and the amount last.
 */
#include "draws/GachaRoll.h"

#include <algorithm>
#include <cmath>

namespace volix {

std::vector<r_gacha_detail> BuildGachaPool(std::span<const r_gacha_detail> all, int gachaType) {
    std::vector<r_gacha_detail> pool;
    for (const r_gacha_detail& row : all)
        if (row._gacha_type() == gachaType) pool.push_back(row);
    std::stable_sort(pool.begin(), pool.end(), [](const r_gacha_detail& a, const r_gacha_detail& b) {
        return a._gacha_product_type() > b._gacha_product_type();
    });
    return pool;
}

GachaCandidates MakeGachaCandidates(std::span<const r_gacha_detail> pool) {
    GachaCandidates out;
    double total = 0;
    float running = 0;
    for (const r_gacha_detail& row : pool) {
        total += row._gacha_probability();
        running += row._gacha_probability();
        // Taken before the push, so size() is the index this row is about to get.
        if (row._gacha_probability() > 0) out.lastWeighted = static_cast<int>(out.rows.size());
        out.rows.push_back({row._product_id(), row._gacha_product_type(), running, row._gacha_min_amount(),
                            row._gacha_max_amount(), row._product_name()});
    }
    out.total = static_cast<float>(total);
    return out;
}

int PickGachaCandidate(const GachaCandidates& candidates, float dice) {
    // A row of weight 0 repeats the sum before it, so the earlier row matches first. Weights 50,
    // 0, 30 give sums 50, 50, 80: a dice of 50 takes row 0 and 50.5 takes row 2.
    for (std::size_t i = 0; i < candidates.rows.size(); ++i)
        if (candidates.rows[i].ratio_point >= dice) return static_cast<int>(i);
    if (candidates.lastWeighted >= 0) return candidates.lastWeighted;
    return candidates.rows.empty() ? -1 : static_cast<int>(candidates.rows.size()) - 1;
}

int RollGachaAmount(int minAmount, int maxAmount, engine::Random& random) {
    return random.Range(minAmount, maxAmount);
}

GachaRewardList RollGacha(const GachaCandidates& candidates, engine::Random& random) {
    const float dice = random.Range(0.0f, candidates.total);
    const int picked = PickGachaCandidate(candidates, dice);
    if (picked < 0) return {};
    const TmpGachaReward& row = candidates.rows[static_cast<std::size_t>(picked)];
    // Rolled before the type test, so a currency or item row makes the same two Range calls as a
    // character row.
    const int amount = RollGachaAmount(row.min_cnt, row.max_cnt, random);
    if (row.item_type < static_cast<int>(GACHA_PRODUCT_TYPE::CHARACTER_1GRADE) ||
        row.item_type > static_cast<int>(GACHA_PRODUCT_TYPE::CHARACTER_5GRADE))
        return {};
    return {row.product_id, row.product_name, amount, static_cast<GACHA_PRODUCT_TYPE>(row.item_type), 1};
}

int CouponGrade(const r_gacha_coupon& coupon, int roll) {
    const int shares[] = {coupon._n_probability(), coupon._r_probability(), coupon._sr_probability(),
                          coupon._ssr_probability(), coupon._ur_probability()};
    int sum = 0;
    // Shares of 50, 30, 15, 4 and 1 give the limits 50, 80, 95, 99 and 100; a roll of 51 passes
    // the first limit and stops at the second, which is CHARACTER_1GRADE + 1.
    for (int i = 0; i < 5; ++i) {
        sum += shares[i];
        if (roll <= sum) return static_cast<int>(GACHA_PRODUCT_TYPE::CHARACTER_1GRADE) + i;
    }
    return 0;
}

std::optional<GachaRewardList> RollCoupon(const r_gacha_coupon& coupon, std::span<const r_gacha_detail> all,
                                          engine::Random& random) {
    // 1 to 100: with 99 faces the last grade would lose a value and a 1 % top grade never come.
    const int grade = CouponGrade(coupon, random.Range(1, 101));
    std::vector<const r_gacha_detail*> rows;
    for (const r_gacha_detail& row : all)
        if (row._gacha_product_type() == grade) rows.push_back(&row);
    if (grade == 0 || rows.empty()) return std::nullopt;
    const r_gacha_detail& row =
        *rows[static_cast<std::size_t>(random.Range(0, static_cast<int>(rows.size())))];
    const int amount = RollGachaAmount(row._gacha_min_amount(), row._gacha_max_amount(), random);
    return GachaRewardList{row._product_id(), row._product_name(), amount,
                           static_cast<GACHA_PRODUCT_TYPE>(grade), 1};
}

GachaPayment PaymentOf(const r_gacha& row, const p_info& player) {
    GachaPayment pay;
    pay.costId = row._gacha_cost_id();
    int tickets = 0, balance = 0;
    if (pay.costId == kGoldCostId) {
        tickets = player._normal_ticket();
        balance = player._gold();
    } else if (pay.costId == kGemCurrencyId) {
        tickets = player._premium_ticket();
        balance = player._gem();
    } else {
        // An unknown cost currency takes nothing: amount stays 0 and covered stays true, so the
        // draw counts as paid.
        pay.costId = 0;
        return pay;
    }
    // Tickets pay for the whole purchase or not at all: 9 tickets toward a count of 10 are left
    // alone and the full currency price is due.
    pay.tickets = tickets >= row._gacha_count();
    pay.amount = pay.tickets ? row._gacha_count() : row._gacha_cost_value();
    pay.covered = pay.tickets || balance >= row._gacha_cost_value();
    return pay;
}

// Does not look at covered; the caller decides beforehand whether a short payment may go through.
void TakePayment(const GachaPayment& payment, p_info& player) {
    if (payment.costId == kGoldCostId) {
        if (payment.tickets)
            player._normal_ticket(player._normal_ticket() - payment.amount);
        else
            player._gold(player._gold() - payment.amount);
    } else if (payment.costId == kGemCurrencyId) {
        if (payment.tickets)
            player._premium_ticket(player._premium_ticket() - payment.amount);
        else
            player._gem(player._gem() - payment.amount);
    }
}

std::string PercentText(double value) {
    // Rounding once to whole hundredths keeps the digits consistent: 12.5 becomes 1250 and prints
    // "12.5%", 0.05 becomes 5 and prints "0.05%".
    const long long hundredths = std::llround(value * 100.0);
    const long long whole = std::llabs(hundredths) / 100;
    const long long rest = std::llabs(hundredths) % 100;
    // The sign is written apart because the whole part of a value such as -0.25 is 0 and would
    // lose it.
    std::string text = (hundredths < 0 ? "-" : "") + std::to_string(whole) + ".";
    text += std::to_string(rest / 10);
    if (rest % 10 != 0) text += std::to_string(rest % 10);
    return text + "%";
}

std::string ShareText(float percentage, int count) {
    if (count <= 0) return "0.0%";
    // 30 percent over 4 rows gives 7.5, printed "7.5%"; the two factors below cancel out.
    const float share = percentage / static_cast<float>(count);
    return PercentText(static_cast<double>(share) * 10000.0 * 0.0001);
}

}  // namespace volix
