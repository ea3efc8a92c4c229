/*
 * Runs the local server in this process and checks over loopback HTTP what a game client would
 * get: page replies, downloads, error statuses, log lines and behaviour under load. The tests each
 * build their own LocalServerFixture, which supplies the server, HTTP clients, the cipher keys and
 * the log. Its Post enciphers the fields, sends them with a send time and hands back the status
 * with the deciphered text; the same send time is needed to open the reply. Raw sockets and forked
 * processes make the situations an HTTP client can't, such as silent connections or a writer that
 * died inside a transaction.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ServerState.h"
#include "content/ContentTestData.h"
#include "core/JsonRows.h"
#include "core/LocalDatabase.h"
#include "core/MapFields.h"
#include "core/ServerRows.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using nlohmann::json;
using test::LocalServerFixture;
using test::UtcSendTime;

// Tests that use this clock compare with the text "2026-12-27 21:30:05", so the two must change
// together. The one-digit second also shows that the server pads with a zero.
const DateTime kServerNow{2026, 12, 27, 21, 30, 5};

// Given to the fixture as its options hook. Without it server_time would follow the real clock and
// no test could name the expected text.
void FixedClock(ServerOptions& options) {
    options.now = [] { return kServerNow; };
}

// The checks are EXPECT, since ASSERT can't be used in a function that returns a value. On failure
// the caller gets a default row, so its own comparisons still run without touching a missing one.
b_server_info ServerInfo(LocalServerFixture& fx) {
    auto res = fx.Client()->Get("/page/Init/GetServerInfo.aspx");
    EXPECT_TRUE(res && res->status == 200);
    if (!res) return {};
    // This page is a plain GET without a send time, so there is nothing to derive a reply IV from
    // and DecryptPacket isn't used.
    auto text = cipher::Base64Decode(res->body);
    EXPECT_TRUE(text) << "the server information is plain Base64";
    auto rows = RowsFromJsonTable<b_server_info>(json::parse(text.text), "b_server_info");
    EXPECT_TRUE(rows && rows.value().size() == 1) << (rows ? "" : rows.error().ToString());
    return rows && !rows.value().empty() ? rows.value()[0] : b_server_info{};
}

TEST(LocalServer, ServerInfoAnnouncesVersionStateAndTheBuiltContent) {
    LocalServerFixture fx;
    ASSERT_TRUE(fx.Started());
    auto info = ServerInfo(fx);
    EXPECT_EQ(info._client_key(), "1.0.0");
    EXPECT_EQ(info._client_state(), 1);
    // The expected version is read from the built database itself, so a content rebuild doesn't
    // break the test.
    auto built = ReadReferenceDbVersion(std::filesystem::path(VOLIX_CONTENT_BUILD_DIR) / kReferenceDbName);
    ASSERT_TRUE(built);
    EXPECT_EQ(info._sqlite_ver(), *built);
    EXPECT_EQ(info._server_path(), fx.Server().BaseUrl());
}

TEST(LocalServer, SwitchesServeMaintenanceAndANewerVersion) {
    LocalServerFixture fx;
    ServerSwitches switches;
    switches.maintenance = true;
    switches.maintenanceStart = {2026, 12, 28, 2, 0, 0};
    switches.maintenanceFinish = {2026, 12, 28, 4, 30, 0};
    // The switches are set on a server that already runs, and the next request must show them
    // without a restart.
    fx.Server().SetSwitches(switches);
    auto info = ServerInfo(fx);
    EXPECT_EQ(info._client_state(), 0);
    EXPECT_EQ(info._maintenance_start_time(), switches.maintenanceStart);
    EXPECT_EQ(info._maintenance_finish_time(), switches.maintenanceFinish);

    // A call replaces the whole set: maintenance goes off, so the state returns from 0 to 1, and
    // the announced version becomes 1.0.1 where the first test saw 1.0.0.
    fx.Server().SetSwitches({false, {}, {}, "1.0.1"});
    info = ServerInfo(fx);
    EXPECT_EQ(info._client_state(), 1);
    EXPECT_EQ(info._client_key(), "1.0.1");
}

// The parameter is the hour, minute and second of the send time. The server's clock stays fixed,
// so the plain reply is the same for each value while its encipherment differs.
class ServerTimeAt : public testing::TestWithParam<std::array<int, 3>> {};

TEST_P(ServerTimeAt, ReplyDeciphersWithTheClientsDecryptPacket) {
    LocalServerFixture fx(FixedClock);
    const auto [h, m, s] = GetParam();
    const auto sendTime = UtcSendTime(h, m, s);
    auto reply = fx.Post("Carrier/GetServerTime", {}, sendTime);
    ASSERT_EQ(reply.status, 200);
    ASSERT_TRUE(reply.plain) << ToString(reply.plain.error);
    EXPECT_EQ(json::parse(reply.plain.text), json({{"server_time", "2026-12-27 21:30:05"}}));
    // Only the reply IV of that send time opens it.
    auto other = cipher::DecryptPacket(reply.body, sendTime + std::chrono::seconds(1), fx.Keys());
    // A wrong IV may make deciphering fail or may give garbled text. Both are fine here; what must
    // not happen is the same plain text coming out.
    EXPECT_FALSE(other.ok() && other.text == reply.plain.text);
}

// Both ends of the day, and 13:05:42 for a minute that needs a leading zero.
INSTANTIATE_TEST_SUITE_P(SendTimes, ServerTimeAt,
                         testing::Values(std::array<int, 3>{0, 0, 0}, std::array<int, 3>{23, 59, 59},
                                         std::array<int, 3>{13, 5, 42}));

TEST(LocalServer, HandsOutBothDatabaseFilesAndNothingElse) {
    LocalServerFixture fx;
    auto client = fx.Client();
    for (const char* name : {kReferenceDbName, kPlayerDbName}) {
        auto res = client->Get(std::string("/") + kDownloadFolder + name);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << name;
        // Opened as binary and compared as a whole, so a truncated or altered download fails even
        // when its status is 200.
        std::ifstream in(std::filesystem::path(VOLIX_CONTENT_BUILD_DIR) / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(res->body, bytes.str()) << name;
    }
    // Another file name in the folder, a climb out of it written plainly and percent-encoded, and
    // a served name asked for without its folder must all look like files that don't exist.
    for (const char* path : {"/DownloadContents/volix_server.sqlite", "/DownloadContents/../CMakeCache.txt",
                             "/DownloadContents/%2e%2e/CMakeCache.txt", "/VOLIX_LocalDB.sqlite"}) {
        auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
}

TEST(LocalServer, HandsOutTheBuiltBundlesAndListsThemInTheReferenceData) {
    LocalServerFixture fx;
    auto client = fx.Client();
    std::ifstream in(std::filesystem::path(VOLIX_CONTENT_BUILD_DIR) / "tile.bundle", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Both platform folders must give the bytes of the one built bundle.
    for (const char* path : {"/AssetBundle/Android/tile.bundle", "/AssetBundle/iOS/tile.bundle"}) {
        auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        ASSERT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->body, bytes.str()) << path;
    }
    // A bundle that wasn't built, two climbs out of the folder, a name without its ending and an
    // unknown platform folder.
    for (const char* path : {"/AssetBundle/Android/none.bundle", "/AssetBundle/Android/../AssetBundles.json",
                             "/AssetBundle/Android/%2e%2e%2fVOLIX_LocalDB.sqlite",
                             "/AssetBundle/Android/tile", "/AssetBundle/Web/tile.bundle"}) {
        auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
    auto reply = fx.Post("Init/GetInitData", {}, UtcSendTime(9, 0, 0));
    ASSERT_EQ(reply.status, 200);
    ASSERT_TRUE(reply.plain) << ToString(reply.plain.error);
    auto rows = RowsFromJsonTable<b_assetbundle_info>(json::parse(reply.plain.text), "b_assetbundle_info");
    ASSERT_TRUE(rows) << rows.error().ToString();
    // One row stands for the bundle although two platform paths serve it, and its name lacks the
    // ".bundle" ending that the paths need.
    ASSERT_EQ(rows.value().size(), 1u);
    EXPECT_EQ(rows.value()[0]._assetbundle_no(), 1);
    EXPECT_EQ(rows.value()[0]._assetbundle_name(), "tile");
    EXPECT_EQ(rows.value()[0]._version_no(), 1);
}

// A stage's map by its name or id: one cell per code of its map text, at the row and column the
// text gives it, so the client's list rebuilds the text it was cut from; an unknown name gets none.
TEST(LocalServer, AStagesMapComesCellByCellFromItsMapText) {
    LocalServerFixture fx(FixedClock);
    ASSERT_TRUE(fx.Started());
    const json& stage = test::BuiltDocument()["r_stage_info"].at(0);
    const std::string text = stage.value("map_info", std::string());
    std::vector<std::string> expected;
    // The expected cells come from the stage's own map text. Each becomes one string, so row 3,
    // column 4 with code 12 reads "3:4=12"; positions with an empty code are left out, and the
    // reply must leave them out too.
    ForEachMapCell(text, [&](int row, int col, std::string_view code) {
        if (!code.empty())
            expected.push_back(std::to_string(row) + ":" + std::to_string(col) + "=" + std::string(code));
    });
    // Without this, a stage with no cells would match an empty reply and the test would prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    // The same field takes either form, and both rounds must give the same cells.
    for (const std::string& name : {stage.value("stage_name", std::string()), stage["stage_id"].dump()}) {
        SCOPED_TRACE(name);
        auto reply = fx.Post("map_info/RequestMap", {{"name", name}}, UtcSendTime(9, 0, 0));
        ASSERT_EQ(reply.status, 200);
        ASSERT_TRUE(reply.plain) << ToString(reply.plain.error);
        std::vector<std::string> cells;
        const json body = json::parse(reply.plain.text);
        for (const json& cell : body["data1"]) {
            // The stage's name comes back even in the round that asked by id.
            EXPECT_EQ(cell["map_name"], stage["stage_name"]);
            // The row and column must be JSON numbers, since dump would put quotes around a string
            // and the comparison would fail. The code must be a string, or get throws. Comparing
            // whole vectors also fixes the order of the cells.
            cells.push_back(cell["tile_row"].dump() + ":" + cell["tile_col"].dump() + "=" +
                            cell["tile_no"].get<std::string>());
        }
        EXPECT_EQ(cells, expected);
    }
    // An unknown name isn't an error: the status is still 200 and data1 is an empty list.
    auto none = fx.Post("map_info/RequestMap", {{"name", "no such stage"}}, UtcSendTime(9, 0, 0));
    ASSERT_EQ(none.status, 200);
    EXPECT_TRUE(json::parse(none.plain.text)["data1"].empty());
}

// One request the server must refuse: send makes it, status is the expected answer and logged is a
// piece of text that some log line must contain. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct BadInput {
    const char* name;
    std::function<httplib::Result(LocalServerFixture&, httplib::Client&)> send;
    int status;
    const char* logged;
    // GoogleTest finds this by argument lookup. Without it, a failing case would be shown as the
    // raw bytes of the struct.
    friend void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }
};

class BadInputs : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, GetAnErrorStatusAndALogLineAndTheServerGoesOn) {
    LocalServerFixture fx(FixedClock);
    // Added for every case, though only PageThatThrows posts to it.
    fx.Server().Pages().Add("Test/Throw",
                            [](const PageRequest&) -> PageReply { throw std::runtime_error("boom"); });
    auto client = fx.Client();
    auto res = GetParam().send(fx, *client);
    ASSERT_TRUE(res) << "the server answered";
    EXPECT_EQ(res->status, GetParam().status);
    bool logged = false;
    // Any line may match, because the case fixes what is logged but not how many lines there are.
    for (const auto& line : fx.LogLines()) logged |= line.find(GetParam().logged) != std::string::npos;
    EXPECT_TRUE(logged) << "wanted a log line with: " << GetParam().logged;
    // These rules hold for every line, whatever the case: the AES key never appears, the length
    // stays within 400 bytes and no control character gets through.
    for (const auto& line : fx.LogLines()) {
        EXPECT_EQ(line.find(fx.Keys().aesKey), std::string::npos);
        EXPECT_LE(line.size(), 400u) << line.substr(0, 400);
        // The lambda takes unsigned char on purpose. Where char is signed, bytes from 0x80 up
        // would be negative, so UTF-8 text would count as control characters.
        EXPECT_TRUE(
            std::none_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
            << "a control character reached the log: " << line.substr(0, 400);
    }
    // The same server must still answer a proper request after the bad one.
    auto good = fx.Post("Carrier/GetServerTime", {}, UtcSendTime(1, 2, 3));
    EXPECT_EQ(good.status, 200);
    EXPECT_TRUE(good.plain);
}

// Letters that do not deflate much, so a field of them stays about as long once enciphered.
std::string Noise(std::size_t size) {
    std::string noise;
    // A linear congruential generator with a fixed start, so each run gives the same letters: x =
    // 1 gives 'a', then x = 1103527590, whose upper half is 16838, gives 'q'. The arithmetic is
    // unsigned because it relies on wrapping round.
    for (unsigned x = 1; noise.size() < size; x = x * 1103515245u + 12345u)
        noise += static_cast<char>('a' + (x >> 16) % 26);
    return noise;
}

// Sends the values as they stand, without enciphering them, so a case can put in exactly the bad
// value it wants. The page goes without its prefix and ending, as in "Carrier/GetServerTime".
httplib::Result PostRaw(httplib::Client& c, const char* page, httplib::Params params) {
    return c.Post(std::string("/page/") + page + ".aspx", params);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    testing::Values(
        BadInput{"FieldNotBase64",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     auto form = fx.Form({}, UtcSendTime(0, 0, 0));
                     // Added after Form has enciphered its own fields, so this value reaches the
                     // server raw while the send time beside it is good.
                     form.emplace("player_uid", "not*base64");
                     return PostRaw(c, "Carrier/GetServerTime", form);
                 },
                 400, "field \"player_uid\" does not decipher"},
        BadInput{"FieldUnderAnotherKey",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     // Only the AES key differs, so the field is well formed in every other way
                     // and the failure must come from deciphering.
                     CipherKeys other = fx.Keys();
                     other.aesKey = "0123456789abcdef0123456789ABCDEF";
                     httplib::Params form;
                     form.emplace("st",
                                  cipher::EncryptPacket(FormatSendTime(UtcSendTime(0, 0, 0)), other).text);
                     return PostRaw(c, "Carrier/GetServerTime", form);
                 },
                 400, "field \"st\" does not decipher"},
        BadInput{"MissingSendTime",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     // Built by hand because Form would add a send time. The player_uid is
                     // enciphered properly, which leaves the missing "st" as the one thing to
                     // refuse.
                     httplib::Params form;
                     form.emplace("player_uid", cipher::EncryptPacket("7", fx.Keys()).text);
                     return PostRaw(c, "Carrier/GetServerTime", form);
                 },
                 400, "no send time \"st\""},
        BadInput{"SendTimeInAnotherForm",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     httplib::Params form;
                     // This value deciphers well, so the request gets past the cipher and fails on
                     // the date's form alone.
                     form.emplace("st", cipher::EncryptPacket("2026-12-27 10:00:00", fx.Keys()).text);
                     return PostRaw(c, "Carrier/GetServerTime", form);
                 },
                 400, "is not MM/dd/yyyy HH:mm:ss"},
        BadInput{"UnknownPage",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     return PostRaw(c, "Carrier/NoSuchThing", fx.Form({}, UtcSendTime(0, 0, 0)));
                 },
                 404, "unknown page"},
        BadInput{"UnknownPath",
                 [](LocalServerFixture&, httplib::Client& c) { return c.Get("/page/../etc/passwd"); }, 404,
                 "404 GET"},
        BadInput{"OversizedBody",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     // Twice the limit leaves a margin for compression. Letters spread over 26
                     // values carry about 4.7 bits each, so deflate could shrink them to about
                     // 0.59 of their size; Base64 adds a third, giving about 0.78, and the body is
                     // still some 1.5 times the limit.
                     return PostRaw(c, "Carrier/GetServerTime",
                                    fx.Form({{"padding", Noise(2 * kMaxBodyBytes)}}, UtcSendTime(0, 0, 0)));
                 },
                 413, "413 POST /page/Carrier/GetServerTime.aspx"},
        BadInput{"LineBreaksInThePath",
                 [](LocalServerFixture&, httplib::Client& c) {
                     // The path is logged after percent-decoding, so %0a, %0d and %1b would be
                     // real control characters. The log must show them as \n, \r and \x1b, which
                     // keeps one request on one line.
                     return c.Get("/page/Login/x%0a404 GET /forged%0d%1b[2J");
                 },
                 404, "404 GET /page/Login/x\\n404 GET /forged\\r\\x1b[2J"},
        BadInput{"LineBreakInAFieldName",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     auto form = fx.Form({}, UtcSendTime(0, 0, 0));
                     // The field's name goes into the log message too and, unlike the value, it is
                     // never enciphered, so it needs the same escaping as the path.
                     form.emplace("uid\n400 forged", "not*base64");
                     return PostRaw(c, "Carrier/GetServerTime", form);
                 },
                 400, "field \"uid\\n400 forged\" does not decipher"},
        BadInput{
            "PathLongerThanALogLine",
            [](LocalServerFixture&, httplib::Client& c) { return c.Get("/page/" + std::string(4000, 'p')); },
            404, "404 GET /page/ppp"},
        BadInput{
            "FramedPageAsGet",
            [](LocalServerFixture&, httplib::Client& c) { return c.Get("/page/Carrier/GetServerTime.aspx"); },
            405, "pages take a form post"},
        BadInput{"PageThatThrows",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     // The form is a good one, so the request reaches the page, and the exception
                     // must turn into a 500 with its text in the log.
                     return PostRaw(c, "Test/Throw", fx.Form({}, UtcSendTime(0, 0, 0)));
                 },
                 500, "the page failed: boom"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// The stated body limit is the one enforced: a form well over the library's own 8,192 bytes is
// taken, one over the limit gets 413 and one log line.
TEST(LocalServer, FormBodiesAreTakenUpToTheStatedLimit) {
    LocalServerFixture fx(FixedClock);
    auto client = fx.Client();
    // Half the limit stays under it even after Base64 and form encoding add to the length.
    auto form = fx.Form({{"padding", Noise(kMaxBodyBytes / 2)}}, UtcSendTime(4, 5, 6));
    auto res = PostRaw(*client, "Carrier/GetServerTime", form);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(cipher::DecryptPacket(res->body, UtcSendTime(4, 5, 6), fx.Keys()));
    // An accepted request writes nothing to the log.
    EXPECT_TRUE(fx.LogLines().empty());

    // One byte too many, to test the exact edge. It is sent both as a form and as plain text,
    // because the limit must not depend on how the body is parsed.
    const std::string over(kMaxBodyBytes + 1, 'a');
    for (const char* type : {"application/x-www-form-urlencoded", "text/plain"}) {
        // Counted anew for each type, so a refusal that logs twice or not at all is noticed.
        const auto before = fx.LogLines().size();
        res = client->Post("/page/Carrier/GetServerTime.aspx", over, type);
        ASSERT_TRUE(res) << type;
        EXPECT_EQ(res->status, 413) << type;
        const auto lines = fx.LogLines();
        ASSERT_EQ(lines.size(), before + 1) << type;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // line's prefix.
        EXPECT_EQ(lines.back().rfind("413 POST /page/Carrier/GetServerTime.aspx", 0), 0u) << lines.back();
    }
}

TEST(LocalServer, GivenPortThatIsTakenIsAnError) {
    LocalServerFixture first;
    ServerOptions options;
    options.port = first.Port();
    // A state folder of its own, so the taken port is what makes the start fail and not two
    // servers sharing one folder.
    options.stateDir = first.StateDir() / "second";
    LocalServer second(options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("is taken"), std::string::npos) << error;
}

TEST(LocalServer, StateChangesAreAllOrNothing) {
    LocalServerFixture fx;
    EXPECT_TRUE(std::filesystem::exists(fx.StateDir() / ServerState::kFileName));
    auto insert = [](sqlite3* db) {
        return sqlite3_exec(db, "INSERT INTO accounts(account_id, nickname) VALUES('a1', 'n');", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    };
    // The insert runs first and then the callback returns false, which must undo it. The next call
    // inserts the same row and returns true, so that one stays.
    EXPECT_FALSE(fx.Server().State().Transaction([&](sqlite3* db) { return insert(db) && false; }));
    EXPECT_TRUE(fx.Server().State().Transaction(insert));
    // Starts at -1, so a query whose callback never runs can't pass for a count. Had the undone
    // row stayed, the count would be 2 or the second insert would have failed.
    int count = -1;
    fx.Server().State().Transaction([&](sqlite3* db) {
        return sqlite3_exec(
                   db, "SELECT COUNT(*) FROM accounts;",
                   [](void* out, int, char** values, char**) {
                       *static_cast<int*>(out) = std::atoi(values[0]);
                       // Any other value would make sqlite3_exec stop and report an abort.
                       return 0;
                   },
                   &count, nullptr) == SQLITE_OK;
    });
    EXPECT_EQ(count, 1);
}

// A raw loopback connection that sends what it is told and reads nothing until asked.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect leaves the object closed rather than throwing, so callers must ask
        // Open.
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) Close();
    }
    ~RawConnection() { Close(); }
    // The object owns its descriptor. A copy would close it a second time, perhaps after the
    // number had gone to another socket, so the tests keep these in unique_ptr.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Open() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // MSG_NOSIGNAL matters because the trickling test keeps sending after the server may have hung
    // up; without it SIGPIPE would end the whole test process. A partial send counts as a failure.
    bool Send(const std::string& text) {
        return Open() &&
               ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // True once the server has closed its side, reading (and dropping) whatever it answered first.
    bool ClosedByServerBefore(std::chrono::steady_clock::time_point deadline) {
        char buffer[4096];
        while (Open()) {
            // Worked out anew each round, so data that keeps arriving can't stretch the wait past
            // the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the deadline decides.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            // Zero is an orderly close and a negative result is an error such as a reset; both
            // mean the server let go. Positive counts are dropped and reading goes on.
            if (::recv(fd_, buffer, sizeof(buffer), 0) <= 0) return true;
        }
        return true;
    }

private:
    int fd_ = -1;
};

// Idle sockets and ones that send a header line every 3 s must neither hold the server from a
// client nor stay open for long. Before the bounds, the client waited behind them for 50 s.
TEST(LocalServer, IdleAndTricklingConnectionsNeitherStarveClientsNorStayOpen) {
    LocalServerFixture fx(FixedClock);
    constexpr int kIdle = 200, kTrickling = 8;
    std::vector<std::unique_ptr<RawConnection>> idle, trickling;
    for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<RawConnection>(fx.Port()));
    for (int i = 0; i < kTrickling; ++i) {
        trickling.push_back(std::make_unique<RawConnection>(fx.Port()));
        // The blank line that ends the headers is never sent, so the server keeps waiting for the
        // rest of the request.
        trickling.back()->Send("POST /page/Carrier/GetServerTime.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    // A connection that failed here would later count as closed by the server, and the test would
    // pass without having tested anything.
    for (const auto& c : idle) ASSERT_TRUE(c->Open());
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        for (int line = 0; line < 5 && !stop; ++line) {
            for (int tick = 0; tick < 30 && !stop; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (auto& c : trickling) c->Send("X-Slow-" + std::to_string(line) + ": 1\r\n");
        }
    });
    // Let the server take them all in first, so the client's connection queues behind them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    auto client = fx.Client();
    // With these limits a starved client fails after 5 s instead of hanging the test. The same
    // client is passed to Post so that they apply.
    client->set_connection_timeout(5);
    client->set_read_timeout(5);
    for (int i = 0; i < 3; ++i) {
        auto reply = fx.Post("Carrier/GetServerTime", {}, UtcSendTime(1, 2, i), client.get());
        EXPECT_EQ(reply.status, 200) << "request " << i << " was not answered within 5 s";
    }

    // One deadline for all 208 connections together, not 12 s for each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    int idleLeft = 0, tricklingLeft = 0;
    for (auto& c : idle) idleLeft += c->ClosedByServerBefore(deadline) ? 0 : 1;
    for (auto& c : trickling) tricklingLeft += c->ClosedByServerBefore(deadline) ? 0 : 1;
    // Set before the join, or the join could wait for the remaining lines. The thread uses the
    // trickling vector, so it must end before that goes away.
    stop = true;
    trickle.join();
    EXPECT_EQ(idleLeft, 0) << "idle connections the server still held";
    EXPECT_EQ(tricklingLeft, 0) << "trickling connections the server still held";
}

// The listening socket in this process that serves port.
int ListeningSocketOf(int port) {
    // Linux lists the process's open descriptors here, one entry per number. The result still
    // belongs to the server, so the caller must not close it.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        int listening = 0;
        socklen_t size = sizeof(listening);
        sockaddr_in address{};
        socklen_t addressSize = sizeof(address);
        // Descriptors that aren't sockets fail the call and are skipped. The flag is needed
        // because accepted connections have the same local port as the listener, so the port alone
        // wouldn't tell them apart.
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0) continue;
        if (address.sin_family == AF_INET && ntohs(address.sin_port) == port) return fd;
    }
    return -1;
}

// A burst of connections must not wait for a second SYN behind a queue of 5.
TEST(LocalServer, ListensWithARoomyBacklog) {
    LocalServerFixture fx;
    // This works because the fixture's server runs inside the test process.
    const int fd = ListeningSocketOf(fx.Port());
    ASSERT_GE(fd, 0);
    tcp_info info{};
    socklen_t size = sizeof(info);
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size), 0);
    // For a listening socket the kernel reports its backlog here, capped by net.core.somaxconn.
    EXPECT_GE(info.tcpi_sacked, 128u);
}

// 8 clients × 200 requests at once, a mix of pages and a download: every reply must arrive and
// decipher. The figures are printed, never asserted.
TEST(LocalServer, ManyClientsAtOnceLoseNothing) {
    LocalServerFixture fx(FixedClock);
    constexpr int kClients = 8, kRequests = 200;
    std::atomic<int> good{0}, bad{0};
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            auto client = fx.Client();
            client->set_keep_alive(true);
            for (int i = 0; i < kRequests; ++i) {
                // Two tenths of the requests are GETs and the rest are posts: 20 server infos, 20
                // downloads and 160 posts per client. Adding c shifts the clients against each
                // other, so different kinds overlap.
                const int kind = (c + i) % 10;
                bool ok = false;
                if (kind == 0) {
                    auto res = client->Get("/page/Init/GetServerInfo.aspx");
                    ok = res && res->status == 200 && cipher::Base64Decode(res->body).ok();
                } else if (kind == 1) {
                    auto res = client->Get("/DownloadContents/VOLIX_PlayerDB.sqlite");
                    ok = res && res->status == 200 && res->body.size() > 4096;
                } else {
                    // Numbers every request from 0 to 1599. The send time is made from it, so
                    // request 1599 uses 15:39:33. Times do repeat across requests, but the
                    // player_uid still differs.
                    const int n = c * kRequests + i;
                    auto reply = fx.Post("Carrier/GetServerTime", {{"player_uid", std::to_string(n)}},
                                         UtcSendTime(n % 24, n % 60, (n * 7) % 60), client.get());
                    ok = reply.status == 200 && reply.plain &&
                         json::parse(reply.plain.text).value("server_time", "") == "2026-12-27 21:30:05";
                }
                (ok ? good : bad)++;
            }
        });
    for (auto& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Read after all the joins, so the counts are final: 8 × 200 = 1600.
    EXPECT_EQ(good.load(), kClients * kRequests);
    EXPECT_EQ(bad.load(), 0);
    std::printf("load: %d requests from %d clients in %.3f s (%.0f requests/s)\n", kClients * kRequests,
                kClients, seconds, kClients * kRequests / seconds);
}

// A small body may inflate to far more than the body limit: the fields of a request inflate to a
// few MB at most, all together, and more is answered 413 with a line in the log.
TEST(LocalServer, FieldsThatInflatePastTheLimitAreRefused) {
    LocalServerFixture fx(FixedClock);
    auto client = fx.Client();
    // One repeated letter deflates to almost nothing, so this field is large only once it is
    // inflated.
    const std::string big(kMaxInflatedRequestBytes / 2, 'a');
    auto form = fx.Form({{"a", big}}, UtcSendTime(4, 5, 6));
    auto res = PostRaw(*client, "Carrier/GetServerTime", form);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << "half the limit is taken";

    // The two halves make up the limit between them, and "c" and the send time push the sum over
    // it. No field is too large alone, so this shows that the limit counts them together.
    form = fx.Form({{"a", big}, {"b", big}, {"c", "x"}}, UtcSendTime(4, 5, 6));
    std::size_t sent = 0;
    // Shows that the 413 below can't come from the body limit.
    for (const auto& [name, value] : form) sent += value.size();
    ASSERT_LT(sent, kMaxBodyBytes) << "the body itself is small";
    res = PostRaw(*client, "Carrier/GetServerTime", form);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    const auto lines = fx.LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("413 POST /page/Carrier/GetServerTime.aspx: the fields inflate", 0), 0u)
        << lines.back();
}

// 48 clients at once on one save, every kind of page (reads, writes to the save, writes to the
// save and the server's own file together), while the game runs its own save scripts on the same
// file: no request fails and no game script fails. Each client sends a fixed number of requests.
TEST(LocalServer, FortyEightClientsOnOneSaveGetNoLockFailures) {
    // Declared before the fixture, so the folder outlives the server that has its save open.
    test::SaveFolder folder;
    folder.MakeSave(folder.Active(), test::SaveFolder::Player(7, 100000, 100000, 1000));
    LocalServerFixture fx([&](ServerOptions& o) {
        FixedClock(o);
        o.savesDir = folder.Path();
    });
    constexpr int kClients = 48, kRequests = 12;
    const std::vector<std::pair<std::string, std::map<std::string, std::string>>> pages = {
        {"Collection/GetCollectionNew", {{"player_uid", "7"}, {"collection_type", "3"}, {"check", "1"}}},
        {"Store/GetLogIAP", {{"player_uid", "7"}}},
        {"Mission/GetMissionProgress", {{"player_uid", "7"}}},
        {"WorldRank/PlayWorldRank", {{"player_uid", "7"}}},
        {"Ranking/GetOtherPlayerInfo", {{"player_uid", "7"}, {"type", "1"}}},
        {"MailBox/GetMailboxItemAll", {{"player_uid", "7"}}},
        {"Item/ItemBuy", {{"player_uid", "7"}, {"isPlay", "0"}, {"item_id", "4310101"}, {"item_cnt", "1"}}},
    };
    std::atomic<int> good{0};
    // The counter is atomic, but the list of failures needs a lock because many threads may append
    // to it.
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            auto client = fx.Client();
            client->set_keep_alive(true);
            for (int i = 0; i < kRequests; ++i) {
                // With seven pages and twelve requests, each client visits all the pages and five
                // of them twice. Starting at c makes different pages run against each other.
                const auto& [page, fields] = pages[static_cast<std::size_t>(c + i) % pages.size()];
                // A send time of its own, or the server answers a repeated packet from its record.
                const int n = c * kRequests + i;
                // n runs from 0 to 575, giving send times from 01:00:00 to 01:09:35 without a
                // repeat.
                const auto reply = fx.Post(page, fields, UtcSendTime(1, n / 60, n % 60), client.get());
                if (reply.status == 200 && reply.plain) {
                    ++good;
                } else {
                    std::lock_guard lock(failuresMutex);
                    failures.push_back(page + " " + std::to_string(reply.status));
                }
            }
        });
    // The game's own writes, at the same time.
    std::vector<std::string> gameFailures;
    // Only this thread writes gameFailures and it is read after the join, so it needs no lock.
    std::thread game([&] {
        for (int i = 0; i < 40; ++i) {
            const DbResult saved = RunSaveScript(folder.Active(), "UPDATE p_info SET gem = gem + 1;");
            if (!saved) gameFailures.push_back(saved.what);
        }
    });
    for (auto& t : clients) t.join();
    game.join();
    EXPECT_EQ(good.load(), kClients * kRequests);
    // The streamed message is evaluated only when the check fails, so front is never called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first " << failures.front();
    EXPECT_TRUE(gameFailures.empty()) << gameFailures.front();
    // A lock error that was logged but still led to a good reply would be missed by the counts
    // above.
    for (const auto& line : fx.LogLines()) EXPECT_EQ(line.find("locked"), std::string::npos) << line;
}

// A server killed inside a transaction leaves a hot journal beside the save: the next start
// rolls it back (the save as it was before) and removes it, and a journal without its database
// goes too.
TEST(LocalServer, StartSettlesTheJournalsAKilledServerLeft) {
    test::SaveFolder folder;
    folder.MakeSave(folder.Active(), test::SaveFolder::Player(7, 100));
    const auto aside = folder.Aside(8);
    folder.MakeSave(aside, test::SaveFolder::Player(8, 100));
    for (const auto& file : {folder.Active(), aside}) {
        // A real process is needed, because closing the database normally would roll the
        // transaction back. It forks before the fixture exists, so no server threads are running
        // at that moment.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Inside a transaction whose pages spill to the file, then gone without a word.
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            // A cache of one page makes SQLite write changed pages to the file before any commit.
            // The filler adds 20,000 × 200 bytes, about 4 MB, so the file is truly half-changed
            // and needs its journal.
            sqlite3_exec(db,
                         "PRAGMA cache_size = 1; BEGIN; UPDATE p_info SET gold = 999;"
                         " CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1"
                         " FROM n WHERE i < 20000) INSERT INTO filler SELECT randomblob(200) FROM n;",
                         nullptr, nullptr, nullptr);
            // Skips destructors and exit handlers, so the database isn't closed and the child
            // doesn't carry on with the parent's tests.
            _exit(0);
        }
        int status = 0;
        // Once the child has ended its file locks are gone, so the server finds a journal that
        // nobody holds.
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    // Checks the setup: without journals left behind, the checks after the start would pass for no
    // reason.
    ASSERT_TRUE(std::filesystem::exists(folder.Active().string() + "-journal"));
    ASSERT_TRUE(std::filesystem::exists(aside.string() + "-journal"));
    const auto orphan = folder.Path() / "VOLIX_PlayerDB_9.sqlite-journal";
    { std::ofstream(orphan) << "left"; }

    // Settling must be done by the time the fixture is built, because the checks follow at once
    // without any request.
    LocalServerFixture fx([&](ServerOptions& o) {
        FixedClock(o);
        o.savesDir = folder.Path();
    });
    // The journals are checked before the saves are read, since opening a save with SQLite would
    // itself roll back a hot journal and hide a server that hadn't.
    EXPECT_FALSE(std::filesystem::exists(folder.Active().string() + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(aside.string() + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(orphan));
    // 100 is the value from before the transaction; 999 would mean that the unfinished update was
    // kept.
    EXPECT_EQ(test::SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"), "100");
    EXPECT_EQ(test::SaveFolder::Scalar(aside, "SELECT gold FROM p_info"), "100");
    EXPECT_EQ(test::SaveFolder::Scalar(aside, "PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace volix::localserver
