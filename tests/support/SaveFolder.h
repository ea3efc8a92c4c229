#pragma once

// A saves folder for the local server's tests: saves made from the built player-database
// template, with a player row, and plain SQL on them. Header-only, like LocalServerFixture.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "core/LocalDatabase.h"
#include "core/PlayerRecord.h"
#include "core/SqliteRows.h"
#include "support/TempDir.h"

namespace volix::test {

class SaveFolder {
public:
    const std::filesystem::path& Path() const { return dir_.Path(); }
    std::filesystem::path Active() const { return Path() / kPlayerDbName; }
    std::filesystem::path Aside(int uid) const {
        return Path() / ("VOLIX_PlayerDB_" + std::to_string(uid) + ".sqlite");
    }

    // Copies the empty template to `file` and stores `player` in its p_info.
    static void MakeSave(const std::filesystem::path& file, const p_info& player) {
        std::filesystem::copy_file(std::filesystem::path(VOLIX_CONTENT_BUILD_DIR) / kPlayerDbName, file,
                                   std::filesystem::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The game or the local server may be inside a save of this file right now.
        sqlite3_busy_timeout(db, 5000);
        EXPECT_FALSE(InsertRow(db, "p_info", player));
        sqlite3_close(db);
    }
    static p_info Player(int uid, int gold = 100, int gem = 10, int star = 5) {
        p_info player;
        player._player_uid(uid);
        player._nickname("player" + std::to_string(uid));
        player._gold(gold);
        player._gem(gem);
        player._star(star);
        player._carrier(5);
        player._max_carrier(5);
        return player;
    }

    // Runs SQL on a save; fails the test on an error.
    static void Exec(const std::filesystem::path& file, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The game or the local server may be inside a save of this file right now.
        sqlite3_busy_timeout(db, 5000);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
    // The first column of the first row of a query as text ("" without a row).
    static std::string Scalar(const std::filesystem::path& file, const std::string& sql) {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            else
                ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return out;
    }
    // Every row of a table as "a|b|c" lines, in rowid order: a save's picture for "nothing else changed".
    static std::string Dump(const std::filesystem::path& file, const std::string& table) {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            const std::string sql = "SELECT * FROM " + table + " ORDER BY rowid";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                        const auto* text = sqlite3_column_text(statement, i);
                        out +=
                            (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
                    }
                    out += "\n";
                }
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return out;
    }

private:
    TempDir dir_;
};

}  // namespace volix::test
