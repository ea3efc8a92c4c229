#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace volix::engine {

// An exclusive lock on a data folder, held while this object lives: a second program on the same
// folder would write the same saves and preferences under the first one's feet.
class DataDirLock {
public:
    static constexpr const char* kFileName = "volix.lock";

    // The folder's lock, or none with a one-line reason in `error` (another program holds it,
    // or the lock file cannot be made).
    static std::optional<DataDirLock> Take(const std::filesystem::path& dir, std::string* error = nullptr);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace volix::engine
