/*
 * Plans a draw without carrying it out: both planners work on copies of the player's data and
 * return the changed copy, the rewards, any problems and a script of update lines. PlanGachaDraw
 * settles payment first, then counts the mission, then rolls and grants; PlanCouponDraw finds the
 * coupon, rolls once per unit of the mail and marks the mail last. Rows in memory and lines in the
 * script are changed side by side, so an edit to one needs the same edit to the other. Randomness
 * comes only from the generator passed in.
 */
#include "draws/GachaDraw.h"

#include <algorithm>

#include "core/EventMissionCount.h"
#include "core/SqlScript.h"
#include "draws/GachaRoll.h"

namespace volix {

namespace {

// Advances the first row with the draw mission id and stops there. With a condition of 10, a count
// of 8 becomes 9 and only the amount is written; a count of 9 becomes 10, which also sets new_get.
// A row already at 10 is held at 10 by writing m instead of c.
void CountDraw(std::vector<p_mission_progress>& rows, const char* table, std::string& script) {
    for (p_mission_progress& row : rows) {
        if (row._mission_id() != kDrawMissionId) continue;
        const int c = row._current_amount() + 1;
        const int m = row._condition_amount();
        if (c < m) {
            script += UpdateLine(table).Int("current_amount", c).Where("mission_id", kDrawMissionId).Line();
            row._current_amount(c);
        } else {
            script += UpdateLine(table)
                          .Int("current_amount", m)
                          .Int("new_get", 1)
                          .Where("mission_id", kDrawMissionId)
                          .Line();
            row._current_amount(m);
            row._new_get(1);
        }
        return;
    }
}

// Writes the balance left after payment, not the price, so it must be given the player as
// TakePayment leaves it. The cost id picks the pair and the tickets flag picks ticket or currency
// within it; any other cost id yields an empty string.
std::string PaymentLine(const GachaPayment& pay, const p_info& after) {
    UpdateLine line("p_info");
    if (pay.costId == kGoldCostId) {
        if (pay.tickets)
            line.Int("normal_ticket", after._normal_ticket());
        else
            line.Int("gold", after._gold());
    } else if (pay.costId == kGemCurrencyId) {
        if (pay.tickets)
            line.Int("premium_ticket", after._premium_ticket());
        else
            line.Int("gem", after._gem());
    }
    return line.Empty() ? std::string() : line.Line();
}

}  // namespace

GachaDrawPlan PlanGachaDraw(const r_gacha& row, std::span<const r_gacha_detail> pool, GachaDrawState state,
                            const ShardGrantRefs& refs, const GachaDrawOptions& options,
                            engine::Random& random) {
    GachaDrawPlan plan;
    plan.state = std::move(state);
    const GachaPayment pay = PaymentOf(row, plan.state.player);
    // A shortage ends the plan before anything is charged, counted or scripted. With freeWhenShort
    // the draw goes on and the payment step below is skipped, leaving the balance untouched.
    if (!pay.covered && !options.freeWhenShort) {
        plan.rt = 0;
        return plan;
    }
    if (pay.covered) {
        TakePayment(pay, plan.state.player);
        plan.script += PaymentLine(pay, plan.state.player);
    }
    // Counts one per plan, not per roll: a row with a _gacha_count of 10 still adds 1 here and 1
    // to the event missions.
    CountDraw(plan.state.missions, "p_mission_progress", plan.script);
    plan.script +=
        CountEventMissions(plan.state.eventMissions, plan.state.eventMissionKinds, kDrawMissionId, 1);

    // One overflow among several grants is enough to set ort, and later grants do not clear it. A
    // problem is recorded without stopping the rest.
    const auto grant = [&](int pieceId, const std::string& name, int amount, bool capped) {
        const ShardGrantResult result =
            GrantShards(pieceId, name, amount, refs, plan.state.characters, plan.script, capped);
        if (result.Overflow()) plan.ort = 1;
        if (!result.problem.empty()) plan.problems.push_back(result.problem);
    };
    // The fixed result skips the pool and the generator, but payment and mission counting have
    // already happened. Its grant is uncapped, unlike those of rolled pieces.
    if (options.tutorialResult) {
        plan.rewards.push_back({0, "", 1, GACHA_PRODUCT_TYPE::CHARACTER_3GRADE, 0});
        grant(kTutorialCharacterId + 100000, "", kTutorialPieces, false);
        return plan;
    }
    // Built once, since each roll of the same draw uses the same candidates.
    const GachaCandidates candidates = MakeGachaCandidates(pool);
    for (int i = 0; i < row._gacha_count(); ++i) {
        GachaRewardList entry = RollGacha(candidates, random);
        plan.rewards.push_back(entry);
        // Other entries are only listed in the rewards; nothing is granted for them here.
        if (entry.isPiece == 1) grant(entry.product_id, entry.product_name, entry.amount, true);
    }
    return plan;
}

CouponDrawPlan PlanCouponDraw(const p_mailbox_info& mail, std::span<const r_gacha_coupon> coupons,
                              std::span<const r_gacha_detail> details,
                              std::vector<p_character_info> characters, const ShardGrantRefs& refs,
                              engine::Random& random) {
    CouponDrawPlan plan;
    plan.characters = std::move(characters);
    const auto coupon = std::find_if(coupons.begin(), coupons.end(), [&](const r_gacha_coupon& c) {
        return c._ticket_id() == mail._item_id();
    });
    // Returning here leaves the mail unmarked, because the line that sets is_receive comes at the
    // end.
    if (coupon == coupons.end()) {
        plan.problems.push_back("no coupon " + std::to_string(mail._item_id()));
        return plan;
    }
    for (int i = 0; i < mail._amount(); ++i) {
        std::optional<GachaRewardList> entry = RollCoupon(*coupon, details, random);
        if (!entry) {
            plan.problems.push_back("coupon " + std::to_string(mail._item_id()) +
                                    " rolled a grade without rows");
            continue;
        }
        const ShardGrantResult result = GrantShards(entry->product_id, entry->product_name, entry->amount,
                                                    refs, plan.characters, plan.script);
        if (result.Overflow()) plan.overflow = true;
        if (!result.problem.empty()) plan.problems.push_back(result.problem);
        // Moved only after GrantShards has read the id, name and amount, as the move may empty the
        // name.
        plan.rewards.push_back(std::move(*entry));
    }
    // A mail_uid of 0 gets no update line, so the script then holds just what the grants added.
    if (mail._mail_uid() != 0)
        plan.script += UpdateLine("p_mailbox_info")
                           .Int("is_receive", 1)
                           .Date("item_get_date", refs.now)
                           .Where("mail_uid", mail._mail_uid())
                           .Line();
    return plan;
}

}  // namespace volix
