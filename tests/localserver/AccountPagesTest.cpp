#include <gtest/gtest.h>

#include "Accounts.h"
#include "ServerState.h"
#include "support/LocalServerFixture.h"

namespace volix::localserver {
namespace {

using nlohmann::json;
using test::LocalServerFixture;
using test::UtcSendTime;

class CreatePlayerTest : public testing::Test {
protected:
    // The creation fields a guest device sends: its prefix is both the id and the device.
    std::map<std::string, std::string> Guest(const std::string& nick,
                                             const std::string& device = "device0001") {
        return {{"nick", nick},
                {"id", device},
                {"device_id", device},
                {"login_type", "guest"},
                {"store_type", "play"}};
    }

    // The creation's rt, or the HTTP status negated when the page did not answer 200.
    int Create(const std::map<std::string, std::string>& fields) {
        auto reply = fx.Post("Login/CreatePlayer", fields, UtcSendTime(9, 0, 0));
        if (reply.status != 200 || !reply.plain) return -reply.status;
        return json::parse(reply.plain.text)["RT"][0].value("rt", -99);
    }

    std::vector<Account> Accounts() {
        std::vector<Account> all;
        fx.Server().State().Transaction([&](sqlite3* db) {
            for (const char* device : {"device0001", "device0002"})
                for (auto& account : AccountsOfDevice(db, device)) all.push_back(std::move(account));
            return true;
        });
        return all;
    }

    LocalServerFixture fx;
};

TEST_F(CreatePlayerTest, ANicknameOutsideTheTitleRuleIsRefusedAsBannedAndNothingIsStored) {
    const struct {
        const char* name;
        std::string nick;
    } cases[] = {
        {"thirteen letters", "abcdefghijklm"},
        {"seven syllables", "가나다라마바사"},
        {"one letter", "a"},
        {"empty", ""},
        {"an underscore", "abc_"},
        {"a space", "ab cd"},
        {"outside the basic plane", "ab\xF0\x9F\x98\x80"},
        {"a lone continuation byte", "ab\x80"},
        {"a cut sequence", "ab\xEA\xB0"},
        {"an overlong slash", "ab\xC0\xAF"},
        {"an encoded surrogate", "ab\xED\xA0\x80"},
        {"a nul", std::string("ab\0cd", 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(Create(Guest(c.nick)), -1) << c.name;
    // Five megabytes of name inflate past what a request may: refused before the page.
    EXPECT_EQ(Create(Guest(std::string(5 * 1024 * 1024, 'a'))), -413);
    EXPECT_TRUE(Accounts().empty());
    for (const auto& line : fx.LogLines()) EXPECT_NE(line.rfind("500 ", 0), 0u) << line;

    EXPECT_EQ(Create(Guest("가나다라마바")), 1) << "six syllables weigh 12";
    EXPECT_EQ(Create(Guest("ㄱ1", "device0002")), 1) << "a lone Hangul letter weighs 2";
}

// The reply to a creation can be lost; the client then sends the same creation again.
TEST_F(CreatePlayerTest, ARepeatedCreationAnswersCreatedWithTheAccountAlreadyMade) {
    ASSERT_EQ(Create(Guest("Traveler")), 1);
    const auto made = Accounts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Create(Guest("Traveler")), 1);
    const auto after = Accounts();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].uid, made[0].uid);
    EXPECT_EQ(after[0].nickname, "Traveler");
}

// An id with an account gets "in use" for any other creation, never a 500; nothing changes.
TEST_F(CreatePlayerTest, AnotherCreationForAnIdWithAnAccountIsInUse) {
    ASSERT_EQ(Create(Guest("Traveler")), 1);
    auto otherKind = Guest("Traveler");
    otherKind["login_type"] = "twitter";
    auto otherDevice = Guest("Traveler");
    otherDevice["device_id"] = "device0002";
    for (const auto& fields : {Guest("Wanderer"), otherKind, otherDevice}) EXPECT_EQ(Create(fields), 2);
    EXPECT_EQ(Create(Guest("Traveler", "device0002")), 2) << "the nickname is taken";
    const auto accounts = Accounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].nickname, "Traveler");
    EXPECT_EQ(accounts[0].loginType, "guest");
}

}  // namespace
}  // namespace volix::localserver
