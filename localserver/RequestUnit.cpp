/*
 * Keeps the saves a request works on open, each in its own transaction, until Commit or Rollback
 * ends them. Save hands back the connection it already has for a file or opens a new one, and the
 * destructor rolls back what is still open. Files commit one after another: once a COMMIT fails,
 * that file and the later ones are rolled back, while earlier ones stay committed.
 */
#include "RequestUnit.h"

#include "PlayerSaves.h"

namespace volix::localserver {

namespace {

thread_local RequestUnit* current = nullptr;

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

bool InSavepoint(sqlite3* db, const std::function<bool(sqlite3*)>& work) {
    if (!Exec(db, "SAVEPOINT page")) return false;
    bool ok = false;
    try {
        ok = work(db);
    } catch (...) {
        ok = false;
    }
    if (ok && Exec(db, "RELEASE page")) return true;
    // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so the RELEASE after it
    // is needed to remove it.
    Exec(db, "ROLLBACK TO page");
    Exec(db, "RELEASE page");
    return false;
}

// Units nest on a thread: each remembers the one before it and restores it when destroyed, so they
// must end in reverse order.
RequestUnit::RequestUnit(std::filesystem::path stateFile, SaveConnections* connections)
    : stateFile_(std::move(stateFile)), connections_(connections), previous_(current) {
    current = this;
}

RequestUnit::~RequestUnit() {
    Rollback();
    current = previous_;
}

RequestUnit* RequestUnit::Current() {
    return current;
}

sqlite3* RequestUnit::Opened(const std::filesystem::path& file) const {
    for (const Open& open : open_)
        if (open.file == file) return open.db;
    return nullptr;
}

sqlite3* RequestUnit::WithState() const {
    return stateFile_.empty() || open_.empty() ? nullptr : open_.front().db;
}

bool RequestUnit::HoldsState() const {
    // The empty path is tested first because SQLite answers -1 for a schema that is not attached,
    // which would count as held.
    for (const Open& open : open_)
        if (!stateFile_.empty() && sqlite3_txn_state(open.db, "state") != SQLITE_TXN_NONE) return true;
    return false;
}

sqlite3* RequestUnit::Save(const std::filesystem::path& file, std::string& error) {
    if (sqlite3* db = Opened(file)) return db;
    // Two saves cannot both hold the server's file: what the first wrote commits first.
    if (HoldsState() && !Commit(error)) return nullptr;
    sqlite3* db = OpenSave(connections_, file, SQLITE_OPEN_READWRITE, stateFile_, error);
    if (!db) return nullptr;
    // The save's write lock at once, as a page's own write took it; the server's file only when
    // something is written to it, so the server's own connection can still use it meanwhile.
    if (!Exec(db, "BEGIN") || !Exec(db, "UPDATE main.p_info SET player_uid = player_uid WHERE 0")) {
        error = file.filename().string() + ": " + sqlite3_errmsg(db);
        Exec(db, "ROLLBACK");
        CloseSave(connections_, db);
        return nullptr;
    }
    // SQLite counts changes over a connection's whole life, so the count at this point is kept as
    // the starting figure.
    open_.push_back({file, db, sqlite3_total_changes64(db)});
    return db;
}

bool RequestUnit::Changed() const {
    if (changedElsewhere_) return true;
    for (const Open& open : open_)
        if (open.Changed()) return true;
    return false;
}

bool RequestUnit::Commit(std::string& error) {
    bool ok = true;
    for (Open& open : open_) {
        // Noted before the list is cleared, so Changed still answers true after a commit,
        // including one that Save makes midway.
        if (open.Changed()) changedElsewhere_ = true;
        if (ok && !Exec(open.db, "COMMIT")) {
            error = open.file.filename().string() + ": " + sqlite3_errmsg(open.db);
            ok = false;
        }
        if (!ok) Exec(open.db, "ROLLBACK");
        CloseSave(connections_, open.db);
    }
    open_.clear();
    return ok;
}

void RequestUnit::Rollback() {
    for (Open& open : open_) {
        Exec(open.db, "ROLLBACK");
        CloseSave(connections_, open.db);
    }
    open_.clear();
}

}  // namespace volix::localserver
