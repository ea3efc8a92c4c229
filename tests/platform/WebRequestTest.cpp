/*
 * Checks the web client against a real HTTP server on the loopback interface, first with a client
 * that the test polls by hand and then through routines stepped by the engine. Get and PostForm
 * start a transfer and return a handle; polling the client moves the transfers on, and the handle
 * then shows status, text or error. Server handlers run outside the test's own flow, so the flags
 * and counters they share with a fixture are guarded by its mutex. Teardown must let blocked
 * handlers go before it stops the server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "platform/Platform.h"
#include "platform/WebRequest.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/WebSteps.h"

namespace volix::platform {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::RefusingPort;

// Since 31 is odd, i * 31 runs through all 256 byte values in each block of 256, zero bytes and
// line ends included. Adding i / 256 shifts each block by one, so block 0 starts with 0 and block
// 1 with 1, and a lost or swapped block shows up in a comparison.
std::string AllByteValues(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 256) % 256);
    return bytes;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls as a frame loop would, sleeping in between on the client's own wait, until every request
// has ended. The cap only keeps a broken build from hanging.
void PollUntilDone(WebClient& client, std::initializer_list<const WebRequest*> requests) {
    // 600 rounds of 50 ms allow up to about 30 s, longer than the 20 s a handler may block, so a
    // handler that gives up still gets its answer through to the test.
    for (int i = 0; i < 600; ++i) {
        client.Poll();
        bool all = true;
        for (const WebRequest* r : requests) all = all && r->IsDone();
        if (all) return;
        client.Wait(50ms);
    }
    // FAIL returns from this helper only; the calling test goes on to its own checks.
    FAIL() << "requests did not end";
}

// Serves the pages the tests ask for and owns the client they poll. The handlers capture this, so
// the server has to be stopped before the fixture goes away. Each test gets a fresh fixture, so
// release and arrived start over every time.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& http = server.Http();
        http.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("안녕 hello", "text/plain; charset=utf-8");
        });
        // Returns both views of a form: the fields as the server decoded them, and the body as it
        // was sent. Fields are keyed by name, so a repeated name would keep one value only.
        http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            nlohmann::json fields = nlohmann::json::object();
            for (const auto& [name, value] : req.params) fields[name] = value;
            res.set_content(nlohmann::json{{"fields", fields}, {"raw", req.body}}.dump(), "application/json");
        });
        http.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
        });
        http.Get("/binary", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(binary, "application/octet-stream");
        });
        // Answers only when the test lets it go, so a short client timeout always fires first.
        http.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, 20s, [this] { return release; });
            res.set_content("late", "text/plain");
        });
        // Each caller waits for the others: all answer "together" only if they were in flight at once.
        http.Get("/meet", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // The count goes up under the lock before the others are woken, so the fourth caller
            // finds the condition already true and the three waiting ones see it on waking. With
            // fewer than four, the wait runs out after 20 s and the answer is "alone".
            ++arrived;
            met.notify_all();
            bool together = met.wait_for(lock, 20s, [this] { return arrived >= kMeeting; });
            res.set_content(together ? "together" : "alone", "text/plain");
        });
        ASSERT_TRUE(server.Start());
    }

    void TearDown() override {
        // Closing the client's kept-alive connections first lets the server stop at once.
        clientOwner.reset();
        {
            // Setting the flag under the mutex keeps a handler from missing the wake-up between
            // testing the flag and going to sleep. Without the release, a handler in /held could
            // stay blocked for the rest of its 20 s.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        server.Stop();
    }

    static constexpr int kMeeting = 4;
    const std::string binary = AllByteValues(300'000);
    LoopbackServer server;
    std::unique_ptr<WebClient> clientOwner = std::make_unique<WebClient>();
    // Bound to the object in clientOwner, so it must be declared after it and not be used once
    // TearDown has reset the owner.
    WebClient& client = *clientOwner;
    std::mutex mutex;
    std::condition_variable released, met;
    bool release = false;
    int arrived = 0;
};

TEST_F(WebRequestTest, GetReturnsBodyAndStatus) {
    WebRequest r = client.Get(server.Url("/hello"));
    PollUntilDone(client, {&r});
    EXPECT_TRUE(r.Ok()) << r.Error();
    EXPECT_EQ(r.Status(), 200);
    EXPECT_EQ(r.Text(), "안녕 hello");
    EXPECT_EQ(r.Error(), "");
}

TEST_F(WebRequestTest, PostFormRoundTripsKoreanAndBase64ValuesExactly) {
    // Each value breaks under a different encoding mistake. A bare + would be decoded as a space,
    // a bare & would split the field, and the %20 inside "tricky" must come back as those three
    // characters, which needs its percent sign sent as %25. An empty value still counts as a
    // field, as the size check below demands.
    FormFields fields = {{"st", "2026-12-27 12:00:00"},
                         {"nickname", "여행자 김"},
                         {"data", "q+Lw/9a=="},
                         {"tricky", "a&b=c%20d"},
                         {"empty", ""}};
    WebRequest r = client.PostForm(server.Url("/echo"), fields);
    PollUntilDone(client, {&r});
    ASSERT_TRUE(r.Ok()) << r.Error();

    auto reply = nlohmann::json::parse(r.Text());
    ASSERT_EQ(reply["fields"].size(), fields.size());
    for (const FormField& f : fields) EXPECT_EQ(reply["fields"][f.name], f.value) << f.name;
    // Nothing that a form decoder could read as a space or a separator is sent bare.
    EXPECT_NE(reply["raw"].get<std::string>().find("data=q%2BLw%2F9a%3D%3D"), std::string::npos);
}

TEST_F(WebRequestTest, FailuresEndWithAnErrorText) {
    RefusingPort refusing;
    ASSERT_GT(refusing.Port(), 0);
    // A status of 0 stands for a request that ended without an HTTP answer. Error statuses such as
    // 404 and 500 also make Ok false, yet the body the server sent stays readable through Text.
    struct Case {
        const char* name;
        std::string url;
        std::chrono::milliseconds timeout;
        long status;
        const char* errorHas;
        const char* body;
    };
    // Only the /held row has a short timeout. The 60 s of the others lie beyond the polling cap,
    // so a timeout cannot pass for the failure they expect.
    const Case cases[] = {
        {"refused", refusing.Url("/hello"), 60s, 0, "connect", ""},
        {"server error", server.Url("/fail"), 60s, 500, "HTTP 500", "boom"},
        {"not found", server.Url("/missing"), 60s, 404, "HTTP 404", "no such file"},
        {"timeout", server.Url("/held"), 200ms, 0, "timed out", ""},
        {"malformed address", "http://[::1", 60s, 0, "", ""},
        {"not a web address", "file:///etc/passwd", 60s, 0, "", ""},
    };
    for (const Case& c : cases) {
        WebRequestOptions options;
        options.timeout = c.timeout;
        WebRequest r = client.Get(c.url, options);
        PollUntilDone(client, {&r});
        EXPECT_FALSE(r.Ok()) << c.name;
        EXPECT_FALSE(r.Error().empty()) << c.name;
        // An empty errorHas is found in any text; for such rows the check above, that there is
        // some error text, is the one that counts.
        EXPECT_NE(r.Error().find(c.errorHas), std::string::npos) << c.name << ": " << r.Error();
        EXPECT_EQ(r.Status(), c.status) << c.name;
        EXPECT_EQ(r.Text(), c.body) << c.name;
    }
}

TEST_F(WebRequestTest, SeveralRequestsAreInFlightAtOnce) {
    std::vector<WebRequest> requests;
    // All four must be started before the first poll. A client that ran them one after another
    // would leave the first handler waiting alone until it gave up.
    for (int i = 0; i < kMeeting; ++i) requests.push_back(client.Get(server.Url("/meet")));
    EXPECT_EQ(client.InFlight(), static_cast<std::size_t>(kMeeting));
    // Polling drives the whole client, not just the request named here, so waiting for the first
    // also moves the other three on.
    for (const WebRequest& r : requests) PollUntilDone(client, {&r});
    for (const WebRequest& r : requests) {
        EXPECT_TRUE(r.Ok()) << r.Error();
        EXPECT_EQ(r.Text(), "together");
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(WebRequestTest, CompletesOnlyInsideAPoll) {
    WebRequest r = client.Get(server.Url("/hello"));
    // Waiting lets the answer arrive on the socket, but only Poll hands it over.
    for (int i = 0; i < 5; ++i) client.Wait(20ms);
    // Up to 100 ms of waiting has passed, and the handle must still be unfinished.
    EXPECT_FALSE(r.IsDone());
    PollUntilDone(client, {&r});
    EXPECT_TRUE(r.Ok());
}

// The window spends what is left of a frame moving transfers on: requests answered meanwhile end
// there, and a request still unanswered at the next frame is left in flight for it.
TEST_F(WebRequestTest, SpareTimeOfAFrameCarriesRequestsToTheirEnd) {
    WebRequest get = client.Get(server.Url("/hello"));
    WebRequest post = client.PostForm(server.Url("/echo"), {{"name", "값"}});
    // One call has to finish both requests; no other poll follows before the checks.
    client.PollUntil(std::chrono::steady_clock::now() + 20s);
    ASSERT_TRUE(get.Ok()) << get.Error();
    ASSERT_TRUE(post.Ok()) << post.Error();
    EXPECT_EQ(get.Text(), "안녕 hello");
    EXPECT_EQ(nlohmann::json::parse(post.Text())["fields"]["name"], "값");
    EXPECT_EQ(client.InFlight(), 0u);

    WebRequest held = client.Get(server.Url("/held"));
    // The handler stays blocked well past these 30 ms, so the call must come back at its deadline
    // and leave the transfer alone.
    client.PollUntil(std::chrono::steady_clock::now() + 30ms);
    EXPECT_FALSE(held.IsDone());
    EXPECT_EQ(client.InFlight(), 1u);
}

TEST_F(WebRequestTest, BinaryBodyArrivesByteForByte) {
    WebRequest r = client.Get(server.Url("/binary"));
    PollUntilDone(client, {&r});
    ASSERT_TRUE(r.Ok()) << r.Error();
    EXPECT_EQ(r.BytesReceived(), binary.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 300,000-byte strings on a
    // mismatch.
    EXPECT_TRUE(r.Text() == binary);
}

TEST_F(WebRequestTest, DownloadToFileReplacesTheTargetOnlyOnSuccess) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("volix-download-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder);
    auto target = folder / "VOLIX_LocalDB.sqlite";
    { std::ofstream(target, std::ios::binary) << "old database"; }

    WebRequestOptions toFile;
    toFile.saveTo = target;
    // This failure comes with a body, "no such file", which must not end up in the target. The
    // refused connection below covers a failure with no body at all.
    WebRequest missing = client.Get(server.Url("/missing"), toFile);
    PollUntilDone(client, {&missing});
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(ReadFile(target), "old database");

    WebRequest refused = client.Get(RefusingPort().Url("/binary"), toFile);
    PollUntilDone(client, {&refused});
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(ReadFile(target), "old database");

    WebRequest good = client.Get(server.Url("/binary"), toFile);
    PollUntilDone(client, {&good});
    ASSERT_TRUE(good.Ok()) << good.Error();
    // The body went to the file, so Text stays empty while BytesReceived still counts it.
    EXPECT_EQ(good.Text(), "");
    EXPECT_EQ(good.BytesReceived(), binary.size());
    EXPECT_TRUE(ReadFile(target) == binary);

    // Only the target is left; no partial file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    WebRequestOptions badPath;
    badPath.saveTo = folder / "no-such-folder" / "file";
    WebRequest unwritable = client.Get(server.Url("/binary"), badPath);
    // The parent folder does not exist, so the request has already ended when Get returns, without
    // a poll.
    EXPECT_TRUE(unwritable.IsDone());
    EXPECT_NE(unwritable.Error().find("cannot write"), std::string::npos);
}

TEST_F(WebRequestTest, DroppingAnUnfinishedRequestAbortsItsTransfer) {
    {
        // The handle owns its transfer: leaving the block destroys it, and the in-flight count
        // must drop at once, before any poll. The poll that follows checks that the client copes
        // with the transfer being gone.
        WebRequest r = client.Get(server.Url("/held"));
        client.Poll();
        EXPECT_EQ(client.InFlight(), 1u);
    }
    EXPECT_EQ(client.InFlight(), 0u);
    client.Poll();

    // A request that outlives its client ends as failed instead of touching it.
    auto shortLived = std::make_unique<WebClient>();
    WebRequest orphan = shortLived->Get(server.Url("/held"));
    shortLived.reset();
    EXPECT_TRUE(orphan.IsDone());
    EXPECT_FALSE(orphan.Ok());
    EXPECT_FALSE(orphan.Error().empty());
}

TEST(UrlEncodeTest, EncodesEverythingButUnreservedCharacters) {
    struct Case {
        std::string text, encoded;
    };
    // Letters, digits and - . _ ~ pass unchanged; other bytes become a percent sign and two
    // upper-case hex digits. Encoding works on bytes, so one Korean character of three UTF-8 bytes
    // gives three groups. The last row passes a length because a plain C string would end at its
    // zero byte.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"+/=", "%2B%2F%3D"},
        {"&?#%", "%26%3F%23%25"},
        {"한", "%ED%95%9C"},
        {std::string("\0\n", 2), "%00%0A"},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.text;
    // Names are encoded as well as values, the fields keep their order, and a space becomes %20
    // rather than +.
    EXPECT_EQ(EncodeForm({{"st", "1 2"}, {"k+", "v="}}), "st=1%202&k%2B=v%3D");
    EXPECT_EQ(EncodeForm({}), "");
}

}  // namespace
}  // namespace volix::platform

namespace volix::platform {
namespace {

// A component that fetches a page in a routine, as the game's loaders do.
class Fetcher : public engine::Component {
public:
    // Taking url by value gives the coroutine its own copy, which stays valid while it is
    // suspended. The request is a local of the coroutine too, so destroying a suspended Fetch
    // drops the handle and with it the transfer.
    engine::Routine Fetch(std::string url) {
        WebRequest request = WebRequest::Get(std::move(url));
        co_await request;
        result = request.Ok() ? request.Text() : "error: " + request.Error();
    }
    std::string result;
};

class WebRequestInEngineTest : public test::EngineTest {
protected:
    void SetUp() override {
        server.Http().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("안녕", "text/plain");
        });
        server.Http().Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, 20s, [this] { return release; });
            res.set_content("late", "text/plain");
        });
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        Platform::Reset();
        {
            // As in the fixture above, a handler still blocked in /held is let go before the
            // server stops.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        server.Stop();
        EngineTest::TearDown();
    }

    test::LoopbackServer server;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

TEST_F(WebRequestInEngineTest, ARoutineAwaitsARequest) {
    Fetcher& fetcher = GetEngine().CreateObject("Fetcher").Add<Fetcher>();
    engine::RoutineHandle running = fetcher.StartRoutine(fetcher.Fetch(server.Url("/hello")));
    // The routine must be suspended at its co_await here; stepping frames is what polls the client
    // and resumes it.
    EXPECT_TRUE(running.IsRunning());
    ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return running.IsDone(); }));
    EXPECT_EQ(fetcher.result, "안녕");

    Fetcher& refused = GetEngine().CreateObject("Refused").Add<Fetcher>();
    test::RefusingPort port;
    engine::RoutineHandle failing = refused.StartRoutine(refused.Fetch(port.Url("/")));
    ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return failing.IsDone(); }));
    // A failed request resumes the routine normally, and the failure shows up only in the text
    // that Fetch stores.
    EXPECT_THAT(refused.result, ::testing::StartsWith("error: "));
}

TEST_F(WebRequestInEngineTest, ARoutineEndingWithItsHostAbortsItsRequest) {
    engine::GameObject& object = GetEngine().CreateObject("Fetcher");
    Fetcher& fetcher = object.Add<Fetcher>();
    engine::RoutineHandle running = fetcher.StartRoutine(fetcher.Fetch(server.Url("/held")));
    // The server holds its answer back, so after two frames the request can only be in flight.
    StepFrames(2);
    EXPECT_EQ(Platform::Web().InFlight(), 1u);
    GetEngine().Destroy(object);
    // The checks come one frame after Destroy. From here on fetcher and object must not be used,
    // while the routine handle can still be asked.
    StepFrames(1);
    EXPECT_TRUE(running.IsDone());
    EXPECT_EQ(Platform::Web().InFlight(), 0u);
}

}  // namespace
}  // namespace volix::platform
