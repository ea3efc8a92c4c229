/*
 * Reads the reference database and writes the save database through SQLite. Each call opens its
 * own connection and closes it before returning, so no connection is shared between calls.
 * Reference reads are read-only and check the stored type of a value before using it. A save
 * script runs inside one outer transaction, so it is applied whole or not at all. The reference
 * row is deciphered in two steps: its time text comes first, because the parsed time is an input
 * for deciphering the document.
 */
#include "core/LocalDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

namespace volix {

namespace {

// close_v2 tolerates statements that are still open. Callers declare the statement after the
// connection, so it is normally finalized first.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

std::string CodeText(int code) {
    return std::to_string(code) + " (" + sqlite3_errstr(code) + ")";
}

// Opens an existing database; a missing file is an error rather than a new empty database.
Db Open(const std::filesystem::path& file, bool writable, DbResult* error) {
    sqlite3* raw = nullptr;
    // NOMUTEX turns off the connection's own locking, so a connection must not be used by two
    // threads at once; here each one stays local to a call.
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, so it is owned before the code
    // is checked; otherwise the error path would leak it.
    Db db(raw);
    if (rc != SQLITE_OK) {
        if (error) *error = DbResult::Fail(rc, "cannot open database: error " + CodeText(rc));
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 0);
    return db;
}

// The message is dropped; a caller that wants the cause must read sqlite3_errcode before running
// anything else on the connection.
bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The leading keyword of a statement, upper-cased. Blanks and comments before it are skipped as
// sqlite skips them, so a commented COMMIT or ROLLBACK is still seen for what it is.
std::string LeadingKeyword(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            // A comment that is never closed runs to the end of the text, which leaves the keyword
            // empty.
            const size_t eol = sql.find('\n', i);
            i = eol == std::string_view::npos ? sql.size() : eol + 1;
        } else if (sql.substr(i, 2) == "/*") {
            const size_t close = sql.find("*/", i + 2);
            i = close == std::string_view::npos ? sql.size() : close + 2;
        } else {
            break;
        }
    }
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word;
}

bool ReadText(sqlite3_stmt* stmt, int column, std::string& out) {
    // The type is checked before the text is fetched, because sqlite3_column_text would convert a
    // number to text and hide the mismatch.
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The byte count is asked for after the text, so it belongs to the UTF-8 form just fetched.
    out.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
    return true;
}

}  // namespace

bool IsWholeReferenceDbSize(std::uintmax_t bytes) {
    // The bound is exclusive: a file of exactly kReferenceDbMinBytes does not count as whole.
    return bytes > kReferenceDbMinBytes;
}

std::optional<int> ReadReferenceDbVersion(const std::filesystem::path& file, DbResult* error) {
    Db db = Open(file, false, error);
    if (!db) return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), "SELECT sqlite_ver FROM bl_sqlite_ver LIMIT 1", -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) {
        if (error)
            *error = DbResult::Fail(rc, "reference database has no version table: error " + CodeText(rc));
        return std::nullopt;
    }
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) {
        if (error)
            *error = DbResult::Fail(rc, rc == SQLITE_DONE
                                            ? "reference database has no version row"
                                            : "cannot read reference version: error " + CodeText(rc));
        return std::nullopt;
    }
    // SQLite types belong to values, not columns, so the version could be stored as text, and
    // reading that as an integer would quietly give 0 for a non-number.
    if (sqlite3_column_type(stmt.get(), 0) != SQLITE_INTEGER) {
        if (error) *error = DbResult::Fail(SQLITE_MISMATCH, "reference version is not an integer");
        return std::nullopt;
    }
    const sqlite3_int64 version = sqlite3_column_int64(stmt.get(), 0);
    // Read as 64 bits so that an oversized version is refused rather than truncated.
    if (version < INT32_MIN || version > INT32_MAX) {
        if (error) *error = DbResult::Fail(SQLITE_MISMATCH, "reference version out of range");
        return std::nullopt;
    }
    return static_cast<int>(version);
}

DbResult RunSaveScript(const std::filesystem::path& file, std::string_view script) {
    DbResult result;
    // sqlite reads a script up to its first NUL; a NUL inside would cut statements silently.
    if (script.find('\0') != std::string_view::npos)
        return DbResult::Fail(SQLITE_MISUSE, "script holds a NUL byte");
    Db db = Open(file, true, &result);
    if (!db) return result;
    // The local server may be writing the same save; its writes are short, one at a time.
    sqlite3_busy_timeout(db.get(), 5000);
    // IMMEDIATE takes the write lock now, so a busy database shows up here, after the wait, before
    // any statement has run.
    if (!Exec(db.get(), "BEGIN IMMEDIATE")) {
        const int rc = sqlite3_errcode(db.get());
        return DbResult::Fail(rc, "cannot start the save transaction: error " + CodeText(rc));
    }

    const char* next = script.data();
    const char* end = script.data() + script.size();
    int index = 0;
    // Statements are compiled one by one, each after the previous has run, so a later one can use
    // a table an earlier one created. In "BEGIN; UPDATE ...; COMMIT;" the first and third are
    // counted but skipped, and a failing UPDATE is reported as statement 2.
    while (next < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), next, static_cast<int>(end - next), &raw, &tail);
        Stmt stmt(raw);
        if (rc != SQLITE_OK) {
            Exec(db.get(), "ROLLBACK");
            // `index` counts only statements that compiled, so the failing one is the next number.
            return DbResult::Fail(
                rc, "save script statement " + std::to_string(index + 1) + " failed: error " + CodeText(rc),
                index + 1);
        }
        const std::string_view text(next, static_cast<size_t>(tail - next));
        next = tail;
        if (!stmt) continue;  // blanks or a comment after the last statement
        ++index;
        const std::string keyword = LeadingKeyword(text);
        // The outer transaction stands in for the script's own. An inner BEGIN would fail as
        // nested, and an inner COMMIT would make the earlier statements permanent even if a later
        // one failed.
        if (keyword == "BEGIN" || keyword == "COMMIT" || keyword == "END") continue;
        // Only the first word is compared, so a ROLLBACK TO a savepoint also abandons the whole
        // save.
        if (keyword == "ROLLBACK") {
            // The script gives itself up: so does the whole save.
            Exec(db.get(), "ROLLBACK");
            return DbResult::Fail(SQLITE_ABORT,
                                  "save script statement " + std::to_string(index) + " rolls back", index);
        }
        // Rows a statement returns are discarded; stepping on to the end is what completes it.
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            Exec(db.get(), "ROLLBACK");
            return DbResult::Fail(
                rc, "save script statement " + std::to_string(index) + " failed: error " + CodeText(rc),
                index);
        }
    }
    if (!Exec(db.get(), "COMMIT")) {
        // A failed COMMIT can leave the transaction open, hence the rollback. The code is taken
        // first because the ROLLBACK would overwrite it.
        const int rc = sqlite3_errcode(db.get());
        Exec(db.get(), "ROLLBACK");
        return DbResult::Fail(rc, "cannot commit the save script: error " + CodeText(rc));
    }
    return result;
}

// Takes three fields of one or two digits: "9|05|30" gives 9, 5 and 30. The last field runs to the
// end of the text, so a further bar falls inside it and is refused as a non-digit or by length.
std::optional<TimeOfDay> ParseRefTime(std::string_view text) {
    int parts[3] = {};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t bar = i < 2 ? text.find('|', pos) : text.size();
        if (bar == std::string_view::npos || bar == pos || bar - pos > 2) return std::nullopt;
        const auto field = text.substr(pos, bar - pos);
        for (char c : field)
            if (c < '0' || c > '9') return std::nullopt;
        std::from_chars(field.data(), field.data() + field.size(), parts[i]);
        pos = bar + 1;
    }
    const TimeOfDay t{parts[0], parts[1], parts[2]};
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

RefInitResult ReadRefInitData(const std::filesystem::path& file, const CipherKeys& keys) {
    RefInitResult out;
    DbResult error;
    Db db = Open(file, false, &error);
    if (!db) {
        out.what = error.what;
        return out;
    }
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), "SELECT ref_ver, ref_data, ts_data FROM r_init_data LIMIT 1", -1,
                                &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) {
        out.what = "reference database has no reference row table: error " + CodeText(rc);
        return out;
    }
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) {
        out.what = rc == SQLITE_DONE ? "reference database has no reference row"
                                     : "cannot read the reference row: error " + CodeText(rc);
        return out;
    }
    if (sqlite3_column_type(stmt.get(), 0) != SQLITE_INTEGER) {
        out.what = "reference version is not an integer";
        return out;
    }
    const sqlite3_int64 version = sqlite3_column_int64(stmt.get(), 0);
    std::string refData, tsData;
    // Both texts are copied out here, since SQLite's own pointers end with the statement.
    if (!ReadText(stmt.get(), 1, refData) || !ReadText(stmt.get(), 2, tsData)) {
        out.what = "reference row fields are not text";
        return out;
    }
    // The statement goes before its connection, and the file is released before the deciphering
    // starts.
    stmt.reset();
    db.reset();

    auto time = cipher::DecryptString_AES(tsData, keys);
    if (!time) {
        out.what = std::string("reference time does not decipher: ") + ToString(time.error);
        return out;
    }
    auto tod = ParseRefTime(time.text);
    if (!tod) {
        out.what = "reference time is not hour|minute|second";
        return out;
    }
    // The document needs the time parsed above as well as the keys, so a wrong time text stops the
    // read before this step.
    auto document = cipher::DecryptString_AES(refData, *tod, keys);
    if (!document) {
        out.what = std::string("reference data does not decipher: ") + ToString(document.error);
        return out;
    }
    if (version < INT32_MIN || version > INT32_MAX) {
        out.what = "reference version out of range";
        return out;
    }
    // `data` is set only here, after every check has passed; each earlier return carries just the
    // reason in `what`.
    out.data = RefInitData{static_cast<int>(version), std::move(document.text)};
    return out;
}

}  // namespace volix
