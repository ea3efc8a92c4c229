#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Random.h"

// The draws' rules without a screen: the pools, the weighted roll, the coupon roll, the price a
// draw takes and the odds texts.

namespace volix {

inline constexpr int kGemCurrencyId = 4110102;
inline constexpr int kGoldCostId = 4110103;

// The rows of one draw type (1 normal, 2 premium), highest product type first; rows of one type
// keep their table order.
std::vector<r_gacha_detail> BuildGachaPool(std::span<const r_gacha_detail> all, int gachaType);

// One candidate per pool row, its running sum of weights in single precision, and the total
// summed in double precision, then taken to single precision.
struct GachaCandidates {
    std::vector<TmpGachaReward> rows;
    float total = 0;
    // The last row whose weight is above 0; -1 when there is none.
    int lastWeighted = -1;
};
GachaCandidates MakeGachaCandidates(std::span<const r_gacha_detail> pool);

// The first candidate whose running sum reaches the dice. A dice past the last sum (the two
// precisions disagree) takes the last row of positive weight. -1 for an empty pool.
int PickGachaCandidate(const GachaCandidates& candidates, float dice);

// One result: the dice in [0, total], then the amount in [min, max) (equal bounds give that
// number). Currency and item rows give an empty entry.
GachaRewardList RollGacha(const GachaCandidates& candidates, engine::Random& random);

// Whole numbers in [min, max); min when the range is empty.
int RollGachaAmount(int minAmount, int maxAmount, engine::Random& random);

// The coupon grade (product type 3 to 7) that a roll of 1 to 100 falls in; 0 above the sum.
int CouponGrade(const r_gacha_coupon& coupon, int roll);
// One coupon result: a grade from 1 to 100, then an equal pick among every draw row of that
// grade (both pools, table order), then the amount. None when the grade has no rows.
std::optional<GachaRewardList> RollCoupon(const r_gacha_coupon& coupon, std::span<const r_gacha_detail> all,
                                          engine::Random& random);

// What a draw takes: whole tickets when they cover the purchase, else the row's currency.
struct GachaPayment {
    int costId = 0;        // the row's cost currency; 0 takes nothing
    bool tickets = false;  // paid in tickets of the draw's kind
    int amount = 0;        // tickets or currency taken
    bool covered = true;   // the player holds enough of it
};
GachaPayment PaymentOf(const r_gacha& row, const p_info& player);
// The player record with the payment taken.
void TakePayment(const GachaPayment& payment, p_info& player);

// "{0:0.0#}" and "%": one or two decimals, a half in the third going away from zero.
std::string PercentText(double value);
// A row's share of its grade's percentage: the percentage over the grade's rows.
std::string ShareText(float percentage, int count);

}  // namespace volix
