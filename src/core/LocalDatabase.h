#pragma once

// The database work of the local database access, free of the engine so tests, the local
// server and the content builder can use it directly. Every function opens, works and closes
// within the call.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Cipher.h"

namespace volix {

inline constexpr const char* kReferenceDbName = "VOLIX_LocalDB.sqlite";
inline constexpr const char* kPlayerDbName = "VOLIX_PlayerDB.sqlite";
inline constexpr const char* kDownloadFolder = "DownloadContents/";

// A reference database is whole only when it is longer than this many bytes.
inline constexpr std::uintmax_t kReferenceDbMinBytes = 278527;  // 0x43FFF

bool IsWholeReferenceDbSize(std::uintmax_t bytes);

// Failure of one database operation. `code` is the SQLite result code; `statement` is the
// 1-based statement of a script that failed (0 when the failure is not in one statement).
struct DbResult {
    bool ok = true;
    int code = 0;
    int statement = 0;
    std::string what;  // our own words; never the script text or values from the database

    explicit operator bool() const { return ok; }
    static DbResult Fail(int code, std::string what, int statement = 0) {
        return DbResult{false, code, statement, std::move(what)};
    }
};

// `sqlite_ver` of the first row of `bl_sqlite_ver`, or none with the reason in `error`.
std::optional<int> ReadReferenceDbVersion(const std::filesystem::path& file, DbResult* error = nullptr);

// Runs a plain save script against an existing database as one transaction: every statement
// in order, or none of them. The script's own BEGIN, COMMIT and END statements are taken as
// already covered by that transaction; a ROLLBACK in it fails the whole script.
DbResult RunSaveScript(const std::filesystem::path& file, std::string_view script);

// The reference row, deciphered: the JSON document and its version.
struct RefInitData {
    int refVersion = 0;
    std::string document;
};

struct RefInitResult {
    std::optional<RefInitData> data;
    std::string what;  // reason of a failure, our own words only

    explicit operator bool() const { return data.has_value(); }
};

// "h|m|s" of the reference row's time field; none unless three in-range decimal numbers.
std::optional<TimeOfDay> ParseRefTime(std::string_view text);

// Reads the first row of `r_init_data` and deciphers it: `ts_data` with the fixed IV, then
// `ref_data` with the reply IV of that time of day.
RefInitResult ReadRefInitData(const std::filesystem::path& file, const CipherKeys& keys);

}  // namespace volix
