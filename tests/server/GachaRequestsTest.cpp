/*
 * Draws characters through the manager for a saved player and checks that memory ends up equal to
 * the save. SQL first shapes the save, LoadPlayer brings it into memory, the request runs until
 * its callback, and the rows are then compared. SQL without a LoadPlayer after it would leave
 * memory on the old figures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "server/SavedPlayerTest.h"

namespace volix {
namespace {

class GachaRequestsTest : public test::SavedPlayerTest {
protected:
    r_gacha Gacha(int id) const {
        r_gacha row;
        // Only the id is filled in, yet 4240001 draws one and 4240002 draws ten, so the id alone
        // settles the count.
        row._gacha_id(id);
        return row;
    }

    // The pieces of each character, in memory and in the save.
    static std::map<int, int> Pieces(const std::vector<p_character_info>& rows) {
        std::map<int, int> pieces;
        // A second row for the same character would overwrite the first here, which is why the
        // table test also compares list sizes.
        for (const auto& row : rows) pieces[row._character_id()] = row._piece_count();
        return pieces;
    }

    struct Drawn {
        bool called = false;
        std::vector<GachaRewardList> rewards;
        // -9 is none of the codes expected below, so a callback that never ran cannot pass for an
        // answer of 0.
        int rt = -9;
        int ort = -9;
    };

    Drawn RunGacha(int id) {
        Drawn drawn;
        // The callback writes to drawn by reference, so the wait has to come before the return.
        manager->RunGacha(
            Gacha(id), [&](const r_gacha& row, const std::vector<GachaRewardList>& rewards, int rt, int ort) {
                EXPECT_EQ(row._gacha_id(), id);
                drawn = {true, rewards, rt, ort};
            });
        RunUntil([&] { return drawn.called; });
        return drawn;
    }
};

TEST_F(GachaRequestsTest, RunGachaAnswersEachCodeAndMemoryFollowsTheSave) {
    struct Case {
        const char* name;
        const char* setup;
        int gacha;
        int rt;
        std::size_t rewards;
    };
    // The cases share one save and build on each other. The first row sets normal_ticket to 0, so
    // the second, which sets only gold, has no ticket to spend and pays 1000 gold.
    const Case cases[] = {
        {"gold short", "UPDATE p_info SET gold = 999, normal_ticket = 0", 4240001, 0, 0},
        {"one for gold", "UPDATE p_info SET gold = 1000", 4240001, 1, 1},
        {"ten for tickets", "UPDATE p_info SET gold = 0, normal_ticket = 10", 4240002, 1, 10},
        {"gems short", "UPDATE p_info SET gem = 29, premium_ticket = 0", 4240003, 0, 0},
        {"one premium for gems", "UPDATE p_info SET gem = 30", 4240003, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SaveFolder::Exec(saves.Active(), c.setup);
        LoadPlayer();
        popups->shown.clear();
        const auto drawn = RunGacha(c.gacha);
        ASSERT_TRUE(drawn.called);
        EXPECT_TRUE(popups->shown.empty());
        EXPECT_EQ(drawn.rt, c.rt);
        EXPECT_EQ(drawn.rewards.size(), c.rewards);
        ExpectWalletAsSaved();
        EXPECT_EQ(manager->PlayerInfo->_normal_ticket(), SavePlayer()._normal_ticket());
        EXPECT_EQ(Pieces(*manager->PlayerCharacterInfoList), Pieces(SaveCharacters()));
        EXPECT_EQ(manager->PlayerCharacterInfoList->size(), SaveCharacters().size());
    }
    // The ticket case set gold to 0, its ten tickets paid for ten draws, and the last case spent
    // all 30 gems.
    EXPECT_EQ(SavePlayer()._gold(), 0);
    EXPECT_EQ(SavePlayer()._normal_ticket(), 0);
    EXPECT_EQ(SavePlayer()._gem(), 0);
}

TEST_F(GachaRequestsTest, AFirstPieceMakesANewCharacterAtLevelZero) {
    test::SaveFolder::Exec(saves.Active(), "UPDATE p_info SET gold = 1000");
    LoadPlayer();
    const auto drawn = RunGacha(4240001);
    ASSERT_EQ(drawn.rewards.size(), 1u);
    EXPECT_EQ(drawn.rewards[0].isPiece, 1);
    EXPECT_EQ(manager->is_gacha_new_character, 1);
    // The player starts with no characters, so the single row must be the drawn one.
    ASSERT_EQ(manager->PlayerCharacterInfoList->size(), 1u);
    const auto& made = manager->PlayerCharacterInfoList->front();
    EXPECT_EQ(made._piece_id(), drawn.rewards[0].product_id);
    EXPECT_EQ(made._piece_count(), drawn.rewards[0].amount);
    EXPECT_EQ(made._character_level(), 0);
    EXPECT_EQ(made._need_piece(), 10);
    EXPECT_EQ(drawn.ort, 0);
}

TEST_F(GachaRequestsTest, ACouponDrawMovesTheDrawnOwnedCharactersToTheEndAndRedeemsItsMailOnce) {
    // The coupon draws only the top grades, all of which the player owns.
    AddCharacter(1, 1111001, 1211001, 1);
    int uid = 2;
    // The piece id is the character id plus 100000, so 1114001 gives 1214001. The last argument
    // takes the grade digit: 1114001 / 1000 = 1114, and 1114 % 10 = 4.
    for (int id : {1114001, 1114002, 1114003, 1114004, 1115001, 1115002})
        AddCharacter(uid++, id, id + 100000, 1, id / 1000 % 10);
    test::SaveFolder::Exec(
        saves.Active(),
        "INSERT INTO p_mailbox_info(player_uid, item_id, amount, is_receive, expiration_date)"
        " VALUES(7, 4110245, 2, 0, '2099-01-01 00:00:00')");
    LoadPlayer();
    p_mailbox_info mail;
    // The insert names no mail_uid; 1 is the number the save gives its first mail.
    mail._mail_uid(1);
    mail._item_id(4110245);
    mail._amount(2);
    // Optional, so that no callback at all can be told from a callback with an empty list.
    std::optional<std::vector<GachaRewardList>> rewards;
    manager->RunCouponGacha(mail, [&](const p_mailbox_info& row, const std::vector<GachaRewardList>& list) {
        EXPECT_EQ(row._mail_uid(), 1);
        rewards = list;
    });
    RunUntil([&] { return rewards.has_value(); });
    ASSERT_TRUE(rewards.has_value());
    ASSERT_EQ(rewards->size(), 2u);
    const auto& rows = *manager->PlayerCharacterInfoList;
    ASSERT_EQ(rows.size(), 7u) << "owned characters are replaced, not added";
    EXPECT_EQ(rows.front()._character_id(), 1111001) << "an untouched row keeps its place";
    // The drawn characters are last, in the order they were drawn.
    std::vector<int> drawnPieces;
    // Both draws may hit the same character, which moves one row only, so repeats are dropped.
    // Drawing 1214001 twice leaves one piece id, and just rows[7 - 1 + 0], the last row, is
    // checked.
    for (const auto& reward : *rewards)
        if (std::find(drawnPieces.begin(), drawnPieces.end(), reward.product_id) == drawnPieces.end())
            drawnPieces.push_back(reward.product_id);
    for (std::size_t i = 0; i < drawnPieces.size(); ++i)
        EXPECT_EQ(rows[rows.size() - drawnPieces.size() + i]._piece_id(), drawnPieces[i]);
    EXPECT_EQ(Pieces(rows), Pieces(SaveCharacters()));
    EXPECT_EQ(manager->is_gacha_new_character, 0);

    // The same coupon again: the mail was redeemed, the server refuses, memory stays.
    const auto before = rows;
    // Without the reset, the first run's rewards would satisfy the wait at once.
    rewards.reset();
    manager->RunCouponGacha(
        mail, [&](const p_mailbox_info&, const std::vector<GachaRewardList>& list) { rewards = list; });
    // The condition is not expected to come true: a refused coupon shows a popup and does not call
    // back.
    RunUntil([&] { return rewards.has_value(); });
    EXPECT_FALSE(rewards.has_value());
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(*manager->PlayerCharacterInfoList, before);
}

}  // namespace
}  // namespace volix
