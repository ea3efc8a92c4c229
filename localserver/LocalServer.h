#pragma once

// volix-server: the stand-in content and game server. It binds to 127.0.0.1 only, hands out
// the two database files under "DownloadContents/" and answers the game's ".aspx" pages
// through one request frame. Tests run it in-process; scripts/play.sh runs the program.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WebPages.h"
#include "core/Cipher.h"
#include "core/DateTime.h"

namespace volix::localserver {

class PageRegistry;
class ReferenceCache;
class SaveConnections;
class ServerState;

// The longest request body the server takes; a longer one is answered 413.
inline constexpr std::size_t kMaxBodyBytes = 256 * 1024;
// The most a request's fields may inflate to, all together; more is answered 413. A deflated
// field of the body limit could otherwise inflate past 100 MB.
inline constexpr std::size_t kMaxInflatedRequestBytes = 4 * 1024 * 1024;

struct ServerOptions {
    int port = 0;                      // 0 picks a free port
    std::filesystem::path contentDir;  // holds VOLIX_LocalDB.sqlite and VOLIX_PlayerDB.sqlite
    std::filesystem::path stateDir;    // the server's own SQLite file goes here
    // The players' saves (the game's data folder on one machine); pages that need a save refuse
    // without it.
    std::filesystem::path savesDir;
    // Seeds the draws, so a run repeats; without it they come from the system's entropy.
    std::optional<std::uint64_t> drawSeed;
    CipherKeys keys;                      // the key material the client ships with
    std::string clientVersion = "1.0.0";  // client_key of the server information
    // Connections served at once; more wait their turn. An idle or slow one holds its worker for
    // a few seconds at most.
    int workers = 256;
    // The server's clock as the pages report it (local time, like the device's); tests fix it.
    std::function<DateTime()> now;
    // Where log lines go; stderr when not set. Lines never hold field values or key material.
    std::function<void(const std::string&)> log;
    // The operator's announcements the server information carries (at most five).
    std::vector<std::string> systemMessages;
    // The plain pages by name: "notice", "terms", "privacy", "coupon".
    std::map<std::string, WebPageText> webPages;
    // The parsed reference data the pages share; the server makes one when none is given.
    std::shared_ptr<ReferenceCache> reference;
    // The open connections to the saves the pages share; the server makes one when none is given.
    std::shared_ptr<SaveConnections> connections;
};

// Switches the tests (and a maintainer) flip while the server runs.
struct ServerSwitches {
    bool maintenance = false;
    DateTime maintenanceStart;
    DateTime maintenanceFinish;
    std::string clientVersion;  // when not empty, announced instead of the configured version
    // Pages ("Area/Operation") whose next N requests fail with 500, counted down as they come.
    std::map<std::string, int> failNext;
    // Pages whose next N requests run and commit, and then lose their reply (answered 500).
    std::map<std::string, int> loseReplyNext;
    // Pages whose next request is answered only after this many milliseconds.
    std::map<std::string, int> delayNextMs;
    // The world-rank check's answer: 1 open, 0 the week is being settled, 3 maintenance.
    int worldRankCheck = 1;
};

// The settings the server shares with the client (assets/config/volix.json): the key material,
// the client version ("client_version", "1.0.0" when absent) and the saves folder ("saves_dir",
// when given; the command line wins).
bool OptionsFromSettingsFile(const std::filesystem::path& file, ServerOptions& options, std::string* error);

class LocalServer {
public:
    explicit LocalServer(ServerOptions options);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Opens the state file, binds and starts serving on its own threads.
    bool Start(std::string* error = nullptr);
    void Stop();

    int Port() const;
    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;

    void SetSwitches(const ServerSwitches& switches);
    ServerSwitches Switches() const;

    PageRegistry& Pages();
    ServerState& State();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace volix::localserver
