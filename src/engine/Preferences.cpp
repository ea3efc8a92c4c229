/*
 * Keeps the preferences as a JSON object in memory and moves it to and from one file. Open loads
 * the file or starts from an empty object, the setters and deletes change memory and mark it
 * dirty, and Save writes the whole object when it is dirty. Open and Save are tied by unreadable_:
 * once Open has had to leave a file in place, saving changes fails until another Open clears the
 * flag.
 */
#include "engine/Preferences.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"

namespace volix::engine {

namespace {

// "<file>.damaged-YYYYMMDD-HHMMSS", with "-2", "-3", ... when that name is taken: each damaged
// copy is kept, however many launches find one.
bool SetAside(const std::filesystem::path& file, std::filesystem::path& aside) {
    // The stamp is in UTC, so it does not depend on the machine's time zone.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // A second damaged file within the same second finds the plain name taken and gets "-2"; the
    // last name tried ends in "-999".
    for (int n = 1; n < 1000; ++n) {
        aside = file;
        aside += std::string(".damaged-") + stamp + (n > 1 ? "-" + std::to_string(n) : "");
        // The kernel checks for the target and renames in one step, so an existing copy is
        // reported as EEXIST and not replaced.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        // Other errors, such as a missing permission, would hit the next name too. errno is left
        // as it is for the caller's message.
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without a no-replace rename: look first. The data folder's lock keeps
        // other programs out meanwhile.
        std::error_code ec;
        if (std::filesystem::exists(aside, ec)) continue;
        return std::rename(file.c_str(), aside.c_str()) == 0;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

void Preferences::Open(std::filesystem::path file) {
    file_ = std::move(file);
    values_ = nlohmann::json::object();
    dirty_ = false;
    unreadable_ = false;
    // With no path the preferences live in memory only, and Save reports success without writing.
    if (file_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::string error;
    const std::optional<std::string> text = ReadWholeFile(file_, &error);
    if (!text) {
        // Not damage: the file may be whole, so it is neither set aside nor written over.
        unreadable_ = true;
        LogError("preferences file " + file_.string() + " cannot be read: " + error +
                 "; using defaults and leaving the file as it is");
        return;
    }
    // The last argument turns exceptions off: bad text gives a discarded value. That is not an
    // object, so it is handled like valid JSON of the wrong shape, such as an array.
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    // Keep the damaged file for a look later; the player starts from defaults, not a crash.
    std::filesystem::path aside;
    if (SetAside(file_, aside)) {
        LogError("preferences file " + file_.string() + " is damaged; kept as " + aside.filename().string() +
                 ", using defaults");
    } else {
        unreadable_ = true;
        LogError("preferences file " + file_.string() + " is damaged and cannot be set aside: " +
                 std::strerror(errno) + "; using defaults and leaving the file as it is");
    }
}

int Preferences::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_integer()) return fallback;
    return it->get<int>();
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    // A bare 3 in the file parses as an integer and gives the fallback. Values from SetFloat come
    // back as floats because the dump writes 3.0.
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
    // Deleting a missing key leaves dirty_ alone, so it causes no write.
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
    // This text is for the unreadable_ case, where the write is skipped. After a failure dirty_
    // stays set, so the next Save tries again.
    std::string error = "the file that was there could not be read and is kept";
    if (unreadable_ || !WriteFileAtomically(file_, values_.dump(1), &error)) {
        if (!failureReported_) LogError("preferences not saved: " + error);
        failureReported_ = true;
        return false;
    }
    dirty_ = false;
    failureReported_ = false;
    return true;
}

}  // namespace volix::engine
