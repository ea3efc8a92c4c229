#pragma once

// The players' saves: the server's record of each player. A folder holds the game's active
// save "VOLIX_PlayerDB.sqlite" (the player in its p_info) and saves kept aside as
// "VOLIX_PlayerDB_<uid>.sqlite". A page opens the save of the uid it was sent, reads it, and
// writes into it what its reply hands to the client, committed before the reply goes out.

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/SqliteRows.h"

namespace volix::localserver {

struct ServerOptions;

// Connections to the saves kept open between requests: opening a save and reading its schema
// cost more than most pages do. A kept connection is handed out again only while its path still
// names the file it opened (the game may put another save in that place) and when it holds no
// transaction.
class SaveConnections {
public:
    static constexpr std::size_t kKept = 8;

    SaveConnections() = default;
    ~SaveConnections();
    SaveConnections(const SaveConnections&) = delete;
    SaveConnections& operator=(const SaveConnections&) = delete;

    // A connection to `file` opened with `flags`, with the busy timeout, and with `state` (when
    // not empty) attached as "state"; null on a failure, with `error` set.
    sqlite3* Take(const std::filesystem::path& file, int flags, const std::filesystem::path& state,
                  std::string& error);
    // Hands back a connection from Take.
    void Give(sqlite3* db);

private:
    struct Kept {
        std::string key;  // empty: not to be kept
        std::filesystem::path file;
        std::array<std::uintmax_t, 4> stamp{};  // device, inode, size, time
        sqlite3* db = nullptr;
    };
    std::mutex mutex_;
    std::vector<Kept> kept_;  // idle, the oldest first
    std::vector<Kept> out_;   // handed out
};

// `file` opened with `flags` and the busy timeout, `state` (when not empty) attached as "state":
// through `connections` when given, else a connection of its own. Null with `error` on a failure.
sqlite3* OpenSave(SaveConnections* connections, const std::filesystem::path& file, int flags,
                  const std::filesystem::path& state, std::string& error);
// Closes a connection from OpenSave, or hands it back to `connections`.
void CloseSave(SaveConnections* connections, sqlite3* db);

class PlayerSaves {
public:
    static constexpr const char* kActiveName = "VOLIX_PlayerDB.sqlite";
    // The game may hold the active save open while a page writes it.
    static constexpr int kBusyTimeoutMs = 5000;

    // `stateFile`, when given, is attached as "state" to writes that ask for it.
    explicit PlayerSaves(std::filesystem::path savesDir, std::filesystem::path stateFile = {});
    // The options' saves folder, and the server's own file in its state folder.
    explicit PlayerSaves(const ServerOptions& options);

    bool Configured() const { return !dir_.empty(); }
    const std::filesystem::path& Dir() const { return dir_; }

    // "VOLIX_PlayerDB_<uid>.sqlite"; the name is made from the number only.
    static std::string AsideName(int uid);
    // The file of uid's save: the active save when its p_info holds the uid, else the save kept
    // aside when it exists. None for a uid of 0 or below, or when there is no such save.
    std::optional<std::filesystem::path> FileOf(int uid) const;

    enum class Outcome {
        Done,
        NoSaves,  // no saves folder was given
        NoSave,   // no save holds that player
        Failed,   // the save could not be opened, or `work` or its commit failed
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string error;
        bool ok() const { return outcome == Outcome::Done; }
    };

    // The save of `uid` (none: the active save) opened read-only, handed to `work`; a false
    // return is a failure.
    Result Read(std::optional<int> uid, const std::function<bool(sqlite3*)>& work) const;
    // The save of `uid` (none: the active save) in BEGIN IMMEDIATE ... COMMIT, committed before
    // this returns; a false return or a failed statement rolls all back. `withState` attaches the
    // server's own file as "state" first, so a change to both commits at once.
    Result Write(std::optional<int> uid, const std::function<bool(sqlite3*)>& work,
                 bool withState = false) const;

private:
    std::optional<std::filesystem::path> Resolve(std::optional<int> uid) const;
    std::filesystem::path dir_;
    std::filesystem::path stateFile_;
    SaveConnections* connections_ = nullptr;
};

// Helpers for the pages, each on an open save (a write runs them inside its transaction).

// Runs `sql` with the given int parameters bound in order; false on an error.
bool SaveExec(sqlite3* save, const char* sql, std::initializer_list<long long> ints = {});
// The player uid of the save's first p_info row, or none.
std::optional<int> SavePlayerUid(sqlite3* save);
// The save's p_info row of `uid`, or none.
std::optional<p_info> SavePlayer(sqlite3* save, int uid);
// Stores `columns` (p_info column names; all of them when empty) of `player` in its row.
bool WriteSavePlayer(sqlite3* save, const p_info& player, std::span<const std::string_view> columns = {});
// Appends a mail (its mail_uid is the save's new one, which is returned) and marks new mail in
// p_newcheck, seeding its row when there is none.
std::optional<int> AddSaveMail(sqlite3* save, const p_mailbox_info& mail);
// Inserts `row` into `table` (a plain identifier) without its column `skip` (an autoincrement
// key), and returns the new rowid; none on an error.
template <HasRowFields Row>
std::optional<long long> InsertSaveRow(sqlite3* save, std::string_view table, const Row& row,
                                       std::string_view skip);

// Rows of a query on the save, with its parameters bound in order (ints, or texts); none on an
// error.
using SaveParam = std::variant<long long, std::string>;
template <HasRowFields Row>
std::optional<std::vector<Row>> SaveRows(sqlite3* save, const char* sql,
                                         std::initializer_list<SaveParam> params = {});
// The same for one row; none also when there is no row.
template <HasRowFields Row>
std::optional<Row> SaveRow(sqlite3* save, const char* sql, std::initializer_list<SaveParam> params = {}) {
    auto rows = SaveRows<Row>(save, sql, params);
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}
// A mail of `itemId` x `amount` to the player under `title`, naming the item `itemName`, sent now
// and kept for 365 days.
p_mailbox_info NewMail(int playerUid, int itemId, int amount, const std::string& itemName,
                       const std::string& title, const DateTime& now);

bool BindSaveParams(sqlite3_stmt* statement, std::initializer_list<SaveParam> params);

template <HasRowFields Row>
std::optional<long long> InsertSaveRow(sqlite3* save, std::string_view table, const Row& row,
                                       std::string_view skip) {
    if (!sqlite_rows_detail::IsPlainIdentifier(table)) return std::nullopt;
    std::string columns, values;
    for (const auto& field : Row::Fields()) {
        if (!field.loaded || field.Key() == skip) continue;
        columns += (columns.empty() ? "" : ", ") + std::string(field.Key());
        values += values.empty() ? "?" : ", ?";
    }
    const std::string sql = "INSERT INTO " + std::string(table) + "(" + columns + ") VALUES(" + values + ")";
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(save, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    int index = 1;
    for (const auto& field : Row::Fields()) {
        if (!ok || !field.loaded || field.Key() == skip) continue;
        ok = std::visit(sqlite_rows_detail::MemberBinder<Row>{statement, index++, row}, field.member) ==
             SQLITE_OK;
    }
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    if (!ok) return std::nullopt;
    return sqlite3_last_insert_rowid(save);
}

template <HasRowFields Row>
std::optional<std::vector<Row>> SaveRows(sqlite3* save, const char* sql,
                                         std::initializer_list<SaveParam> params) {
    sqlite3_stmt* statement = nullptr;
    std::optional<std::vector<Row>> out;
    if (sqlite3_prepare_v2(save, sql, -1, &statement, nullptr) == SQLITE_OK &&
        BindSaveParams(statement, params)) {
        auto rows = SqliteRowReader<Row>(statement).ReadAll();
        if (rows) out = std::move(rows).value();
    }
    sqlite3_finalize(statement);
    return out;
}

}  // namespace volix::localserver
