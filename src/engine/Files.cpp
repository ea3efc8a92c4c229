/*
 * Reads whole files into memory, and replaces files by writing a uniquely named temporary that is
 * then renamed over the target. The temporary's name carries the writer's process id, which the
 * cleanup parses back to tell whether its writer is gone, so naming and parsing must change
 * together. Error text comes from errno, so the failure paths that close a descriptor first save
 * errno and put it back before building the message.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace volix::engine {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* error) {
    auto fail = [&]() -> std::optional<std::string> {
        if (error != nullptr) *error = std::strerror(errno);
        return std::nullopt;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail();
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int readError = errno;
            ::close(fd);
            errno = readError;
            return fail();
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

namespace {

// Made anew for each write: two writers of one file (two programs, or two threads) never share
// a temporary file, so neither renames the other's half-written bytes into place.
int OpenUniqueTemporary(const std::filesystem::path& file, std::filesystem::path& temp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = file;
        // Process id and counter together: "save.json" becomes "save.json.4211-0.tmp", then
        // "save.json.4211-1.tmp". It stays in the target's folder, so the final rename does not
        // cross file systems.
        temp += "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a taken name is worth another try; other errors, such as a missing folder, go
        // straight back with errno intact.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int RemoveLeftTemporaries(const std::filesystem::path& dir) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        // "<file>.<pid>-<count>.tmp", as OpenUniqueTemporary names them.
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        const std::string stem = name.substr(0, name.size() - 4);
        const std::size_t dash = stem.rfind('-');
        // Looks for the dot left of the dash: "save.json.4211-7" has its dash at 14 and dot at 9,
        // giving "4211" and "7". Dots in the target's own name do no harm.
        const std::size_t dot = stem.rfind('.', dash == std::string::npos ? dash : dash - 1);
        if (dash == std::string::npos || dot == std::string::npos || dot + 1 >= dash) continue;
        const std::string pidText = stem.substr(dot + 1, dash - dot - 1);
        const std::string countText = stem.substr(dash + 1);
        auto digits = [](const std::string& s) {
            // At most nine digits, so the value fits a 32-bit int and std::stol cannot throw.
            return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(pidText) || !digits(countText)) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        // A live writer's file is its own; only a writer that is gone left it behind.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code gone;
        if (std::filesystem::remove(entry.path(), gone)) ++removed;
    }
    return removed;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    std::filesystem::path temp;
    bool made = false;
    auto fail = [&](const std::string& what) {
        if (error != nullptr) *error = what + ": " + std::strerror(errno);
        if (made) ::unlink(temp.c_str());
        return false;
    };
    const int fd = OpenUniqueTemporary(file, temp);
    if (fd < 0) return fail("cannot write " + temp.string());
    made = true;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is reported instead of a stale
            // reason.
            const int writeError = n < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = writeError;
            return fail("cannot write " + temp.string());
        }
        // A write may take just part of the bytes; the loop goes on from there.
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename; otherwise a crash could leave the new name on contents that had
    // not reached the disk.
    if (::fsync(fd) != 0) {
        const int syncError = errno;
        ::close(fd);
        errno = syncError;
        return fail("cannot flush " + temp.string());
    }
    if (::close(fd) != 0) return fail("cannot flush " + temp.string());
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot replace " + file.string());
    return true;
}

}  // namespace volix::engine
