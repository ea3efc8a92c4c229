/*
 * Checks GrantShards, which gives a player shards by changing the character list in memory and
 * writing SQL for the same change in the save. Depending on the character the shard belongs to,
 * the row already held and the cap, shards are added, mailed, turned into a new character or not
 * granted. The tests look at the result, the list and the script, since the two sides have to
 * agree.
 */
#include <gtest/gtest.h>

#include "server/ShardGrant.h"

namespace volix {
namespace {

constexpr int kShard = 1213001;

struct Refs {
    Refs() {
        r_character_norm norm;
        // This row ties shard 1213001 to character 1113001; without one the shard has no character
        // to go to.
        norm._character_id(kShard - 100000);
        norm._piece_id(kShard);
        norm._character_grade(3);
        // The apostrophe checks that names from the reference data are doubled inside SQL text.
        norm._character_name("O'Neil");
        norms = {norm};
        r_currency cap;
        cap._currency_id(kShard);
        cap._target_currency_max(100);
        currencies = {cap};
        r_need_piece need;
        // Grade 3 is the grade of the character above, so a newly made one takes its need of 30
        // from this row.
        need._character_grade(3);
        need._character_level(1);
        need._need_piece(30);
        needs = {need};
    }
    // The 7 is the player's uid. The first date stamps a mail as sent, and the second, a year
    // later, is when it expires.
    ShardGrantRefs Get() const {
        return {7,
                norms,
                currencies,
                needs,
                DateTime{2026, 12, 27, 9, 0, 0},
                "조각 보유량 초과(뽑기)",
                DateTime{2027, 12, 27, 9, 0, 0}};
    }
    std::vector<r_character_norm> norms;
    std::vector<r_currency> currencies;
    std::vector<r_need_piece> needs;
};

p_character_info Held(int count) {
    p_character_info c;
    c._character_uid(11);
    c._piece_id(kShard);
    c._piece_count(count);
    return c;
}

TEST(ShardGrant, HeldShardsStayUnderTheCapOrGoWholeToTheMailbox) {
    const Refs refs;
    // The cap is 100. Held 95 plus 5 makes exactly 100 and is added; 95 plus 6 makes 101, so all
    // six go to the mailbox and the row stays at 95 instead of being filled up to the cap.
    const struct {
        int held, amount;
        ShardGrantResult::Kind kind;
        int kept;
        const char* statement;
    } cases[] = {
        {95, 5, ShardGrantResult::Kind::Added, 100,
         "UPDATE p_character_info SET piece_count = 100 WHERE piece_id = 1213001;\n"},
        {95, 6, ShardGrantResult::Kind::Mailed, 95,
         "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount, "
         "send_date, "
         "item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, 0, 0, 1213001, 'It''s', "
         "6, "
         "'2026-12-27 09:00:00', '2026-12-27 09:00:00', '2027-12-27 09:00:00', 0, '조각 보유량 초과(뽑기)', "
         "1);\n"},
    };
    for (const auto& k : cases) {
        std::vector<p_character_info> characters{Held(k.held)};
        std::string script;
        // The item name holds an apostrophe, which the expected mail statement shows doubled.
        const ShardGrantResult r = GrantShards(kShard, "It's", k.amount, refs.Get(), characters, script);
        EXPECT_EQ(r.kind, k.kind) << k.amount;
        EXPECT_EQ(characters.front()._piece_count(), k.kept);
        EXPECT_EQ(script, k.statement);
    }
}

TEST(ShardGrant, ANewCharacterTakesItsFirstAmountWholeAndASecondRollAddsToIt) {
    const Refs refs;
    std::vector<p_character_info> characters;
    std::string script;
    // A new character is not held to the cap: it takes all 150, although the maximum is 100.
    EXPECT_EQ(GrantShards(kShard, "x", 150, refs.Get(), characters, script).kind,
              ShardGrantResult::Kind::Created);
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]._piece_count(), 150);
    EXPECT_EQ(characters[0]._need_piece(), 30);
    EXPECT_EQ(characters[0]._character_uid(), 0);
    EXPECT_EQ(characters[0]._new_get(), 1);
    EXPECT_NE(script.find("'O''Neil'"), std::string::npos) << script;
    EXPECT_NE(script.find("UPDATE p_newcheck SET character_new = 1;\n"), std::string::npos);
    // Now held and over its cap: the second roll is mailed, the first stays.
    EXPECT_EQ(GrantShards(kShard, "x", 1, refs.Get(), characters, script).kind,
              ShardGrantResult::Kind::Mailed);
    // Brought back under the cap by hand, so that the next grant is added: 10 + 3 = 13.
    characters[0]._piece_count(10);
    EXPECT_EQ(GrantShards(kShard, "x", 3, refs.Get(), characters, script).kind,
              ShardGrantResult::Kind::Added);
    EXPECT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]._piece_count(), 13);
    // Without the cap test (the lesson's shards) the held row takes everything.
    EXPECT_EQ(GrantShards(kShard, "x", 500, refs.Get(), characters, script, false).kind,
              ShardGrantResult::Kind::Added);
    EXPECT_EQ(characters[0]._piece_count(), 513);
}

TEST(ShardGrant, AShardWithoutACharacterGrantsNothing) {
    const Refs refs;
    std::vector<p_character_info> characters;
    std::string script;
    // No reference row has this piece id. The result then carries a text saying why, and neither
    // the list nor the script is touched.
    const ShardGrantResult r = GrantShards(4110103, "gold", 5, refs.Get(), characters, script);
    EXPECT_EQ(r.kind, ShardGrantResult::Kind::Nothing);
    EXPECT_FALSE(r.problem.empty());
    EXPECT_TRUE(script.empty());
    EXPECT_TRUE(characters.empty());
}

}  // namespace
}  // namespace volix
