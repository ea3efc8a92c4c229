/*
 * Exercises the character list reload, timed item production and the buff level check of the data
 * manager. The first two tests go through the local server: rows are written to the save with SQL,
 * a request runs to its end, and memory is compared with the save. MakeSave has to run before any
 * such row is added, because it sets up the save and the player in memory. The buff level test
 * uses no save and fills the manager's lists directly.
 */
#include <gtest/gtest.h>

#include "server/FeatureFixture.h"

namespace volix {
namespace {

using test::FeatureTest;

class CharacterRequestsTest : public FeatureTest {
protected:
    // The first `made` rows get level 1 and the others level 0, with ids counting up from the same
    // start: (2, 1) writes 1111001 and 1111002 at level 1 and 1111003 at level 0.
    void MakeCharacters(int made, int piecesOnly = 0) {
        for (int i = 0; i < made + piecesOnly; ++i)
            Exec(
                "INSERT INTO p_character_info(player_uid, character_id, piece_id, character_level, "
                "piece_count)"
                " VALUES(7, " +
                std::to_string(1111001 + i) + ", " + std::to_string(1211001 + i) + ", " +
                (i < made ? "1" : "0") + ", 2)");
    }
};

TEST_F(CharacterRequestsTest, TheCharacterReloadReplacesTheListWithTheSavesRows) {
    MakeSave();
    MakeCharacters(2, 1);
    // A stray row that is not in the save, so a reload that appended instead of replacing would
    // fail the comparison below.
    manager->PlayerCharacterInfoList->emplace_back();
    int called = 0;
    Run(manager->CoCharacterInfoRenewal([&called] { ++called; }));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(*manager->PlayerCharacterInfoList,
              *RowsOf<p_character_info>("SELECT * FROM p_character_info ORDER BY character_uid"));

    Exec("DELETE FROM p_character_info");
    Run(manager->CoCharacterInfoRenewal(nullptr));
    EXPECT_TRUE(manager->PlayerCharacterInfoList->empty());
}

TEST_F(CharacterRequestsTest, AFinishedProductionIsMailedAndStartsAgain) {
    MakeSave();
    MakeCharacters(4);  // enough for the carrier production (4 made characters, 4 hours)
    const std::string characters = Dump("p_character_info");
    int called = 0;
    // Id 0 names no production, yet a slot opens. It starts at the fixture's 09:00 and ends four
    // hours later, at 13:00.
    Run(manager->CoProduceOptionItem(0, [&called] { ++called; }));
    ASSERT_EQ(called, 1);
    ASSERT_EQ(manager->PlayerBuffItemInfoList->size(), 1u);
    p_buff_item slot = manager->PlayerBuffItemInfoList->front();
    EXPECT_EQ(slot._buff_id(), 4520301);
    EXPECT_EQ(slot._item_id(), 4110101);
    EXPECT_EQ(slot._start_time(), (DateTime{2026, 1, 1, 9, 0, 0}));
    EXPECT_EQ(slot._finish_time(), (DateTime{2026, 1, 1, 13, 0, 0}));
    EXPECT_EQ(slot._isReward(), 0);

    // Not finished yet: the claim changes nothing.
    SetServerNow({2026, 1, 1, 12, 59, 59});
    Run(manager->CoProduceOptionItem(4520301, nullptr));
    EXPECT_EQ(manager->PlayerBuffItemInfoList->front()._start_time(), slot._start_time());
    EXPECT_EQ(Scalar("SELECT count(*) FROM p_mailbox_info"), "0");

    // Half an hour past the finish: the next run must start at the claim, 13:30, not at the old
    // finish of 13:00.
    SetServerNow({2026, 1, 1, 13, 30, 0});
    Run(manager->CoProduceOptionItem(4520301, nullptr));
    slot = manager->PlayerBuffItemInfoList->front();
    EXPECT_EQ(slot._start_time(), (DateTime{2026, 1, 1, 13, 30, 0}));
    EXPECT_EQ(slot._isReward(), 0);
    EXPECT_EQ(Scalar("SELECT item_id || 'x' || amount || ',' || is_receive FROM p_mailbox_info"),
              "4110101x5,0");
    EXPECT_EQ(Scalar("SELECT mail_new FROM p_newcheck"), "1");
    EXPECT_EQ(Dump("p_character_info"), characters);
    EXPECT_TRUE(popups->shown.empty());

    // A production the characters do not unlock is refused; the slots stay.
    Run(manager->CoProduceOptionItem(4520302, [&called] { ++called; }));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(manager->PlayerBuffItemInfoList->size(), 1u);
    ASSERT_EQ(popups->shown.size(), 1u);
}

TEST_F(CharacterRequestsTest, BuffLevelCheckCountsTheStepsTheMadeCharactersReach) {
    auto buff = [](int id, int condition) {
        r_buff row;
        row._buff_id(id);
        row._buff_condition(condition);
        return row;
    };
    struct Case {
        const char* what;
        int made;
        int levelBefore;
        int levelAfter;
    } const cases[] = {
        {"no made character", 0, 9, 9},
        {"one step", 2, 0, 1},
        {"two steps of equal condition count both", 6, 0, 3},
        {"every step", 40, 0, 4},
    };
    for (const Case& c : cases) {
        manager->RefBuff = std::make_shared<std::vector<r_buff>>(
            std::vector<r_buff>{buff(1, 30), buff(2, 6), buff(3, 2), buff(4, 6)});
        manager->PlayerCharacterInfoList = NewRowList<p_character_info>();
        // Three level 0 rows come on top. Were they counted, the case with no made character would
        // reach the condition of 2.
        for (int i = 0; i < c.made + 3; ++i) {
            p_character_info row;
            row._character_level(i < c.made ? 1 : 0);
            manager->PlayerCharacterInfoList->push_back(row);
        }
        manager->PlayerInfo = std::make_shared<p_info>();
        manager->PlayerInfo->_buff_level(c.levelBefore);
        // The second pass shows that the level is set, not added to, and that sorting a sorted
        // list changes nothing.
        for (int twice = 0; twice < 2; ++twice) {
            manager->BuffLevelCheck();
            std::vector<int> order;
            for (const auto& row : *manager->RefBuff) order.push_back(row._buff_id());
            // Ascending by condition (2, 6, 6, 30), with the tied ids 2 and 4 in their first
            // order. Six made characters reach three of these, hence level 3.
            EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1})) << c.what;
            EXPECT_EQ(manager->PlayerInfo->_buff_level(), c.levelAfter) << c.what;
        }
    }
}

}  // namespace
}  // namespace volix
