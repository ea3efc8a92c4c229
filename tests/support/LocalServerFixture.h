#pragma once

// The local server in the test process on an ephemeral loopback port, with a scratch state
// folder, the content the normal build made and the shipped key material. Header-only, so only
// the test programs that link volix_localserver pull it in.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "LocalServer.h"
#include "PageRegistry.h"
#include "core/Cipher.h"
#include "support/TempDir.h"

namespace volix::test {

class LocalServerFixture {
public:
    // `tweak` may change the options (clock, body limit) before the server starts.
    explicit LocalServerFixture(const std::function<void(localserver::ServerOptions&)>& tweak = {}) {
        localserver::ServerOptions options;
        std::string error;
        const auto config = std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json";
        EXPECT_TRUE(localserver::OptionsFromSettingsFile(config, options, &error)) << error;
        options.contentDir = VOLIX_CONTENT_BUILD_DIR;
        options.stateDir = state_.Path();
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        };
        if (tweak) tweak(options);
        keys_ = options.keys;
        server_ = std::make_unique<localserver::LocalServer>(options);
        started_ = server_->Start(&error);
        EXPECT_TRUE(started_) << error;
    }

    // The server stops first: a request still being answered writes to the log below.
    ~LocalServerFixture() { server_.reset(); }
    LocalServerFixture(const LocalServerFixture&) = delete;
    LocalServerFixture& operator=(const LocalServerFixture&) = delete;

    localserver::LocalServer& Server() { return *server_; }
    const CipherKeys& Keys() const { return keys_; }
    const std::filesystem::path& StateDir() const { return state_.Path(); }
    int Port() const { return server_->Port(); }
    bool Started() const { return started_; }

    std::unique_ptr<httplib::Client> Client() const {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
        client->set_connection_timeout(5);
        client->set_read_timeout(10);
        client->set_tcp_nodelay(true);
        return client;
    }

    std::vector<std::string> LogLines() const {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    // The fields of a form post, each enciphered the way the client does, "st" from sendTime.
    httplib::Params Form(const std::map<std::string, std::string>& fields,
                         SendClock::time_point sendTime) const {
        httplib::Params params;
        params.emplace("st", cipher::EncryptPacket(FormatSendTime(sendTime), keys_).text);
        for (const auto& [name, value] : fields)
            params.emplace(name, cipher::EncryptPacket(value, keys_).text);
        return params;
    }

    struct Reply {
        int status = 0;      // 0 when the transfer failed
        std::string body;    // as received
        CipherResult plain;  // the body deciphered with the client's DecryptPacket
    };

    // Posts page ("Area/Operation") and deciphers the reply with the send time.
    Reply Post(const std::string& page, const std::map<std::string, std::string>& fields,
               SendClock::time_point sendTime, httplib::Client* client = nullptr) const {
        std::unique_ptr<httplib::Client> own;
        if (!client) {
            own = Client();
            client = own.get();
        }
        Reply reply;
        auto res = client->Post("/page/" + page + ".aspx", Form(fields, sendTime));
        if (!res) return reply;
        reply.status = res->status;
        reply.body = res->body;
        if (res->status == 200) reply.plain = cipher::DecryptPacket(res->body, sendTime, keys_);
        return reply;
    }

private:
    TempDir state_;
    CipherKeys keys_;
    std::unique_ptr<localserver::LocalServer> server_;
    bool started_ = false;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
};

// A UTC send time on a fixed day.
inline SendClock::time_point UtcSendTime(int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 27;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return SendClock::from_time_t(timegm(&tm));
}

// A send time no earlier packet of the process used: the server answers a repeated packet with
// its recorded reply, so posts that stand for new requests must differ.
inline SendClock::time_point FreshSendTime(int hour) {
    static int sent = 0;
    const int n = sent++;
    return UtcSendTime(hour, (n / 60) % 60, n % 60);
}

}  // namespace volix::test
