#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ServerState.h"
#include "core/JsonRows.h"
#include "core/LocalDatabase.h"
#include "core/ServerRows.h"
#include "support/LocalServerFixture.h"

namespace volix::localserver {
namespace {

using nlohmann::json;
using test::LocalServerFixture;
using test::UtcSendTime;

const DateTime kServerNow{2026, 12, 27, 21, 30, 5};

void FixedClock(ServerOptions& options) {
    options.now = [] { return kServerNow; };
}

b_server_info ServerInfo(LocalServerFixture& fx) {
    auto res = fx.Client()->Get("/page/Init/GetServerInfo.aspx");
    EXPECT_TRUE(res && res->status == 200);
    if (!res) return {};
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
    fx.Server().SetSwitches(switches);
    auto info = ServerInfo(fx);
    EXPECT_EQ(info._client_state(), 0);
    EXPECT_EQ(info._maintenance_start_time(), switches.maintenanceStart);
    EXPECT_EQ(info._maintenance_finish_time(), switches.maintenanceFinish);

    fx.Server().SetSwitches({false, {}, {}, "1.0.1"});
    info = ServerInfo(fx);
    EXPECT_EQ(info._client_state(), 1);
    EXPECT_EQ(info._client_key(), "1.0.1");
}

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
    EXPECT_FALSE(other.ok() && other.text == reply.plain.text);
}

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
        std::ifstream in(std::filesystem::path(VOLIX_CONTENT_BUILD_DIR) / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(res->body, bytes.str()) << name;
    }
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
    for (const char* path : {"/AssetBundle/Android/tile.bundle", "/AssetBundle/iOS/tile.bundle"}) {
        auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        ASSERT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->body, bytes.str()) << path;
    }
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
    ASSERT_EQ(rows.value().size(), 1u);
    EXPECT_EQ(rows.value()[0]._assetbundle_no(), 1);
    EXPECT_EQ(rows.value()[0]._assetbundle_name(), "tile");
    EXPECT_EQ(rows.value()[0]._version_no(), 1);
}

struct BadInput {
    const char* name;
    std::function<httplib::Result(LocalServerFixture&, httplib::Client&)> send;
    int status;
    const char* logged;
    friend void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }
};

class BadInputs : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, GetAnErrorStatusAndALogLineAndTheServerGoesOn) {
    LocalServerFixture fx([](ServerOptions& o) {
        FixedClock(o);
        o.maxBodyBytes = 4096;
    });
    fx.Server().Pages().Add("Test/Throw",
                            [](const PageRequest&) -> PageReply { throw std::runtime_error("boom"); });
    auto client = fx.Client();
    auto res = GetParam().send(fx, *client);
    ASSERT_TRUE(res) << "the server answered";
    EXPECT_EQ(res->status, GetParam().status);
    bool logged = false;
    for (const auto& line : fx.LogLines()) logged |= line.find(GetParam().logged) != std::string::npos;
    EXPECT_TRUE(logged) << "wanted a log line with: " << GetParam().logged;
    for (const auto& line : fx.LogLines()) EXPECT_EQ(line.find(fx.Keys().aesKey), std::string::npos);
    auto good = fx.Post("Carrier/GetServerTime", {}, UtcSendTime(1, 2, 3));
    EXPECT_EQ(good.status, 200);
    EXPECT_TRUE(good.plain);
}

httplib::Result PostRaw(httplib::Client& c, const char* page, httplib::Params params) {
    return c.Post(std::string("/page/") + page + ".aspx", params);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    testing::Values(
        BadInput{"FieldNotBase64",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     auto form = fx.Form({}, UtcSendTime(0, 0, 0));
                     form.emplace("player_uid", "not*base64");
                     return PostRaw(c, "Carrier/GetServerTime", form);
                 },
                 400, "field \"player_uid\" does not decipher"},
        BadInput{"FieldUnderAnotherKey",
                 [](LocalServerFixture& fx, httplib::Client& c) {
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
                     httplib::Params form;
                     form.emplace("player_uid", cipher::EncryptPacket("7", fx.Keys()).text);
                     return PostRaw(c, "Carrier/GetServerTime", form);
                 },
                 400, "no send time \"st\""},
        BadInput{"SendTimeInAnotherForm",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     httplib::Params form;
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
                     std::string noise;
                     for (unsigned x = 1; noise.size() < 20000; x = x * 1103515245u + 12345u)
                         noise += static_cast<char>('a' + (x >> 16) % 26);
                     return PostRaw(c, "Carrier/GetServerTime",
                                    fx.Form({{"padding", noise}}, UtcSendTime(0, 0, 0)));
                 },
                 413, "413 POST /page/Carrier/GetServerTime.aspx"},
        BadInput{
            "FramedPageAsGet",
            [](LocalServerFixture&, httplib::Client& c) { return c.Get("/page/Carrier/GetServerTime.aspx"); },
            405, "pages take a form post"},
        BadInput{"PageThatThrows",
                 [](LocalServerFixture& fx, httplib::Client& c) {
                     return PostRaw(c, "Test/Throw", fx.Form({}, UtcSendTime(0, 0, 0)));
                 },
                 500, "the page failed: boom"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST(LocalServer, GivenPortThatIsTakenIsAnError) {
    LocalServerFixture first;
    ServerOptions options;
    options.port = first.Port();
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
    EXPECT_FALSE(fx.Server().State().Transaction([&](sqlite3* db) { return insert(db) && false; }));
    EXPECT_TRUE(fx.Server().State().Transaction(insert));
    int count = -1;
    fx.Server().State().Transaction([&](sqlite3* db) {
        return sqlite3_exec(
                   db, "SELECT COUNT(*) FROM accounts;",
                   [](void* out, int, char** values, char**) {
                       *static_cast<int*>(out) = std::atoi(values[0]);
                       return 0;
                   },
                   &count, nullptr) == SQLITE_OK;
    });
    EXPECT_EQ(count, 1);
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
                const int kind = (c + i) % 10;
                bool ok = false;
                if (kind == 0) {
                    auto res = client->Get("/page/Init/GetServerInfo.aspx");
                    ok = res && res->status == 200 && cipher::Base64Decode(res->body).ok();
                } else if (kind == 1) {
                    auto res = client->Get("/DownloadContents/VOLIX_PlayerDB.sqlite");
                    ok = res && res->status == 200 && res->body.size() > 4096;
                } else {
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
    EXPECT_EQ(good.load(), kClients * kRequests);
    EXPECT_EQ(bad.load(), 0);
    std::printf("load: %d requests from %d clients in %.3f s (%.0f requests/s)\n", kClients * kRequests,
                kClients, seconds, kClients * kRequests / seconds);
}

}  // namespace
}  // namespace volix::localserver
