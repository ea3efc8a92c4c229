/*
 * Guards a data folder with a non-blocking flock on a file inside it. Take opens the file and
 * hands the locked descriptor to the returned object, whose destructor closes it. A descriptor of
 * -1 marks an object that holds nothing.
 */
#include "engine/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace volix::engine {

std::optional<DataDirLock> DataDirLock::Take(const std::filesystem::path& dir, std::string* error) {
    const std::filesystem::path file = dir / kFileName;
    // The lock file stays: removing it would let a third program lock a new file beside a held one.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error != nullptr)
            *error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    int rc = 0;
    // Only an interrupting signal repeats the call; a lock held elsewhere ends the loop at once.
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // Saved first, since close may overwrite errno.
        const int lockError = errno;
        ::close(fd);
        if (error != nullptr) {
            *error = lockError == EWOULDBLOCK
                         ? "data folder " + dir.string() + " is in use by another volix"
                         : "cannot lock the data folder " + dir.string() + ": " + std::strerror(lockError);
        }
        return std::nullopt;
    }
    // The move into the optional leaves -1 in the temporary, so its destructor does not release
    // the lock.
    return DataDirLock(fd);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace volix::engine
