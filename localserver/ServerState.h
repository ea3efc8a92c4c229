#pragma once

// The server's own SQLite file: accounts and rankings. One connection, used under a lock, and
// every change in a transaction, so a crash never leaves half a write behind.

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace volix::localserver {

// The server writes one transaction at a time, to its own file and to the saves alike: its
// writers then never wait on each other inside SQLite, whose busy waits are not first come,
// first served, and only the game's own writes are left to wait for.
std::recursive_mutex& ServerWriterLock();

class ServerState {
public:
    static constexpr const char* kFileName = "volix_server.sqlite";
    // How long a write waits for a reader of the file (a save's page attaches it).
    static constexpr int kBusyTimeoutMs = 5000;

    ServerState() = default;
    ~ServerState();
    ServerState(const ServerState&) = delete;
    ServerState& operator=(const ServerState&) = delete;

    bool Open(const std::filesystem::path& dir, std::string* error);
    void Close();

    // Runs `work` inside BEGIN IMMEDIATE ... COMMIT under the writer lock; a false return or a failed
    // statement rolls everything back.
    bool Transaction(const std::function<bool(sqlite3*)>& work, std::string* error = nullptr);

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace volix::localserver
