#pragma once

// The reference data the server hands out, for the pages that grant from it.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "core/JsonRows.h"

namespace volix::localserver {

struct ServerOptions;

// The reference document of the content folder's reference database, or none.
std::optional<nlohmann::json> ReferenceDocument(const ServerOptions& options);

// The rows of one reference table of the document; none when it is missing or does not read.
template <HasRowFields Row>
std::optional<std::vector<Row>> ReferenceRows(const nlohmann::json& document, std::string_view table) {
    auto rows = RowsFromJsonTable<Row>(document, table, JsonRead::AllKeys);
    if (!rows) return std::nullopt;
    return std::move(rows).value();
}

}  // namespace volix::localserver
