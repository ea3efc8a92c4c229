#pragma once

// What the feature pages (missions, attendance, collections, new marks, tutorial) share: the
// reference rows they grant from, rewards parked as mails, the server's day.

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "core/SqliteRows.h"

namespace volix::localserver {

// "yyyy-MM-dd" of a server time: the day a claim counts for.
std::string DayOf(const DateTime& time);

// The first row of reference table `table` that `match` accepts; none when no row matches or
// the reference data does not read.
template <HasRowFields Row>
std::optional<Row> ReferenceRow(const ServerOptions& options, std::string_view table,
                                const std::function<bool(const Row&)>& match) {
    const auto reference = ReferenceDocument(options);
    if (!reference) return std::nullopt;
    const auto rows = ReferenceRows<Row>(*reference, table);
    if (!rows) return std::nullopt;
    for (const Row& row : *rows)
        if (match(row)) return row;
    return std::nullopt;
}

// The item's own name as the reference gives it (a currency row, else a character), or
// `otherwise` when the reference has none.
std::string ItemNameOf(const ServerOptions& options, int itemId, const std::string& otherwise);

// Parks `amount` of `itemId` in the player's mailbox under `title`, the mail naming the item by
// its own name; an id of 0 or an amount below 1 is no reward and adds nothing. False when the
// mail could not be written.
bool MailReward(const ServerOptions& options, sqlite3* save, int playerUid, int itemId, int amount,
                const std::string& title, const DateTime& now);

// Every row of a save's table, in table order; none on an error (a save holds one player).
template <HasRowFields Row>
std::optional<std::vector<Row>> SaveTable(sqlite3* save, std::string_view table) {
    auto rows = ReadTableRows<Row>(save, table);
    if (!rows) return std::nullopt;
    return std::move(rows).value();
}

// A page reply of `body`.
inline PageReply JsonReply(nlohmann::json body) {
    PageReply reply;
    reply.body = std::move(body);
    return reply;
}

// The refusal of a request the save's record does not allow now (a step not done, a race lost).
inline PageReply Refused(std::string problem) {
    return PageReply::Refusal(kRT_NOT_POSSIBLE, std::move(problem));
}
// The refusal of a claim or step that was already made.
inline PageReply AlreadyDone(std::string problem) {
    return PageReply::Refusal(kRT_ALREADY_DONE, std::move(problem));
}

}  // namespace volix::localserver
