/*
 * Works out what a finished stage earns and writes it as one growing SQL script plus the values
 * memory should take later. PlanStageFinish handles the stage row, gold, piece drop, gems and the
 * next stage, passing drops to GrantShards. PlanStageFinishEnd then extends the same plan with the
 * clear mission and a one-time grant, so it must be called second. The plan's gold and gem are
 * running totals, and their statements write absolute amounts, so a later one replaces an earlier
 * one.
 */
#include "server/StageFinish.h"

#include <algorithm>
#include <cmath>

#include "core/MailRow.h"
#include "core/SqlScript.h"
#include "core/StageOrder.h"
#include "server/ShardGrant.h"

namespace volix {

namespace {

template <class Row, class Pred>
const Row* FindRow(std::span<const Row> rows, Pred pred) {
    const auto it = std::find_if(rows.begin(), rows.end(), pred);
    return it == rows.end() ? nullptr : &*it;
}

// A mission whose reward was taken gives null, the same as a missing one, so callers need just one
// test before counting.
const p_mission_progress* OpenMission(std::span<const p_mission_progress> missions, int id) {
    const p_mission_progress* row =
        FindRow(missions, [id](const p_mission_progress& m) { return m._mission_id() == id; });
    return row && row->_isRewarded() == 0 ? row : nullptr;
}

// The stored amount stops at the mission's condition. At 8 of 10, adding 5 writes 10, not 13. The
// row passed in is not changed.
std::string MissionLine(const p_mission_progress& row, int add) {
    const int amount = std::min(row._current_amount() + add, row._condition_amount());
    return UpdateLine("p_mission_progress")
        .Int("current_amount", amount)
        .Where("mission_id", row._mission_id())
        .Line();
}

const r_need_piece* NeedPiece(std::span<const r_need_piece> rows, int grade, int level) {
    return FindRow(rows, [&](const r_need_piece& r) {
        return r._character_grade() == grade && r._character_level() == level;
    });
}

// The pieces of one drop: min to max, both included; a min above max gives min.
int DrawPieceCount(const r_stage_info& ref, engine::Random& random) {
    const int low = ref._reward2_min_count();
    const int high = ref._reward2_max_count();
    if (low >= high) return low;
    // The upper end is raised by one because the integer range leaves it out: a minimum of 2 and a
    // maximum of 4 call Range(2, 5), which gives 2, 3 or 4.
    return random.Range(low, high + 1);
}

}  // namespace

int RoundHalfEven(float value) {
    const double floor = std::floor(static_cast<double>(value));
    const double fraction = static_cast<double>(value) - floor;
    double rounded = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1;
    return static_cast<int>(rounded);
}

// Needs both the player's row and the reference row for the stage. Without either it returns a
// plan with a problem text and an empty script. The random draws happen here, so calling it twice
// with the same data can give different drops.
StageFinishPlan PlanStageFinish(const StageFinishArgs& args, const StageFinishData& data,
                                engine::Random& random) {
    StageFinishPlan plan;
    const int id = args.aStageID;
    const int s = args.aUserGetStar;
    const float t = args.aClearTime;
    const p_stage_info* found =
        FindRow(data.stages, [id](const p_stage_info& row) { return row._stage_id() == id; });
    const r_stage_info* ref =
        FindRow(data.refStages, [id](const r_stage_info& row) { return row._stage_id() == id; });
    if (!found || !ref) {
        plan.problem = found ? "the stage has no reference row" : "the player has no row for the stage";
        return plan;
    }
    const p_info& player = data.player;
    plan.stageRow = *found;
    plan.foundClearTime = found->_clear_time();
    plan.gold = player._gold();
    plan.gem = player._gem();

    // Stage row: the best values, and the flags of every star reached.
    UpdateLine stage("p_stage_info");
    // Time, stars and score are judged separately, and in each the larger value wins. A stored 0
    // counts as unset and takes the new value. With 2 stars and 500 points stored, a clear with 1
    // star and 800 points changes just the score.
    if (found->_clear_time() == 0 || found->_clear_time() < t) {
        stage.Real("clear_time", t);
        plan.stageRow._clear_time(t);
    }
    if (found->_get_star() == 0 || found->_get_star() < s) {
        stage.Int("get_star", s);
        plan.stageRow._get_star(s);
    }
    if (found->_score() == 0 || found->_score() < args.aClearScore) {
        stage.Int("score", args.aClearScore);
        plan.stageRow._score(args.aClearScore);
    }
    if (s >= 1) stage.Int("star1_rewarded", 1);
    if (s >= 2) stage.Int("star2_rewarded", 1);
    if (s >= 3) stage.Int("star3_rewarded", 1);
    // A clear that beats nothing and has no stars sets no column, so no statement is added.
    if (!stage.Empty()) plan.script += stage.Where("stage_id", id).Line();

    // Star gold: each star reached whose gold was never paid, also on a later, better clear.
    const int flags[] = {found->_star1_rewarded(), found->_star2_rewarded(), found->_star3_rewarded()};
    // Read from the row as it was before this clear. Taking the flags from plan.stageRow after
    // they are raised below would make the gold look already paid.
    const int amounts[] = {ref->_reward1_star1_amount(), ref->_reward1_star2_amount(),
                           ref->_reward1_star3_amount()};
    int g = 0;
    // With flags 1, 0, 0, amounts 100, 200, 300 and three stars, g becomes 500. The limit of 3
    // keeps the index inside both arrays.
    for (int star = 1; star <= std::min(s, 3); ++star)
        if (flags[star - 1] != 1) g += amounts[star - 1];
    if (s >= 1) plan.stageRow._star1_rewarded(1);
    if (s >= 2) plan.stageRow._star2_rewarded(1);
    if (s >= 3) plan.stageRow._star3_rewarded(1);

    // The bonus is a flat amount added to the star gold, so a replay with no unpaid stars can
    // still earn gold.
    const int b = RoundHalfEven(data.goldBonus);
    const int G = g + b;
    plan.gold += G;
    plan.script += UpdateLine("p_info").Int("gold", plan.gold).Line();
    if (G >= 1)
        if (const p_mission_progress* row = OpenMission(data.missions, kMissionClearGold))
            plan.script += MissionLine(*row, G);

    // Piece drop.
    int pieceId = 0;
    int n = 0;
    // The bonus chance raises an existing chance but cannot open a drop on a stage whose own
    // chance is 0. A stage chance of 10 with a bonus of 5 drops on a draw up to 15.
    if (ref->_reward2_prob() > 0) {
        const float p = data.pieceProb + ref->_reward2_prob();
        if (random.Range(0.f, 100.f) <= p) {
            // A second, separate draw picks between the two pieces. Whatever is not the first
            // piece's share falls to the second.
            pieceId = random.Range(0.f, 100.f) <= ref->_reward2_piece1_prob() ? ref->_reward2_piece1_id()
                                                                              : ref->_reward2_piece2_id();
        }
    }
    // A piece id below 1 means no drop, so no count is drawn and n stays 0.
    if (pieceId >= 1) n = DrawPieceCount(*ref, random);
    if (n >= 1) {
        const r_currency* currency =
            FindRow(data.currencies, [pieceId](const r_currency& c) { return c._currency_id() == pieceId; });
        const ShardGrantRefs refs{
            player._player_uid(),    data.characterNorms, data.currencies, data.needShards, data.now,
            data.pieceOverflowTitle, MailExpiry(data.now)};
        // GrantShards changes the list it is given, so it gets a copy. Just the one altered or
        // added row is carried out through the plan.
        std::vector<p_character_info> characters(data.characters.begin(), data.characters.end());
        // The name is used only for the overflow mail, which GrantShards reaches only after
        // finding the same currency row. The empty fallback therefore never ends up in a mail.
        const ShardGrantResult grant = GrantShards(
            pieceId, currency ? currency->_currency_name() : std::string(), n, refs, characters, plan.script);
        using Kind = ShardGrantResult::Kind;
        // A mailed drop matches none of these branches: the character list needs no change, and
        // pieceId and n stay set so the reward still shows the pieces.
        if (grant.kind == Kind::Added) {
            const auto row =
                std::find_if(characters.begin(), characters.end(),
                             [pieceId](const p_character_info& c) { return c._piece_id() == pieceId; });
            plan.pieceCount = std::make_pair(pieceId, row->_piece_count());
        } else if (grant.kind == Kind::Created) {
            plan.newCharacter = characters.back();
        } else if (grant.kind == Kind::Nothing) {
            // The reference data lacks a row the drop needs: the drop is left out, not half done.
            pieceId = 0;
            n = 0;
        }
    }

    // Gem reward, at every clear.
    if (ref->_reward3_id() >= 1) {
        plan.gem += ref->_reward3_count();
        plan.script += UpdateLine("p_info").Int("gem", plan.gem).Line();
        if (const p_mission_progress* row = OpenMission(data.missions, kMissionStageGem))
            plan.script += MissionLine(*row, ref->_reward3_count());
    }

    plan.reward._reward1_id(kGoldCurrencyId);
    plan.reward._reward1_amount(G);
    plan.reward._reward2_id(n >= 1 ? pieceId : 0);
    plan.reward._reward2_amount(n);
    plan.reward._reward3_id(ref->_reward3_id());
    plan.reward._reward3_amount(ref->_reward3_count());
    plan.reward._gold_bonus(b);
    plan.reward._piece_bonus(0);

    if (const r_stage_info* next = NextStage(data.refStages, id)) {
        const int nextId = next->_stage_id();
        const bool held = FindRow(data.stages, [nextId](const p_stage_info& row) {
                              return row._stage_id() == nextId;
                          }) != nullptr;
        // A replay finds the next stage already in the list, so no second row is inserted for it.
        if (!held) {
            p_stage_info row;
            row._player_uid(player._player_uid());
            row._stage_id(nextId);
            row._stage_name(next->_stage_name());
            row._continent_id(next->_continent_id());
            row._country_id(next->_country_id());
            row._city_id(next->_city_id());
            plan.script += InsertLine("p_stage_info")
                               .Int("player_uid", row._player_uid())
                               .Int("stage_id", nextId)
                               .Text("stage_name", row._stage_name())
                               .Real("clear_time", 0)
                               .Int("get_star", 0)
                               .Int("score", 0)
                               .Int("star1_rewarded", 0)
                               .Int("star2_rewarded", 0)
                               .Int("star3_rewarded", 0)
                               .Int("continent_id", row._continent_id())
                               .Int("country_id", row._country_id())
                               .Int("city_id", row._city_id())
                               .Int("isClear", 0)
                               .Line();
            plan.nextStage = std::move(row);
        }
    }
    return plan;
}

// The reloaded missions replace data.missions for the clear count. Leaves a failed plan untouched.
void PlanStageFinishEnd(StageFinishPlan& plan, const StageFinishArgs& args, const StageFinishData& data,
                        std::span<const p_mission_progress> reloaded) {
    if (!plan.Ok()) return;
    if (const p_mission_progress* row = OpenMission(reloaded, kMissionStageClear)) {
        plan.script += MissionLine(*row, 1);
        plan.clearMissionAmount = std::min(row->_current_amount() + 1, row->_condition_amount());
    }
    // foundClearTime is the value from before this clear. The updated stageRow could not tell a
    // first clear from a replay.
    if (args.aStageID != kFirstGrantStageId || plan.foundClearTime != 0) return;
    const r_gacha* gacha =
        FindRow(data.gachas, [](const r_gacha& g) { return g._gacha_id() == kFirstGrantGachaId; });
    const r_need_piece* need = NeedPiece(data.needShards, 3, 1);
    // Both rows are needed before anything is added, so the grant is given whole or not at all.
    if (!gacha || !need) return;
    plan.gem += gacha->_gacha_cost_value();
    plan.gold += need->_currency_amount();
    plan.script += UpdateLine("p_info").Int("gem", plan.gem).Int("gold", plan.gold).Line();
}

}  // namespace volix
