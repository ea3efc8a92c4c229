#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace volix::engine {

// The program's own settings: one flat JSON object. The shipped defaults
// ("assets/config/volix.json") are overridden by "<data folder>/volix.json" when present, and that
// by the command line's --set key=value (whose values are text).
class Settings {
public:
    using Overrides = std::vector<std::pair<std::string, std::string>>;

    // A missing or damaged file is logged and skipped; the layers that could be read still count.
    void Load(const std::filesystem::path& defaultsFile, const std::filesystem::path& userFile,
              const Overrides& overrides);

    bool Has(std::string_view key) const;
    // Text as stored; a number or flag is given in its JSON form.
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    // A whole number, or text that is one; otherwise the fallback.
    int GetInt(std::string_view key, int fallback = 0) const;
    void Set(std::string_view key, nlohmann::json value);
    const nlohmann::json& Values() const { return values_; }

private:
    void Merge(const std::filesystem::path& file, bool required);
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace volix::engine
