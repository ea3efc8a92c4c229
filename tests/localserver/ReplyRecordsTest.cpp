#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "LocalServer.h"
#include "PlayerSaves.h"
#include "ReplyRecords.h"
#include "core/ResultCodes.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

class ReplyRecordsTest : public ::testing::Test {
protected:
    ReplyRecordsTest() {
        SaveFolder::MakeSave(folder.Active(), SaveFolder::Player(7, 100000, 100000, 100000));
        SaveFolder::Exec(
            folder.Active(),
            "INSERT INTO p_mailbox_info(player_uid, item_id, amount, expiration_date, is_receive)"
            " VALUES(7, 4110103, 50, '2099-01-01 00:00:00', 0)");
    }

    void LoseNextReply(const std::string& page) {
        auto switches = server.Server().Switches();
        switches.loseReplyNext[page] = 1;
        server.Server().SetSwitches(switches);
    }
    // Everything a grant or a charge can touch in the save.
    std::string SaveState() const {
        std::string state;
        for (const char* table : {"p_info", "p_mailbox_info", "p_character_info", "p_today_check"})
            state += SaveFolder::Dump(folder.Active(), table) + "\n";
        return state;
    }
    int Records() const {
        return std::stoi(SaveFolder::Scalar(server.StateDir() / "volix_server.sqlite",
                                            "SELECT COUNT(*) FROM reply_record"));
    }

    SaveFolder folder;
    test::LocalServerFixture server{[this](ServerOptions& o) {
        o.savesDir = folder.Path();
        o.drawSeed = 5;
        o.now = [] { return DateTime{2026, 12, 27, 9, 8, 7}; };
    }};
};

// The reply of a purchase, a draw, a mail claim and a check-in is lost after the commit; the
// game sends the very packet again and gets the reply the first try was given, the save
// unchanged by the repeat. A new packet of the same request is a new purchase.
TEST_F(ReplyRecordsTest, ARepeatedPacketGetsTheRecordedReplyAndChangesNothing) {
    struct Case {
        const char* page;
        std::map<std::string, std::string> fields;
        bool again;  // a second, new packet of it is granted again
    };
    const Case cases[] = {
        {"Store/BuyCurrency",
         {{"player_uid", "7"}, {"currency_id", "4110124"}, {"store_id", "4210005"}},
         true},
        {"Gacha/RunGacha", {{"player_uid", "7"}, {"gacha_id", "4240002"}}, true},
        {"MailBox/GetMailboxItem", {{"player_uid", "7"}, {"mail_uid", "1"}}, false},
        {"TodayCheck/TodayCheck", {{"player_uid", "7"}}, false},
    };
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const auto sent = test::UtcSendTime(10, 0, ++second);
        const std::string before = SaveState();
        LoseNextReply(c.page);
        EXPECT_EQ(server.Post(c.page, c.fields, sent).status, 500);
        const std::string granted = SaveState();
        ASSERT_NE(granted, before) << "the lost try was committed";

        const auto repeat = server.Post(c.page, c.fields, sent);
        ASSERT_EQ(repeat.status, 200);
        ASSERT_TRUE(repeat.plain) << "enciphered for the first try's send time";
        EXPECT_EQ(SaveState(), granted) << "granted and charged once";
        EXPECT_EQ(server.Post(c.page, c.fields, sent).body, repeat.body) << "every repeat the same";

        const auto fresh = server.Post(c.page, c.fields, test::UtcSendTime(11, 0, second));
        ASSERT_EQ(fresh.status, 200);
        if (c.again)
            EXPECT_NE(SaveState(), granted);
        else
            EXPECT_EQ(nlohmann::json::parse(fresh.plain.text)["RT"][0]["rt"],
                      c.page == std::string("MailBox/GetMailboxItem") ? 2 : kRT_ALREADY_DONE);
    }
}

// A refusal is an answer with its code; a page whose reply cannot be made keeps none of its
// writes; text of a save that is not UTF-8 is replaced and the purchase answered.
TEST_F(ReplyRecordsTest, WritesCommitOnlyWithAReplyThatWentOut) {
    ASSERT_EQ(server.Post("TodayCheck/TodayCheck", {{"player_uid", "7"}}, test::UtcSendTime(9, 0, 0)).status,
              200);
    const std::string claimed = SaveState();
    const int recorded = Records();
    const auto refused =
        server.Post("TodayCheck/TodayCheck", {{"player_uid", "7"}}, test::UtcSendTime(9, 0, 1));
    ASSERT_EQ(refused.status, 200);
    EXPECT_EQ(nlohmann::json::parse(refused.plain.text)["RT"][0]["rt"], kRT_ALREADY_DONE);
    EXPECT_EQ(SaveState(), claimed);
    EXPECT_EQ(Records(), recorded) << "a refusal changed nothing, so nothing is recorded";

    // A page that fails once it has written.
    server.Server().Pages().Add("Test/WriteThenFail", [](const PageRequest& request) -> PageReply {
        PlayerSaves(request.options).Write(7, [](sqlite3* save) {
            return SaveExec(save, "UPDATE p_info SET gem = 1");
        });
        throw std::runtime_error("no reply");
    });
    EXPECT_EQ(server.Post("Test/WriteThenFail", {{"player_uid", "7"}}, test::UtcSendTime(9, 1, 0)).status,
              500);
    EXPECT_EQ(SaveState(), claimed);

    SaveFolder::Exec(folder.Active(), "UPDATE p_info SET nickname = CAST(X'41FF42' AS TEXT)");
    const std::string gems = SaveFolder::Scalar(folder.Active(), "SELECT gem FROM p_info");
    const auto bought = server.Post(
        "Store/BuyCurrency", {{"player_uid", "7"}, {"currency_id", "4110124"}, {"store_id", "4210005"}},
        test::UtcSendTime(9, 2, 0));
    ASSERT_EQ(bought.status, 200);
    EXPECT_NE(nlohmann::json::parse(bought.plain.text)
                  .dump()
                  .find("A\xEF\xBF\xBD"
                        "B"),
              std::string::npos);
    EXPECT_NE(SaveFolder::Scalar(folder.Active(), "SELECT gem FROM p_info"), gems);
}

// The record keeps the last few hundred replies of a player, the newest among them.
TEST_F(ReplyRecordsTest, TheRecordKeepsTheLatestRepliesPerPlayer) {
    server.Server().Pages().Add("Test/Touch", [](const PageRequest& request) {
        PlayerSaves(request.options).Write(7, [](sqlite3* save) {
            return SaveExec(save, "UPDATE p_info SET gold = gold + 1");
        });
        PageReply reply;
        reply.body["RT"] = nlohmann::json::array({{{"rt", 1}}});
        return reply;
    });
    auto client = server.Client();
    const int sent = ReplyRecords::kKeptPerPlayer + 5;
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(server
                      .Post("Test/Touch", {{"player_uid", "7"}}, test::UtcSendTime(12, i / 60, i % 60),
                            client.get())
                      .status,
                  200);
    EXPECT_EQ(Records(), ReplyRecords::kKeptPerPlayer);
    const std::string gold = SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info");
    server.Post("Test/Touch", {{"player_uid", "7"}}, test::UtcSendTime(12, (sent - 1) / 60, (sent - 1) % 60),
                client.get());
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"), gold) << "the newest is kept";
}

}  // namespace
}  // namespace volix::localserver
