/*
 * Connects the engine to the desktop session: where data is kept, which language is in use, who
 * this installation is and how a page is opened. Open sets the folder and the language; the
 * identifier is read or made only when first asked for, from the folder set by then. Opened pages
 * start child processes, whose ids stay listed until Poll reaps them.
 */
#include "engine/Device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"

extern char** environ;

namespace volix::engine {
namespace {

constexpr const char* kIdentifierFile = "device_id";

// Accepts just what NewIdentifier produces: 32 characters of 0-9 and a-f, so capitals or a cut-off
// file fail.
bool IsIdentifier(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

std::string NewIdentifier() {
    std::random_device source;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id.push_back(hex[source() % 16]);
    return id;
}

std::string Lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Relative values are passed over; with neither variable absolute the result is empty.
std::filesystem::path DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "volix";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / "volix";
    return {};
}

std::optional<std::string> PrepareDataDir(const std::filesystem::path& dir) {
    if (dir.empty()) return "no data folder (set --data-dir, XDG_DATA_HOME or HOME)";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The folder itself is tested, not the error of making it, so an existing folder passes and a
    // plain file of that name does not.
    if (!std::filesystem::is_directory(dir, ec)) return "data folder " + dir.string() + " cannot be made";
    // A file made and removed at once: whether it would reach the disk does not matter, so it is
    // not flushed (a flush on a busy disk held the launch up to a third of a second).
    const std::filesystem::path probe = dir / (".write-test." + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, "ok", 2) == 2;
    // Closed even after a failed write, so the descriptor does not leak; a failing close also
    // counts as not writable.
    const bool closed = fd >= 0 && ::close(fd) == 0;
    if (fd >= 0) std::filesystem::remove(probe, ec);
    if (!written || !closed) return "data folder " + dir.string() + " is not writable";
    return std::nullopt;
}

std::string SystemLanguageFromEnvironment() {
    std::string value;
    // The first variable that is set and not empty wins, even if its language turns out to be
    // unknown.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && v[0] != '\0') {
            value = v;
            break;
        }
    }
    // Keeps the part before the region, encoding or next list entry: "ko_KR.UTF-8" gives "ko",
    // "de:en" gives "de". The whole code must then match the table, so "pt_BR" ends as "Unknown".
    const std::string code = Lowercase(value.substr(0, value.find_first_of("_.:@")));
    static const std::pair<const char*, const char*> kLanguages[] = {
        {"ko", "Korean"}, {"en", "English"}, {"ja", "Japanese"}, {"zh", "Chinese"},    {"fr", "French"},
        {"de", "German"}, {"es", "Spanish"}, {"c", "English"},   {"posix", "English"},
    };
    for (const auto& [prefix, language] : kLanguages) {
        if (code == prefix) return language;
    }
    return code.empty() ? "English" : "Unknown";
}

Device::~Device() {
    // WNOHANG keeps the shutdown from waiting for an opener that still runs.
    for (pid_t pid : openers_) waitpid(pid, nullptr, WNOHANG);
}

void Device::Open(std::filesystem::path dataDir, bool desktopEffects) {
    dataDir_ = std::move(dataDir);
    desktopEffects_ = desktopEffects;
    // Forgotten so that the next UniqueIdentifier call looks in the new folder.
    identifier_.clear();
    language_ = SystemLanguageFromEnvironment();
}

const std::string& Device::UniqueIdentifier() {
    if (!identifier_.empty()) return identifier_;
    const std::filesystem::path file =
        dataDir_.empty() ? std::filesystem::path() : dataDir_ / kIdentifierFile;
    if (!file.empty()) {
        if (std::optional<std::string> stored = ReadWholeFile(file)) {
            std::string id = *stored;
            while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
            if (IsIdentifier(id)) return identifier_ = id;
            LogWarning("device identifier file is damaged; making a new identifier");
        }
    }
    // Stays the same for this run even if it cannot be written; without a folder a new one is made
    // each run.
    identifier_ = NewIdentifier();
    std::string error;
    if (!file.empty() && !WriteFileAtomically(file, identifier_ + "\n", &error)) {
        LogError("device identifier not kept: " + error);
    }
    return identifier_;
}

bool Device::OpenUrl(std::string_view url) {
    const std::string lower = Lowercase(url.substr(0, std::min<std::size_t>(url.size(), 9)));
    // The store's own scheme too: the version popups send the player to the app's store page.
    const bool allowed = lower.starts_with("http://") || lower.starts_with("https://") ||
                         lower.starts_with("mailto:") || lower.starts_with("market://");
    if (!allowed) {
        LogWarning("refused to open an address that is not http, https, mailto or market");
        return false;
    }
    // Recorded before the opener starts, so the list also has addresses whose opener failed to
    // start.
    openedUrls_.emplace_back(url);
    if (!desktopEffects_) return true;
    // No shell: the address is one argument of the opener and nothing in it is interpreted.
    std::string program = "xdg-open";
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        LogError("cannot start xdg-open");
        return false;
    }
    openers_.push_back(pid);
    return true;
}

void Device::Poll() {
    // waitpid gives 0 while the child runs; its id once reaped, or -1 on error, drops the entry.
    std::erase_if(openers_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace volix::engine
