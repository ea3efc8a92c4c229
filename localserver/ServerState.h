#pragma once

// The server's own SQLite file: accounts and rankings. One connection, used under a lock, and
// every change in a transaction, so a crash never leaves half a write behind.

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace volix::localserver {

class ServerState {
public:
    static constexpr const char* kFileName = "volix_server.sqlite";

    ServerState() = default;
    ~ServerState();
    ServerState(const ServerState&) = delete;
    ServerState& operator=(const ServerState&) = delete;

    bool Open(const std::filesystem::path& dir, std::string* error);
    void Close();

    // Runs `work` inside BEGIN IMMEDIATE ... COMMIT under the lock; a false return or a failed
    // statement rolls everything back.
    bool Transaction(const std::function<bool(sqlite3*)>& work, std::string* error = nullptr);

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace volix::localserver
