/*
 * Reads files below an assets root and caches their text and parsed JSON under the path string
 * given. Both loaders try their cache first; LoadJson gets its text through LoadText, and PathOf
 * decides which paths may be read. A missing file is not cached, so a later call tries the disk
 * again.
 */
#include "engine/Resources.h"

#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"

namespace volix::engine {

std::filesystem::path DefaultAssetsDir() {
    return std::filesystem::path(VOLIX_SOURCE_DIR) / "assets";
}

void Resources::Open(std::filesystem::path root) {
    root_ = std::move(root);
    // Cached entries came from the old root, and the same path may name another file under the new
    // one.
    ClearCache();
}

std::filesystem::path Resources::PathOf(std::string_view path) const {
    const std::filesystem::path relative(path);
    if (relative.empty() || relative.is_absolute()) return {};
    for (const auto& part : relative) {
        // Compared by whole path part: "a..b" passes, while "a/../b" is refused even though it
        // stays inside.
        if (part == "..") return {};
    }
    return root_ / relative;
}

bool Resources::Exists(std::string_view path) const {
    const std::filesystem::path file = PathOf(path);
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

std::shared_ptr<const std::string> Resources::LoadText(std::string_view path) {
    if (auto it = texts_.find(path); it != texts_.end()) return it->second;
    const std::filesystem::path file = PathOf(path);
    std::optional<std::string> bytes = file.empty() ? std::nullopt : ReadWholeFile(file);
    if (!bytes) {
        LogError("resource not found: " + std::string(path));
        return nullptr;
    }
    auto text = std::make_shared<const std::string>(std::move(*bytes));
    texts_.emplace(std::string(path), text);
    return text;
}

std::shared_ptr<const nlohmann::json> Resources::LoadJson(std::string_view path) {
    if (auto it = documents_.find(path); it != documents_.end()) return it->second;
    std::shared_ptr<const std::string> text = LoadText(path);
    if (!text) return nullptr;
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
        LogError("resource is not valid JSON: " + std::string(path));
        return nullptr;
    }
    auto document = std::make_shared<const nlohmann::json>(std::move(parsed));
    // LoadText has just found or added the text entry, so the erase below has a valid iterator.
    documents_.emplace(std::string(path), document);
    // The parsed form is what callers keep; the text copy is not needed twice.
    texts_.erase(texts_.find(path));
    return document;
}

void Resources::ClearCache() {
    // Callers that still hold a shared pointer keep their copy alive.
    texts_.clear();
    documents_.clear();
}

}  // namespace volix::engine
