/*
 * Gives the pages one way to check an id from a request's text and one way to turn a save that did
 * not answer into an error reply.
 */
#include "SavePages.h"

#include "core/FieldConvert.h"

namespace volix::localserver {

std::optional<int> IdField(const PageRequest& request, const std::string& name, bool zeroAllowed) {
    const auto text = request.Field(name);
    int value = 0;
    if (!text || !ParseInt32Text(*text, value)) return std::nullopt;
    // So "0" gives 0 with zeroAllowed and none without it, while "-1" gives none either way.
    if (value < 0 || (value == 0 && !zeroAllowed)) return std::nullopt;
    return value;
}

PageReply SaveRefusal(const PlayerSaves::Result& result) {
    switch (result.outcome) {
        case PlayerSaves::Outcome::NoSaves:
            return PageReply::Error(503, "the server was started without a saves folder");
        case PlayerSaves::Outcome::NoSave:
            return PageReply::Error(404, "no save holds the player");
        // Any outcome not named above ends here, so callers test ok() first.
        default:
            return PageReply::Error(500, "the save failed: " + result.error);
    }
}

nlohmann::json ResultTable(int rt) {
    return nlohmann::json::array({nlohmann::json{{"rt", rt}}});
}

}  // namespace volix::localserver
