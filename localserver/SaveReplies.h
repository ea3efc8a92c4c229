#pragma once

// Pieces of the replies that answer from a player's save and the server's own file attached
// as "state": the tables a reply carries, read as they stand after the page's writes.

#include <sqlite3.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "core/DateTime.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"

namespace volix::localserver {

// The server's own tables of purchases and draws, made when missing (inside the page's
// transaction, on the attached state file).
bool EnsureStoreTables(sqlite3* save);

// One write of a store or draw page: the player's save, the server's file attached, the store's
// tables in place; `change` fills `reply`. The reply as `change` left it, or the save's refusal.
PageReply WriteStoreSave(const PageRequest& request, int uid, const PageReply& reply,
                         const std::function<bool(sqlite3* save)>& change);
// The same with the player's row read first; a save without it fails the write.
PageReply WriteStorePlayer(const PageRequest& request, int uid, const PageReply& reply,
                           const std::function<bool(sqlite3* save, p_info& player)>& change);

// The first column of the first row of `sql` with `params` bound, 0 without a row; false on
// an error.
bool SaveScalar(sqlite3* save, const char* sql, std::initializer_list<SaveParam> params, long long& out);

// The rows of `sql` (no parameters but the player's uid, bound once as ?1) as a JSON table.
template <class Row>
std::optional<nlohmann::json> SaveTable(sqlite3* save, const char* sql, int uid);

// A production the player's made characters unlock: the highest level of its buff they reach,
// what it makes (none for a kind that makes nothing) and when it started (none: not started).
struct Production {
    const r_buff* buff = nullptr;
    std::optional<std::pair<int, int>> product;  // item id, amount
    std::optional<DateTime> started;
};

// The player's productions in buff_id order; none on an error.
std::optional<std::vector<Production>> Productions(sqlite3* save, int uid, const std::vector<r_buff>& buffs);

// The slot row of a production started at `start`; a reward once it has finished by `now`.
p_buff_item ProductionSlot(int uid, const Production& production, const DateTime& start, const DateTime& now);

// The player's production slots as the option-item page lists them, without starting any.
std::optional<nlohmann::json> ProductionSlots(sqlite3* save, int uid, const std::vector<r_buff>& buffs,
                                              const DateTime& now);

}  // namespace volix::localserver

#include "PlayerSaves.h"
#include "core/JsonRows.h"

namespace volix::localserver {

template <class Row>
std::optional<nlohmann::json> SaveTable(sqlite3* save, const char* sql, int uid) {
    auto rows = SaveRows<Row>(save, sql, {static_cast<long long>(uid)});
    if (!rows) return std::nullopt;
    return RowsToJson(std::span<const Row>(*rows));
}

}  // namespace volix::localserver
