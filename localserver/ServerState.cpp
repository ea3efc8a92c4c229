/*
 * Owns the connection to the server's own database file and runs work on it one transaction at a
 * time. Open creates the folder, the file and the tables, and must succeed before Transaction can
 * do anything. Transaction first lets the thread's RequestUnit commit if it holds the same file,
 * then takes the writer lock and the connection's mutex, in that order. Changes it commits are
 * reported back to the unit.
 */
#include "ServerState.h"

#include "RequestUnit.h"

namespace volix::localserver {

namespace {

// Tables of the server's own bookkeeping; the pages that own them add their columns' meaning.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS accounts("
    " player_uid INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT UNIQUE, device_id TEXT,"
    " login_type TEXT, login_id TEXT, nickname TEXT, create_time TEXT, connect_time TEXT, player TEXT);"
    "CREATE TABLE IF NOT EXISTS world_rank("
    " player_uid INTEGER, week_start TEXT, max_score INTEGER, clear_time REAL, playable_count INTEGER,"
    " PRIMARY KEY(player_uid, week_start));"
    "CREATE TABLE IF NOT EXISTS world_rank_player(player_uid INTEGER PRIMARY KEY, nickname TEXT,"
    " character_id INTEGER);"
    // The play each player was handed and has not reported yet: one at a time.
    "CREATE TABLE IF NOT EXISTS world_rank_open(player_uid INTEGER PRIMARY KEY, week_start TEXT,"
    " stage_id INTEGER);"
    "CREATE TABLE IF NOT EXISTS world_rank_paid(week_start TEXT, player_uid INTEGER,"
    " PRIMARY KEY(week_start, player_uid));"
    "CREATE TABLE IF NOT EXISTS rival(player_uid INTEGER PRIMARY KEY, nickname TEXT,"
    " character_id INTEGER, character_level INTEGER, character_grade INTEGER, made INTEGER,"
    " clears INTEGER);"
    "CREATE TABLE IF NOT EXISTS production_slot("
    " player_uid INTEGER, buff_id INTEGER, start_time TEXT, PRIMARY KEY(player_uid, buff_id));";

}  // namespace

// Recursive, so a thread that already holds the lock can still enter Transaction.
std::recursive_mutex& ServerWriterLock() {
    static std::recursive_mutex lock;
    return lock;
}

ServerState::~ServerState() {
    Close();
}

bool ServerState::Open(const std::filesystem::path& dir, std::string* error) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // The error code is not looked at: if the folder is missing, sqlite3_open fails next and
    // reports it.
    std::filesystem::create_directories(dir, ec);
    const auto file = dir / kFileName;
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        // A failed sqlite3_open usually still hands back a handle; it carries the message, so it
        // is read first and closed after.
        if (error) *error = file.string() + ": " + sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    char* message = nullptr;
    // Runs at each open. Existing tables are left as they are, so a column added to the schema
    // does not reach a file made earlier.
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error) *error = file.string() + ": " + (message ? message : "cannot create the tables");
        sqlite3_free(message);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

void ServerState::Close() {
    std::lock_guard lock(mutex_);
    sqlite3_close(db_);
    db_ = nullptr;
}

bool ServerState::Transaction(const std::function<bool(sqlite3*)>& work, std::string* error) {
    RequestUnit* unit = RequestUnit::Current();
    // A save of this request that has this file attached holds a lock on it until the request
    // ends; what the request wrote so far commits first, or this connection could not commit.
    if (unit && unit->HoldsState()) {
        std::string ignored;
        unit->Commit(ignored);
    }
    std::lock_guard writer(ServerWriterLock());
    // Not recursive: `work` must not call Transaction, Open or Close on the same object.
    std::lock_guard lock(mutex_);
    if (!db_) {
        if (error) *error = "the state file is not open";
        return false;
    }
    // IMMEDIATE takes the write lock here, so waiting for another writer happens before `work`
    // runs and not halfway through it.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(db_);
        return false;
    }
    // The count runs for the life of the connection, so only the difference belongs to this
    // transaction.
    const auto changesBefore = sqlite3_total_changes64(db_);
    bool ok = false;
    try {
        ok = work(db_);
    } catch (...) {
        ok = false;
    }
    if (ok && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) {
        if (unit && sqlite3_total_changes64(db_) != changesBefore) unit->MarkChanged();
        return true;
    }
    // Read before the ROLLBACK, which would replace the message. A COMMIT that fails on a busy
    // file leaves the transaction open, so it needs the ROLLBACK too.
    if (error) *error = sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace volix::localserver
