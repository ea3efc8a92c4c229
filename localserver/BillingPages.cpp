// Area "Billing": money purchases. A receipt the client posts is kept in the server's own file
// as owed until the client reports its grant saved; the store asks for owed receipts when it
// opens, so a grant lost on the way is made once later. The server cannot ask a real store for
// proof, so a receipt counts for a known player and a product the served content sells for money.

#include "BillingPages.h"

#include <algorithm>

#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "SaveReplies.h"
#include "core/BillingRows.h"
#include "core/ProfileRows.h"
#include "core/RefStoreRows.h"

namespace volix::localserver {

namespace {

constexpr int kPayMoney = 4120101;
// Proof of a purchase longer than this is not one.
constexpr std::size_t kMaxTransaction = 200;

bool EnsureReceiptTable(sqlite3* save) {
    return SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.receipt(transaction_id TEXT PRIMARY KEY,"
                    " player_uid INTEGER, product_id INTEGER, received_time TEXT, granted INTEGER)");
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
    if (!*sold) {
        reply.body["RT"] = ResultTable(0);
        return reply;
    }
    const auto result =
        PlayerSaves(request.options)
            .Write(
                *uid,
                [&](sqlite3* save) {
                    if (!EnsureReceiptTable(save) || !SavePlayer(save, *uid)) return false;
                    long long kept = 0;
                    long long same = 0;
                    if (!SaveScalar(save, "SELECT COUNT(*) FROM state.receipt WHERE transaction_id = ?",
                                    {*transaction}, kept) ||
                        !SaveScalar(
                            save,
                            "SELECT COUNT(*) FROM state.receipt WHERE transaction_id = ?"
                            " AND player_uid = ? AND product_id = ?",
                            {*transaction, static_cast<long long>(*uid), static_cast<long long>(*productId)},
                            same))
                        return false;
                    int rt = 1;
                    if (kept > 0) {
                        rt = same > 0 ? 1 : 0;
                    } else {
                        sqlite3_stmt* statement = nullptr;
                        const bool ok =
                            sqlite3_prepare_v2(save, "INSERT INTO state.receipt VALUES(?, ?, ?, ?, 0)", -1,
                                               &statement, nullptr) == SQLITE_OK &&
                            BindSaveParams(statement,
                                           {*transaction, static_cast<long long>(*uid),
                                            static_cast<long long>(*productId), request.now.ToString()}) &&
                            sqlite3_step(statement) == SQLITE_DONE;
                        sqlite3_finalize(statement);
                        if (!ok) return false;
                    }
                    reply.body["RT"] = ResultTable(rt);
                    return true;
                },
                true);
    if (result.outcome == PlayerSaves::Outcome::NoSave) {
        reply.body["RT"] = ResultTable(0);
        return reply;
    }
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// 1 the receipt is marked granted (also when it was already), 0 no such receipt of the player.
PageReply Consume(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto transaction = TransactionField(request);
    if (!uid || !transaction) return PageReply::Error(400, "a receipt field is missing or bad");
    PageReply reply;
    const auto result =
        PlayerSaves(request.options)
            .Write(
                *uid,
                [&](sqlite3* save) {
                    if (!EnsureReceiptTable(save)) return false;
                    long long kept = 0;
                    if (!SaveScalar(save,
                                    "SELECT COUNT(*) FROM state.receipt WHERE transaction_id = ?"
                                    " AND player_uid = ?",
                                    {*transaction, static_cast<long long>(*uid)}, kept))
                        return false;
                    if (kept > 0) {
                        sqlite3_stmt* statement = nullptr;
                        const bool ok =
                            sqlite3_prepare_v2(save,
                                               "UPDATE state.receipt SET granted = 1"
                                               " WHERE transaction_id = ? AND player_uid = ?",
                                               -1, &statement, nullptr) == SQLITE_OK &&
                            BindSaveParams(statement, {*transaction, static_cast<long long>(*uid)}) &&
                            sqlite3_step(statement) == SQLITE_DONE;
                        sqlite3_finalize(statement);
                        if (!ok) return false;
                    }
                    reply.body["RT"] = ResultTable(kept > 0 ? 1 : 0);
                    return true;
                },
                true);
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The player's owed receipts, oldest first.
PageReply Pending(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    const auto result =
        PlayerSaves(request.options)
            .Write(
                *uid,
                [&](sqlite3* save) {
                    if (!EnsureReceiptTable(save)) return false;
                    auto owed = SaveTable<l_receipt>(
                        save,
                        "SELECT r.transaction_id AS \"transaction\", r.product_id,"
                        " NOT EXISTS(SELECT 1 FROM state.receipt e WHERE e.player_uid = r.player_uid"
                        " AND e.product_id = r.product_id AND e.rowid < r.rowid) AS first"
                        " FROM state.receipt r WHERE r.player_uid = ?1 AND r.granted = 0 ORDER BY r.rowid",
                        *uid);
                    if (!owed) return false;
                    reply.body["l_receipt"] = std::move(*owed);
                    return true;
                },
                true);
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

// The products of the player's receipts, oldest first, for the purchase log.
std::optional<nlohmann::json> ReceiptLog(sqlite3* save, int uid) {
    if (!EnsureReceiptTable(save)) return std::nullopt;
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
