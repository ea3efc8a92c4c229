/*
 * Finds the SQLite file that holds a player and runs a caller's work on it in a transaction, so a
 * change lands whole or not at all. Read and Write first resolve the file; inside a request unit
 * they may join its open transaction, otherwise they open a connection, check the player again and
 * commit before returning. OpenSave and CloseSave go through the connection pool when there is
 * one, whose two lists are guarded by one mutex. The helpers at the end run on the save given to
 * the work and leave commit and rollback to its caller.
 */
#include "PlayerSaves.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "LocalServer.h"
#include "RequestUnit.h"
#include "ServerState.h"
#include "core/SqliteRows.h"

namespace volix::localserver {

namespace {

// A connection that closes itself, or goes back to the kept ones.
struct Connection {
    SaveConnections* connections = nullptr;
    sqlite3* db = nullptr;
    // Also runs after a failed Open, where db is null and CloseSave does nothing.
    ~Connection() { CloseSave(connections, db); }
    bool Open(const std::filesystem::path& file, int flags, std::string& error,
              const std::filesystem::path& state = {}) {
        db = OpenSave(connections, file, flags, state, error);
        return db != nullptr;
    }
};

// What tells one file at a path from another: its device and inode, which a replaced file does
// not keep, and its size and time, which a copy over it changes (the game copies saves with no
// lock, and SQLite would trust a page cache whose change counter happens to match).
bool Stamp(const std::filesystem::path& file, std::array<std::uintmax_t, 4>& stamp) {
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) return false;
    // The time is joined into nanoseconds, so 5 s and 7 ns become 5000000007; whole seconds alone
    // would not tell apart two copies made within the same second.
    stamp = {st.st_dev, st.st_ino, static_cast<std::uintmax_t>(st.st_size),
             static_cast<std::uintmax_t>(st.st_mtim.tv_sec) * 1000000000u +
                 static_cast<std::uintmax_t>(st.st_mtim.tv_nsec)};
    return true;
}

bool Run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A statement that cannot be prepared, as in a file with no p_info table, counts as "not held"
// rather than as an error of its own.
bool HoldsPlayer(sqlite3* db, int uid) {
    sqlite3_stmt* statement = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM p_info WHERE player_uid = ?", -1, &statement, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int(statement, 1, uid);
        found = sqlite3_step(statement) == SQLITE_ROW;
    }
    sqlite3_finalize(statement);
    return found;
}

// The connection is released before this returns, so the answer can be outdated by the time the
// save is opened for work; that is why the check is repeated there. An active save that cannot be
// opened counts as not holding the player, and FileOf goes on to the aside file.
bool FileHoldsPlayer(SaveConnections* connections, const std::filesystem::path& file, int uid) {
    Connection c{connections};
    std::string error;
    return c.Open(file, SQLITE_OPEN_READONLY, error) && HoldsPlayer(c.db, uid);
}

}  // namespace

PlayerSaves::PlayerSaves(std::filesystem::path savesDir, std::filesystem::path stateFile)
    : dir_(std::move(savesDir)), stateFile_(std::move(stateFile)) {}

PlayerSaves::PlayerSaves(const ServerOptions& options)
    : PlayerSaves(options.savesDir, options.stateDir.empty() ? std::filesystem::path()
                                                             : options.stateDir / ServerState::kFileName) {
    // Borrowed from the options: the pool must outlive this object and the connections it opens.
    connections_ = options.connections.get();
}

std::string PlayerSaves::AsideName(int uid) {
    return "VOLIX_PlayerDB_" + std::to_string(uid) + ".sqlite";
}

std::optional<std::filesystem::path> PlayerSaves::FileOf(int uid) const {
    if (!Configured() || uid <= 0) return std::nullopt;
    // With an error code, a path that is missing or cannot be examined gives false instead of an
    // exception.
    std::error_code ec;
    const auto active = dir_ / kActiveName;
    if (std::filesystem::is_regular_file(active, ec) && FileHoldsPlayer(connections_, active, uid)) return active;
    // Chosen by its name alone: with another player in the active save, uid 7 gives
    // "VOLIX_PlayerDB_7.sqlite". Whether its p_info really holds 7 is checked when Read or Write
    // runs.
    const auto aside = dir_ / AsideName(uid);
    if (std::filesystem::is_regular_file(aside, ec)) return aside;
    return std::nullopt;
}

std::optional<std::filesystem::path> PlayerSaves::Resolve(std::optional<int> uid) const {
    if (uid) return FileOf(*uid);
    std::error_code ec;
    const auto active = dir_ / kActiveName;
    if (std::filesystem::is_regular_file(active, ec)) return active;
    return std::nullopt;
}

namespace {

// Runs `work` in one transaction on the open save, after checking that it still holds the
// player: the game may have put another player's save in place since the file was chosen. A
// read commits nothing it could change; a write commits only when `work` succeeded.
PlayerSaves::Result InTransaction(sqlite3* db, const char* begin, std::optional<int> uid,
                                  const std::function<bool(sqlite3*)>& work) {
    using Outcome = PlayerSaves::Outcome;
    // A plain BEGIN locks nothing yet, while BEGIN IMMEDIATE takes the write lock here, so a save
    // kept busy past the timeout fails before `work` has run.
    if (!Run(db, begin)) return {Outcome::Failed, sqlite3_errmsg(db)};
    // After a plain BEGIN this is the first read, so the check and `work` see the same state of
    // the file.
    if (uid && !HoldsPlayer(db, *uid)) {
        Run(db, "ROLLBACK");
        return {Outcome::NoSave, "the save no longer holds the player"};
    }
    bool ok = false;
    // An exception becomes an ordinary failure, so the ROLLBACK below is reached and the
    // connection is not handed back in the middle of a transaction.
    try {
        ok = work(db);
    } catch (...) {
        ok = false;
    }
    if (ok && Run(db, "COMMIT")) return {Outcome::Done, {}};
    // The message is copied before the ROLLBACK, which would replace it. A COMMIT that fails also
    // comes here, and its changes are rolled back.
    PlayerSaves::Result result{Outcome::Failed, sqlite3_errmsg(db)};
    Run(db, "ROLLBACK");
    return result;
}

// Inside a framed request: `work` on the unit's open transaction of the save, in a savepoint
// that a read always undoes.
PlayerSaves::Result InUnit(sqlite3* db, std::optional<int> uid, const std::function<bool(sqlite3*)>& work,
                           bool read) {
    using Outcome = PlayerSaves::Outcome;
    // Nothing is rolled back on this exit, since the transaction belongs to the unit and may hold
    // earlier writes of the same request.
    if (uid && !HoldsPlayer(db, *uid)) return {Outcome::NoSave, "the save no longer holds the player"};
    // Kept outside the lambda because the lambda's own result says whether to keep the changes: a
    // read that succeeds returns false there, yet must be reported as Done.
    bool ok = false;
    InSavepoint(db, [&](sqlite3* save) {
        ok = work(save);
        return ok && !read;
    });
    if (ok) return {Outcome::Done, {}};
    return {Outcome::Failed, sqlite3_errmsg(db)};
}

}  // namespace

PlayerSaves::Result PlayerSaves::Read(std::optional<int> uid,
                                      const std::function<bool(sqlite3*)>& work) const {
    if (!Configured()) return {Outcome::NoSaves, "no saves folder"};
    const auto file = Resolve(uid);
    if (!file) return {Outcome::NoSave, "no save holds the player"};
    // What this request already wrote and has not committed yet.
    if (RequestUnit* unit = RequestUnit::Current())
        if (sqlite3* db = unit->Opened(*file)) return InUnit(db, uid, work, /*read=*/true);
    Connection c{connections_};
    Result result;
    // A Result starts out as Failed, so on a failed open just the error text needs filling in.
    if (!c.Open(*file, SQLITE_OPEN_READONLY, result.error)) return result;
    // One snapshot for every statement of the read.
    return InTransaction(c.db, "BEGIN", uid, work);
}

PlayerSaves::Result PlayerSaves::Write(std::optional<int> uid, const std::function<bool(sqlite3*)>& work,
                                       bool withState) const {
    if (!Configured()) return {Outcome::NoSaves, "no saves folder"};
    const auto file = Resolve(uid);
    if (!file) return {Outcome::NoSave, "no save holds the player"};
    if (RequestUnit* unit = RequestUnit::Current()) {
        Result result;
        // This branch returns before `withState` is looked at, so what is attached here depends on
        // how the unit opened the save.
        sqlite3* db = unit->Save(*file, result.error);
        if (!db) return result;
        return InUnit(db, uid, work, /*read=*/false);
    }
    // Declared before the connection, so it is released after it: the next writer starts once this
    // connection has been given back or closed.
    std::lock_guard writer(ServerWriterLock());
    if (withState && stateFile_.empty()) return {Outcome::Failed, "no state file to attach"};
    Connection c{connections_};
    Result result;
    if (!c.Open(*file, SQLITE_OPEN_READWRITE, result.error, withState ? stateFile_ : std::filesystem::path()))
        return result;
    // Taking the write lock at BEGIN means that no other writer can change the save between the
    // player check and the writes of `work`, and `work` need not upgrade a read lock halfway,
    // which could fail as busy.
    return InTransaction(c.db, "BEGIN IMMEDIATE", uid, work);
}

namespace {

sqlite3* OpenNew(const std::filesystem::path& file, int flags, const std::filesystem::path& state,
                 std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = file.filename().string() + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        // SQLite usually hands out a handle even when the open fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, PlayerSaves::kBusyTimeoutMs);
    if (state.empty()) return db;
    sqlite3_stmt* attach = nullptr;
    const std::string name = state.string();
    // The path is bound as a parameter, so a quote in it cannot break the statement.
    const bool attached =
        sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS state", -1, &attach, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(attach, 1, name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(attach) == SQLITE_DONE;
    // Finalized before either way out: sqlite3_close refuses a connection that still has a
    // statement.
    sqlite3_finalize(attach);
    if (attached) return db;
    error = std::string("cannot attach the state file: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
}

}  // namespace

SaveConnections::~SaveConnections() {
    // Closes the idle connections alone; one in out_ is still in its holder's hands and must be
    // given back before the pool is destroyed.
    for (const Kept& kept : kept_) sqlite3_close(kept.db);
}

sqlite3* SaveConnections::Take(const std::filesystem::path& file, int flags, const std::filesystem::path& state,
                               std::string& error) {
    // Flags and state file are part of the key, so a reader's connection is not handed to a
    // writer, nor one without "state" to a write that needs it. One save opened read-only (flags
    // 1) and read-write (flags 2) gives two keys.
    const std::string key = file.string() + '\n' + std::to_string(flags) + '\n' + state.string();
    Kept taken{key, file};
    // Taken before the open, to be compared with a second stamp after it. Without a stamp the kept
    // connections are passed over, and OpenNew decides whether the file can be used.
    const bool known = Stamp(file, taken.stamp);
    {
        std::lock_guard lock(mutex_);
        for (auto it = kept_.begin(); known && it != kept_.end();) {
            if (it->key != key) {
                ++it;
            } else if (it->stamp != taken.stamp) {
                // The file changed since: another file stands there, or it was copied over.
                sqlite3_close(it->db);
                it = kept_.erase(it);
            } else {
                out_.push_back(*it);
                // Copied out first, because the erase makes `it` invalid.
                sqlite3* db = it->db;
                kept_.erase(it);
                return db;
            }
        }
    }
    // Opened with the mutex released, so a slow open does not hold up other threads. Two threads
    // asking for the same key may each get a connection of their own.
    taken.db = OpenNew(file, flags, state, error);
    if (!taken.db) return nullptr;
    // Equal stamps on both sides of the open show that the path named the same unchanged file
    // throughout. Otherwise the key is cleared, and Give will close the connection instead of
    // keeping it.
    std::array<std::uintmax_t, 4> after{};
    // Kept only when the file it opened is surely the one the path names.
    if (!known || !Stamp(file, after) || after != taken.stamp) taken.key.clear();
    std::lock_guard lock(mutex_);
    out_.push_back(taken);
    return taken.db;
}

void SaveConnections::Give(sqlite3* db) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(out_.begin(), out_.end(), [&](const Kept& k) { return k.db == db; });
    // A connection that did not come from Take is closed, not kept.
    if (it == out_.end()) {
        sqlite3_close(db);
        return;
    }
    Kept given = *it;
    out_.erase(it);
    // A connection still inside a transaction is not handed to the next request; one whose file
    // was replaced meanwhile is not kept.
    std::array<std::uintmax_t, 4> now{};
    // Just device and inode are compared, since the connection's own commit changes size and time:
    // going from {1, 20, 4096, t1} to {1, 20, 8192, t2} it is kept, but with inode 21 it is
    // closed.
    if (given.key.empty() || !sqlite3_get_autocommit(db) || !Stamp(given.file, now) || now[0] != given.stamp[0] ||
        now[1] != given.stamp[1]) {
        sqlite3_close(db);
        return;
    }
    // What it wrote itself is no copy over the file.
    given.stamp = now;
    kept_.push_back(std::move(given));
    // Connections are added at the back, so the front is the one idle the longest; giving back a
    // ninth closes it and leaves eight.
    if (kept_.size() > kKept) {
        sqlite3_close(kept_.front().db);
        kept_.erase(kept_.begin());
    }
}

sqlite3* OpenSave(SaveConnections* connections, const std::filesystem::path& file, int flags,
                  const std::filesystem::path& state, std::string& error) {
    return connections ? connections->Take(file, flags, state, error) : OpenNew(file, flags, state, error);
}

void CloseSave(SaveConnections* connections, sqlite3* db) {
    if (!db) return;
    if (connections)
        connections->Give(db);
    else
        sqlite3_close(db);
}

bool BindSaveParams(sqlite3_stmt* statement, std::initializer_list<SaveParam> params) {
    int index = 1;
    for (const SaveParam& param : params) {
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the text, as the list
        // may be gone before the statement is stepped.
        const int bound = std::holds_alternative<long long>(param)
                              ? sqlite3_bind_int64(statement, index, std::get<long long>(param))
                              : sqlite3_bind_text(statement, index, std::get<std::string>(param).c_str(), -1,
                                                  SQLITE_TRANSIENT);
        if (bound != SQLITE_OK) return false;
        ++index;
    }
    return true;
}

bool SaveExec(sqlite3* save, const char* sql, std::initializer_list<long long> ints) {
    sqlite3_stmt* statement = nullptr;
    // Prepare compiles just the first statement of `sql`, so text after it does not run.
    if (sqlite3_prepare_v2(save, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int index = 1;
    for (long long value : ints) sqlite3_bind_int64(statement, index++, value);
    // Starts as SQLITE_ROW to enter the loop; rows the statement yields are dropped. An UPDATE
    // that matches no row also ends in SQLITE_DONE and counts as success.
    int step = SQLITE_ROW;
    while (step == SQLITE_ROW) step = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return step == SQLITE_DONE;
}

std::optional<int> SavePlayerUid(sqlite3* save) {
    sqlite3_stmt* statement = nullptr;
    std::optional<int> uid;
    if (sqlite3_prepare_v2(save, "SELECT player_uid FROM p_info LIMIT 1", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        uid = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return uid;
}

std::optional<p_info> SavePlayer(sqlite3* save, int uid) {
    sqlite3_stmt* statement = nullptr;
    std::optional<p_info> player;
    if (sqlite3_prepare_v2(save, "SELECT * FROM p_info WHERE player_uid = ? LIMIT 1", -1, &statement,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_int(statement, 1, uid);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // Read into a record of its own before the statement is finalized. A row that the
            // reader rejects gives none, just like a missing one.
            auto row = SqliteRowReader<p_info>(statement, "p_info").Read(0);
            if (row) player = std::move(row).value();
        }
    }
    sqlite3_finalize(statement);
    return player;
}

bool WriteSavePlayer(sqlite3* save, const p_info& player, std::span<const std::string_view> columns) {
    std::string sets;
    std::vector<const RowField<p_info>*> bound;
    for (const auto& field : p_info::Fields()) {
        // player_uid picks the row in the WHERE clause, so it is not among the columns set. A name
        // in `columns` that matches no field is passed over without an error.
        if (!field.loaded || field.Key() == "player_uid") continue;
        if (!columns.empty() && std::find(columns.begin(), columns.end(), field.Key()) == columns.end())
            continue;
        sets += (sets.empty() ? "" : ", ") + std::string(field.Key()) + " = ?";
        bound.push_back(&field);
    }
    // With nothing to set, an UPDATE would not be valid SQL; this succeeds without checking that
    // the row exists.
    if (bound.empty()) return true;
    const std::string sql = "UPDATE p_info SET " + sets + " WHERE player_uid = ?";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(save, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int index = 1;
    bool ok = true;
    for (const auto* field : bound) {
        const sqlite_rows_detail::MemberBinder<p_info> binder{statement, index++, player};
        ok = ok && std::visit(binder, field->member) == SQLITE_OK;
    }
    // The loop leaves `index` on the WHERE parameter: after two columns it is 3. An UPDATE that
    // finds no row still ends in SQLITE_DONE, so the count of changes is what reveals a missing
    // player.
    ok = ok && sqlite3_bind_int(statement, index, player._player_uid()) == SQLITE_OK &&
         sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(save) == 1;
    sqlite3_finalize(statement);
    return ok;
}

std::optional<int> AddSaveMail(sqlite3* save, const p_mailbox_info& mail) {
    sqlite3_stmt* statement = nullptr;
    const char* sql =
        "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount,"
        " send_date, item_get_date, expiration_date, is_receive, item_title, new_get)"
        " VALUES(?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    if (sqlite3_prepare_v2(save, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    using sqlite_rows_detail::Bind;
    // The numbers follow the question marks, not the columns: contents_id is a literal 0, so
    // item_id, fourth in the column list, is parameter 3.
    bool ok = Bind(statement, 1, mail._player_uid()) == SQLITE_OK &&
              Bind(statement, 2, mail._send_player_uid()) == SQLITE_OK &&
              Bind(statement, 3, mail._item_id()) == SQLITE_OK &&
              Bind(statement, 4, mail._item_name()) == SQLITE_OK &&
              Bind(statement, 5, mail._amount()) == SQLITE_OK &&
              Bind(statement, 6, mail._send_date()) == SQLITE_OK &&
              Bind(statement, 7, mail._item_get_date()) == SQLITE_OK &&
              Bind(statement, 8, mail._expiration_date()) == SQLITE_OK &&
              Bind(statement, 9, mail._is_receive()) == SQLITE_OK &&
              Bind(statement, 10, mail._item_title()) == SQLITE_OK &&
              Bind(statement, 11, mail._new_get()) == SQLITE_OK;
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    if (!ok) return std::nullopt;
    // Read at once, because seeding p_newcheck below may insert a row and change the connection's
    // last rowid.
    const auto uid = static_cast<int>(sqlite3_last_insert_rowid(save));
    const int player = mail._player_uid();
    // The first statement adds a row just when the table is empty; the second has no WHERE, so it
    // marks whatever rows the save has.
    const bool marked =
        SaveExec(save,
                 "INSERT INTO p_newcheck(player_uid, character_new, mail_new, mission_new, event_mission_new,"
                 " planner_new) SELECT ?, 0, 0, 0, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM p_newcheck)",
                 {player}) &&
        SaveExec(save, "UPDATE p_newcheck SET mail_new = 1");
    // The mail is already inserted at this point, so the caller has to fail its `work` on none for
    // the transaction to take it back.
    if (!marked) return std::nullopt;
    return uid;
}

p_mailbox_info NewMail(int playerUid, int itemId, int amount, const std::string& itemName,
                       const std::string& title, const DateTime& now) {
    // Fields not set below, such as the sender and is_receive, keep the record's initial values
    // and are stored as such by AddSaveMail.
    p_mailbox_info mail;
    mail._player_uid(playerUid);
    mail._item_id(itemId);
    mail._amount(amount);
    mail._item_name(itemName);
    mail._item_title(title);
    mail._send_date(now);
    mail._item_get_date(now);
    mail._expiration_date(now.AddDays(365));
    mail._new_get(1);
    return mail;
}

}  // namespace volix::localserver
