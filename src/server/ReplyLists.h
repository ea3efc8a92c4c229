#pragma once

// Reply parts that update the data manager's lists: a table replacing a list, or rows merged
// into it by a key.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/GameDataManager.h"

namespace volix {

// Clears `list` (made when null) and refills it with `rows` in their order.
template <class Row>
void RefillList(RowList<Row>& list, std::vector<Row> rows) {
    if (!list) list = NewRowList<Row>();
    *list = std::move(rows);
}

// Takes out the list's row whose `key(row)` equals the new row's, then appends `row`: a changed
// row moves to the end.
template <class Row, class Key>
void MergeRow(RowList<Row>& list, Row row, Key key) {
    if (!list) list = NewRowList<Row>();
    const auto value = key(row);
    const auto held = std::find_if(list->begin(), list->end(), [&](const Row& r) { return key(r) == value; });
    if (held != list->end()) list->erase(held);
    list->push_back(std::move(row));
}

// The table `table` replaces `list` when applied.
template <class Row>
ReplyPart ListPart(std::string table, RowList<Row>& list, std::span<const std::string_view> only = {}) {
    return TableRows<Row>(
        std::move(table), [&list](std::vector<Row> rows) { RefillList(list, std::move(rows)); }, only);
}

// Reads `parts` of a whole reply as Send reads a call's parts (each table there, an array) and
// gives one apply for all of them: for replies whose result code decides what else they carry.
inline PartResult ReadParts(const nlohmann::json& whole, std::span<const ReplyPart> parts) {
    std::vector<std::function<void()>> applies;
    for (const ReplyPart& part : parts) {
        const auto found = whole.find(part.name);
        if (found == whole.end()) return RowError{part.name, -1, {}, "missing table"};
        if (!found->is_array()) return RowError{part.name, -1, {}, "not a table"};
        auto read = part.read(*found);
        if (!read) return read.error();
        applies.push_back(std::move(read).value());
    }
    return std::function<void()>([applies = std::move(applies)] {
        for (const auto& apply : applies) apply();
    });
}

// The first row of `table` merged into `list` by `key` when applied; an empty table fails.
template <class Row, class Key>
ReplyPart MergeFirstRowPart(std::string table, RowList<Row>& list, Key key) {
    return {table, [table, &list, key](const nlohmann::json& value) -> PartResult {
                auto rows = RowsFromJsonArray<Row>(value, table);
                if (!rows) return rows.error();
                if (rows.value().empty()) return RowError{table, 0, {}, "no row"};
                return std::function<void()>(
                    [&list, key, row = rows.value().front()] { MergeRow(list, row, key); });
            }};
}

// The keys of a production slot a reply carries.
inline constexpr std::string_view kSlotColumns[] = {"player_uid", "buff_id",    "item_id",    "item_amount",
                                                    "isReward",   "start_time", "finish_time"};

}  // namespace volix
