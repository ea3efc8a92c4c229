/*
 * Runs store writes against a player's save with the server's file attached, and builds the
 * production slots that replies show. WriteStorePlayer goes through WriteStoreSave, which makes
 * the state tables before the page's change runs, so the change can query them at once.
 * Productions picks the unlocked buffs and reads their start times from state.production_slot;
 * ProductionSlots turns that list into rows through ProductionSlot. These reads need the server's
 * file attached as "state". A failure travels up as false or none, and the caller then drops the
 * reply it was building.
 */
#include "SaveReplies.h"

#include <cstdint>
#include <map>

#include "SavePages.h"

namespace volix::localserver {

// Stops at the first statement that fails. The keys on (player_uid, currency_id) are what the
// store pages' ON CONFLICT clauses rely on; package_sale has no key because it takes one row per
// sale.
bool EnsureStoreTables(sqlite3* save) {
    return SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.star_shop(player_uid INTEGER, currency_id INTEGER,"
                    " buy_count INTEGER, PRIMARY KEY(player_uid, currency_id))") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.item_shop(player_uid INTEGER, currency_id INTEGER,"
                    " buy_count INTEGER, PRIMARY KEY(player_uid, currency_id))") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.package_sale(player_uid INTEGER, package_id INTEGER,"
                    " sold_time TEXT)") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.coupon_redeemed(player_uid INTEGER, mail_uid INTEGER,"
                    " PRIMARY KEY(player_uid, mail_uid))") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.draw_count(player_uid INTEGER PRIMARY KEY, draws "
                    "INTEGER)") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.production_slot(player_uid INTEGER, buff_id INTEGER,"
                    " start_time TEXT, PRIMARY KEY(player_uid, buff_id))");
}

// `reply` is taken by reference because `change` writes into the caller's object while Write runs;
// it is copied only at the last return, after that. When the write fails, whatever `change` had
// put in is dropped for the refusal.
PageReply WriteStoreSave(const PageRequest& request, int uid, const PageReply& reply,
                         const std::function<bool(sqlite3* save)>& change) {
    const auto result =
        PlayerSaves(request.options)
            .Write(
                uid, [&](sqlite3* save) { return EnsureStoreTables(save) && change(save); }, true);
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

PageReply WriteStorePlayer(const PageRequest& request, int uid, const PageReply& reply,
                           const std::function<bool(sqlite3* save, p_info& player)>& change) {
    return WriteStoreSave(request, uid, reply, [&](sqlite3* save) {
        auto player = SavePlayer(save, uid);
        return player && change(save, *player);
    });
}

// A row and no row both succeed, so a counter that was never written reads as 0; any other step
// result is an error. sqlite3_finalize accepts the null statement left by a failed prepare.
bool SaveScalar(sqlite3* save, const char* sql, std::initializer_list<SaveParam> params, long long& out) {
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(save, sql, -1, &statement, nullptr) == SQLITE_OK &&
              BindSaveParams(statement, params);
    out = 0;
    if (ok) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) out = sqlite3_column_int64(statement, 0);
        ok = step == SQLITE_ROW || step == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    return ok;
}

namespace {

// Productions are the collection buffs of kind 301 and above; each takes buff_value hours.
constexpr int kFirstProductionKind = 301;

// What a production of `kind` makes, as its icon shows it; the piece productions make a piece of
// the first made character. None for a kind that makes nothing.
std::optional<std::pair<int, int>> ProductOf(int kind, const std::vector<p_character_info>& characters) {
    switch (kind) {
        case 301:
            return std::pair{4110101, 5};  // carriers
        case 302:
            return std::pair{4110103, 1000};  // gold
        case 303:
        case 304:
        case 305:
        case 306:
        case 307:
            // Level 0 marks a character not made yet. Productions passes the rows in character_uid
            // order, so levels 0, 3, 5 pick the second row, the lowest uid that is made.
            for (const auto& character : characters)
                if (character._character_level() != 0) return std::pair{character._piece_id(), 1};
            return std::nullopt;
        case 308:
            return std::pair{4310501, 1};  // a random box
        case 309:
            return std::pair{4110201, 1};  // a normal draw ticket
        default:
            return std::nullopt;
    }
}

// When the slot's production started: none on an error, an empty value for a slot not started.
std::optional<std::optional<DateTime>> SlotStart(sqlite3* save, int uid, int buffId) {
    sqlite3_stmt* statement = nullptr;
    // The outer optional says whether the read worked, the inner one whether there is a start
    // time. A row whose start_time is null or does not parse leaves the outer one empty, so it
    // counts as an error and not as a slot that was never started.
    std::optional<std::optional<DateTime>> start;
    if (sqlite3_prepare_v2(
            save, "SELECT start_time FROM state.production_slot WHERE player_uid = ? AND buff_id = ?", -1,
            &statement, nullptr) == SQLITE_OK &&
        BindSaveParams(statement, {static_cast<long long>(uid), static_cast<long long>(buffId)})) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) {
            // emplace() sets the outer value with an empty inner one; assigning std::nullopt would
            // empty the outer one and report an error.
            start.emplace();
        } else if (step == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
            if (auto parsed =
                    DateTime::Parse(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))))
                start.emplace(*parsed);
        }
    }
    sqlite3_finalize(statement);
    return start;
}

}  // namespace

std::optional<std::vector<Production>> Productions(sqlite3* save, int uid, const std::vector<r_buff>& buffs) {
    auto characters =
        SaveRows<p_character_info>(save, "SELECT * FROM p_character_info ORDER BY character_uid");
    if (!characters) return std::nullopt;
    // Buff conditions are compared with this number of made characters, not with their levels.
    int made = 0;
    for (const auto& character : *characters)
        if (character._character_level() != 0) ++made;
    // Keyed by buff_id, which gives one entry per buff and the order of the result. The pointers
    // lead into the caller's `buffs`, so that vector must outlive the returned productions.
    std::map<int, const r_buff*> unlocked;
    for (const auto& buff : buffs) {
        // With 4 characters made, and levels 1, 2, 3 of a buff asking for 1, 3, 5, level 3 is
        // skipped here and level 2 is kept below.
        if (buff._buff_kind() < kFirstProductionKind || buff._buff_condition() > made) continue;
        auto& best = unlocked[buff._buff_id()];
        if (!best || buff._buff_level() > best->_buff_level()) best = &buff;
    }
    std::vector<Production> productions;
    for (const auto& [buffId, buff] : unlocked) {
        Production production{buff, ProductOf(buff->_buff_kind(), *characters), std::nullopt};
        // A production that makes nothing has no slot to look up and stays in the list with no
        // start. One slot that cannot be read fails the whole list.
        if (production.product) {
            auto started = SlotStart(save, uid, buffId);
            if (!started) return std::nullopt;
            production.started = *started;
        }
        productions.push_back(std::move(production));
    }
    return productions;
}

p_buff_item ProductionSlot(int uid, const Production& production, const DateTime& start,
                           const DateTime& now) {
    const auto hours = static_cast<std::int64_t>(production.buff->_buff_value());
    p_buff_item slot;
    slot._player_uid(uid);
    slot._buff_id(production.buff->_buff_id());
    slot._buff_level(production.buff->_buff_level());
    slot._start_time(start);
    slot._finish_time(start.AddSeconds(hours * 3600));
    if (production.product) {
        slot._item_id(production.product->first);
        slot._item_amount(production.product->second);
    }
    // The finish moment itself counts: 8 hours from 10:00 finish at 18:00, and at 18:00 the slot
    // is already a reward.
    slot._isReward(now >= slot._finish_time() ? 1 : 0);
    return slot;
}

std::optional<nlohmann::json> ProductionSlots(sqlite3* save, int uid, const std::vector<r_buff>& buffs,
                                              const DateTime& now) {
    const auto productions = Productions(save, uid, buffs);
    if (!productions) return std::nullopt;
    nlohmann::json slots = nlohmann::json::array();
    // A slot not started is shown as if it started at `now`, so its finish lies a full run ahead;
    // nothing is written for it. Productions without a product are left out.
    for (const Production& production : *productions)
        if (production.product)
            slots.push_back(
                RowToJson(ProductionSlot(uid, production, production.started.value_or(now), now)));
    return slots;
}

}  // namespace volix::localserver
