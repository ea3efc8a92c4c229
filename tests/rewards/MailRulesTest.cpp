/*
 * Checks how mails pay and how they are written and shown, with no scene or database. PayMail
 * holds a mail against the player's rows in ClaimLists and the reference rows in ClaimRefs. When
 * it pays, it changes the player's rows at once and adds the matching SQL and an undo to the
 * ClaimScript; when it refuses, it leaves both alone. A later mail therefore sees what earlier
 * ones paid, and undoing several goes from the newest back. Box draws follow the same pattern,
 * except that a draw over its cap becomes a new mail.
 */
#include <gtest/gtest.h>

#include "core/MailRow.h"
#include "rewards/MailRules.h"

namespace volix {
namespace {

r_currency Cap(int id, int max, const char* name = "골드") {
    r_currency c;
    c._currency_id(id);
    c._currency_name(name);
    c._target_currency_max(max);
    return c;
}

// The piece id is the character id plus 100000, so character 1111002 goes with the pieces 1211002
// that the fixture caps at 300.
r_character_norm Norm(int id, int grade) {
    r_character_norm n;
    n._character_id(id);
    n._piece_id(id + 100000);
    n._character_name("탐험가");
    n._character_grade(grade);
    return n;
}

// Grade and level together select a row.
r_need_piece Need(int grade, int level, int pieces) {
    r_need_piece r;
    r._character_grade(grade);
    r._character_level(level);
    r._need_piece(pieces);
    return r;
}

p_mailbox_info MailOf(int uid, int item, int amount) {
    p_mailbox_info m;
    m._mail_uid(uid);
    m._item_id(item);
    m._amount(amount);
    return m;
}

p_mission_progress Mission(int id, int current, int condition, int rewarded = 0) {
    p_mission_progress m;
    m._mission_id(id);
    m._current_amount(current);
    m._condition_amount(condition);
    m._isRewarded(rewarded);
    return m;
}

// Googletest builds a fresh fixture for each test, so changes to the rows do not leak between
// tests. The lists and refs members are built from the rows declared above them and have to stay
// below, since members are initialized in order of declaration.
class MailClaim : public testing::Test {
protected:
    p_info info;
    std::vector<p_character_info> characters;
    // The gold mission is ten short of its target; the gem mission has room to rise but is already
    // rewarded.
    std::vector<p_mission_progress> missions{Mission(kGoldMission, 990, 1000),
                                             Mission(kGemMission, 0, 100, 1)};
    std::vector<r_currency> currencies{Cap(kGoldItem, 10000), Cap(kGemItem, 500, "보석"),
                                       Cap(1211002, 300, "조각")};
    std::vector<r_character_norm> norms{Norm(1111002, 3)};
    // There is no row for level 0: a character known only by its pieces shows the need of level 1,
    // which is 10.
    std::vector<r_need_piece> needs{Need(3, 1, 10), Need(3, 4, 40), Need(3, 15, 99)};
    ClaimLists lists{info, characters, missions};
    ClaimRefs refs{currencies, norms, needs};

    // The script belongs to the caller, so a test can keep one for each mail or let several calls
    // share one.
    MailPay Pay(int item, int amount, ClaimScript& out) {
        return PayMail(MailOf(1, item, amount), 7, lists, refs, out);
    }
};

TEST_F(MailClaim, CapEdgesPayAtTheCapAndNothingPastIt) {
    // The cap itself may be reached: 9800 + 200 is paid. One more is refused in full, not cut down
    // to the 200 that would fit.
    struct Case {
        int held, amount;
        MailPay pay;
        int gold;
    } cases[] = {{9800, 200, MailPay::Paid, 10000},
                 {9800, 201, MailPay::OverCap, 9800},
                 {9800, 500, MailPay::OverCap, 9800}};
    for (const Case& c : cases) {
        // The cases share one fixture, so the balance and the mission are set back before each of
        // them.
        info._gold(c.held);
        missions[0]._current_amount(990);
        ClaimScript out;
        EXPECT_EQ(Pay(kGoldItem, c.amount, out), c.pay) << c.amount;
        EXPECT_EQ(info._gold(), c.gold) << c.amount;
        if (c.pay != MailPay::Paid) EXPECT_TRUE(out.script.empty());
    }
}

TEST_F(MailClaim, GoldRaisesItsMissionUpToTheTargetAndRevertTakesBothBack) {
    info._gold(9800);
    ClaimScript out;
    ASSERT_EQ(Pay(kGoldItem, 200, out), MailPay::Paid);
    EXPECT_EQ(missions[0]._current_amount(), 1000);
    // The statements carry final values, not increases, and the mission's 990 + 200 is cut to its
    // target.
    EXPECT_EQ(out.script,
              "UPDATE p_info SET gold = 10000;\nUPDATE p_mission_progress SET current_amount = 1000 WHERE "
              "mission_id = "
              "6401012;\n");
    // The mission goes back to 990, not to 1000 - 200 = 800: after the cut, the old value cannot
    // be worked out from the amount.
    out.Revert(lists);
    EXPECT_EQ(info._gold(), 9800);
    EXPECT_EQ(missions[0]._current_amount(), 990);
}

TEST_F(MailClaim, ARewardedGemMissionIsLeftAlone) {
    ClaimScript out;
    ASSERT_EQ(Pay(kGemItem, 5, out), MailPay::Paid);
    EXPECT_EQ(info._gem(), 5);
    // The mission stands at 0 of 100, so it is the reward flag that keeps it from rising.
    EXPECT_EQ(missions[1]._current_amount(), 0);
    EXPECT_EQ(out.script.find("p_mission_progress"), std::string::npos);
}

TEST_F(MailClaim, PiecesOfACharacterNotOwnedMakeALevelZeroRowAndTheSecondMailAddsToIt) {
    ClaimScript first, second;
    ASSERT_EQ(Pay(1211002, 200, first), MailPay::Paid);
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]._character_level(), 0);
    EXPECT_EQ(characters[0]._piece_count(), 200);
    EXPECT_EQ(characters[0]._need_piece(), 10);
    EXPECT_TRUE(first.newCharacter);
    EXPECT_NE(first.script.find("UPDATE p_newcheck SET character_new = 1;"), std::string::npos);
    // the second tests its cap against the first one's pieces
    EXPECT_EQ(Pay(1211002, 101, second), MailPay::OverCap);
    // 200 + 101 would be 301, one past the cap, while 200 + 100 just fits. The refused call added
    // nothing to second, so the same script can be used again.
    ASSERT_EQ(Pay(1211002, 100, second), MailPay::Paid);
    EXPECT_EQ(characters[0]._piece_count(), 300);
    EXPECT_EQ(second.script, "UPDATE p_character_info SET piece_count = 300 WHERE piece_id = 1211002;\n");
    // The newest is undone first: the first mail's undo removes the character row that the second
    // one's undo still has to change.
    second.Revert(lists);
    first.Revert(lists);
    EXPECT_TRUE(characters.empty());
}

TEST_F(MailClaim, CharacterMailsLevelUpToTheCapAndNotPastIt) {
    // Without a row for the character, the mail creates one at level 1 with no pieces.
    ClaimScript make;
    ASSERT_EQ(Pay(1111002, 1, make), MailPay::Paid);
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]._character_level(), 1);
    EXPECT_EQ(characters[0]._piece_count(), 0);
    // Set by hand so that the next mail reaches level 4, which has a need row of its own with 40
    // pieces.
    characters[0]._character_level(3);
    ClaimScript up;
    ASSERT_EQ(Pay(1111002, 1, up), MailPay::Paid);
    EXPECT_EQ(characters[0]._character_level(), 4);
    EXPECT_EQ(characters[0]._need_piece(), 40);
    EXPECT_EQ(
        up.script,
        "UPDATE p_character_info SET need_piece = 40, character_level = 4 WHERE character_id = 1111002;\n");
    // At the highest level there is nothing left to raise, so the mail is refused as over its cap.
    characters[0]._character_level(kMaxCharacterLevel);
    ClaimScript full;
    EXPECT_EQ(Pay(1111002, 1, full), MailPay::OverCap);
    EXPECT_EQ(characters[0]._character_level(), kMaxCharacterLevel);
}

TEST_F(MailClaim, IdsWithoutReferenceRowsOrGrantsPayNothing) {
    ClaimScript out;
    EXPECT_EQ(Pay(1299999, 1, out), MailPay::NoReference);  // a piece id without its character
    EXPECT_EQ(Pay(1100001, 1, out), MailPay::NoReference);  // a character without its row
    EXPECT_EQ(Pay(4110101, 1, out), MailPay::NoReference);  // carrier without its cap row
    // NoGrant differs from NoReference: these items are not paid by PayMail at all, whereas the
    // ones above lack a reference row.
    EXPECT_EQ(Pay(kRandomBoxItem, 1, out), MailPay::NoGrant);
    EXPECT_EQ(Pay(4110225, 1, out), MailPay::NoGrant);
    // All five calls share one script, so this single check covers each of them.
    EXPECT_TRUE(out.script.empty());
}

TEST(MailRow, OneInsertWithItsTitleUnquotedAndItsTextsQuoted) {
    const DateTime now{2026, 1, 1, 9, 0, 0};
    // Only a surrounding pair of quotes is removed; a title without them passes unchanged.
    EXPECT_EQ(MailTitle("'컬렉션 달성 보상'"), "컬렉션 달성 보상");
    EXPECT_EQ(MailTitle("조각 보유량 초과(뽑기)"), "조각 보유량 초과(뽑기)");
    // The apostrophe in the item name is doubled so that it does not end the SQL text. The mail
    // expires one year after it is sent.
    const std::string line =
        MailInsertLine({7, 4110103, "it's gold", 500, now, MailExpiry(now), "'주간 랭킹전 보상'"});
    EXPECT_EQ(
        line,
        "INSERT INTO p_mailbox_info(player_uid, send_player_uid, contents_id, item_id, item_name, amount, "
        "send_date, item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, 0, 0, "
        "4110103, "
        "'it''s gold', 500, '2026-01-01 09:00:00', '2026-01-01 09:00:00', '2027-01-01 09:00:00', 0, '주간 "
        "랭킹전 "
        "보상', 1);\n");
}

TEST(MailTimeLeft, DaysHoursMinutesAndSoon) {
    const MailTimeTexts texts{"일", "시간", "분", "곧 만료됩니다"};
    // Halves go to the even number: 36 hours are 1.5 days and show 2, and 60 hours are 2.5 and
    // also show 2. 59 minutes 30 seconds shows 60 minutes without turning into an hour. Below a
    // minute, or past the expiry, the soon text is used.
    struct Case {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{36 * 3600, "2일"},     {60 * 3600, "2일"},
                 {3 * 3600, "3시간"},    {5 * 3600 + 30 * 60, "5시간 30분"},
                 {59 * 60 + 30, "60분"}, {42 * 60 + 10, "42분"},
                 {50, "곧 만료됩니다"},  {-100, "곧 만료됩니다"}};
    for (const Case& c : cases) EXPECT_EQ(TimeLeftText(c.seconds, texts), c.text) << c.seconds;
}

TEST(MailCoupon, SpriteAndLabelsFromTheSixthAndSeventhDigits) {
    // The last two digits are the lowest and highest grade. 3 and 3 are equal, so the sprite of
    // that grade needs no labels; 1 and 5 differ and use a shared sprite with both ends labelled.
    const CouponLook one = CouponLookFor(4110233);
    EXPECT_EQ(one.sprite, "gacha_ticket3");
    EXPECT_FALSE(one.labels);
    const CouponLook span = CouponLookFor(4110215);
    EXPECT_EQ(span.sprite, "gacha_ticket10");
    EXPECT_TRUE(span.labels);
    EXPECT_EQ(span.min, "1");
    EXPECT_EQ(span.max, "5");
    EXPECT_FALSE(CouponLookFor(4110219).sprite);  // a grade past 5 keeps its sprite
}

TEST(MailRandomBox, DiceOnRunningSums) {
    std::vector<r_ranking_randombox> rows(3);
    // The running sums are 60, 90 and 100. The pick is the first sum that is not below the dice,
    // so 60 still gives the first row and 60.5 the second.
    const int weights[] = {60, 30, 10};
    for (int i = 0; i < 3; ++i) {
        rows[i]._reward_id(100 + i);
        rows[i]._reward_probability(weights[i]);
    }
    const auto candidates = BoxCandidates(rows);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_FLOAT_EQ(candidates[2].ratio_point, 100);
    const struct {
        float dice;
        size_t pick;
    } cases[] = {{0, 0}, {60, 0}, {60.5f, 1}, {90, 1}, {100, 2}};
    for (const auto& c : cases) EXPECT_EQ(PickCandidate(candidates, c.dice), c.pick) << c.dice;
    // With no candidates there is no pick, not index 0.
    EXPECT_FALSE(PickCandidate({}, 1));
}

TEST(MailRandomBox, DrawsOverTheCapGoBackAsMails) {
    p_info info;
    // The first draw brings 9500 to 9800. The second would make 10,100, so it is mailed back.
    info._gold(9500);
    std::vector<p_character_info> characters;
    // The target is far off, so the 300 read below is exactly what was paid: the draw that was
    // mailed back does not count.
    std::vector<p_mission_progress> missions{Mission(kGoldMission, 0, 100000)};
    ClaimLists lists{info, characters, missions};
    const std::vector<r_currency> caps{Cap(kGoldItem, 10000)};
    const DateTime now{2026, 1, 1, 9, 0, 0};
    const BoxMail mail{7, now, MailExpiry(now), "'주간 랭킹전 보상'"};
    ClaimScript out;
    GrantBoxDraw(kGoldItem, 300, lists, caps, mail, out);
    GrantBoxDraw(kGoldItem, 300, lists, caps, mail, out);
    GrantBoxDraw(4310101, 1, lists, caps, mail, out);  // listed, grants nothing
    EXPECT_EQ(info._gold(), 9800);
    EXPECT_EQ(missions[0]._current_amount(), 300);
    EXPECT_NE(out.script.find("INSERT INTO p_mailbox_info"), std::string::npos);
    // The title comes in with its own quotes and must end up in the statement with just one pair.
    EXPECT_NE(out.script.find("'주간 랭킹전 보상', 1);"), std::string::npos);
    EXPECT_EQ(out.script.find("hint"), std::string::npos);
}

}  // namespace
}  // namespace volix
