#include <gtest/gtest.h>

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

}  // namespace
}  // namespace volix::localserver
