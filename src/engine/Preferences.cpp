#include "engine/Preferences.h"

#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"

namespace volix::engine {

void Preferences::Open(std::filesystem::path file) {
    file_ = std::move(file);
    values_ = nlohmann::json::object();
    dirty_ = false;
    if (file_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    const std::optional<std::string> text = ReadWholeFile(file_);
    nlohmann::json parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    // Keep the damaged file for a look later; the player starts from defaults, not a crash.
    std::filesystem::path aside = file_;
    aside += ".damaged";
    std::filesystem::rename(file_, aside, ec);
    LogError("preferences file " + file_.string() + " is damaged; using defaults");
}

int Preferences::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_integer()) return fallback;
    return it->get<int>();
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_float()) return fallback;
    return it->get<float>();
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

void Preferences::SetInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    dirty_ = true;
}

void Preferences::SetFloat(std::string_view key, float value) {
    values_[std::string(key)] = static_cast<double>(value);
    dirty_ = true;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
}

bool Preferences::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Preferences::DeleteAll() {
    values_ = nlohmann::json::object();
    dirty_ = true;
}

bool Preferences::Save() {
    if (!dirty_ || file_.empty()) return true;
    std::string error;
    if (!WriteFileAtomically(file_, values_.dump(1), &error)) {
        if (!failureReported_) LogError("preferences not saved: " + error);
        failureReported_ = true;
        return false;
    }
    dirty_ = false;
    failureReported_ = false;
    return true;
}

}  // namespace volix::engine
