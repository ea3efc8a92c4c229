/*
 * Drives the save pages through a running local server and checks which save file each request
 * reaches and what it leaves there. Saves are built on disk first, requests go through
 * LocalServerFixture, and the files are then read directly, so the checks do not depend on the
 * replies alone. Player 7 usually owns the active save and player 9 one kept aside, which shows up
 * a page that falls back to the active file. Requests meant as separate ones carry separate send
 * times, because the server treats an identical packet as a repeat.
 */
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
    // This server gets no saves folder. It must answer 503 even for a well-formed uid, unlike the
    // 404 for a player without a file.
    LocalServerFixture none;
    // The status separates two failures: 8 is a valid uid with no save and gets 404, while text
    // that is not a positive int gets 400. Spaces around the number are accepted, as in \" 9 \".
    // The last case consists of digits alone but is too large for a 32-bit int, so it is refused
    // instead of wrapping to some other uid.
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
    // Taken after the last setup write, so a later difference can come only from the page. Time
    // and contents are both compared, as a rewrite with equal rows would leave the dump the same.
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
    // The raw client is used here so that the body arrives as it was sent. The connection result
    // is tested before the status because it is empty when no response came.
    ASSERT_TRUE(res && res->status == 200);
    const auto text = cipher::DeCompressionFromDeflate(res->body);
    ASSERT_TRUE(text);
    EXPECT_TRUE(nlohmann::json::parse(text.text).at("p_mailbox_info").is_array());
}

// Every table of a save as text: the picture of "this save did not change".
std::string WholeSave(const std::filesystem::path& file) {
    // Names are sorted, so two pictures of the same save list their tables in the same order and
    // can be compared as plain strings.
    std::string tables = SaveFolder::Scalar(
        file, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)");
    std::string out;
    std::size_t start = 0;
    while (start < tables.size()) {
        // After the last name find returns npos, which min turns into the length of the list. For
        // \"a bc\" the first pass takes 0 to 1 and moves to 2; the second takes 2 to 4 and moves
        // to 5, which is past the end and stops the loop.
        const std::size_t end = std::min(tables.find(' ', start), tables.size());
        const std::string table = tables.substr(start, end - start);
        out += table + ":\n" + SaveFolder::Dump(file, table);
        start = end + 1;
    }
    return out;
}

// Each page that reads or writes a save works on the save of the player it names, whichever
// save is the active one, and takes that uid only as a whole number: player 9's requests leave
// player 7's active save exactly as it was, and a uid that is no number reaches neither save.
TEST(SavePages, EachPageWorksOnTheSaveOfThePlayerItNames) {
    SaveFolder folder;
    // Both players get equal balances and the same kind of rows, so a request that works on the
    // wrong save would find what it needs there and change it.
    for (const int uid : {7, 9}) {
        const auto file = uid == 7 ? folder.Active() : folder.Aside(uid);
        SaveFolder::MakeSave(file, SaveFolder::Player(uid, 100000, 100000, 100000));
        SaveFolder::Exec(file,
                         "INSERT INTO p_mailbox_info(player_uid, item_id, amount, expiration_date, is_receive)"
                         " VALUES(" + std::to_string(uid) + ", 4110103, 50, '2099-01-01 00:00:00', 0);"
                         "INSERT INTO p_character_info(player_uid, character_id, character_level) VALUES(" +
                             std::to_string(uid) + ", 1111001, 1)");
    }
    // The draw seed and the clock are fixed so that draws and pages that depend on the date behave
    // the same on each run.
    LocalServerFixture fx([&](ServerOptions& o) {
        o.savesDir = folder.Path();
        o.drawSeed = 1;
        o.now = [] { return DateTime{2026, 12, 27, 9, 8, 7}; };
    });
    struct Page {
        const char* page;
        std::map<std::string, std::string> fields;  // beside player_uid
        int status = 200;  // 404: player 9's save holds no such row
    };
    // The fields are chosen to fit the rows made above: mail 1 is the one inserted for each
    // player, for example. The pages run in this order on one save, so a later page sees what
    // earlier ones changed. A page marked 404 asks for a row that player 9's save lacks, and it
    // must still leave player 7's save alone.
    const Page pages[] = {
        {"character/GetCharacterInfo", {}},
        {"Character/ProduceCharacterOptionItem", {{"buff_id", "-1"}}},
        {"Character/CharacterSelect",
         {{"main_character_uid", "1"}, {"sub1_character_uid", "0"}, {"sub2_character_uid", "0"}}},
        {"Character/CharacterPieceAssemble", {{"piece_id", "1211001"}}, 404},
        {"Carrier/UseCarrier",
         {{"stage_id", "200110110"},
          {"use_time_add", "0"},
          {"use_easy_mode", "0"},
          {"use_point_add", "0"},
          {"use_easy_combo", "0"}}},
        {"Play/UsePlayItem", {{"stage_id", "200110110"}, {"item_id", "4310101"}}},
        {"MailBox/GetMailboxInfo", {}},
        {"MailBox/AddMailboxInfo", {{"mail_uid", "0"}}},
        {"MailBox/GetMailboxItem", {{"mail_uid", "1"}}},
        {"MailBox/GetMailboxItemAll", {}},
        {"MailBox/GetMailBoxRandomItem", {{"item_id", "4310501"}, {"item_cnt", "1"}}},
        {"Store/BuyCurrency", {{"currency_id", "4110124"}, {"store_id", "4210005"}}},
        {"SpecialStore/BuyPackage", {{"package_id", "4320401"}}},
        {"Item/ItemBuy", {{"isPlay", "0"}, {"item_id", "4310101"}, {"item_cnt", "1"}}},
        {"Store/GetLogIAP", {}},
        {"Gacha/RunGacha", {{"gacha_id", "4240002"}}},
        {"Gacha/RunCouponGacha", {{"coupon_id", "4110245"}, {"coupon_count", "1"}}},
        {"Billing/Pending", {}},
        {"Billing/Consume", {{"transaction", "t9"}}},
        {"Mission/GetMissionProgress", {}},
        {"Mission/MissionReward", {{"mission_id", "6401011"}}, 404},
        {"Mission/EventMissionReward", {{"mission_id", "6511001"}}},
        {"TodayCheck/PlayerDayCheck", {}},
        {"TodayCheck/TodayCheck", {}},
        {"TodayCheck/CheckEventAttendance", {}},
        {"TodayCheck/EventAttendance", {}},
        {"Collection/CollectionReward",
         {{"collection_id", "4730001"}, {"character_id", "0"}, {"character_level", "0"}}},
        {"Collection/GetCollectionNew", {{"collection_type", "3"}, {"check", "1"}}},
        {"Collection/GetStamp", {{"stage_id", "200110110"}}},
        {"Common/GetNewMark", {{"confirm_type", "4"}}},
        {"Common/ConfirmNewMark", {{"confirm_type", "4"}}},
        {"Tutorial/SetTutorial", {{"tutorial_id", "6"}}},
        {"Ranking/LoadUserRanking", {{"ranking_type", "1"}, {"continent_id", "0"}}},
        {"Ranking/GetRankingPercent", {{"type", "2"}}},
        {"Ranking/GetOtherPlayerInfo", {{"type", "1"}}},
        {"Ranking/GetStageRanking", {{"stage_id", "200110110"}}},
        {"WorldRank/GetWorldRanking", {}},
        {"WorldRank/PlayWorldRank", {}},
    };
    // Taken once, before the first page: the active save must stay equal to its starting state
    // through the whole run. The picture of player 9's save is taken anew for each page instead,
    // since valid requests are meant to change it.
    const std::string active = WholeSave(folder.Active());
    int sent = 0;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.page);
        const std::string aside = WholeSave(folder.Aside(9));
        // A parser that stops at the first bad character would read 9 from \"9abc\", \"9.0\",
        // \"+9x\" and \"9 9\" and so reach player 9's save. The number must fill the whole field.
        for (const std::string bad : {"9abc", "9.0", "0x9", "", "+9x", "9 9"}) {
            auto fields = page.fields;
            fields["player_uid"] = bad;
            EXPECT_EQ(fx.Post(page.page, fields, UtcSendTime(1, 0, ++sent)).status, 400) << "uid " << bad;
        }
        // This has to come before the valid request below, which may change the same save.
        EXPECT_EQ(WholeSave(folder.Aside(9)), aside) << "a uid that is no number reached a save";
        auto fields = page.fields;
        fields["player_uid"] = "9";
        // Raising sent for each request keeps a packet from being answered out of the reply
        // records, which would skip the page's own work.
        const auto reply = fx.Post(page.page, fields, UtcSendTime(1, 0, ++sent));
        EXPECT_EQ(reply.status, page.status);
        EXPECT_EQ(WholeSave(folder.Active()), active) << "player 9's request changed player 7's save";
    }
    // The requests did work on player 9's save: the mail claimed, the gems of the purchase spent.
    EXPECT_EQ(SaveFolder::Scalar(folder.Aside(9), "SELECT is_receive FROM p_mailbox_info WHERE mail_uid = 1"),
              "1");
    EXPECT_NE(SaveFolder::Scalar(folder.Aside(9), "SELECT gem FROM p_info"), "100000");
}

// Claims of one mail at once: the save grants it once, the others find it received.
TEST(SavePages, ClaimsOfOneMailAtOnceGrantItOnce) {
    SaveFolder folder;
    SaveFolder::MakeSave(folder.Active(), SaveFolder::Player(7, 100));
    SaveFolder::Exec(folder.Active(),
                     "INSERT INTO p_mailbox_info(player_uid, item_id, amount, expiration_date, is_receive)"
                     " VALUES(7, 4110103, 50, '2099-01-01 00:00:00', 0)");
    LocalServerFixture fx([&](ServerOptions& o) { o.savesDir = folder.Path(); });
    // Starts at 0, which is not an expected code, so a claim that got no 200 reply makes the
    // comparison fail. Each thread writes its own element and the vector does not grow, so no lock
    // is needed.
    std::vector<int> codes(6, 0);
    std::vector<std::thread> claims;
    // The index is captured by value, because the loop changes it while the threads run. The rest
    // is captured by reference and outlives the threads, which are joined below.
    for (std::size_t i = 0; i < codes.size(); ++i)
        claims.emplace_back([&, i] {
            // Six claims, not repeats of one: each its own send time.
            const auto reply = fx.Post("MailBox/GetMailboxItem", {{"player_uid", "7"}, {"mail_uid", "1"}},
                                       UtcSendTime(1, 2, 3 + static_cast<int>(i)));
            if (reply.status == 200) codes[i] = nlohmann::json::parse(reply.plain.text)["RT"][0]["rt"];
        });
    for (auto& claim : claims) claim.join();
    // Which claim wins depends on timing. Sorting puts the one granted code, 1, ahead of the five
    // claims answered with 2.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 2, 2, 2, 2}));
    // The mail carries 50 and the save began with 100. A second grant would make it 200.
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
    // Parsing is told not to throw: a reply that is not JSON gives a discarded value, and the test
    // fails at the checks that follow.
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
    // The server chose this uid when it created the account. The save made further down must carry
    // the same uid to be found as this player's.
    const int uid = first["p_info"][0]["player_uid"];
    // No save yet: the account answers, with the first stage a new save starts with.
    ASSERT_EQ(first["p_stage_info"].size(), 1u);
    EXPECT_EQ(first["p_stage_info"][0]["player_uid"], uid);
    EXPECT_EQ(first["p_stage_info"][0]["stage_id"], 200110101);
    EXPECT_EQ(first["p_stage_info"][0]["clear_time"], 0);
    EXPECT_EQ(first["p_stage_info"][0]["isClear"], 0);
    EXPECT_NE(first["p_stage_info"][0]["city_id"], 0) << "named as the reference names it";

    // The gold of 777 and the stage score of 900 are set just in the save, so seeing them in the
    // next login shows that the rows come from there.
    p_info player = SaveFolder::Player(uid, 777);
    SaveFolder::MakeSave(folder.Active(), player);
    SaveFolder::Exec(folder.Active(), "INSERT INTO p_stage_info(player_uid, stage_id, score) VALUES(" +
                                          std::to_string(uid) + ", 100010101, 900)");
    const auto second = login();
    EXPECT_EQ(second["p_info"][0]["gold"], 777);
    // Still one row: the save's own stage replaces the starting stage that the first login
    // answered with, and is not added to it.
    ASSERT_EQ(second["p_stage_info"].size(), 1u);
    EXPECT_EQ(second["p_stage_info"][0]["score"], 900);
    // The stored time is the server's fixed clock, not the send time of the packet, which was
    // shortly after nine. The gold check after it shows that storing the time left the balance
    // alone.
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT connect_time FROM p_info"), "2026-03-04 05:06:07");
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"), "777");
}

}  // namespace
}  // namespace volix::localserver
