#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace volix::test {

// Runs SQL on a database file (made if missing); a failure fails the test.
inline void ExecSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// The rows of a query as "a,b;c,d;", NULL for a null value.
inline std::string QuerySql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::string out;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* acc, int n, char** values, char**) {
            auto& s = *static_cast<std::string*>(acc);
            for (int i = 0; i < n; ++i)
                s += (values[i] ? values[i] : "NULL") + std::string(i + 1 < n ? "," : ";");
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

}  // namespace volix::test
