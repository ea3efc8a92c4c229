#pragma once

// Small pieces the request families share: the player's uid field and the in-place refill of
// a shared list.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PlayerRecord.h"
#include "platform/WebRequest.h"
#include "server/GameDataManager.h"
#include "server/ReplyLists.h"

namespace volix {

// "player_uid" (0 without a player record), then `more` in order.
inline platform::FormFields UidFields(const std::shared_ptr<p_info>& player, platform::FormFields more = {}) {
    platform::FormFields fields{{"player_uid", std::to_string(player ? player->_player_uid() : 0)}};
    for (auto& field : more) fields.push_back(std::move(field));
    return fields;
}

// Empties the list (the object the screens hold) and refills it in the rows' order.
// Row 0 of `table`, read whole, handed to `apply`; a table without a row fails the read.
template <class Row>
ReplyPart FirstRowPart(std::string table, std::function<void(Row)> apply) {
    return {table, [table, apply = std::move(apply)](const nlohmann::json& value) -> PartResult {
                if (value.empty()) return RowError{table, 0, {}, "no row"};
                auto row = RowFromJson<Row>(value.front(), JsonRead::AllKeys);
                if (!row) {
                    RowError error = row.error();
                    error.table = table;
                    error.row = 0;
                    return error;
                }
                return std::function<void()>([apply, row = std::move(row).value()] { apply(row); });
            }};
}

}  // namespace volix
