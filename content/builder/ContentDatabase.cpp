/*
 * Writes the two SQLite files of the content build: the enciphered reference data and the player
 * database template. Both go through WriteWhole, which opens a temporary database, runs the
 * caller's fill function inside one transaction and moves the file into place after the commit. A
 * fill function returns false to give up, having put the reason in the shared error string. The Db
 * wrapper owns the connection and closes it when the scope ends.
 */
#include "ContentDatabase.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

namespace volix::content {

namespace {

// Copying is deleted because two owners would close the same connection twice.
class Db {
public:
    explicit Db(const std::filesystem::path& path) { ok_ = sqlite3_open(path.c_str(), &db_) == SQLITE_OK; }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool ok() const { return ok_; }
    sqlite3* get() const { return db_; }
    // After a failed open SQLite normally still gives a handle, which carries the message and has
    // to be closed; a null one means it could not be allocated.
    std::string Error() const { return db_ ? sqlite3_errmsg(db_) : "cannot open the database"; }

    bool Exec(const std::string& sql, std::string* error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        // The message belongs to SQLite, so it is copied into the string before being freed.
        // Freeing null is allowed.
        if (error) *error = message ? message : "statement failed";
        sqlite3_free(message);
        return false;
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

// Builds the file beside its place and moves it there, so a reader never sees half a file.
template <typename Fill>
bool WriteWhole(const std::filesystem::path& path, std::string* error, Fill fill) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    auto temp = path;
    // Added to the whole name, so "a.db" becomes "a.db.part" in the same directory and the later
    // rename stays on one file system.
    temp += ".part";
    // A leftover from an interrupted run would already hold the tables, and creating them again
    // would fail.
    std::filesystem::remove(temp, ec);
    {
        // The inner scope closes the connection before the file is renamed.
        Db db(temp);
        if (!db.ok()) {
            if (error) *error = temp.string() + ": " + db.Error();
            return false;
        }
        // Stops at the first step that fails. The file at the final path has not been touched at
        // this point, so an earlier build's file survives.
        if (!db.Exec("BEGIN;", error) || !fill(db) || !db.Exec("COMMIT;", error)) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) *error = path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool WriteReferenceDatabase(const std::filesystem::path& path, const nlohmann::json& document,
                            const ContentVersion& version, const CipherKeys& keys, std::string* error) {
    // The numbers are not padded: hour 7, minute 5 and second 9 give "7|5|9".
    const std::string plainTime = std::to_string(version.ts.hour) + "|" + std::to_string(version.ts.minute) +
                                  "|" + std::to_string(version.ts.second);
    // The time is enciphered with the keys alone, while the document below also takes the time
    // itself. A reader therefore has to decipher ts_data before ref_data.
    auto tsData = cipher::EncryptString_AES(plainTime, keys);
    auto refData = cipher::EncryptString_AES(document.dump(), version.ts, keys);
    if (!tsData || !refData) {
        if (error)
            *error = std::string("cannot encipher the reference data: ") +
                     ToString(tsData ? refData.error : tsData.error);
        return false;
    }
    bool written = WriteWhole(path, error, [&](Db& db) {
        if (!db.Exec("CREATE TABLE bl_sqlite_ver(sqlite_ver INTEGER);"
                     "CREATE TABLE r_init_data(ref_ver INTEGER, ref_data TEXT, ts_data TEXT);"
                     "INSERT INTO bl_sqlite_ver(sqlite_ver) VALUES(" +
                         std::to_string(version.sqliteVer) + ");",
                     error))
            return false;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db.get(),
                               "INSERT INTO r_init_data(ref_ver, ref_data, ts_data) VALUES(?, ?, ?);", -1,
                               &stmt, nullptr) != SQLITE_OK) {
            if (error) *error = db.Error();
            return false;
        }
        sqlite3_bind_int(stmt, 1, version.refVer);
        // SQLITE_STATIC makes SQLite use the text without copying it. That holds here because
        // refData and tsData belong to the enclosing function and outlive the statement.
        sqlite3_bind_text(stmt, 2, refData.text.data(), static_cast<int>(refData.text.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, tsData.text.data(), static_cast<int>(tsData.text.size()), SQLITE_STATIC);
        bool done = sqlite3_step(stmt) == SQLITE_DONE;
        // The message is read before finalize, while it still belongs to the failed step.
        if (!done && error) *error = db.Error();
        sqlite3_finalize(stmt);
        return done;
    });
    if (!written) return false;
    std::error_code ec;
    // Measures the finished file, after the commit and the move; ec is tested first because the
    // size means nothing when the lookup failed.
    auto size = std::filesystem::file_size(path, ec);
    if (ec || !IsWholeReferenceDbSize(size)) {
        if (error)
            *error = path.string() + ": " + std::to_string(size) + " bytes, the client needs more than " +
                     std::to_string(kReferenceDbMinBytes);
        return false;
    }
    return true;
}

bool WritePlayerTemplate(const std::filesystem::path& path, const std::string& schemaSql,
                         const nlohmann::json& document, std::string* error) {
    return WriteWhole(path, error, [&](Db& db) {
        // Runs inside WriteWhole's transaction, so the schema text must not hold a BEGIN or COMMIT
        // of its own: SQLite does not nest transactions. It also has to come before the prepare
        // below, which needs the table to exist.
        if (!db.Exec(schemaSql, error)) return false;
        // Every event mission starts at 0 of its condition; the template has no player yet.
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(
                db.get(),
                "INSERT INTO p_event_mission(player_uid, mission_id, current_amount, "
                "condition_amount, isRewarded, rewardedTime, new_get) VALUES(0, ?, 0, ?, 0, NULL, 0);",
                -1, &stmt, nullptr) != SQLITE_OK) {
            if (error) *error = db.Error();
            return false;
        }
        bool done = true;
        const auto missions = document.find("r_event_mission");
        // A document without this table is no error; the template then simply has no mission rows.
        if (missions != document.end() && missions->is_array())
            for (const auto& row : *missions) {
                // A statement that has been stepped must be reset before it takes new values; on
                // the first pass this does nothing. A row with mission_id 7 and mission_condition
                // 3 is stored as (0, 7, 0, 3, 0, NULL, 0).
                sqlite3_reset(stmt);
                sqlite3_bind_int64(stmt, 1, row.value("mission_id", 0LL));
                sqlite3_bind_int64(stmt, 2, row.value("mission_condition", 0LL));
                if (sqlite3_step(stmt) != SQLITE_DONE) {
                    if (error) *error = db.Error();
                    // Leaves the loop instead of returning, so that the statement is still
                    // finalized; sqlite3_close refuses a connection with open statements.
                    done = false;
                    break;
                }
            }
        sqlite3_finalize(stmt);
        return done;
    });
}

}  // namespace volix::content
