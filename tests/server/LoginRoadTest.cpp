/*
 * Takes a device through its login against a local server on loopback and checks three places
 * after each stage: the manager's memory, the SQLite save on disk and the popups shown. The
 * fixture starts each routine on the manager and steps engine frames until it ends, while
 * callbacks write results into locals. A first launch needs its steps in order: server info,
 * account check, creation, template install, local login. A relaunch repeats them without creation
 * or install, since the account stays on the server and the save stays on disk.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "engine/Log.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "support/LocalServerFixture.h"
#include "support/LoopbackServer.h"
#include "support/WebSteps.h"

// POSIX leaves this declaration to the program; posix_spawn below passes it on so the child
// inherits this process's environment.
extern char** environ;

namespace volix {
namespace {

// The data manager against the local server on loopback, from a device's first launch on.
class LoginRoadTest : public test::EngineTest {
protected:
    // The members are built before this body runs, so Connect can already use the server and the
    // popups.
    LoginRoadTest() {
        RegisterScenes();
        LoadScene("StartScene");
        Connect();
    }

    // Relaunch calls this again after the engine restarts. The builders are empty, so loading a
    // scene changes the current scene without building anything in it.
    void RegisterScenes() {
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
    }

    // The manager of the running engine, pointed at the local server, with the fake popups.
    void Connect() {
        PointAt(server.Server().BaseUrl());
        manager = &GameDataManager::Ins();
        // The same popup object is handed over at every launch, so its shown list keeps entries
        // from before a relaunch.
        manager->popups = popups;
    }

    // The game and content addresses of the settings, as a deployment would set them.
    void PointAt(const std::string& url) {
        GetEngine().GetSettings().Set("server_url", url);
        // The content address stays on the fixture's server whatever url is, so a test can make
        // the game address alone unreachable.
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
    }

    // Runs a routine of the manager to its end (or until a popup shows).
    void Run(engine::Routine routine) {
        // A routine that is not done after 1200 frames fails the assertion, which leaves only this
        // helper. The caller goes on, and so judges the outcome by what its callback stored.
        auto handle = manager->StartRoutine(std::move(routine));
        ASSERT_TRUE(test::StepFramesUntil(
            GetEngine(), [&] { return handle.IsDone(); }, 1200));
    }

    void ServerInfo() {
        bool done = false;
        Run(manager->CoServerInfoRequest([&done] { done = true; }));
        // A routine can end without calling back, as it does when the connection is refused, so
        // the end of the routine alone does not prove that the info arrived.
        ASSERT_TRUE(done);
    }

    // Gives the two codes of the account check: (0, 0) for a device without an account, (1, 1)
    // once it has one. The pair stays (-99, -99) if the callback never runs, which matches
    // neither.
    std::pair<int, int> Check() {
        std::pair<int, int> result{-99, -99};
        Run(manager->CheckNewPlayer([&result](int rt, int grt) { result = {rt, grt}; }));
        return result;
    }

    // Gives the creation code: 1 when the account is made or the same creation is repeated, 2 when
    // the nickname or the device is already in use, -1 for a banned word, and -99 if no callback
    // came.
    int Create(const std::string& nick) {
        int rt = -99;
        Run(manager->CoCreatePlayer(nick, [&rt](int r) { rt = r; }));
        return rt;
    }

    // The template must be in place before the local login. Its p_info has no rows; the player's
    // row comes with a successful login.
    void InstallTemplate() {
        Run(LocalDatabaseAccess::Ins().InstallPDB());
        ASSERT_TRUE(std::filesystem::exists(DataDir() / GameDataManager::PDB_NAME));
    }

    // Reads the save through a connection of its own and flattens the result: columns are joined
    // by '|', rows by ';'. Rows (1, a) and (2, NULL) become "1|a;2|NULL". No rows and a statement
    // that fails to prepare both give an empty string.
    std::string Query(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open((DataDir() / GameDataManager::PDB_NAME).c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        std::string out;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (!out.empty()) out += ';';
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i) out += '|';
                const auto* text = sqlite3_column_text(statement, i);
                // SQLite returns a null pointer for an SQL NULL, and a std::string must not be
                // built from one.
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
        }
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has an open statement.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }

    // A new device makes an account and logs in; the save is seeded.
    void NewPlayer(const std::string& nick) {
        ServerInfo();
        EXPECT_EQ(Check(), std::make_pair(0, 0));
        ASSERT_EQ(Create(nick), 1);
        InstallTemplate();
        Run(manager->SQLitePlayerLogin());
        ASSERT_TRUE(manager->localLoginSucceeded);
    }

    // The next launch of the same device, up to its local login.
    void Relaunch() {
        // The server is a fixture member and outlives the restart, so the account made earlier is
        // still known. The routes, the address and the manager pointer have to be set up anew.
        RestartEngine();
        RegisterScenes();
        LoadScene("StartScene");
        Connect();
        ServerInfo();
        EXPECT_EQ(Check(), std::make_pair(1, 1));
        // The login result is left to the caller, since one test relaunches on a save that cannot
        // be read and expects failure.
        Run(manager->SQLitePlayerLogin());
    }

    test::LocalServerFixture server;
    std::shared_ptr<test::FakePopups> popups = std::make_shared<test::FakePopups>();
    // Not owned; Connect sets it again at each launch.
    GameDataManager* manager = nullptr;
};

TEST_F(LoginRoadTest, ANewDeviceCreatesItsAccountSeedsItsSaveAndLoadsItAgain) {
    NewPlayer("여행자");
    ASSERT_TRUE(manager->PlayerInfo);
    const int uid = manager->PlayerInfo->_player_uid();
    EXPECT_GT(uid, 0);
    EXPECT_EQ(manager->PlayerInfo->_nickname(), "여행자");
    EXPECT_EQ(manager->PlayerInfo->_buff_level(), 0);
    EXPECT_TRUE(manager->isDataExists);
    EXPECT_TRUE(manager->PlayerEventAttendance);
    EXPECT_EQ(Query("SELECT count(*) FROM p_info"), "1");
    // The comparison login_id = account_id comes back from SQLite as 1 when both are equal, so a
    // player with uid 5 reads as "5|여행자|1|" followed by the device prefix.
    EXPECT_EQ(Query("SELECT player_uid, nickname, login_id = account_id, device_id FROM p_info"),
              std::to_string(uid) + "|여행자|1|" + manager->DevicePrefixNow());
    EXPECT_TRUE(popups->shown.empty());

    // The same device on its next launch: one account, logged in from the save.
    Relaunch();
    EXPECT_TRUE(manager->localLoginSucceeded);
    EXPECT_EQ(manager->PlayerInfo->_player_uid(), uid);
    EXPECT_EQ(Query("SELECT count(*) FROM p_info"), "1");
}

// Runs the script on the save in another process that is killed inside the script's commit;
// the signal that ended it, or -1.
int RunSaveScriptKilledInsideCommit(const std::filesystem::path& save, const std::string& script) {
    // argv takes pointers to writable characters, so the arguments are copied into local strings
    // that live until the child has been waited for.
    std::string program = VOLIX_KILLED_SAVE, file = save.string(), text = script;
    char* argv[] = {program.data(), file.data(), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    // A child that exits by itself, even with an error code, also counts as -1. Only death by a
    // signal reaches the return below.
    if (waitpid(pid, &status, 0) != pid || !WIFSIGNALED(status)) return -1;
    return WTERMSIG(status);
}

TEST_F(LoginRoadTest, ASaveKilledInsideItsCommitIsRolledBackAtTheNextLaunch) {
    NewPlayer("Before");
    const int uid = manager->PlayerInfo->_player_uid();
    // Gold and the stage count are noted before the kill because the script changes both, and a
    // half-applied commit would show in either.
    const std::string gold = Query("SELECT gold FROM p_info");
    const std::string stages = Query("SELECT count(*) FROM p_stage_info");
    const std::filesystem::path save = DataDir() / GameDataManager::PDB_NAME;
    ASSERT_EQ(
        RunSaveScriptKilledInsideCommit(
            save, "UPDATE p_info SET nickname = 'After', gold = gold + 1000;\nDELETE FROM p_stage_info;\n"),
        SIGKILL);
    std::filesystem::path journal = save;
    // The += operator of a path appends text without a separator, which gives SQLite's journal
    // name: the save's own name followed by "-journal".
    journal += "-journal";
    ASSERT_TRUE(std::filesystem::exists(journal)) << "the crash leaves a hot journal";

    // The save is not queried between the kill and this launch. Any read would itself roll the
    // journal back, and the test would no longer show that the game's login does it.
    Relaunch();
    EXPECT_TRUE(manager->localLoginSucceeded);
    ASSERT_TRUE(manager->PlayerInfo);
    EXPECT_EQ(manager->PlayerInfo->_player_uid(), uid);
    EXPECT_EQ(manager->PlayerInfo->_nickname(), "Before");
    // Checked ahead of the queries below for the same reason: they too would remove a journal left
    // over.
    EXPECT_FALSE(std::filesystem::exists(journal)) << "rolled back on the first read";
    EXPECT_EQ(Query("SELECT nickname FROM p_info"), "Before");
    EXPECT_EQ(Query("SELECT gold FROM p_info"), gold);
    EXPECT_EQ(Query("SELECT count(*) FROM p_stage_info"), stages);
}

TEST_F(LoginRoadTest, ASaveThatCannotBeReadIsLoggedWithSqlitesReason) {
    NewPlayer("Reader");
    {
        std::ofstream out(DataDir() / GameDataManager::PDB_NAME, std::ios::binary | std::ios::trunc);
        // An SQLite file begins with a fixed header string, so a page of x's is refused with code
        // 26, SQLITE_NOTADB. The inner scope closes the stream and flushes the bytes before the
        // relaunch.
        out << std::string(4096, 'x');
    }
    // Cleared so that the message found below can only come from the relaunch.
    engine::ClearLogHistory();
    Relaunch();
    EXPECT_FALSE(manager->localLoginSucceeded);
    EXPECT_TRUE(engine::LogContains(engine::LogLevel::Error, "file is not a database (26)"));
}

TEST_F(LoginRoadTest, NicknamesAreUniqueAndBannedWordsRefused) {
    ServerInfo();
    EXPECT_EQ(Create("운영자123"), -1);
    EXPECT_EQ(Create("Traveler"), 1);
    // The same nickname from another sign-in on this device.
    GetEngine().GetPreferences().SetInt("LOGINTYPE", 1);
    // With a different sign-in the device no longer stands for the first account, so the nickname
    // is what collides.
    manager->signInUid = "google-user-000000002";
    EXPECT_EQ(Create("Traveler"), 2);
    EXPECT_TRUE(popups->shown.empty());
}

// The server made the account but its reply never arrived: the client's repeat gets "created",
// logs in to that account, and another nickname from the same device is "in use", not a failure.
TEST_F(LoginRoadTest, ACreationWhoseReplyWasLostIsRepeatedIntoTheSameAccount) {
    ServerInfo();
    const std::string device = manager->DevicePrefixNow();
    // Posts the creation directly, so the server commits it while the manager knows nothing of the
    // reply. The id and device_id are the manager's own prefix, which lets its later request match
    // this account.
    auto lost = server.Post("Login/CreatePlayer",
                            {{"nick", "Traveler"},
                             {"id", device},
                             {"device_id", device},
                             {"login_type", "guest"},
                             {"store_type", "play"}},
                            test::UtcSendTime(8, 0, 0));
    ASSERT_EQ(lost.status, 200);
    EXPECT_EQ(Create("Traveler"), 1);
    EXPECT_EQ(Create("Wanderer"), 2);
    EXPECT_TRUE(popups->shown.empty()) << "no retry popup: every reply was a result";
    InstallTemplate();
    Run(manager->SQLitePlayerLogin());
    ASSERT_TRUE(manager->localLoginSucceeded);
    EXPECT_EQ(manager->PlayerInfo->_nickname(), "Traveler");
    EXPECT_EQ(Check(), std::make_pair(1, 1));
}

TEST_F(LoginRoadTest, ALoginWithoutAnAccountIsNotAppliedAndTheLocalLoginStops) {
    ServerInfo();
    // Server info and template are both in place, so the missing account is the one thing that can
    // stop the login.
    InstallTemplate();
    Run(manager->SQLitePlayerLogin());
    EXPECT_FALSE(manager->playerLoginSucceeded);
    EXPECT_FALSE(manager->localLoginSucceeded);
    EXPECT_FALSE(manager->PlayerInfo);
    EXPECT_EQ(Query("SELECT count(*) FROM p_info"), "0");
    ASSERT_FALSE(popups->shown.empty());
    EXPECT_EQ(popups->shown.back().text, Message::Ins().REQUEST_FAIL);
}

TEST_F(LoginRoadTest, ASaveOfAnotherPlayerIsSetAsideNotJoined) {
    NewPlayer("First");
    const int first = manager->PlayerInfo->_player_uid();
    // Another account on this device, logged in by its sign-in id.
    GetEngine().GetPreferences().SetInt("LOGINTYPE", 1);
    manager->signInUid = "google-user-000000001";
    ASSERT_EQ(Create("Second"), 1);
    // No template is installed for the second account; the login itself replaces the save. With a
    // first uid of 12, the old save is then found as VOLIX_PlayerDB_12.sqlite.
    Run(manager->SQLitePlayerLogin());
    EXPECT_TRUE(manager->localLoginSucceeded);
    EXPECT_NE(manager->PlayerInfo->_player_uid(), first);
    EXPECT_EQ(Query("SELECT count(*) FROM p_info"), "1");
    EXPECT_EQ(Query("SELECT nickname FROM p_info"), "Second");
    EXPECT_TRUE(std::filesystem::exists(DataDir() / ("VOLIX_PlayerDB_" + std::to_string(first) + ".sqlite")));
}

TEST_F(LoginRoadTest, RetireReportsSuccessOnlyWhenTheServerDeleted) {
    NewPlayer("Leaving");
    int called = -1;
    Run(manager->CoRetire([&called](int r) { called = r; }));
    EXPECT_EQ(called, 0);
    // The account check proves the deletion from the server's side: its first code is back to that
    // of a device without an account.
    EXPECT_EQ(Check().first, 0);

    called = -1;
    Run(manager->CoRetire([&called](int r) { called = r; }));
    EXPECT_EQ(called, -1) << "the account is gone: the server refuses";
    ASSERT_FALSE(popups->shown.empty());
    EXPECT_EQ(popups->shown.back().kind, "yesno");
}

TEST_F(LoginRoadTest, TheItemReportCarriesTheCountsAStageLeftBehind) {
    NewPlayer("Counter");
    engine::Preferences& prefs = GetEngine().GetPreferences();
    // A value of -1 means nothing to report. One key holds a count, two hold -1 and one is
    // missing, so the report has to cope with all three states.
    prefs.SetInt("hint", 7);
    prefs.SetInt("shuffle", -1);
    prefs.SetInt("beak", -1);
    prefs.DeleteKey("beak3");
    const int beak3 = manager->PlayerInfo->_beak3_item_count();
    Run(manager->CoItemRefresh());
    // The default of 0 makes a missing key fail here, so beak3 must really have been written as
    // -1.
    for (const char* key : {"hint", "shuffle", "beak", "beak3"}) EXPECT_EQ(prefs.GetInt(key, 0), -1) << key;
    EXPECT_EQ(manager->PlayerInfo->_hint_item_count(), 7);
    // Logging in again replaces the player with the server's answer, so the count of 7 is no
    // longer the one set in memory by the refresh.
    Run(manager->PlayerLogin(nullptr));
    EXPECT_EQ(manager->PlayerInfo->_hint_item_count(), 7) << "the server took the report";
    EXPECT_EQ(manager->PlayerInfo->_beak3_item_count(), beak3);
}

TEST_F(LoginRoadTest, TheServerTimeArrives) {
    // No server info request goes first; the time request works without it.
    Run(manager->CoGetServerTime());
    EXPECT_GT(manager->serverTime, DateTime::Min());
}

TEST_F(LoginRoadTest, TheGateReadsTheRefreshedStateOutsideTheTitle) {
    ServerInfo();
    LoadScene("MainScene");
    localserver::ServerSwitches switches;
    switches.maintenance = true;
    server.Server().SetSwitches(switches);
    int gate = 0;
    Run(manager->CheckNetworkState([&gate](int r) { gate = r; }));
    EXPECT_EQ(gate, -1);
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].text, Message::Ins().IS_MAINTENANCING);

    Define::Ins().enableDeviceID[7] = manager->DevicePrefixNow();
    gate = 0;
    Run(manager->CheckNetworkState([&gate](int r) { gate = r; }));
    EXPECT_EQ(gate, 0) << "a listed device passes maintenance";

    // Maintenance is still on in these switches and the device is still listed, so the refusal
    // comes from the version: being listed does not excuse an outdated client.
    switches.clientVersion = "1.0.1";
    server.Server().SetSwitches(switches);
    Run(manager->CheckNetworkState([&gate](int r) { gate = r; }));
    EXPECT_EQ(gate, -1);
    EXPECT_EQ(popups->shown.back().text, Message::Ins().NEW_VERSION_EXISTS);
}

TEST_F(LoginRoadTest, ARefusedConnectionRetriesIntoTheServerOnceItIsBack) {
    test::RefusingPort refusing;
    PointAt(refusing.Url("/"));
    bool done = false;
    Run(manager->CoServerInfoRequest([&done] { done = true; }));
    EXPECT_FALSE(done);
    ASSERT_EQ(popups->shown.size(), 1u);
    // The address is changed before the answer is given, so the retry has to read it afresh
    // instead of reusing the refused one.
    PointAt(server.Server().BaseUrl());
    popups->PressYes();
    // Pressing yes only starts the retry; frames must be stepped for its reply to reach the
    // original callback.
    EXPECT_TRUE(test::StepFramesUntil(GetEngine(), [&done] { return done; }));
    ASSERT_TRUE(manager->ServerInfo);
    EXPECT_EQ(manager->ServerInfo->_client_key(), "1.0.0");
}

TEST_F(LoginRoadTest, TheServersReferenceCopyComesSortedAndKeepsTheListsItLacks) {
    ServerInfo();
    // A list with one blank row stands in memory before the load. The pointer comparison below
    // shows that this very object is kept, not an equal copy.
    auto coupons = std::make_shared<std::vector<r_gacha_coupon>>(1);
    manager->RefGachaCouponList = coupons;
    bool done = false;
    Run(manager->GetInitRefData(std::function<void()>([&done] { done = true; })));
    ASSERT_TRUE(done);
    ASSERT_TRUE(manager->RefStageInfoList && !manager->RefStageInfoList->empty());
    EXPECT_TRUE(std::is_sorted(
        manager->RefStageInfoList->begin(), manager->RefStageInfoList->end(),
        [](const r_stage_info& a, const r_stage_info& b) { return a._stage_id() < b._stage_id(); }));
    EXPECT_EQ(manager->RefGachaCouponList, coupons);
    ASSERT_TRUE(manager->GetAssetBundleInfoList);

    const std::string name = std::to_string(manager->RefStageInfoList->front()._stage_id());
    done = false;
    Run(manager->MapLoader(name, [&done] { done = true; }));
    ASSERT_TRUE(done);
    const auto codes = GameDataManager::SerializeMapData(manager->RefStageInfoList->front());
    // Rebuilds the expected text from the raw stage data, leaving out empty codes: "1", "", "2"
    // gives "1,2".
    std::string joined;
    for (const auto& code : codes)
        if (!code.empty()) joined += (joined.empty() ? "" : ",") + code;
    EXPECT_EQ(manager->GetMapInfo(), joined);
}

}  // namespace
}  // namespace volix
