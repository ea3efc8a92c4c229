/*
 * Layers settings into one JSON object and reads them back with lenient typing. Load starts from
 * an empty object and merges defaults, user file and overrides in that order, so the last writer
 * of a key wins. The getters read that merged object, and Set changes it in memory only.
 */
#include "engine/Settings.h"

#include <charconv>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"

namespace volix::engine {

void Settings::Load(const std::filesystem::path& defaultsFile, const std::filesystem::path& userFile,
                    const Overrides& overrides) {
    values_ = nlohmann::json::object();
    if (!defaultsFile.empty()) Merge(defaultsFile, true);
    if (!userFile.empty()) Merge(userFile, false);
    for (const auto& [key, value] : overrides) values_[key] = value;
}

void Settings::Merge(const std::filesystem::path& file, bool required) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (required) LogError("settings file missing: " + file.string());
        return;
    }
    const std::optional<std::string> text = ReadWholeFile(file);
    // With exceptions turned off, malformed text parses to a discarded value, which fails the
    // object check below just as an unread file's null does.
    const nlohmann::json parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!parsed.is_object()) {
        LogError("settings file " + file.string() + " is not a JSON object; skipped");
        return;
    }
    // The merge is shallow: a nested object replaces the earlier one whole.
    for (const auto& [key, value] : parsed.items()) values_[key] = value;
}

bool Settings::Has(std::string_view key) const {
    return values_.contains(key);
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    // A stored null counts as absent here, though Has reports it as present.
    if (it == values_.end() || it->is_null()) return std::string(fallback);
    return it->is_string() ? it->get<std::string>() : it->dump();
}

int Settings::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        int value = 0;
        auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be consumed: "42" gives 42, while "42px", "" and an out-of-range
        // number give the fallback.
        if (err == std::errc() && end == text.data() + text.size()) return value;
    }
    return fallback;
}

void Settings::Set(std::string_view key, nlohmann::json value) {
    values_[std::string(key)] = std::move(value);
}

}  // namespace volix::engine
