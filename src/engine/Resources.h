#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace volix::engine {

// The shipped assets root: the source tree's "assets" folder unless the engine is told another.
std::filesystem::path DefaultAssetsDir();

// Loads shipped files by path under the assets root ("prefabs/Popup.json"), cached after the
// first load. Paths that would leave the root are refused.
class Resources {
public:
    void Open(std::filesystem::path root);
    const std::filesystem::path& Root() const { return root_; }

    // The file's place on disk; empty for a path that is absolute or climbs out of the root.
    std::filesystem::path PathOf(std::string_view path) const;
    bool Exists(std::string_view path) const;

    // The file's bytes; null (and logged) when it is missing.
    std::shared_ptr<const std::string> LoadText(std::string_view path);
    // The parsed document; null (and logged) when it is missing or not valid JSON.
    std::shared_ptr<const nlohmann::json> LoadJson(std::string_view path);
    void ClearCache();

private:
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> texts_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> documents_;
};

}  // namespace volix::engine
