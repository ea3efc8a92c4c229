/*
 * Reads the reference database into one parsed JSON document and shares it between requests.
 * ReferenceDocument goes through the options' cache when there is one; the cache compares the
 * file's write time and size with those of its last read, and parses again when they differ or
 * when it holds nothing.
 */
#include "Reference.h"

#include "LocalServer.h"
#include "core/LocalDatabase.h"

namespace volix::localserver {

namespace {

std::shared_ptr<const Reference> ReadReference(const ServerOptions& options) {
    const RefInitResult read = ReadRefInitData(options.contentDir / kReferenceDbName, options.keys);
    if (!read) return nullptr;
    nlohmann::json document = nlohmann::json::parse(read.data->document, nullptr, false);
    if (!document.is_object()) return nullptr;
    return std::make_shared<const Reference>(std::move(document));
}

}  // namespace

std::shared_ptr<const Reference> ReferenceCache::Get(const ServerOptions& options) {
    const auto file = options.contentDir / kReferenceDbName;
    std::error_code ec;
    Stamp stamp;
    stamp.written = std::filesystem::last_write_time(file, ec);
    if (!ec) stamp.size = std::filesystem::file_size(file, ec);
    if (ec) return nullptr;
    // Held through the read as well, so requests that come together wait for one successful parse
    // and then share its result.
    std::lock_guard lock(mutex_);
    // A file that does not read is tried again at the next request, not kept as missing.
    if (!current_ || !(stamp == stamp_)) {
        current_ = ReadReference(options);
        stamp_ = stamp;
    }
    return current_;
}

std::shared_ptr<const Reference> ReferenceDocument(const ServerOptions& options) {
    if (options.reference) return options.reference->Get(options);
    return ReadReference(options);
}

}  // namespace volix::localserver
