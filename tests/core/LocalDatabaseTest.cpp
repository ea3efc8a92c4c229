/*
 * Tests the database functions directly on small SQLite files, without the engine or downloads.
 * Each fixture test builds its database from SQL text, calls one function and then looks at the
 * result and, for save scripts, at the stored data. Save scripts must apply as a whole or not at
 * all, even when they carry transaction statements of their own. Reading the reference data takes
 * the enciphered time from the row first and then uses it to decipher the document beside it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/CipherTestKeys.h"
#include "core/LocalDatabase.h"
#include "core/SqlText.h"
#include "core/SqliteQuery.h"

namespace volix {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory named after the process id and the test, so runs side by side do not
// share files.
class LocalDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("volix-localdb-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by an earlier run may still hold databases
        // that would make CREATE TABLE fail.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The name has to be new within the test when the SQL creates tables, because an existing file
    // is opened and not emptied.
    fs::path MakeDb(const std::string& name, const std::string& sql) {
        const fs::path file = dir_ / name;
        test::ExecSql(file, sql);
        return file;
    }

    // The answer is one string: a comma between columns and a semicolon after each row, as in
    // "start,100;".
    static std::string Query(const fs::path& file, const std::string& sql) {
        return test::QuerySql(file, sql);
    }

    // Uses a fixed file name, so a test that needs a second fresh copy must remove the first.
    fs::path PlayerDb() {
        return MakeDb(kPlayerDbName,
                      "CREATE TABLE p_info (player_uid INTEGER, nickname TEXT, gold INTEGER);"
                      "INSERT INTO p_info VALUES (7, 'start', 100);");
    }

    fs::path dir_;
};

TEST(LocalDatabase, ReferenceDbSizeThreshold) {
    EXPECT_FALSE(IsWholeReferenceDbSize(0));
    EXPECT_FALSE(IsWholeReferenceDbSize(278527));
    EXPECT_TRUE(IsWholeReferenceDbSize(278528));
}

TEST_F(LocalDatabaseTest, ScriptRunsWholeAsOneTransaction) {
    const auto db = PlayerDb();
    const auto ok = RunSaveScript(db,
                                  "UPDATE p_info SET gold = 150;\n"
                                  "UPDATE p_info SET nickname = " +
                                      SqlText("O'Neil'); DROP TABLE p_info;--") + ";\n");
    ASSERT_TRUE(ok) << ok.what;
    EXPECT_EQ(Query(db, "SELECT nickname, gold FROM p_info"), "O'Neil'); DROP TABLE p_info;--,150;");
}

// The runner owns the transaction. In the script with INSERT, COMMIT, INSERT and a short INSERT,
// the last fails as statement 4, and the first row is undone too, although the script's own COMMIT
// stood after it. A ROLLBACK in the script is itself reported as the failing statement, since the
// script cannot then apply as a whole.
TEST_F(LocalDatabaseTest, ScriptRunner_FailedStatementRollsBackWholeScript) {
    struct Case {
        const char* script;
        // The 1-based number of the statement that must be blamed. BEGIN and COMMIT count,
        // comments do not: in "UPDATE; comment; ROLLBACK" the ROLLBACK is number 2.
        int failing;
    } cases[] = {
        {"UPDATE p_info SET gold = 1;\nUPDATE p_info SET gold = 2;\nUPDATE no_such_table SET x = 1;\n", 3},
        {"UPDATE p_info SET gold = 1;\nINSERT INTO p_info VALUES (1, 2);\nUPDATE p_info SET gold = 3;\n", 2},
        {"UPDATE p_info SET gold = 1;\nUPDATE p_info SET gold = 2;\nUPDATE p_info SET gold = ;\n", 3},
        {"BEGIN TRANSACTION;\nUPDATE p_info SET gold = 1;\nROLLBACK;\n", 3},
        // A comment before the script's own COMMIT or ROLLBACK hides nothing from the runner.
        {"INSERT INTO p_info VALUES (1, 'a', 1);\n-- note\nCOMMIT;\nINSERT INTO p_info VALUES (2, 'b', 2);\n"
         "INSERT INTO p_info VALUES (3);\n",
         4},
        {"UPDATE p_info SET gold = 1;\n/* give up\n */ ROLLBACK;\nUPDATE p_info SET gold = 2;\n", 2},
        {"UPDATE p_info SET gold = 1;\n-- a\n  /* b */ -- c\n\tROLLBACK;\n", 2},
    };
    for (const auto& c : cases) {
        const auto db = PlayerDb();
        const auto result = RunSaveScript(db, c.script);
        EXPECT_FALSE(result) << c.script;
        EXPECT_EQ(result.statement, c.failing) << c.script;
        EXPECT_NE(result.code, 0);
        EXPECT_EQ(result.what.find("no_such_table"), std::string::npos);  // our words, never the script's
        EXPECT_EQ(Query(db, "SELECT nickname, gold FROM p_info"), "start,100;") << c.script;
        // The next case creates the same tables under the same name, so this file has to go first.
        fs::remove(db);
    }
}

TEST_F(LocalDatabaseTest, ScriptWithItsOwnTransactionStillRuns) {
    const auto db = PlayerDb();
    // BEGIN and COMMIT are accepted inside the runner's own transaction, and the comment after the
    // last statement is not run as an empty one.
    ASSERT_TRUE(RunSaveScript(db, "BEGIN TRANSACTION;\nUPDATE p_info SET gold = 5;\nCOMMIT;\n-- done\n"));
    EXPECT_EQ(Query(db, "SELECT gold FROM p_info"), "5;");
    const auto commented =
        RunSaveScript(db, "/* save */ BEGIN;\nUPDATE p_info SET gold = 6;\n-- end\nCOMMIT;\n");
    ASSERT_TRUE(commented) << commented.what;
    EXPECT_EQ(Query(db, "SELECT gold FROM p_info"), "6;");
}

TEST_F(LocalDatabaseTest, ScriptOnMissingDatabaseFailsWithoutMakingOne) {
    // SQLite creates a missing file by default when it opens one, so the runner has to rule that
    // out; an empty new file would pass for an existing save.
    const auto result = RunSaveScript(dir_ / kPlayerDbName, "UPDATE p_info SET gold = 5;\n");
    EXPECT_FALSE(result);
    EXPECT_FALSE(fs::exists(dir_ / kPlayerDbName));
    // The explicit length keeps the zero byte after the first statement and the text behind it.
    // Without it the string would end after 27 characters and be a valid script. The whole script
    // must be refused, so gold stays 100.
    EXPECT_FALSE(
        RunSaveScript(PlayerDb(), std::string("UPDATE p_info SET gold = 5;\0DROP TABLE p_info;", 44)));
    EXPECT_EQ(Query(dir_ / kPlayerDbName, "SELECT gold FROM p_info"), "100;");
}

TEST_F(LocalDatabaseTest, ReferenceVersionNeedsItsTableAndAnIntegerRow) {
    // With two rows present, 12 and 13, the first is the one taken.
    EXPECT_EQ(ReadReferenceDbVersion(MakeDb("a.sqlite",
                                            "CREATE TABLE bl_sqlite_ver (sqlite_ver INTEGER);"
                                            "INSERT INTO bl_sqlite_ver VALUES (12);"
                                            "INSERT INTO bl_sqlite_ver VALUES (13);")),
              12);
    // The three ways to have no version: no table, a table without a row, and a row that holds
    // text in place of an integer.
    const std::string broken[] = {
        "CREATE TABLE other (x);", "CREATE TABLE bl_sqlite_ver (sqlite_ver INTEGER);",
        "CREATE TABLE bl_sqlite_ver (sqlite_ver);INSERT INTO bl_sqlite_ver VALUES ('x');"};
    int i = 0;
    for (const auto& sql : broken) {
        // The error is an optional out parameter; the calls below leave it off and look at the
        // empty result alone.
        DbResult error;
        EXPECT_FALSE(ReadReferenceDbVersion(MakeDb("b" + std::to_string(i++), sql), &error)) << sql;
        EXPECT_FALSE(error.ok);
    }
    // 300000 bytes would pass the size threshold, so being long enough does not make a file a
    // readable database.
    std::ofstream(dir_ / "junk.sqlite") << std::string(300000, 'x');
    EXPECT_FALSE(ReadReferenceDbVersion(dir_ / "junk.sqlite"));
    EXPECT_FALSE(ReadReferenceDbVersion(dir_ / "missing.sqlite"));
}

TEST(LocalDatabase, RefTimeIsThreeNumbersInRange) {
    // Strict by design: hours end at 23, minutes and seconds at 59, and spaces, signs, empty parts
    // and a fourth part are refused. "001" fails although its value is in range, so the digits are
    // limited as well as the number.
    const std::pair<const char*, bool> cases[] = {{"13|5|42", true},  {"0|0|0", true},   {"23|59|59", true},
                                                  {"24|0|0", false},  {"1|60|0", false}, {"1|2", false},
                                                  {"1|2|3|4", false}, {"1||3", false},   {" 1|2|3", false},
                                                  {"-1|2|3", false},  {"", false},       {"001|2|3", false}};
    for (const auto& [text, ok] : cases) EXPECT_EQ(ParseRefTime(text).has_value(), ok) << text;
    const auto t = ParseRefTime("13|5|42");
    EXPECT_EQ(t->hour, 13);
    EXPECT_EQ(t->minute, 5);
    EXPECT_EQ(t->second, 42);
}

TEST_F(LocalDatabaseTest, RefInitDataDeciphersWithTheTimeOfItsRow) {
    const auto keys = test::MakeTestCipherKeys();
    const std::string document = R"({"r_stage_info":[{"stage_name":"서울"}]})";
    // Takes the stored time text and the time used for enciphering separately, so a test can make
    // them disagree. The version is pasted in as raw SQL, which is how 'three' with its quotes
    // becomes a text value.
    auto row = [&](const std::string& ts, TimeOfDay t, const char* version = "3") {
        return std::string("CREATE TABLE r_init_data (ref_ver INTEGER, ref_data TEXT, ts_data TEXT);") +
               "INSERT INTO r_init_data VALUES (" + version + ", " +
               SqlText(cipher::EncryptString_AES(document, t, keys).text) + ", " +
               SqlText(cipher::EncryptString_AES(ts, keys).text) + ");";
    };
    auto midnight = ReadRefInitData(MakeDb("m.sqlite", row("0|0|0", {0, 0, 0})), keys);
    ASSERT_TRUE(midnight) << midnight.what;
    EXPECT_EQ(midnight.data->document, document);
    EXPECT_EQ(midnight.data->refVersion, 3);

    // A wrong IV spoils only the first block in CBC: the text is garbled, and the parse rejects it.
    auto wrongTime = ReadRefInitData(MakeDb("w.sqlite", row("13|5|41", {13, 5, 42})), keys);
    // The row says 13|5|41 but the document was enciphered for 13:05:42. The read still succeeds,
    // so success means that the text was deciphered, not that it is right.
    ASSERT_TRUE(wrongTime);
    // 16 bytes are one AES block; everything from byte 16 on comes out intact.
    EXPECT_NE(wrongTime.data->document.substr(0, 16), document.substr(0, 16));
    EXPECT_EQ(wrongTime.data->document.substr(16), document.substr(16));

    // Each row breaks one thing: the form of the time, the type of the version, the row, the table
    // or the enciphering.
    const std::pair<std::string, std::string> failures[] = {
        {"time not h|m|s", row("13:05:42", {13, 5, 42})},
        {"version not a number", row("13|5|42", {13, 5, 42}, "'three'")},
        {"no row", "CREATE TABLE r_init_data (ref_ver INTEGER, ref_data TEXT, ts_data TEXT);"},
        {"no table", "CREATE TABLE other (x);"},
        {"not enciphered",
         "CREATE TABLE r_init_data (ref_ver, ref_data, ts_data);"
         "INSERT INTO r_init_data VALUES (1, '{}', '0|0|0');"},
    };
    int i = 0;
    for (const auto& [name, sql] : failures) {
        auto result = ReadRefInitData(MakeDb("f" + std::to_string(i++), sql), keys);
        EXPECT_FALSE(result) << name;
        // Each failure must come with a reason in words, and the next check makes sure that it
        // quotes nothing from the document.
        EXPECT_FALSE(result.what.empty()) << name;
        EXPECT_EQ(result.what.find("서울"), std::string::npos);
    }
}

}  // namespace
}  // namespace volix
