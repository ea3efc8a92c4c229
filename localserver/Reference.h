#pragma once

// The reference data the server hands out, for the pages that grant from it. It is read and
// parsed once per content version (the reference file as it stands on disk) and shared by every
// request; each table is turned into rows once, when a page first asks for it.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/JsonRows.h"

namespace volix::localserver {

struct ServerOptions;

class Reference {
public:
    explicit Reference(nlohmann::json document) : document_(std::move(document)) {}

    const nlohmann::json& Document() const { return document_; }

    // The rows of one table; none when it is missing or does not read.
    template <HasRowFields Row>
    std::shared_ptr<const std::vector<Row>> Rows(std::string_view table) const {
        const std::pair<std::type_index, std::string> key{typeid(Row), std::string(table)};
        std::lock_guard lock(mutex_);
        if (auto it = tables_.find(key); it != tables_.end())
            return std::static_pointer_cast<const std::vector<Row>>(it->second);
        std::shared_ptr<const std::vector<Row>> rows;
        if (auto read = RowsFromJsonTable<Row>(document_, table, JsonRead::AllKeys))
            rows = std::make_shared<const std::vector<Row>>(std::move(read).value());
        tables_.emplace(key, rows);
        return rows;
    }

private:
    const nlohmann::json document_;
    mutable std::mutex mutex_;
    mutable std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> tables_;
};

// The server's one copy of the reference data: read again only when the file changed.
class ReferenceCache {
public:
    std::shared_ptr<const Reference> Get(const ServerOptions& options);

private:
    struct Stamp {
        std::filesystem::file_time_type written{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::mutex mutex_;
    Stamp stamp_;
    std::shared_ptr<const Reference> current_;
};

// The reference data of the content folder's reference database, or none. Shared through the
// options' cache when the server made one; read afresh otherwise.
std::shared_ptr<const Reference> ReferenceDocument(const ServerOptions& options);

// The rows of one reference table; none when it is missing or does not read.
template <HasRowFields Row>
std::shared_ptr<const std::vector<Row>> ReferenceRows(const Reference& reference, std::string_view table) {
    return reference.Rows<Row>(table);
}

}  // namespace volix::localserver
