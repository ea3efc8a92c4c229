/*
 * Checks the character rules as plain functions, without a scene: value texts, sort keys, slot
 * placement, the planning of a level step and the merging of options. Small builders make the
 * rows, a rule is called on them, and its result is compared with numbers worked out by hand.
 * PlanStep and SlotScript return their database changes as text, so the tests compare the
 * statements and their order without running them. One test instead walks the built content, to
 * hold its prices and rewards to the same rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "characters/CharacterRules.h"
#include "content/ContentTestData.h"
#include "core/JsonRows.h"
#include "core/Message.h"

namespace volix {
namespace {

using namespace CharacterRules;

// Five ints in a row are easy to swap: Owned(7, 2, 14, 40, 28) is character 7 of grade 2 at level
// 14, holding 40 pieces against a need of 28. Fields not named here keep their defaults.
p_character_info Owned(int id, int grade, int level, int pieces, int need) {
    p_character_info row;
    row._character_id(id);
    row._character_grade(grade);
    row._character_level(level);
    row._piece_count(pieces);
    row._need_piece(need);
    return row;
}

template <class Row>
std::vector<Row> BuiltRows(const char* table) {
    // A JSON entry that does not convert to Row is left out without an error, so a caller that
    // must not pass on an empty table has to check how much it got.
    std::vector<Row> rows;
    for (const nlohmann::json& j : test::BuiltDocument()[table])
        if (auto row = RowFromJson<Row>(j)) rows.push_back(std::move(row).value());
    return rows;
}

r_character_norm Ref(int id, int grade) {
    r_character_norm ref;
    ref._character_id(id);
    ref._character_grade(grade);
    return ref;
}

TEST(CharacterValueText, GeneralFormWithUnitsAndAPointInAnyLocale) {
    const Message& m = Message::Ins();
    // The first argument is the calculation type, which picks the unit: 1 a count, 2 a percentage,
    // 3 hours and 4 seconds. Hours are the one form here without a plus sign, and an unknown type
    // such as 7 gives an empty text.
    EXPECT_EQ(UnitNaming(2, 5.0f), " +5%");
    EXPECT_EQ(UnitNaming(2, 2.5f), " +2.5%");
    EXPECT_EQ(UnitNaming(3, 1.5f), " 1.5" + m.MAIL_HOUR);
    EXPECT_EQ(UnitNaming(1, 3.0f), " +3" + m.STORE_COUNT);
    EXPECT_EQ(UnitNaming(4, 10.0f), " +10" + m.MAIL_SECOND);
    EXPECT_EQ(UnitNaming(7, 10.0f), "");
    // A float sum keeps at most seven significant digits.
    EXPECT_EQ(ValueText(0.1f + 0.2f), "0.3");
    // Seven digits are enough for the whole part here, so the fraction is rounded into it and no
    // exponent appears.
    EXPECT_EQ(ValueText(1234567.8f), "1234568");
    // A null locale only queries the current one. The result is copied into a string because a
    // later setlocale call may overwrite the storage it points to.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before != nullptr ? before : "C";
    // setlocale returns null where the German locale is not installed, and the check is then
    // skipped. With it installed, a formatter that follows the locale would write "2,5".
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) EXPECT_EQ(ValueText(2.5f), "2.5");
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CharacterValueText, LevelZeroReadsLevelOneAndAMissingSkillIsEmpty) {
    r_character_skill skill;
    skill._skill_id(7);
    skill._calculation_type(2);
    // The index is the level. Entry 0 stays 0, so reading it for level 0 would give " +0%" where
    // the test expects the level 1 value, " +1%".
    std::array<float, 16> values{};
    values[1] = 1.0f;
    values[3] = 2.5f;
    skill._skill_value(values);
    const std::vector<r_character_skill> skills = {skill};
    EXPECT_EQ(SkillValueText(skills, 7, 0), " +1%");
    EXPECT_EQ(SkillValueText(skills, 7, 3), " +2.5%");
    EXPECT_EQ(SkillValueText(skills, 8, 3), "");
}

TEST(CharacterSortKeys, SixOrdersOfTheSameRows) {
    const r_character_norm ref3 = Ref(1113001, 3);
    const p_character_info tutorial = Owned(1113001, 3, 1, 0, 12);
    // The LEVEL key can be read in parts, here 0, 94, 2, 1 and 9999: owned, 95 minus level 1, 5
    // minus grade 3, not ready with 0 of 12 pieces, and 9999 minus the pieces. High values are
    // subtracted from a constant so that an ascending text sort puts them first.
    EXPECT_EQ(SortKey(CharacterOrder::LEVEL, &tutorial, ref3), "094219999");
    // A character not owned starts with 2 where an owned one at level 1 starts with 0, which puts
    // it behind whatever the later digits say.
    EXPECT_EQ(SortKey(CharacterOrder::LEVEL, nullptr, ref3), "299209999");
    struct Case {
        CharacterOrder order;
        std::string owned;
        std::string notOwned;
    };
    // With 37 pieces against a need of 10 this row is ready for its next step. Its pieces appear
    // as 9962, which is 9999 - 37, where many come first, and as 0037 where few come first.
    const p_character_info row = Owned(1, 2, 12, 37, 10);
    const Case cases[] = {
        {CharacterOrder::LEVEL, "083309962", "299309999"},
        {CharacterOrder::LEVEL_ASCEND, "09239962", "29929999"},
        {CharacterOrder::GRADE, "03039962", "23069999"},
        {CharacterOrder::GRADE_ASCEND, "02129962", "22069999"},
        {CharacterOrder::PIECE, "0996203", "2999906"},
        {CharacterOrder::PIECE_ASCEND, "00037212", "2999906"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SortKey(c.order, &row, Ref(1, 2)), c.owned) << static_cast<int>(c.order);
        EXPECT_EQ(SortKey(c.order, nullptr, Ref(1, 2)), c.notOwned) << static_cast<int>(c.order);
    }
}

// The list grid orders rows by name as text; the keys make that the number order.
std::vector<int> GridOrder(CharacterOrder order, const std::vector<p_character_info>& rows) {
    std::vector<std::pair<std::string, int>> named;
    for (const p_character_info& row : rows)
        named.emplace_back(SortKey(order, &row, Ref(row._character_id(), row._character_grade())),
                           row._character_id());
    // Pairs compare by key first and by id only when the keys are equal. Strings compare character
    // by character, so an unpadded "10" would stand before "9"; the fixed width of the numbers in
    // the keys prevents that.
    std::stable_sort(named.begin(), named.end());
    std::vector<int> ids;
    for (const auto& n : named) ids.push_back(n.second);
    return ids;
}

TEST(CharacterSortKeys, GridOrderFollowsTheNumbersNotTheirText) {
    // Pieces few first: 5 before 12.
    EXPECT_EQ(GridOrder(CharacterOrder::PIECE_ASCEND, {Owned(1, 3, 1, 12, 20), Owned(2, 3, 1, 5, 20)}),
              (std::vector<int>{2, 1}));
    // Grade low first, levels 10, 1, 2: 1, 2, 10.
    EXPECT_EQ(GridOrder(CharacterOrder::GRADE_ASCEND,
                        {Owned(10, 2, 10, 3, 20), Owned(1, 2, 1, 3, 20), Owned(2, 2, 2, 3, 20)}),
              (std::vector<int>{1, 2, 10}));
    // Grade high first, levels 15 and 9: the higher level first, no minus sign.
    EXPECT_EQ(GridOrder(CharacterOrder::GRADE, {Owned(9, 2, 9, 3, 20), Owned(15, 2, 15, 3, 20)}),
              (std::vector<int>{15, 9}));
    // Level high first: made, then owned only; of equals the ready one first.
    EXPECT_EQ(GridOrder(CharacterOrder::LEVEL, {Owned(1, 3, 0, 90, 20), Owned(2, 3, 4, 3, 20),
                                                Owned(3, 3, 4, 30, 20), Owned(4, 3, 9, 0, 20)}),
              (std::vector<int>{4, 3, 2, 1}));
    // Pieces many first: 10000 pieces clamp to the top.
    EXPECT_EQ(GridOrder(CharacterOrder::PIECE, {Owned(1, 3, 2, 500, 20), Owned(2, 3, 2, 10000, 20)}),
              (std::vector<int>{2, 1}));
}

TEST(CharacterSlots, PlacementTable) {
    // The order is main, first sub, second sub, and 0 marks an empty slot.
    const SlotIds full{1, 2, 3};
    const SlotIds noSub2{1, 2, 0};
    const SlotIds onlyMain{1, 0, 0};
    // x is the id of the character being placed into slot, and ids is the full arrangement that
    // should result. The refused cases and the NONE case expect ids to be all zero.
    struct Case {
        SLOT_TYPE slot;
        int x;
        SlotIds current;
        SlotAction action;
        SlotIds ids;
    };
    // A character not yet placed is saved at once: 4 into MAIN over {1, 2, 3} gives {4, 2, 3}. One
    // already in another slot trades places and needs a confirmation: 3 into MAIN gives {3, 2, 1}.
    // Trading with an empty slot simply moves it, as 2 into SUB_2 over {1, 2, 0} gives {1, 0, 2},
    // but the main character may not do so, because MAIN would be left empty.
    const Case cases[] = {
        {SLOT_TYPE::MAIN, 1, full, SlotAction::REFUSE_ALREADY, {}},
        {SLOT_TYPE::MAIN, 2, noSub2, SlotAction::CONFIRM, {2, 1, 0}},
        {SLOT_TYPE::MAIN, 3, full, SlotAction::CONFIRM, {3, 2, 1}},
        {SLOT_TYPE::MAIN, 4, full, SlotAction::SAVE, {4, 2, 3}},
        {SLOT_TYPE::SUB_1, 1, onlyMain, SlotAction::REFUSE_MAIN_EMPTY, {}},
        {SLOT_TYPE::SUB_1, 2, full, SlotAction::REFUSE_ALREADY, {}},
        {SLOT_TYPE::SUB_1, 3, full, SlotAction::CONFIRM, {1, 3, 2}},
        {SLOT_TYPE::SUB_1, 1, full, SlotAction::CONFIRM, {2, 1, 3}},
        {SLOT_TYPE::SUB_1, 4, full, SlotAction::SAVE, {1, 4, 3}},
        {SLOT_TYPE::SUB_2, 1, noSub2, SlotAction::REFUSE_MAIN_EMPTY, {}},
        {SLOT_TYPE::SUB_2, 2, noSub2, SlotAction::CONFIRM, {1, 0, 2}},
        {SLOT_TYPE::SUB_2, 3, full, SlotAction::REFUSE_ALREADY, {}},
        {SLOT_TYPE::SUB_2, 1, full, SlotAction::CONFIRM, {3, 2, 1}},
        {SLOT_TYPE::SUB_2, 4, full, SlotAction::SAVE, {1, 2, 4}},
        {SLOT_TYPE::NONE, 4, full, SlotAction::NOTHING, {}},
    };
    for (const Case& c : cases) {
        const SlotDecision d = PlaceInSlot(c.slot, c.x, c.current);
        EXPECT_EQ(d.action, c.action) << static_cast<int>(c.slot) << " x " << c.x;
        EXPECT_EQ(d.ids, c.ids) << static_cast<int>(c.slot) << " x " << c.x;
    }
}

TEST(CharacterSlots, ClearingAndTheSaveScript) {
    EXPECT_EQ(ClearSlot(SLOT_TYPE::SUB_2, {1, 2, 3}).ids, (SlotIds{1, 2, 0}));
    EXPECT_EQ(ClearSlot(SLOT_TYPE::SUB_1, {1, 2, 3}).ids, (SlotIds{1, 0, 3}));
    // Clearing a slot that is already empty changes nothing and leads back to the detail panel.
    EXPECT_EQ(ClearSlot(SLOT_TYPE::SUB_1, {1, 0, 3}).action, SlotAction::BACK_TO_DETAIL);
    // MAIN must stay filled, so it can be replaced but not cleared.
    EXPECT_EQ(ClearSlot(SLOT_TYPE::MAIN, {1, 2, 3}).action, SlotAction::REFUSE_MAIN_EMPTY);
    // For each slot the old flag is cleared before the new one is set; the other way round, the
    // clearing statement would also wipe the new choice. An empty slot still gets both statements,
    // the second one with id 0.
    EXPECT_EQ(SlotScript({4, 0, 3}),
              "UPDATE p_character_info SET is_select = 0 WHERE is_select = 1;\n"
              "UPDATE p_character_info SET is_select = 1 WHERE character_id = 4;\n"
              "UPDATE p_character_info SET is_select_sub1 = 0 WHERE is_select_sub1 = 1;\n"
              "UPDATE p_character_info SET is_select_sub1 = 1 WHERE character_id = 0;\n"
              "UPDATE p_character_info SET is_select_sub2 = 0 WHERE is_select_sub2 = 1;\n"
              "UPDATE p_character_info SET is_select_sub2 = 1 WHERE character_id = 3;\n");
    std::vector<p_character_info> rows = {Owned(1, 1, 1, 0, 1), Owned(3, 1, 1, 0, 1), Owned(4, 1, 1, 0, 1)};
    // Character 1 starts as the main one, so the round trip also shows that ApplySlots takes the
    // flag away from the previous holder.
    rows[0]._is_select(1);
    ApplySlots(rows, {4, 0, 3});
    EXPECT_EQ(CurrentSlots(rows), (SlotIds{4, 0, 3}));
}

// Builds levels 1 to 15 of one grade with a need of twice the level and a price of 100 times the
// level, except that level 1 is free. Level 4, for example, needs 8 pieces and costs 400. There is
// no level 16, so a step from the cap finds no price.
std::vector<r_need_piece> Needs(int grade) {
    std::vector<r_need_piece> rows;
    for (int level = 1; level <= 15; ++level) {
        r_need_piece row;
        row._character_grade(grade);
        row._character_level(level);
        row._need_piece(level * 2);
        row._currency_amount(level == 1 ? 0 : level * 100);
        rows.push_back(row);
    }
    return rows;
}

p_info Player(int gold, int vPoint = 0) {
    p_info player;
    player._gold(gold);
    player._v_point(vPoint);
    return player;
}

TEST(CharacterStep, MakeLevelUpAndTheirShortages) {
    const auto needs = Needs(2);
    // A make at level 0: the pieces of (2, 1), the price of (2, 1), then the need of (2, 1).
    StepPlan make = PlanStep(Owned(7, 2, 0, 2, 2), Player(0), needs, kRewardGold, 500, nullptr);
    // The remaining fields describe a step that was carried out, so the test stops if the plan was
    // refused.
    ASSERT_EQ(make.result, StepResult::OK);
    EXPECT_EQ(make.pieceCount, 0);
    EXPECT_EQ(make.gold, 0);
    EXPECT_EQ(make.level, 1);
    EXPECT_EQ(make.needPiece, 2);
    // The order is part of the contract: pieces first, then gold, then the new need and level. The
    // gold is written even though this make is free.
    EXPECT_EQ(make.script,
              "UPDATE p_character_info SET piece_count = 0 WHERE character_id = 7;\n"
              "UPDATE p_info SET gold = 0;\n"
              "UPDATE p_character_info SET need_piece = 2, character_level = 1 WHERE character_id = 7;\n");
    StepPlan up = PlanStep(Owned(7, 2, 14, 40, 28), Player(2000), needs, kRewardGold, 500, nullptr);
    ASSERT_EQ(up.result, StepResult::OK);
    EXPECT_EQ(up.level, 15);
    // The price is that of the level being reached, 15 * 100, and the new need of 30 is also taken
    // from the level 15 row. The pieces spent are those of the stored need, 28.
    EXPECT_EQ(up.price, 1500);
    EXPECT_EQ(up.needPiece, 30);
    // Both pieces and gold are short here, and the pieces are reported, so they are checked before
    // the gold.
    EXPECT_EQ(PlanStep(Owned(7, 2, 3, 1, 8), Player(0), needs, kRewardGold, 500, nullptr).result,
              StepResult::SHORT_PIECES);
    // Going from level 3 to 4 costs 400: 399 gold is refused, and exactly 400 in the next case is
    // enough.
    EXPECT_EQ(PlanStep(Owned(7, 2, 3, 8, 8), Player(399), needs, kRewardGold, 500, nullptr).result,
              StepResult::SHORT_GOLD);
    EXPECT_EQ(PlanStep(Owned(7, 2, 3, 8, 8), Player(400), needs, kRewardGold, 500, nullptr).result,
              StepResult::OK);
    // The table holds grade 2 only, so a grade 4 character finds no price however much it has.
    EXPECT_EQ(PlanStep(Owned(7, 4, 3, 8, 8), Player(400), needs, kRewardGold, 500, nullptr).result,
              StepResult::NO_PRICE);
}

TEST(CharacterStep, ExchangeAtTheCapChargesTheShownPriceAndPaysItsReward) {
    // Not const, because the row for level 16 is added halfway through the test.
    auto needs = Needs(3);
    // Without a row for level 16 the exchange has no price: refused, nothing spent.
    EXPECT_FALSE(StepPrice(needs, 3, 15));
    EXPECT_EQ(PlanStep(Owned(9, 3, 15, 40, 30), Player(3000), needs, kRewardGold, 500, nullptr).result,
              StepResult::NO_PRICE);
    // The level 16 row exists to carry the exchange price; no character reaches that level.
    r_need_piece sixteen;
    sixteen._character_grade(3);
    sixteen._character_level(16);
    sixteen._currency_amount(1000);
    needs.push_back(sixteen);
    EXPECT_EQ(StepPrice(needs, 3, 15), 1000);
    p_mission_progress mission;
    mission._mission_id(kGoldMission);
    // The mission lacks 200 and the exchange pays 500, so the progress has to stop at the
    // condition of 10000 and not run on to 10300.
    mission._current_amount(9800);
    mission._condition_amount(10000);
    StepPlan gold = PlanStep(Owned(9, 3, 15, 40, 30), Player(3000), needs, kRewardGold, 500, &mission);
    ASSERT_EQ(gold.result, StepResult::OK);
    EXPECT_TRUE(gold.exchange);
    // 3000 gold less the price of 1000 plus the reward of 500 makes 2500. The stored need of 30 is
    // taken from the 40 pieces, and the level stays at the cap.
    EXPECT_EQ(gold.gold, 2500);
    EXPECT_EQ(gold.pieceCount, 10);
    EXPECT_EQ(gold.level, 15);
    EXPECT_EQ(gold.missionCurrent, 10000);
    // Gold is written twice, once after the charge (2000) and once after the reward (2500), and
    // the mission follows last.
    EXPECT_EQ(gold.script,
              "UPDATE p_character_info SET piece_count = 10 WHERE character_id = 9;\n"
              "UPDATE p_info SET gold = 2000;\n"
              "UPDATE p_info SET gold = 2500;\n"
              "UPDATE p_mission_progress SET current_amount = 10000 WHERE mission_id = 6401012;\n");
    // Once its reward has been collected the mission is left alone, and the exchange itself still
    // pays the same.
    mission._isRewarded(1);
    StepPlan rewarded = PlanStep(Owned(9, 3, 15, 40, 30), Player(3000), needs, kRewardGold, 500, &mission);
    EXPECT_FALSE(rewarded.missionCurrent);
    EXPECT_EQ(rewarded.gold, 2500);
    StepPlan vpoint = PlanStep(Owned(9, 3, 15, 40, 30), Player(3000, 7), needs, kRewardVPoint, 2, nullptr);
    EXPECT_EQ(vpoint.gold, 2000);
    // The reward of 2 is added to the 7 points held, while the gold only loses the price.
    EXPECT_EQ(vpoint.vPoint, 9);
    // Another reward id is refused before anything is spent.
    EXPECT_EQ(PlanStep(Owned(9, 3, 15, 40, 30), Player(3000), needs, 4110102, 2, nullptr).result,
              StepResult::NO_REWARD);
}

// Every exchange the built content offers, one character of each grade and reward at the cap with
// its stored need and just the price in gold: it takes the pieces and the price, pays the cap
// reward, and a gold exchange leaves more gold than it took.
TEST(CharacterStep, EveryExchangeOfTheContentPaysMoreThanItCosts) {
    const auto needs = BuiltRows<r_need_piece>("r_need_piece");
    std::set<std::tuple<int, int, int>> seen;
    for (const r_character_norm& c : BuiltRows<r_character_norm>("r_character_norm")) {
        // The first character of each grade, reward and amount stands for the others, since these
        // three values decide the outcome.
        if (!seen.insert({c._character_grade(), c._max_level_reward(), c._reward_amount()}).second) continue;
        SCOPED_TRACE(testing::Message()
                     << "character " << c._character_id() << " grade " << c._character_grade());
        const r_need_piece* held = nullptr;
        for (const r_need_piece& n : needs)
            if (n._character_grade() == c._character_grade() && n._character_level() == kMaxLevel) held = &n;
        ASSERT_NE(held, nullptr);
        const std::optional<int> price = StepPrice(needs, c._character_grade(), kMaxLevel);
        ASSERT_TRUE(price) << "the cap has a price";
        // Pieces and gold match the cost exactly, so both reach 0 once the exchange is charged,
        // and whatever gold remains in the plan is the reward itself.
        p_character_info owned = Owned(c._character_id(), c._character_grade(), kMaxLevel,
                                       held->_need_piece(), held->_need_piece());
        const StepPlan plan =
            PlanStep(owned, Player(*price, 0), needs, c._max_level_reward(), c._reward_amount(), nullptr);
        ASSERT_EQ(plan.result, StepResult::OK);
        EXPECT_TRUE(plan.exchange);
        EXPECT_EQ(plan.pieceCount, 0);
        EXPECT_EQ(plan.level, kMaxLevel);
        if (c._max_level_reward() == kRewardGold) {
            EXPECT_GT(plan.gold, *price) << "gold out above the gold in";
            EXPECT_EQ(plan.gold, c._reward_amount());
        } else {
            // Content naming a reward other than these two stops the test here.
            ASSERT_EQ(c._max_level_reward(), kRewardVPoint);
            EXPECT_EQ(plan.gold, 0);
            EXPECT_EQ(plan.vPoint, c._reward_amount());
        }
    }
    // A loop over an empty table would pass without checking anything, so the number of distinct
    // combinations is held to at least five.
    EXPECT_GE(seen.size(), 5u) << "a row for each grade";
}

r_character_skill Skill(int id, int kind, float perLevel) {
    r_character_skill skill;
    skill._skill_id(id);
    skill._skill_kind(kind);
    std::array<float, 16> values{};
    // The value grows evenly with the level, and entry 0 stays 0, so a character at level 0 adds
    // nothing.
    for (int i = 1; i < 16; ++i) values[static_cast<std::size_t>(i)] = perLevel * static_cast<float>(i);
    skill._skill_value(values);
    return skill;
}

TEST(CharacterOptions, MainEntriesThenSubsMergedByKind) {
    const std::vector<r_character_skill> skills = {Skill(1, 101, 1.0f), Skill(2, 209, 2.0f),
                                                   Skill(3, 101, 0.5f), Skill(4, 208, 10.0f)};
    // The main character contributes its character options and the subs contribute their sub
    // options. The second option of the main one is left unset and must not produce an entry.
    p_character_info main = Owned(1, 3, 4, 0, 1);
    main._character_option1(1);
    main._character_option3(2);
    p_character_info sub1 = Owned(2, 2, 3, 0, 1);
    sub1._sub_option1(3);
    sub1._sub_option2(4);
    p_character_info sub2 = Owned(3, 2, 0, 0, 1);
    sub2._sub_option1(3);
    // Kind 101 joins 1.0 * 4 from the main character with 0.5 * 3 from the first sub, which makes
    // 5.5. The other kinds stay single, 2.0 * 4 = 8 and 10.0 * 3 = 30, and the entries keep the
    // order in which their kinds first appear.
    const auto list = BuildOptionList(skills, &main, &sub1, &sub2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].option_type, 101);
    EXPECT_FLOAT_EQ(list[0].option_value, 4.0f + 1.5f);  // level 0 adds 0
    EXPECT_EQ(list[1].option_type, 209);
    EXPECT_FLOAT_EQ(list[1].option_value, 8.0f);
    EXPECT_EQ(list[2].option_type, 208);
    EXPECT_FLOAT_EQ(list[2].option_value, 30.0f);
    // Null stands for an empty slot, and with all three null the list is empty.
    EXPECT_EQ(BuildOptionList(skills, &main, nullptr, nullptr).size(), 2u);
    EXPECT_TRUE(BuildOptionList(skills, nullptr, nullptr, nullptr).empty());
}

}  // namespace
}  // namespace volix
