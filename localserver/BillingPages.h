#pragma once

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <optional>

namespace volix::localserver {

// The products of the player's money receipts, oldest first, as purchase-log rows ("l_iap");
// on a save with the server's file attached as "state".
std::optional<nlohmann::json> ReceiptLog(sqlite3* save, int uid);

}  // namespace volix::localserver
