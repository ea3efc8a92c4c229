// Area "Gacha": character draws on the save. Draws take pieces into the save's characters (a
// character the save lacks arrives with level 0 and its pieces); currency prizes go into the
// record. A seeded generator (a server option) makes a run repeat; the server's own file
// counts each player's draws and keeps the coupon mails it redeemed.

#include <algorithm>
#include <random>

#include "Grants.h"
#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "SaveReplies.h"
#include "core/JsonRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefStoreRows.h"
#include "core/ReplyColumns.h"

namespace volix::localserver {

namespace {

constexpr int kNormalDraw = 1;

struct DrawTables {
    std::shared_ptr<const std::vector<r_gacha>> gachas;
    std::shared_ptr<const std::vector<r_gacha_detail>> details;
    std::shared_ptr<const std::vector<r_gacha_coupon>> coupons;
    std::shared_ptr<const std::vector<r_buff>> buffs;
    GrantRefs grants;
};

std::optional<DrawTables> ReadDrawTables(const ServerOptions& options) {
    const auto reference = ReferenceDocument(options);
    if (!reference) return std::nullopt;
    auto grants = GrantRefs::From(*reference);
    DrawTables t{ReferenceRows<r_gacha>(*reference, "r_gacha"),
                 ReferenceRows<r_gacha_detail>(*reference, "r_gacha_detail"),
                 ReferenceRows<r_gacha_coupon>(*reference, "r_gacha_coupon"),
                 ReferenceRows<r_buff>(*reference, "r_buff"), grants.value_or(GrantRefs{})};
    if (!t.gachas || !t.details || !t.coupons || !t.buffs || !grants) return std::nullopt;
    return t;
}

// The generator of one request: the seed, the player and how many draws the player made
// before, so a seeded run gives the same prizes whatever else the server answered between.
std::mt19937_64 Generator(const ServerOptions& options, int uid, long long draws) {
    if (!options.drawSeed) return std::mt19937_64(std::random_device{}());
    std::seed_seq seq{static_cast<std::uint32_t>(*options.drawSeed),
                      static_cast<std::uint32_t>(*options.drawSeed >> 32), static_cast<std::uint32_t>(uid),
                      static_cast<std::uint32_t>(draws)};
    return std::mt19937_64(seq);
}

// Grade 1 to 5 by the five weights; none when they are all 0.
std::optional<int> DrawGrade(std::mt19937_64& random, const std::array<double, 5>& weights) {
    double total = 0;
    for (double w : weights) total += std::max(0.0, w);
    if (total <= 0) return std::nullopt;
    double roll = std::uniform_real_distribution<double>(0, total)(random);
    for (int grade = 0; grade < 5; ++grade) {
        roll -= std::max(0.0, weights[grade]);
        if (roll < 0) return grade + 1;
    }
    return 5;
}

// One prize of a draw of `grade` among `pool` (product type grade + 2, or any when the grade
// has none), by the products' weights.
const r_gacha_detail* DrawProduct(std::mt19937_64& random, const std::vector<const r_gacha_detail*>& pool,
                                  int grade) {
    std::vector<const r_gacha_detail*> candidates;
    for (const auto* row : pool)
        if (row->_gacha_product_type() == grade + 2) candidates.push_back(row);
    if (candidates.empty()) candidates = pool;
    if (candidates.empty()) return nullptr;
    double total = 0;
    for (const auto* row : candidates) total += std::max(0.0f, row->_gacha_probability());
    if (total <= 0)
        return candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random)];
    double roll = std::uniform_real_distribution<double>(0, total)(random);
    for (const auto* row : candidates) {
        roll -= std::max(0.0f, row->_gacha_probability());
        if (roll < 0) return row;
    }
    return candidates.back();
}

// What a draw did: the prizes, whether pieces went over their cap and whether a character was
// new. The grant keeps the characters it changed.
struct DrawOutcome {
    nlohmann::json rewards = nlohmann::json::array();
    int ort = 0;
    int nrt = 0;
};

// Draws `count` prizes and grants them under the one grant rule: pieces over their cap and
// currency prizes the reply does not carry (`walletInReply` false) arrive as mails.
bool Draw(SaveGrant& grant, std::mt19937_64& random, const std::vector<const r_gacha_detail*>& pool,
          const std::array<double, 5>& weights, int count, bool walletInReply, DrawOutcome& out) {
    for (int i = 0; i < count; ++i) {
        const auto grade = DrawGrade(random, weights);
        const r_gacha_detail* prize = DrawProduct(random, pool, grade.value_or(1));
        if (!prize) return false;
        // From the least up to, not including, the most (the least alone when they meet).
        const int low = prize->_gacha_min_amount();
        const int high = std::max(low, prize->_gacha_max_amount() - 1);
        const int amount = std::uniform_int_distribution<int>(low, high)(random);
        const int id = prize->_product_id();
        const bool piece = ClassifyRewardId(id) == RewardIdKind::Piece;
        out.rewards.push_back({{"product_id", id},
                               {"product_name", prize->_product_name()},
                               {"amount", amount},
                               {"product_type", prize->_gacha_product_type()},
                               {"isPiece", piece ? 1 : 0}});
        const bool mailed = !piece && !walletInReply;
        const auto granted = mailed ? grant.Mail(id, amount, prize->_product_name())
                                    : grant.Give(id, amount, OverCap::Mail, prize->_product_name());
        if (!granted) return false;
        if (*granted == Granted::Unknown) return false;
    }
    out.ort = grant.PieceOverCap() ? 1 : 0;
    out.nrt = grant.MadeCharacter() ? 1 : 0;
    return true;
}

// The player's draws so far, counted up by `count`.
bool CountDraws(sqlite3* save, int uid, int count, long long& before) {
    return SaveScalar(save, "SELECT draws FROM state.draw_count WHERE player_uid = ?",
                      {static_cast<long long>(uid)}, before) &&
           SaveExec(save,
                    "INSERT INTO state.draw_count(player_uid, draws) VALUES(?, ?)"
                    " ON CONFLICT(player_uid) DO UPDATE SET draws = draws + ?2",
                    {uid, count});
}

nlohmann::json Code(const char* key, int value) {
    return nlohmann::json::array({nlohmann::json{{key, value}}});
}

// 1 drawn, 0 short of tickets and currency. A draw of the normal kind spends normal tickets
// first, the premium kind premium tickets; without enough it pays the row's cost. Every reply
// carries the whole state the client replaces.
PageReply RunGacha(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto gachaId = IdField(request, "gacha_id");
    if (!uid || !gachaId) return PageReply::Error(400, "a draw field is missing or bad");
    const auto tables = ReadDrawTables(request.options);
    if (!tables) return PageReply::Error(500, "the reference data cannot be read");
    const auto gacha = std::find_if(tables->gachas->begin(), tables->gachas->end(),
                                    [&](const r_gacha& row) { return row._gacha_id() == *gachaId; });
    if (gacha == tables->gachas->end() || gacha->_gacha_count() <= 0)
        return PageReply::Error(400, "no such draw");
    std::vector<const r_gacha_detail*> pool;
    for (const auto& row : *tables->details)
        if (row._gacha_type() == gacha->_gacha_type()) pool.push_back(&row);
    PageReply reply;
    return WriteStorePlayer(request, *uid, reply, [&](sqlite3* save, p_info& player) {
        const bool normal = gacha->_gacha_type() == kNormalDraw;
        const int ticket = normal ? 4110201 : 4110202;
        const int count = gacha->_gacha_count();
        int rt = 1;
        if (PlayerInfoAmount(player, ticket).value_or(0) >= count)
            AddToPlayerInfo(player, ticket, -count);
        else if (PlayerInfoAmount(player, gacha->_gacha_cost_id()).value_or(0) >= gacha->_gacha_cost_value())
            AddToPlayerInfo(player, gacha->_gacha_cost_id(), -gacha->_gacha_cost_value());
        else
            rt = 0;
        DrawOutcome outcome;
        if (rt == 1) {
            long long draws = 0;
            if (!CountDraws(save, *uid, count, draws)) return false;
            auto random = Generator(request.options, *uid, draws);
            const std::array<double, 5> weights = {gacha->_n_probability(), gacha->_r_probability(),
                                                   gacha->_sr_probability(), gacha->_ssr_probability(),
                                                   gacha->_ur_probability()};
            SaveGrant grant(save, player, tables->grants, request.now);
            if (!Draw(grant, random, pool, weights, count, true, outcome)) return false;
            if (!WriteSavePlayer(save, player, kDrawColumns)) return false;
        }
        auto characters =
            SaveRows<p_character_info>(save, "SELECT * FROM p_character_info ORDER BY character_uid");
        auto missions = SaveRows<p_event_mission>(save, "SELECT * FROM p_event_mission ORDER BY rowid");
        auto slots = ProductionSlots(save, *uid, *tables->buffs, request.now);
        if (!characters || !missions || !slots) return false;
        reply.body["GachaRewardList"] = std::move(outcome.rewards);
        reply.body["p_info"] = nlohmann::json::array({RowToJson(player)});
        reply.body["p_character_info"] = RowsToJson(std::span<const p_character_info>(*characters));
        reply.body["p_buff_item"] = std::move(*slots);
        reply.body["p_event_mission"] = RowsToJson(std::span<const p_event_mission>(*missions));
        reply.body["ORT"] = Code("ort", outcome.ort);
        reply.body["NRT"] = Code("nrt", outcome.nrt);
        reply.body["RT"] = ResultTable(rt);
        return true;
    });
}

// Spends `count` coupons of the save's open coupon mails of that coupon (not expired), oldest
// first, each mail only by what the draw takes from it: a mail spent whole is received, a mail
// spent in part keeps the rest. Then draws that many times at no cost. Too few coupons is
// refused and spends nothing.
PageReply RunCouponGacha(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto couponId = IdField(request, "coupon_id");
    const auto count = IdField(request, "coupon_count");
    if (!uid || !couponId || !count || *count > 100)
        return PageReply::Error(400, "a coupon field is missing or bad");
    const auto tables = ReadDrawTables(request.options);
    if (!tables) return PageReply::Error(500, "the reference data cannot be read");
    const auto coupon =
        std::find_if(tables->coupons->begin(), tables->coupons->end(),
                     [&](const r_gacha_coupon& row) { return row._ticket_id() == *couponId; });
    if (coupon == tables->coupons->end()) return PageReply::Error(400, "no such coupon");
    // Each product once, whichever draw kind lists it.
    std::vector<const r_gacha_detail*> pool;
    for (const auto& row : *tables->details)
        if (std::none_of(pool.begin(), pool.end(),
                         [&](const auto* held) { return held->_product_id() == row._product_id(); }))
            pool.push_back(&row);
    PageReply reply;
    bool tooFew = false;
    const PageReply written = WriteStoreSave(request, *uid, reply, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        // Mails an earlier server redeemed whole are listed in its own file.
        auto mails = SaveRows<p_mailbox_info>(
            save,
            "SELECT * FROM p_mailbox_info WHERE item_id = ? AND is_receive = 0 AND ? < expiration_date"
            " AND amount > 0 AND mail_uid NOT IN"
            " (SELECT mail_uid FROM state.coupon_redeemed WHERE player_uid = ?) ORDER BY mail_uid",
            {static_cast<long long>(*couponId), request.now.ToString(), static_cast<long long>(*uid)});
        if (!player || !mails) return false;
        int left = *count;
        for (const auto& mail : *mails) {
            if (left == 0) break;
            const int spent = std::min(left, mail._amount());
            left -= spent;
            const bool whole = spent == mail._amount();
            if (!SaveExec(save,
                          whole ? "UPDATE p_mailbox_info SET amount = 0, is_receive = 1 WHERE mail_uid = ?"
                                : "UPDATE p_mailbox_info SET amount = amount - ? WHERE mail_uid = ?",
                          whole ? std::initializer_list<long long>{mail._mail_uid()}
                                : std::initializer_list<long long>{spent, mail._mail_uid()}))
                return false;
        }
        if (left > 0) return !(tooFew = true);
        long long draws = 0;
        if (!CountDraws(save, *uid, *count, draws)) return false;
        auto random = Generator(request.options, *uid, draws);
        const std::array<double, 5> weights = {
            static_cast<double>(coupon->_n_probability()), static_cast<double>(coupon->_r_probability()),
            static_cast<double>(coupon->_sr_probability()), static_cast<double>(coupon->_ssr_probability()),
            static_cast<double>(coupon->_ur_probability())};
        DrawOutcome outcome;
        SaveGrant grant(save, *player, tables->grants, request.now);
        if (!Draw(grant, random, pool, weights, *count, false, outcome)) return false;
        nlohmann::json changed = nlohmann::json::array();
        for (int characterUid : grant.ChangedCharacters()) {
            auto row =
                SaveRow<p_character_info>(save, "SELECT * FROM p_character_info WHERE character_uid = ?",
                                          {static_cast<long long>(characterUid)});
            if (!row) return false;
            changed.push_back(RowToJson(*row));
        }
        reply.body["GachaRewardList"] = std::move(outcome.rewards);
        reply.body["p_character_info"] = std::move(changed);
        reply.body["ORT"] = Code("ort", outcome.ort);
        reply.body["NRT"] = Code("nrt", outcome.nrt);
        return true;
    });
    if (tooFew) return PageReply::Error(409, "the save holds too few coupons");
    return written;
}

}  // namespace

void RegisterGachaPages(PageRegistry& pages) {
    pages.Add("Gacha/RunGacha", RunGacha);
    pages.Add("Gacha/RunCouponGacha", RunCouponGacha);
}

}  // namespace volix::localserver
