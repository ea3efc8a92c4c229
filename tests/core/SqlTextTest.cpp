/*
 * Checks that SqlText turns a string into a quoted SQL literal, first against expected literals
 * and then by having an in-memory SQLite database run one and read it back.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/SqlText.h"

namespace volix {
namespace {

TEST(SqlText, DoublesEveryQuote) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"'", "''''"},
        {"O'Neil'); DROP TABLE p_info;--", "'O''Neil''); DROP TABLE p_info;--'"},
        {"'컬렉션 달성 보상'", "'''컬렉션 달성 보상'''"},
    };
    for (const auto& [value, literal] : cases) EXPECT_EQ(SqlText(value), literal);
}

TEST(SqlText, HostileNicknameIsStoredAsItStands) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const std::string nick = "O'Neil'); DROP TABLE p_info;--";
    // sqlite3_exec runs each statement in the script, so a nickname quote left undoubled would end
    // the literal early and let the DROP TABLE inside it run.
    const std::string script =
        "CREATE TABLE p_info (nickname TEXT);\nINSERT INTO p_info (nickname) VALUES (" + SqlText(nick) +
        ");\n";
    EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT nickname FROM p_info", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), nick);
    // SQLITE_DONE on the second step shows the script stored exactly one row.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace
}  // namespace volix
