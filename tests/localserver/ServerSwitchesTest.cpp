/*
 * Posts requests to a LocalServerFixture to check two behaviours: a switch that makes one page
 * fail a set number of times, and the choice of account at login. The first test sets the
 * switches, posts, then reads back both the remaining count and the log. The second creates two
 * accounts under a clock it controls and logs in with different ids, with LoginNick reducing each
 * reply to a nickname. The order of those logins matters, since each can change which account was
 * used last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/LocalServerFixture.h"

namespace volix::localserver {
namespace {

using nlohmann::json;
using test::LocalServerFixture;
using test::UtcSendTime;

TEST(ServerSwitchesTest, ANamedPageFailsItsNextRequestsAndIsLogged) {
    LocalServerFixture fx;
    ServerSwitches switches;
    // The number is a budget that only this page spends: its first two posts fail and bring it to
    // 0, the Init post between them costs nothing, and the third is answered 200.
    switches.failNext["Carrier/GetServerTime"] = 2;
    fx.Server().SetSwitches(switches);
    const auto at = UtcSendTime(10, 0, 0);
    EXPECT_EQ(fx.Post("Carrier/GetServerTime", {}, at).status, 500);
    EXPECT_EQ(fx.Post("Init/GetInitData", {}, at).status, 200) << "other pages answer";
    EXPECT_EQ(fx.Post("Carrier/GetServerTime", {}, at).status, 500);
    EXPECT_EQ(fx.Post("Carrier/GetServerTime", {}, at).status, 200);
    EXPECT_EQ(fx.Server().Switches().failNext.at("Carrier/GetServerTime"), 0);
    const auto log = fx.LogLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("GetServerTime") != std::string::npos &&
                                       line.find("switched to fail") != std::string::npos;
                            }),
              2);
}

// The nickname a login lands on, or "" when it found no account.
std::string LoginNick(LocalServerFixture& fx, const std::string& loginId, int second) {
    // The first ten characters, "device0001", equal the device_id the accounts are created with,
    // so each login comes from the same device and only login_id varies.
    const std::string device = "device0001-rest-of-the-identifier";
    auto reply = fx.Post("Login/PlayerLogin",
                         {{"id", device.substr(0, 10)},
                          {"device_id", device.substr(0, 10)},
                          {"login_id", loginId},
                          {"store_type", "play"}},
                         UtcSendTime(11, 0, second));
    EXPECT_EQ(reply.status, 200);
    // Parsing with exceptions off yields a discarded value for bad JSON; contains() is false on
    // it, so the helper returns "" instead of throwing.
    const json body = json::parse(reply.plain.text, nullptr, false);
    if (!body.contains("p_info") || body["p_info"].empty()) return "";
    return body["p_info"][0].value("nickname", "");
}

TEST(ServerSwitchesTest, ABareDevicePrefixLandsOnTheAccountTheDeviceUsedLast) {
    // Declared before the fixture because the server's clock holds a reference to it. The minute
    // wraps after 60 readings, so "last" is only well defined while the test stays below that.
    std::atomic<int> tick = 0;
    LocalServerFixture fx([&tick](ServerOptions& o) {
        // A clock that moves a minute per request, so "last" is well defined.
        o.now = [&tick] { return DateTime{2026, 12, 27, 9, tick++ % 60, 0}; };
    });
    // ASSERT_EQ returns from the lambda alone, so a failed creation is reported but the test
    // carries on.
    auto create = [&](const std::string& nick, const std::string& id, const std::string& type) {
        auto reply = fx.Post("Login/CreatePlayer",
                             {{"nick", nick},
                              {"id", id},
                              {"device_id", "device0001"},
                              {"login_type", type},
                              {"store_type", "play"}},
                             UtcSendTime(10, 0, 0));
        ASSERT_EQ(reply.status, 200);
    };
    create("Guest", "device0001", "guest");
    create("Google", "google-user-1", "google");
    EXPECT_EQ(LoginNick(fx, "device0001-rest-of-the-identifier", 1), "Guest") << "the whole device id";
    // The login just above made Guest the last used, so the prefix gives Guest although Google was
    // created later; after Google's own login the same prefix gives Google.
    EXPECT_EQ(LoginNick(fx, "device0001", 2), "Guest");
    EXPECT_EQ(LoginNick(fx, "google-user-1", 3), "Google");
    EXPECT_EQ(LoginNick(fx, "device0001", 4), "Google") << "not the guest: the account used last";
}

}  // namespace
}  // namespace volix::localserver
