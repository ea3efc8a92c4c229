// Area "Billing": money purchases. A receipt the client posts is kept in the server's own file
// as owed until the client reports its grant saved; the store asks for owed receipts when it
// opens, so a grant lost on the way is made once later. The server cannot ask a real store for
// proof, so a receipt counts for a known player and a product the served content sells for money.
// The receipts never lock a save: the game may be writing it meanwhile.

#include "BillingPages.h"

#include <algorithm>

#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "SaveReplies.h"
#include "ServerState.h"
#include "core/BillingRows.h"
#include "core/ProfileRows.h"
#include "core/RefStoreRows.h"

namespace volix::localserver {

namespace {

constexpr int kPayMoney = 4120101;
// Proof of a purchase longer than this is not one.
constexpr std::size_t kMaxTransaction = 200;

// "receipt" on the server file's own connection, "state.receipt" where a save has it attached.
bool EnsureReceiptTable(sqlite3* db, bool attached) {
    return SaveExec(
        db, attached ? "CREATE TABLE IF NOT EXISTS state.receipt(transaction_id TEXT PRIMARY KEY,"
                       " player_uid INTEGER, product_id INTEGER, received_time TEXT, granted INTEGER)"
                     : "CREATE TABLE IF NOT EXISTS receipt(transaction_id TEXT PRIMARY KEY,"
                       " player_uid INTEGER, product_id INTEGER, received_time TEXT, granted INTEGER)");
}

bool Run(sqlite3* db, const char* sql, std::initializer_list<SaveParam> params) {
    sqlite3_stmt* statement = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
                    BindSaveParams(statement, params) && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

// Whether the served content sells the product (a currency row or a package) for money.
std::optional<bool> SoldForMoney(const ServerOptions& options, int productId) {
    const auto document = ReferenceDocument(options);
    if (!document) return std::nullopt;
    const auto products = ReferenceRows<r_item_currency>(*document, "r_item_currency");
    const auto packages = ReferenceRows<r_package_item>(*document, "r_package_item");
    if (!products || !packages) return std::nullopt;
    return std::any_of(products->begin(), products->end(),
                       [productId](const r_item_currency& row) {
                           return row._currency_id() == productId && row._buy_currency() == kPayMoney;
                       }) ||
           std::any_of(packages->begin(), packages->end(), [productId](const r_package_item& row) {
               return row._package_id() == productId && row._buy_currency() == kPayMoney;
           });
}

// Whether a save holds the player; read only.
std::optional<bool> KnownPlayer(const PageRequest& request, int uid) {
    bool known = false;
    const auto result = PlayerSaves(request.options).Read(uid, [&](sqlite3* save) {
        known = SavePlayer(save, uid).has_value();
        return true;
    });
    if (result.outcome == PlayerSaves::Outcome::NoSave) return false;
    if (!result.ok()) return std::nullopt;
    return known;
}

std::optional<std::string> TransactionField(const PageRequest& request) {
    auto value = request.Field("transaction");
    if (!value || value->empty() || value->size() > kMaxTransaction) return std::nullopt;
    return value;
}

// 1 kept (or kept before, for the same player and product), 0 refused.
PageReply Receipt(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto productId = IdField(request, "product_id");
    const auto transaction = TransactionField(request);
    if (!uid || !productId || !transaction) return PageReply::Error(400, "a receipt field is missing or bad");
    const auto sold = SoldForMoney(request.options, *productId);
    if (!sold) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    reply.body["RT"] = ResultTable(0);
    if (!*sold) return reply;
    const auto known = KnownPlayer(request, *uid);
    if (!known) return PageReply::Error(500, "the save cannot be read");
    if (!*known) return reply;
    const long long player = *uid;
    const long long product = *productId;
    const bool ok = request.state.Transaction([&](sqlite3* db) {
        if (!EnsureReceiptTable(db, false)) return false;
        long long kept = 0;
        long long same = 0;
        if (!SaveScalar(db, "SELECT COUNT(*) FROM receipt WHERE transaction_id = ?", {*transaction}, kept) ||
            !SaveScalar(
                db,
                "SELECT COUNT(*) FROM receipt WHERE transaction_id = ? AND player_uid = ? AND product_id = ?",
                {*transaction, player, product}, same))
            return false;
        if (kept == 0 && !Run(db, "INSERT INTO receipt VALUES(?, ?, ?, ?, 0)",
                              {*transaction, player, product, request.now.ToString()}))
            return false;
        reply.body["RT"] = ResultTable(kept == 0 || same > 0 ? 1 : 0);
        return true;
    });
    if (!ok) return PageReply::Error(500, "the receipt could not be kept");
    return reply;
}

// 1 the receipt is marked granted (also when it was already), 0 no such receipt of the player.
PageReply Consume(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto transaction = TransactionField(request);
    if (!uid || !transaction) return PageReply::Error(400, "a receipt field is missing or bad");
    const long long player = *uid;
    PageReply reply;
    const bool ok = request.state.Transaction([&](sqlite3* db) {
        if (!EnsureReceiptTable(db, false)) return false;
        long long kept = 0;
        if (!SaveScalar(db, "SELECT COUNT(*) FROM receipt WHERE transaction_id = ? AND player_uid = ?",
                        {*transaction, player}, kept))
            return false;
        if (kept > 0 && !Run(db, "UPDATE receipt SET granted = 1 WHERE transaction_id = ? AND player_uid = ?",
                             {*transaction, player}))
            return false;
        reply.body["RT"] = ResultTable(kept > 0 ? 1 : 0);
        return true;
    });
    if (!ok) return PageReply::Error(500, "the receipt could not be marked");
    return reply;
}

// The player's owed receipts, oldest first.
PageReply Pending(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    const bool ok = request.state.Transaction([&](sqlite3* db) {
        if (!EnsureReceiptTable(db, false)) return false;
        auto owed =
            SaveTable<l_receipt>(db,
                                 "SELECT r.transaction_id AS \"transaction\", r.product_id,"
                                 " NOT EXISTS(SELECT 1 FROM receipt e WHERE e.player_uid = r.player_uid"
                                 " AND e.product_id = r.product_id AND e.rowid < r.rowid) AS first"
                                 " FROM receipt r WHERE r.player_uid = ?1 AND r.granted = 0 ORDER BY r.rowid",
                                 *uid);
        if (!owed) return false;
        reply.body["l_receipt"] = std::move(*owed);
        return true;
    });
    if (!ok) return PageReply::Error(500, "the receipts could not be read");
    return reply;
}

}  // namespace

std::optional<nlohmann::json> ReceiptLog(sqlite3* save, int uid) {
    if (!EnsureReceiptTable(save, true)) return std::nullopt;
    return SaveTable<l_iap>(save,
                            "SELECT player_uid, product_id AS package_id FROM state.receipt"
                            " WHERE player_uid = ?1 ORDER BY rowid",
                            uid);
}

void RegisterBillingPages(PageRegistry& pages) {
    pages.Add("Billing/Receipt", Receipt);
    pages.Add("Billing/Consume", Consume);
    pages.Add("Billing/Pending", Pending);
}

}  // namespace volix::localserver
