/*
 * Drives the database component frame by frame against a local HTTP server and real SQLite files.
 * The server hands out files from a temporary content directory, the component installs them into
 * the data directory, and tests judge the outcome by the request count, the files left behind and
 * LastOutcome(). Save scripts are checked through their callbacks and the contents of the player
 * database. The component and Define are singletons, so the fixture must point cdnPath at the
 * running server before a routine starts.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/Cipher.h"
#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqlText.h"
#include "core/SqliteQuery.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that bytes compare exactly. A file that cannot be opened gives an empty
// string, the same as an empty file, so tests check existence separately.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using test::ExecSql;
using test::QuerySql;

// A reference database of a version, padded with trailing zero bytes to an exact size.
void MakeReferenceDb(const fs::path& file, int version, std::uintmax_t size) {
    // An earlier file has to go first, because CREATE TABLE would fail on a database that already
    // has the table.
    fs::remove(file);
    ExecSql(file, "CREATE TABLE bl_sqlite_ver (sqlite_ver INTEGER); INSERT INTO bl_sqlite_ver VALUES (" +
                      std::to_string(version) + ");");
    // SQLite keeps its page count in the file header, so zero bytes added at the end do not stop
    // the version from being read. The sizes used here, 278527 and up, are far larger than this
    // one-row database, so the call pads and does not cut.
    fs::resize_file(file, size);
}

// Joins the content server and the engine under test. Served() names a file the server offers and
// Local() the installed copy, so a test sets up both sides and then runs a routine.
class LocalDatabaseAccessTest : public test::EngineTest {
protected:
    void SetUp() override {
        engine::SetLogEcho(false);
        // The part after /DownloadContents/ is taken as a file name in content_. cdnPath below is
        // just the server root, so the component has to add the directory itself to reach this
        // route.
        server_.Http().Get(R"(/DownloadContents/(.*))",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               std::lock_guard lock(mutex_);
                               // Counted before the file is looked up, so a 404 answer counts as
                               // an attempt too.
                               ++requests_;
                               const fs::path file = content_.Path() / req.matches[1].str();
                               if (!fs::exists(file)) {
                                   res.status = 404;
                                   return;
                               }
                               // The file is read anew for each request, so a test may change what
                               // is served between two runs.
                               res.set_content(ReadAll(file), "application/octet-stream");
                           });
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server_.Start());
        Define::Ins().cdnPath = server_.Url("/");
    }
    void TearDown() override {
        test::EngineTest::TearDown();
        server_.Stop();
        platform::Platform::Reset();
    }

    // Runs a routine of the database component to its end (or a bound of frames).
    bool Run(engine::Routine routine, int maxFrames = 3000) {
        // True from this helper means that the routine ended within the frame bound, not that it
        // worked; success has to be read from LastOutcome().
        auto handle = LocalDatabaseAccess::Ins().StartRoutine(std::move(routine));
        return test::StepFramesUntil(
            GetEngine(),
            [&] {
                // The condition has a side effect: it polls the platform before it asks whether
                // the routine is done.
                platform::Platform::Poll();
                return handle.IsDone();
            },
            maxFrames);
    }
    int Requests() {
        // The request handler runs on a server thread while tests read the count from their own,
        // hence the lock on both sides.
        std::lock_guard lock(mutex_);
        return requests_;
    }
    fs::path Served(const char* name) const { return content_.Path() / name; }
    fs::path Local(const char* name) const { return DataDir() / name; }

    test::TempDir content_;
    test::LoopbackServer server_;
    std::mutex mutex_;
    int requests_ = 0;
};

TEST_F(LocalDatabaseAccessTest, InstallDB_SizeRuleAtTheThreshold) {
    // The served file has a size of its own, 400000, so the local size alone tells whether the
    // file was replaced.
    MakeReferenceDb(Served(kReferenceDbName), 5, 400000);

    MakeReferenceDb(Local(kReferenceDbName), 5, 278528);  // whole, expected version: kept
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallDB(5)));
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(fs::file_size(Local(kReferenceDbName)), 278528u);
    EXPECT_TRUE(LocalDatabaseAccess::Ins().LastOutcome());

    MakeReferenceDb(Local(kReferenceDbName), 5, 278527);  // one byte short: fetched again
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallDB(5)));
    // The version was already 5, so the missing byte is the sole reason for this request.
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(fs::file_size(Local(kReferenceDbName)), 400000u);
}

TEST_F(LocalDatabaseAccessTest, InstallDB_OtherVersionIsReplacedWhole) {
    MakeReferenceDb(Served(kReferenceDbName), 6, 300000);
    MakeReferenceDb(Local(kReferenceDbName), 5, 300000);
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallDB(6)));
    EXPECT_EQ(Requests(), 1);
    // Both files are 300000 bytes and pass the size rule, so the version is what proves the
    // replacement.
    EXPECT_EQ(ReadReferenceDbVersion(Local(kReferenceDbName)), 6);
    EXPECT_FALSE(fs::exists(Local("VOLIX_LocalDB.sqlite.download")));
}

TEST_F(LocalDatabaseAccessTest, InstallDB_ShortAnswersAreRetriedWithPausesThenGivenUp) {
    // The right version but one byte under the threshold, so each answer is refused in spite of
    // its version.
    MakeReferenceDb(Served(kReferenceDbName), 6, 278527);
    MakeReferenceDb(Local(kReferenceDbName), 5, 300000);
    const double start = GetEngine().GetTime().realtimeSinceStartup;
    // The 15 seconds of pauses have to pass within Run's 3000 frames, which takes at least 5 ms of
    // engine time per frame on average.
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallDB(6)));
    EXPECT_EQ(Requests(), LocalDatabaseAccess::kDownloadAttempts);
    // 1 + 2 + 4 + 8 seconds between the five attempts
    EXPECT_GE(GetEngine().GetTime().realtimeSinceStartup - start, 15.0);
    EXPECT_FALSE(LocalDatabaseAccess::Ins().LastOutcome());
    // The old, whole file is still there; nothing half-written is left.
    EXPECT_EQ(ReadReferenceDbVersion(Local(kReferenceDbName)), 5);
    EXPECT_FALSE(fs::exists(Local("VOLIX_LocalDB.sqlite.download")));
}

TEST_F(LocalDatabaseAccessTest, InstallDB_UnreadableWholeFileIsLeftAlone) {
    // Long enough for the size rule, yet not a SQLite file, so no version can be read. That ends
    // as a failure and is not treated as an outdated version, which would start a download.
    std::ofstream(Local(kReferenceDbName), std::ios::binary) << std::string(300000, 'x');
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallDB(6)));
    EXPECT_EQ(Requests(), 0);
    EXPECT_FALSE(LocalDatabaseAccess::Ins().LastOutcome());
    EXPECT_EQ(fs::file_size(Local(kReferenceDbName)), 300000u);
}

TEST_F(LocalDatabaseAccessTest, FirstInstallTakesTheBodyButNotAnErrorPage) {
    // Five bytes are far below the threshold, but with no local file to protect the body is taken
    // as it is.
    std::ofstream(Served(kReferenceDbName), std::ios::binary) << "small";
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallDB(6)));
    EXPECT_EQ(ReadAll(Local(kReferenceDbName)), "small");  // first install: as it arrived

    // The template is missing on the server: answered 404, retried, never written.
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallPDB()));
    // One request for the reference database above, then a full round of attempts for the
    // template.
    EXPECT_EQ(Requests(), 1 + LocalDatabaseAccess::kDownloadAttempts);
    EXPECT_FALSE(fs::exists(Local(kPlayerDbName)));
    EXPECT_FALSE(LocalDatabaseAccess::Ins().LastOutcome());
}

TEST_F(LocalDatabaseAccessTest, InstallPDB_KeepsAnyExistingFile) {
    std::ofstream(Served(kPlayerDbName)) << "template";
    // Creates a file of zero bytes. Existence alone decides for the player database; no size or
    // version rule replaces it.
    std::ofstream(Local(kPlayerDbName)) << "";
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallPDB()));
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(fs::file_size(Local(kPlayerDbName)), 0u);

    fs::remove(Local(kPlayerDbName));
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().InstallPDB()));
    EXPECT_EQ(ReadAll(Local(kPlayerDbName)), "template");
}

// Adds a player database with one known row and records both callbacks, so a test can tell which
// of the two ran and how often.
class ScriptRunnerTest : public LocalDatabaseAccessTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so the server and cdnPath are ready before the player
        // database is made.
        LocalDatabaseAccessTest::SetUp();
        ExecSql(Local(kPlayerDbName),
                "CREATE TABLE p_info (nickname TEXT, gold INTEGER);"
                "INSERT INTO p_info VALUES ('start', 100);");
    }
    // ChangeData takes enciphered text, so scripts are wrapped here with the keys in Define; plain
    // text ends in the failure callback.
    std::string Wrap(const std::string& script) {
        return cipher::EncryptString_AES(script, Define::Ins()).text;
    }

    int actions = 0;
    std::vector<DbResult> failures;
};

TEST_F(ScriptRunnerTest, RunsOnTheNextFrameThenCallsTheAction) {
    // The nickname tries to close its string literal and drop the table. SqlText has to quote it
    // so that it is stored as plain data, and the last query expects it back character for
    // character.
    LocalDatabaseAccess::Ins().ChangeData(
        Wrap("UPDATE p_info SET gold = 150;\nUPDATE p_info SET nickname = " +
             SqlText("O'Neil'); DROP TABLE p_info;--") + ";\n"),
        [this] { ++actions; }, [this](const DbResult& r) { failures.push_back(r); });
    EXPECT_EQ(QuerySql(Local(kPlayerDbName), "SELECT gold FROM p_info"), "100;");  // not yet
    // ChangeData has only queued the work so far; stepping frames ends its wait and lets the
    // script run.
    StepFrames(2);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(QuerySql(Local(kPlayerDbName), "SELECT nickname, gold FROM p_info"),
              "O'Neil'); DROP TABLE p_info;--,150;");
}

TEST_F(ScriptRunnerTest, ScriptRunner_ThirdStatementFailureChangesNothingAndReportsFailure) {
    const std::string script =
        "UPDATE p_info SET gold = 1;\nUPDATE p_info SET nickname = 'secret-nick';\nUPDATE no_such_table SET "
        "x = 1;\n";
    LocalDatabaseAccess::Ins().ChangeData(
        Wrap(script), [this] { ++actions; }, [this](const DbResult& r) { failures.push_back(r); });
    StepFrames(2);
    EXPECT_EQ(actions, 0);
    ASSERT_EQ(failures.size(), 1u);
    // Statements count from 1, and the update of the unknown table is the third.
    EXPECT_EQ(failures[0].statement, 3);
    EXPECT_EQ(failures[0].code, SQLITE_ERROR);
    // The first two updates had worked by themselves, so the old row shows that they were rolled
    // back with the third.
    EXPECT_EQ(QuerySql(Local(kPlayerDbName), "SELECT nickname, gold FROM p_info"), "start,100;");
    // The log names the error code only, never the script.
    EXPECT_TRUE(engine::LogContains(engine::LogLevel::Error, "save script"));
    EXPECT_FALSE(engine::LogContains("secret-nick"));
    EXPECT_FALSE(engine::LogContains("no_such_table"));
}

TEST_F(ScriptRunnerTest, BadWrappingFailsWithoutTouchingTheSave) {
    LocalDatabaseAccess::Ins().ChangeData(
        "not a wrapped script", [this] { ++actions; }, [this](const DbResult& r) { failures.push_back(r); });
    StepFrames(2);
    EXPECT_EQ(actions, 0);
    // Text that cannot be unwrapped is reported exactly once through the same failure callback as
    // a failed statement.
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(QuerySql(Local(kPlayerDbName), "SELECT gold FROM p_info"), "100;");
}

TEST_F(ScriptRunnerTest, SaveAskedJustBeforeASceneLoadIsStillWritten) {
    // An empty scene is enough, since the test needs the load itself and nothing from the scene.
    GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
    const std::string wrapped = Wrap("UPDATE p_info SET gold = 7;\n");
    // Asked in the same frame as the scene load, so the database component goes before its wait ends.
    bool asked = false;
    GetEngine().AddFrameHook([&] {
        // A frame hook runs on each frame; the flag makes it ask for the save and the load just
        // once.
        if (asked) return;
        asked = true;
        LocalDatabaseAccess::Ins().ChangeData(wrapped, [this] { ++actions; });
        GetEngine().LoadScene("MainScene");
    });
    // A single frame covers the request, the scene load and the write. The value 7 must therefore
    // be written as the component goes, without waiting for a later frame.
    StepFrames(1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(QuerySql(Local(kPlayerDbName), "SELECT gold FROM p_info"), "7;");
    // The data is saved but the success action is not called, so callers cannot count on it across
    // a scene load.
    EXPECT_EQ(actions, 0);
}

TEST_F(LocalDatabaseAccessTest, LoadRefInitDataHandsTheDocumentOver) {
    const std::string document = R"({"r_tip":[{"tip_text":"팁"}]})";
    // Define serves as the key set for both columns, but only the document is also bound to a time
    // of day.
    const auto& keys = static_cast<const CipherKeys&>(Define::Ins());
    // The two columns belong together: ref_data is enciphered with the time 0:0:0, and ts_data
    // holds that time as "0|0|0", enciphered without one. A reader needs ts_data before it can
    // decipher the document.
    ExecSql(Local(kReferenceDbName),
            "CREATE TABLE r_init_data (ref_ver INTEGER, ref_data TEXT, ts_data TEXT);"
            "INSERT INTO r_init_data VALUES (2, " +
                SqlText(cipher::EncryptString_AES(document, TimeOfDay{0, 0, 0}, keys).text) + ", " +
                SqlText(cipher::EncryptString_AES("0|0|0", Define::Ins()).text) + ");");
    std::vector<std::string> handed;
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().LoadRefInitData([&](std::string_view d) {
        // A string_view does not own its text, so the document is copied for use after the
        // callback returns.
        handed.emplace_back(d);
        return true;
    })));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], document);
    EXPECT_TRUE(LocalDatabaseAccess::Ins().LastOutcome());

    // A refused document and an unreadable row both end as a failure, the document never logged.
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().LoadRefInitData([](std::string_view) { return false; })));
    // The callback's false becomes the routine's outcome, although the row itself was read without
    // trouble.
    EXPECT_FALSE(LocalDatabaseAccess::Ins().LastOutcome());
    ExecSql(Local(kReferenceDbName), "DELETE FROM r_init_data;");
    ASSERT_TRUE(Run(LocalDatabaseAccess::Ins().LoadRefInitData([&](std::string_view d) {
        handed.emplace_back(d);
        return true;
    })));
    // Still one entry: with the row deleted, the callback is not called at all.
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_FALSE(LocalDatabaseAccess::Ins().LastOutcome());
    EXPECT_FALSE(engine::LogContains("팁"));
}

}  // namespace
}  // namespace volix
