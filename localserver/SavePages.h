#pragma once

// What the pages that answer from a player's save share: the uid field and the refusals.

#include <optional>
#include <string>

#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "core/FieldConvert.h"

namespace volix::localserver {

// A whole-number field, or none when it is missing or not one.
inline std::optional<int> IntField(const PageRequest& request, const std::string& name) {
    const auto text = request.Field(name);
    int value = 0;
    if (!text || !ParseInt32Text(*text, value)) return std::nullopt;
    return value;
}

// A save that cannot answer is refused, never answered with made-up values.
inline PageReply SaveRefusal(const PlayerSaves::Result& result) {
    switch (result.outcome) {
        case PlayerSaves::Outcome::NoSaves:
            return PageReply::Error(503, "no saves folder");
        case PlayerSaves::Outcome::NoSave:
            return PageReply::Error(404, "no save holds the player");
        default:
            return PageReply::Error(500, "the save failed: " + result.error);
    }
}

inline nlohmann::json ResultTable(int rt) {
    return nlohmann::json::array({nlohmann::json{{"rt", rt}}});
}

}  // namespace volix::localserver
