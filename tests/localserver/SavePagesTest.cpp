#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "PlayerSaves.h"
#include "core/JsonRows.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::LocalServerFixture;
using test::SaveFolder;
using test::UtcSendTime;

// The uid a page is sent names a save only as a whole number above 0; anything else is refused
// before a file is looked for, and a server without a saves folder refuses every save page.
TEST(SavePages, AUidNamesASaveOnlyAsAPositiveWholeNumber) {
    SaveFolder folder;
    SaveFolder::MakeSave(folder.Active(), SaveFolder::Player(7));
    SaveFolder::MakeSave(folder.Aside(9), SaveFolder::Player(9));
    LocalServerFixture fx([&](ServerOptions& o) { o.savesDir = folder.Path(); });
    LocalServerFixture none;
    struct Case {
        std::string uid;
        int status;
    } const cases[] = {
        {"7", 200},
        {"9", 200},
        {" 9 ", 200},
        {"8", 404},
        {"0", 400},
        {"-7", 400},
        {"7abc", 400},
        {"../../etc/passwd", 400},
        {"VOLIX_PlayerDB_9", 400},
        {"99999999999", 400},
    };
    for (const Case& c : cases) {
        const auto reply =
            fx.Post("character/GetCharacterInfo", {{"player_uid", c.uid}}, UtcSendTime(1, 2, 3));
        EXPECT_EQ(reply.status, c.status) << c.uid;
    }
    EXPECT_EQ(none.Post("character/GetCharacterInfo", {{"player_uid", "7"}}, UtcSendTime(1, 2, 3)).status,
              503);
}

TEST(SavePages, AReadPageLeavesTheSaveAsItWasAndAnswersEveryTable) {
    SaveFolder folder;
    SaveFolder::MakeSave(folder.Aside(9), SaveFolder::Player(9));
    SaveFolder::Exec(
        folder.Aside(9),
        "INSERT INTO p_character_info(player_uid, character_id, character_level) VALUES(9, 1111001, 1)");
    const auto before = std::filesystem::last_write_time(folder.Aside(9));
    const std::string characters = SaveFolder::Dump(folder.Aside(9), "p_character_info");
    LocalServerFixture fx([&](ServerOptions& o) { o.savesDir = folder.Path(); });
    const auto sent = UtcSendTime(4, 5, 6);
    const auto reply = fx.Post("character/GetCharacterInfo", {{"player_uid", "9"}}, sent);
    ASSERT_EQ(reply.status, 200);
    auto rows =
        RowsFromJsonTable<p_character_info>(nlohmann::json::parse(reply.plain.text), "p_character_info");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows.value().size(), 1u);
    EXPECT_EQ(rows.value()[0]._character_id(), 1111001);
    EXPECT_EQ(std::filesystem::last_write_time(folder.Aside(9)), before);
    EXPECT_EQ(SaveFolder::Dump(folder.Aside(9), "p_character_info"), characters);

    // The mail list is only inflated, never enciphered.
    auto res = fx.Client()->Post("/page/MailBox/GetMailboxInfo.aspx", fx.Form({{"player_uid", "9"}}, sent));
    ASSERT_TRUE(res && res->status == 200);
    const auto text = cipher::DeCompressionFromDeflate(res->body);
    ASSERT_TRUE(text);
    EXPECT_TRUE(nlohmann::json::parse(text.text).at("p_mailbox_info").is_array());
}

// Claims of one mail at once: the save grants it once, the others find it received.
TEST(SavePages, ClaimsOfOneMailAtOnceGrantItOnce) {
    SaveFolder folder;
    SaveFolder::MakeSave(folder.Active(), SaveFolder::Player(7, 100));
    SaveFolder::Exec(folder.Active(),
                     "INSERT INTO p_mailbox_info(player_uid, item_id, amount, expiration_date, is_receive)"
                     " VALUES(7, 4110103, 50, '2099-01-01 00:00:00', 0)");
    LocalServerFixture fx([&](ServerOptions& o) { o.savesDir = folder.Path(); });
    std::vector<int> codes(6, 0);
    std::vector<std::thread> claims;
    for (std::size_t i = 0; i < codes.size(); ++i)
        claims.emplace_back([&, i] {
            // Six claims, not repeats of one: each its own send time.
            const auto reply = fx.Post("MailBox/GetMailboxItem", {{"player_uid", "7"}, {"mail_uid", "1"}},
                                       UtcSendTime(1, 2, 3 + static_cast<int>(i)));
            if (reply.status == 200) codes[i] = nlohmann::json::parse(reply.plain.text)["RT"][0]["rt"];
        });
    for (auto& claim : claims) claim.join();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"), "150");
}

// A login answers the rows of the player's save, and stores there the connect time it carries.
TEST(SavePages, ALoginAnswersFromThePlayersSave) {
    SaveFolder folder;
    LocalServerFixture fx([&](ServerOptions& o) {
        o.savesDir = folder.Path();
        o.now = [] { return DateTime{2026, 3, 4, 5, 6, 7}; };
    });
    const auto created = fx.Post("Login/CreatePlayer",
                                 {{"nick", "mina"},
                                  {"id", "device0001"},
                                  {"device_id", "device0001"},
                                  {"login_type", "guest"},
                                  {"store_type", "play"}},
                                 UtcSendTime(9, 0, 0));
    ASSERT_EQ(created.status, 200);
    // Each login its own packet: the same packet again would be a repeat of the first.
    int sent = 0;
    const auto login = [&] {
        const auto reply = fx.Post("Login/PlayerLogin",
                                   {{"id", "device0001"},
                                    {"device_id", "device0001"},
                                    {"login_id", "device0001"},
                                    {"store_type", "play"}},
                                   UtcSendTime(9, 0, ++sent));
        EXPECT_EQ(reply.status, 200);
        return nlohmann::json::parse(reply.plain.text, nullptr, false);
    };
    const auto first = login();
    ASSERT_EQ(first["p_info"].size(), 1u);
    const int uid = first["p_info"][0]["player_uid"];
    // No save yet: the account answers, with the first stage a new save starts with.
    ASSERT_EQ(first["p_stage_info"].size(), 1u);
    EXPECT_EQ(first["p_stage_info"][0]["player_uid"], uid);
    EXPECT_EQ(first["p_stage_info"][0]["stage_id"], 200110101);
    EXPECT_EQ(first["p_stage_info"][0]["clear_time"], 0);
    EXPECT_EQ(first["p_stage_info"][0]["isClear"], 0);
    EXPECT_NE(first["p_stage_info"][0]["city_id"], 0) << "named as the reference names it";

    p_info player = SaveFolder::Player(uid, 777);
    SaveFolder::MakeSave(folder.Active(), player);
    SaveFolder::Exec(folder.Active(), "INSERT INTO p_stage_info(player_uid, stage_id, score) VALUES(" +
                                          std::to_string(uid) + ", 100010101, 900)");
    const auto second = login();
    EXPECT_EQ(second["p_info"][0]["gold"], 777);
    ASSERT_EQ(second["p_stage_info"].size(), 1u);
    EXPECT_EQ(second["p_stage_info"][0]["score"], 900);
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT connect_time FROM p_info"), "2026-03-04 05:06:07");
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"), "777");
}

}  // namespace
}  // namespace volix::localserver
