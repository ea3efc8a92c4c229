#pragma once

// What the pages that answer from a player's save share: the uid a request names, and the
// refusal when no save can answer.

#include <optional>
#include <string>

#include "PageRegistry.h"
#include "PlayerSaves.h"

namespace volix::localserver {

// The whole-number field `name` when it is above 0 (or at least 0 with `zeroAllowed`); none
// when it is missing or anything else. A uid names a save only through this check.
std::optional<int> IdField(const PageRequest& request, const std::string& name, bool zeroAllowed = false);

// The reply for a save that did not answer: 503 without a saves folder, 404 for a player no
// save holds, 500 when the save failed.
PageReply SaveRefusal(const PlayerSaves::Result& result);

// The reply's result table, [{"rt": rt}].
nlohmann::json ResultTable(int rt);

}  // namespace volix::localserver
