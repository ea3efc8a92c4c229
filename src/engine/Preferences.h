#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace volix::engine {

// The player preferences: int, float and string values by key, kept in one JSON file in the data
// folder. Changes are written at the end of the frame they were made in (and on Save), atomically.
// A key read as another type than it was stored with gives the fallback.
class Preferences {
public:
    Preferences() = default;
    // Reads the file; a damaged one is logged, set aside under a name of its own and replaced by
    // defaults. One that cannot be read is logged and kept: defaults, and no save over it.
    void Open(std::filesystem::path file);
    const std::filesystem::path& File() const { return file_; }

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes now when there are unsaved changes; false when the write failed (logged).
    bool Save();
    bool HasUnsavedChanges() const { return dirty_; }

private:
    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
    bool failureReported_ = false;  // one log line per run of failed writes, not one a frame
    bool unreadable_ = false;       // a file was there that could not be read: never written over
};

}  // namespace volix::engine
