/*
 * Checks how mail claims behave when the player's goods are close to their cap. The fixture writes
 * a save with nearly full counts, Mail adds letters straight into that file, and Post claims them
 * through the server's pages. The results are then read both from the reply and from the save, so
 * a reply that disagrees with what was stored is noticed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

class MailPagesTest : public ::testing::Test {
protected:
    // The body runs after both members are built, so the server already exists when the save is
    // written.
    MailPagesTest() {
        folder.MakeSave(folder.Active(), SaveFolder::Player(7));
        // The counts leave little room: 995 carriers plus 10 would be 1005 and 990 pieces plus 20
        // would be 1010, but 990 plus 9 is 999 and fits.
        SaveFolder::Exec(folder.Active(),
                         "UPDATE p_info SET carrier = 995;"
                         "INSERT INTO p_character_info(player_uid, character_id, piece_id, character_level,"
                         " character_grade, piece_count) VALUES(7, 1111001, 1211001, 1, 1, 990);");
    }

    // A mail of the save, open until next year; its uid.
    int Mail(int item, int amount) {
        // The dates lie around the server's fixed clock of 27 December 2026: already sent, not yet
        // expired.
        SaveFolder::Exec(
            folder.Active(),
            "INSERT INTO p_mailbox_info(player_uid, item_id, item_name, amount, send_date,"
            " item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, " +
                std::to_string(item) + ", 'n', " + std::to_string(amount) +
                ", '2026-12-01 00:00:00', '2026-12-01 00:00:00', '2027-12-01 00:00:00', 0, 't', 1)");
        // The newest mail has the highest uid, and nothing else adds mail in between.
        return std::stoi(SaveFolder::Scalar(folder.Active(), "SELECT MAX(mail_uid) FROM p_mailbox_info"));
    }
    // Each call uses a fresh send time, since the server answers a repeated packet from its record
    // instead of running the page again.
    nlohmann::json Post(const std::string& page, const std::map<std::string, std::string>& fields) {
        const auto reply = server.Post(page, fields, test::FreshSendTime(9));
        EXPECT_EQ(reply.status, 200) << page;
        return reply.status == 200 ? nlohmann::json::parse(reply.plain.text) : nlohmann::json();
    }
    std::string Saved(const std::string& sql) { return SaveFolder::Scalar(folder.Active(), sql); }
    // Gives is_receive as text: "0" while the mail waits and "1" once it is claimed.
    std::string Open(int mailUid) {
        return Saved("SELECT is_receive FROM p_mailbox_info WHERE mail_uid = " + std::to_string(mailUid));
    }

    // Must stay above server, whose options hook reads the path while it is being built. Members
    // are destroyed in reverse, so the server also goes before the folder.
    SaveFolder folder;
    test::LocalServerFixture server{[this](ServerOptions& o) {
        o.savesDir = folder.Path();
        o.now = [] { return DateTime{2026, 12, 27, 9, 8, 7}; };
    }};
};

// A claim takes a mail only while its goods fit under their cap; the rest wait in the mailbox,
// one claim or all at once.
TEST_F(MailPagesTest, ClaimsAtTheCapLeaveTheMailWaitingAndTheSaveUnder) {
    const int carriers = Mail(4110101, 10);
    const int pieces = Mail(1211001, 20);
    const int hints = Mail(4310101, 5);
    const int fewPieces = Mail(1211001, 9);

    // The mail doesn't fit, so the answer is rt 2 with the count still at 995, and no part of the
    // 10 is taken.
    const auto one = Post("MailBox/GetMailboxItem", {{"player_uid", "7"}, {"mail_uid", std::to_string(carriers)}});
    EXPECT_EQ(one["RT"][0]["rt"], 2);
    EXPECT_EQ(one["p_info"][0]["carrier"], 995);
    EXPECT_EQ(Open(carriers), "0");

    // The refused mail of 20 pieces doesn't block the later one of 9 for the same item. The
    // claimed goods are listed in the order their mails were added.
    const auto all = Post("MailBox/GetMailboxItemAll", {{"player_uid", "7"}});
    ASSERT_EQ(all["get_item_list"].size(), 2u) << all.dump();
    EXPECT_EQ(all["get_item_list"][0]["item_id"], 4310101);
    EXPECT_EQ(all["get_item_list"][1]["item_id"], 1211001);
    EXPECT_EQ(all["get_item_list"][1]["item_cnt"], 9);
    EXPECT_EQ(Saved("SELECT carrier FROM p_info"), "995");
    EXPECT_EQ(Saved("SELECT hint_item_count FROM p_info"), "5");
    EXPECT_EQ(Saved("SELECT piece_count FROM p_character_info"), "999");
    EXPECT_EQ(Open(carriers), "0");
    EXPECT_EQ(Open(pieces), "0");
    EXPECT_EQ(Open(hints), "1");
    EXPECT_EQ(Open(fewPieces), "1");
    EXPECT_EQ(all["p_mailbox_info"].size(), 2u) << "the two that wait are listed";
}

}  // namespace
}  // namespace volix::localserver
