/*
 * Works out what a star or brand-point purchase costs and grants, without applying it. Each
 * planner checks the balance first, then finds the currency row, then writes the debit and the
 * grant into one script, so that both are saved together. A star plan also carries changed copies
 * of the player and the characters. A plan that buys nothing comes back with an empty script, and
 * its outcome, flag or problem text tells why.
 */
#include "store/StarStorePurchase.h"

#include <algorithm>
#include <cmath>

#include "core/MailRow.h"
#include "core/SqlScript.h"

namespace volix {

namespace {

// Each entry ties a target id to its column in the save and to the accessors of the same value in
// memory. The two must agree, or the saved count and the one in memory drift apart.
constexpr StarItemColumn kStarItemColumns[] = {
    {4110101, "carrier", &p_info::_carrier, &p_info::_carrier},
    {4110103, "gold", &p_info::_gold, &p_info::_gold},
    {4110201, "normal_ticket", &p_info::_normal_ticket, &p_info::_normal_ticket},
    {4110202, "premium_ticket", &p_info::_premium_ticket, &p_info::_premium_ticket},
    {4310101, "hint_item_count", &p_info::_hint_item_count, &p_info::_hint_item_count},
    {4310203, "point_add_item_count", &p_info::_point_add_item_count, &p_info::_point_add_item_count},
};

// The result points into the caller's rows and lives only as long as they do.
const r_currency* CurrencyOf(std::span<const r_currency> rows, int id) {
    const auto it =
        std::find_if(rows.begin(), rows.end(), [id](const r_currency& c) { return c._currency_id() == id; });
    return it != rows.end() ? &*it : nullptr;
}

// Nothing taken, nothing granted.
StarPurchasePlan Refuse(StarPurchasePlan plan, const p_info& player, std::string problem) {
    // Called after the debit is already in the plan, so the player's old values are put back and
    // the script is emptied.
    plan.outcome = StarPurchasePlan::Outcome::Refused;
    plan.player = player;
    plan.script.clear();
    plan.problem = std::move(problem);
    return plan;
}

}  // namespace

int StarPrice(float buyPrice) {
    // The default rounding mode sends halves to the even neighbour: 12.5 takes 12, 13.5 takes 14.
    return static_cast<int>(std::nearbyint(buyPrice));
}

const StarItemColumn* StarItemColumnOf(int targetId) {
    for (const StarItemColumn& item : kStarItemColumns)
        if (item.targetId == targetId) return &item;
    return nullptr;
}

StarPurchasePlan PlanStarPurchase(const r_item_currency& product, const p_info& player,
                                  std::vector<p_character_info> characters, const ShardGrantRefs& refs) {
    StarPurchasePlan plan;
    plan.player = player;
    plan.characters = std::move(characters);
    // The unrounded price is compared. A whole balance that covers 13.5 is at least 14, which is
    // what StarPrice takes, so rounding up does not overdraw it. A price of 12.5 needs 13 stars
    // although it takes 12.
    if (product._buy_price() > static_cast<float>(player._star())) {
        plan.outcome = StarPurchasePlan::Outcome::ShortOfStars;
        return plan;
    }
    const r_currency* currency = CurrencyOf(refs.currencies, product._currency_id());
    if (currency == nullptr) {
        // The outcome is still its default, Refused, and the debit has not been made yet.
        plan.problem = "no currency row for " + std::to_string(product._currency_id());
        return plan;
    }
    const int price = StarPrice(product._buy_price());
    plan.player._star(player._star() - price);
    plan.script = UpdateLine("p_info").Int("star", plan.player._star()).Line();
    const int target = currency->_target_currency_id();
    const int amount = currency->_amount();

    if (product._item_category() == kStarPieceCategory) {
        // The cap that counts is the product's own row, so the grant sees only that row.
        r_currency cap = *currency;
        // The copied row is keyed by the piece it grants, not by the product. The span below
        // points at this local copy, so pieceRefs must not outlive this block.
        cap._currency_id(target);
        ShardGrantRefs pieceRefs = refs;
        pieceRefs.currencies = std::span<const r_currency>(&cap, 1);
        const ShardGrantResult grant =
            GrantShards(target, currency->_currency_name(), amount, pieceRefs, plan.characters, plan.script);
        if (grant.kind == ShardGrantResult::Kind::Nothing)
            return Refuse(std::move(plan), player, grant.problem);
        plan.mailed = grant.Overflow();
        // Shows the full amount, including pieces that went to the mailbox.
        plan.reward = popup_reward(target, amount);
        plan.outcome = StarPurchasePlan::Outcome::Bought;
        return plan;
    }
    if (product._item_category() != kStarItemCategory)
        return Refuse(std::move(plan), player,
                      "category " + std::to_string(product._item_category()) + " is no star-store product");
    const StarItemColumn* column = StarItemColumnOf(target);
    if (column == nullptr)
        return Refuse(std::move(plan), player, "the star store cannot grant " + std::to_string(target));
    const int held = (player.*column->get)();
    // Reaching the cap exactly is allowed: with a cap of 10 and an amount of 2, holding 8 passes
    // and holding 9 is refused. There is no partial grant.
    if (held + amount > currency->_target_currency_max()) {
        // Refuse sets the outcome to Refused, so ItemFull has to be assigned after it.
        plan = Refuse(std::move(plan), player, "");
        plan.outcome = StarPurchasePlan::Outcome::ItemFull;
        return plan;
    }
    (plan.player.*column->set)(held + amount);
    plan.script += UpdateLine("p_info").Int(column->column, held + amount).Line();
    plan.reward = popup_reward(product._currency_id(), amount);
    plan.outcome = StarPurchasePlan::Outcome::Bought;
    return plan;
}

VpointPurchasePlan PlanVpointPurchase(const r_vpoint_shop& product, const p_info& player,
                                      std::span<const r_currency> currencies, const DateTime& now,
                                      const std::string& mailTitle) {
    VpointPurchasePlan plan;
    // Set before the checks, so that an early return reports the unchanged balance.
    plan.pointsAfter = player._v_point();
    if (player._v_point() < product._buy_price()) {
        plan.shortOfPoints = true;
        return plan;
    }
    const r_currency* currency = CurrencyOf(currencies, product._product_id());
    if (currency == nullptr) {
        plan.problem = "no currency row for " + std::to_string(product._product_id());
        return plan;
    }
    plan.pointsAfter = player._v_point() - product._buy_price();
    plan.script = UpdateLine("p_info").Int("v_point", plan.pointsAfter).Line();
    plan.script +=
        MailInsertLine({player._player_uid(), currency->_target_currency_id(), currency->_currency_name(),
                        currency->_amount(), now, MailExpiry(now), mailTitle});
    plan.script += kRaiseMailBadge;
    return plan;
}

int VpointPurchasesLeft(const r_vpoint_shop& product, std::span<const p_vpoint_shop> bought) {
    // The first row for the product decides: a limit of 5 with 2 bought leaves 3. Without a row
    // the whole limit is left.
    for (const p_vpoint_shop& row : bought)
        if (row._currency_id() == product._product_id()) return product._max_buyCount() - row._buy_count();
    return product._max_buyCount();
}

}  // namespace volix
