/*
 * Runs the manager's mailbox requests on a prepared save and checks that memory and the SQLite
 * file agree afterwards. Each test makes the save first, adds mails to it, runs a request and then
 * compares the wallet, the characters and the open mails on both sides. Single claims, list
 * loading, claiming everything at once and opening a random box are covered, along with what is
 * refused and must change nothing.
 */
#include <gtest/gtest.h>

#include "core/Message.h"
#include "server/FeatureFixture.h"

namespace volix {
namespace {

using test::FeatureTest;

// The item id of a mail decides its effect: gold and gem add to the wallet, a character id gives
// or levels up that character, and a piece id adds to the character's piece count.
constexpr int kGold = 4110103;
constexpr int kGem = 4110102;
constexpr int kMina = 1111001;       // a character of the reference data
constexpr int kMinaPiece = 1211001;  // its piece
constexpr int kBox = 4310501;

class MailboxTest : public FeatureTest {
protected:
    // Claims one mail; the codes the callback got.
    std::vector<int> Claim(int mailUid) {
        // Collecting the codes in a list exposes a callback that never ran (empty) or ran twice
        // (two codes), which a single int would hide.
        std::vector<int> codes;
        p_mailbox_info mail;
        // Only the uid is filled in; the item and amount granted come from the mail's row in the
        // save.
        mail._mail_uid(mailUid);
        Run(manager->CoGetMailBoxItem(mail, [&codes](int rt) { codes.push_back(rt); }));
        return codes;
    }
    std::vector<int> OpenMailUids() const {
        std::vector<int> uids;
        for (const auto& mail : *manager->PlayerMailBoxInfoList) uids.push_back(mail._mail_uid());
        return uids;
    }
    int SaveInt(const std::string& sql) const { return std::stoi(Scalar(sql)); }
};

TEST_F(MailboxTest, AClaimGrantsIntoTheSaveWhatItsReplyPutsIntoMemory) {
    MakeSave(100, 10, 5);
    // This character is owned at level 1 before any claim, so the mail carrying it again has to
    // raise the level instead of adding a second row.
    Exec(
        "INSERT INTO p_character_info(player_uid, character_id, piece_id, character_level, piece_count)"
        " VALUES(7, 1111002, 1211002, 1, 0)");
    const int gold = AddMail(kGold, 250);
    const int mina = AddMail(kMina, 1);
    const int piece = AddMail(kMinaPiece, 3);
    const int madeTwice = AddMail(1111002, 1);
    const int expired = AddMail(kGem, 5);
    // The date lies before the 2026-01-01 09:00:00 that the query for open mails below uses as the
    // present.
    Exec("UPDATE p_mailbox_info SET expiration_date = '2025-12-31 00:00:00' WHERE mail_uid = " +
         std::to_string(expired));
    // Copies of two tables that a claim has no business with, compared again at the end.
    const std::string stages = Dump("p_stage_info"), missions = Dump("p_mission_progress");

    struct Case {
        const char* what;
        int mailUid;
        int rt;
    } const cases[] = {
        {"gold", gold, 1},
        {"a new character", mina, 10},
        {"its pieces", piece, 10},
        {"a made character, a level up as the game's mailbox gives", madeTwice, 10},
        {"an expired mail", expired, 2},
        {"no such mail", 999, 2},
        {"a claimed mail", gold, 2},
    };
    // The order matters: the character is claimed before its pieces, and the gold mail comes again
    // last, when it is already received. Code 1 is a currency grant, 10 a character or piece
    // grant, and 2 a claim that grants nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(Claim(c.mailUid), std::vector<int>{c.rt}) << c.what;
        EXPECT_EQ(manager->PlayerInfo->_gold(), SaveInt("SELECT gold FROM p_info")) << c.what;
        EXPECT_EQ(manager->PlayerInfo->_gem(), SaveInt("SELECT gem FROM p_info")) << c.what;
        std::vector<int> open;
        // Rebuilds the list of open mails from the save after every case, so a claimed or expired
        // mail lingering in memory fails at the case that left it there.
        const auto rows = RowsOf<p_mailbox_info>(
            "SELECT * FROM p_mailbox_info WHERE is_receive = 0 AND expiration_date > '2026-01-01 09:00:00'"
            " ORDER BY mail_uid");
        for (const auto& row : *rows) open.push_back(row._mail_uid());
        EXPECT_EQ(OpenMailUids(), open) << c.what;
    }
    // 100 at the start plus one grant of 250; the repeated claim added nothing.
    EXPECT_EQ(manager->PlayerInfo->_gold(), 350);
    EXPECT_EQ(manager->PlayerInfo->_gem(), 10) << "the expired gem mail granted nothing";
    // The granted character holds its pieces, and memory has the save's row with its uid.
    const auto held = RowsOf<p_character_info>("SELECT * FROM p_character_info WHERE character_id = 1111001");
    ASSERT_EQ(held->size(), 1u);
    EXPECT_EQ(held->front()._character_level(), 1);
    EXPECT_EQ(held->front()._piece_count(), 3);
    ASSERT_EQ(manager->PlayerCharacterInfoList->size(), 2u) << "one row per character";
    // The owned character went from level 1 to 2. It is the last row, as the newly granted one
    // with the lower id stands first.
    EXPECT_EQ(manager->PlayerCharacterInfoList->back()._character_level(), 2);
    EXPECT_EQ(SaveInt("SELECT character_level FROM p_character_info WHERE character_id = 1111002"), 2);
    EXPECT_EQ(manager->PlayerCharacterInfoList->front(), held->front());
    EXPECT_NE(held->front()._character_uid(), 0);
    // Gold, character, pieces and the repeated character were received; the expired mail is not
    // marked.
    EXPECT_EQ(Scalar("SELECT count(*) FROM p_mailbox_info WHERE is_receive = 1"), "4");
    EXPECT_EQ(Dump("p_stage_info"), stages);
    EXPECT_EQ(Dump("p_mission_progress"), missions);
    EXPECT_TRUE(popups->shown.empty());
}

TEST_F(MailboxTest, TheMailListsComeFromTheSave) {
    MakeSave();
    const int first = AddMail(kGold, 1);
    const int second = AddMail(kGem, 2);
    // Adds a mail and marks it received at once, so the list must leave it out.
    Exec("UPDATE p_mailbox_info SET is_receive = 1 WHERE mail_uid = " + std::to_string(AddMail(kGold, 3)));
    std::vector<int> codes;
    Run(manager->CoGetMailBoxInfo([&codes](int rt) { codes.push_back(rt); }));
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(OpenMailUids(), (std::vector<int>{first, second}));

    const int third = AddMail(kGold, 4);
    int added = 0;
    // Appends the open mails that come after the given uid. After second that is third alone;
    // after first, in the later call, it is second and third, although both are already held.
    Run(manager->CoAddMailBoxInfo(second, [&added] { ++added; }));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(OpenMailUids(), (std::vector<int>{first, second, third}));
    // A null callback is accepted and the rows are still appended.
    Run(manager->CoAddMailBoxInfo(first, nullptr));
    EXPECT_EQ(OpenMailUids(), (std::vector<int>{first, second, third, second, third}))
        << "appended rows are not compared with those held";
}

TEST_F(MailboxTest, ClaimAllGrantsWhatItCanReloadsTheCharactersAndKeepsTheRest) {
    MakeSave(100, 10, 5);
    AddMail(kGold, 50);
    AddMail(kMina, 1);
    const int unknown = AddMail(999, 1);  // names no character: cannot be claimed
    AddMail(kGem, 7);
    nlohmann::json items;
    bool called = false;
    // The list names the granted items in mail order. The mail that cannot be claimed is skipped
    // without stopping the gem mail behind it.
    Run(manager->CoGetMailboxItemAll([&](const nlohmann::json& list) {
        called = true;
        items = list;
    }));
    ASSERT_TRUE(called);
    EXPECT_EQ(items,
              nlohmann::json::parse(R"([{"item_id":4110103,"item_cnt":50},{"item_id":1111001,"item_cnt":1},
                                               {"item_id":4110102,"item_cnt":7}])"));
    // 100 + 50 gold here, and 10 + 7 gem on the next line.
    EXPECT_EQ(manager->PlayerInfo->_gold(), 150);
    EXPECT_EQ(manager->PlayerInfo->_gem(), 17);
    EXPECT_EQ(Scalar("SELECT gold || ',' || gem FROM p_info"), "150,17");
    EXPECT_EQ(OpenMailUids(), std::vector<int>{unknown});
    ASSERT_EQ(manager->PlayerCharacterInfoList->size(), 1u) << "the character reload ran";
    EXPECT_EQ(manager->PlayerCharacterInfoList->front()._character_id(), kMina);
}

TEST_F(MailboxTest, ARandomBoxGrantsGoldGemAndStarAndIsReceived) {
    MakeSave(100, 10, 5);
    const int box = AddMail(kBox, 3);
    p_mailbox_info mail;
    mail._mail_uid(box);
    mail._item_id(kBox);
    mail._amount(3);
    nlohmann::json items;
    int called = 0;
    Run(manager->CoGetMailBoxRandomItem(mail, [&](const p_mailbox_info& given, const nlohmann::json& list) {
        ++called;
        EXPECT_EQ(given._mail_uid(), box);
        items = list;
    }));
    ASSERT_EQ(called, 1);
    // An amount of 3 gives three entries in the reply.
    ASSERT_EQ(items.size(), 3u);
    // What each entry holds is not fixed, so the expected wallet is added up from the reply
    // itself, starting at the values given to MakeSave. An id that is neither gold nor gem counts
    // as star.
    int gold = 100, gem = 10, star = 5;
    for (const auto& item : items) {
        const int id = item["item_id"], count = item["item_cnt"];
        (id == kGold ? gold : id == kGem ? gem : star) += count;
    }
    EXPECT_EQ(manager->PlayerInfo->_gold(), gold);
    EXPECT_EQ(manager->PlayerInfo->_gem(), gem);
    EXPECT_EQ(manager->PlayerInfo->_star(), star);
    EXPECT_EQ(Scalar("SELECT gold || ',' || gem || ',' || star FROM p_info"),
              std::to_string(gold) + "," + std::to_string(gem) + "," + std::to_string(star));
    EXPECT_EQ(Scalar("SELECT is_receive FROM p_mailbox_info WHERE mail_uid = " + std::to_string(box)), "1");

    // The box is spent: opening it again is refused with a notice and changes nothing.
    Run(manager->CoGetMailBoxRandomItem(mail,
                                        [&](const p_mailbox_info&, const nlohmann::json&) { ++called; }));
    // The refusal does not reach the callback, so the count stays at 1.
    EXPECT_EQ(called, 1);
    EXPECT_EQ(manager->PlayerInfo->_gold(), gold);
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].text, Message::Ins().REFUSED_NOT_POSSIBLE);
}

}  // namespace
}  // namespace volix
