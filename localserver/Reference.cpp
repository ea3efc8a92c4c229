#include "Reference.h"

#include "LocalServer.h"
#include "core/LocalDatabase.h"

namespace volix::localserver {

std::optional<nlohmann::json> ReferenceDocument(const ServerOptions& options) {
    const RefInitResult read = ReadRefInitData(options.contentDir / kReferenceDbName, options.keys);
    if (!read) return std::nullopt;
    nlohmann::json document = nlohmann::json::parse(read.data->document, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    return document;
}

}  // namespace volix::localserver
