/*
 * Decides the character rules as free functions that work on rows passed in, without touching the
 * screen or running any SQL. For slots, PlaceInSlot or ClearSlot turns a tap into an action and
 * the new ids; SlotScript then writes those ids as SQL and ApplySlots makes the same change to the
 * rows in memory, so the two must stay in step. For a make, level-up or exchange, PlanStep returns
 * both the script and the resulting figures. Lookups return pointers into the caller's vector, or
 * null, so they last only as long as its elements stay in place.
 */
#include "characters/CharacterRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/Message.h"

namespace volix::CharacterRules {

// Seven significant digits hide float noise and general form drops trailing zeros: 0.1f gives
// "0.1" and 10 gives "10". Infinity and NaN give "0".
std::string ValueText(float value) {
    if (!std::isfinite(value)) return "0";
    char buffer[48];
    // General form by to_chars: no locale, so the point stays a point everywhere.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// The result starts with a space so it can follow a name directly: type 2 with 12.5 gives "
// +12.5%". Type 3 carries no plus sign, and an unknown type gives an empty text.
std::string UnitNaming(int aCalculationType, float aRate) {
    const Message& m = Message::Ins();
    const std::string value = ValueText(aRate);
    switch (aCalculationType) {
        case 1:
            return " +" + value + m.STORE_COUNT;
        case 2:
            return " +" + value + "%";
        case 3:
            return " " + value + m.MAIL_HOUR;
        case 4:
            return " +" + value + m.MAIL_SECOND;
        default:
            return "";
    }
}

const r_character_skill* FindSkill(const std::vector<r_character_skill>& skills, int skillId) {
    for (const r_character_skill& skill : skills)
        if (skill._skill_id() == skillId) return &skill;
    return nullptr;
}

// Several skills may share a kind; the one earliest in the table wins.
const r_character_skill* FirstSkillOfKind(const std::vector<r_character_skill>& skills, int kind) {
    for (const r_character_skill& skill : skills)
        if (skill._skill_kind() == kind) return &skill;
    return nullptr;
}

namespace {

// The level is the index itself, so level 3 reads values[3] and level 0 reads values[0]. A level
// outside the table counts as 0 instead of reading past its end.
float ValueAt(const r_character_skill& skill, int level) {
    const auto& values = skill._skill_value();
    if (level < 0 || level >= static_cast<int>(values.size())) return 0.0f;
    return values[static_cast<std::size_t>(level)];
}

}  // namespace

std::string SkillValueText(const std::vector<r_character_skill>& skills, int optionId, int level) {
    const r_character_skill* skill = FindSkill(skills, optionId);
    if (skill == nullptr) return "";
    // Level 0 or below is shown with the level 1 value, so a character not yet made previews what
    // it will have. BuildOptionList does not do this and uses the level as it is.
    return UnitNaming(skill->_calculation_type(), ValueAt(*skill, level <= 0 ? 1 : level));
}

// Two is a minimum width: 5 gives "05", but 120 gives "120". Sort keys therefore need values from
// 0 to 99 here.
std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// An owned row at level 0 only collects pieces and is not counted as made.
int MadeCount(const std::vector<p_character_info>& owned) {
    return static_cast<int>(std::count_if(
        owned.begin(), owned.end(), [](const p_character_info& r) { return r._character_level() > 0; }));
}

const p_character_info* FindOwned(const std::vector<p_character_info>& owned, int characterId) {
    for (const p_character_info& row : owned)
        if (row._character_id() == characterId) return &row;
    return nullptr;
}

// The mutable counterpart, for callers that change the row in place.
p_character_info* FindOwned(std::vector<p_character_info>& owned, int characterId) {
    for (p_character_info& row : owned)
        if (row._character_id() == characterId) return &row;
    return nullptr;
}

const r_need_piece* FindNeedPiece(const std::vector<r_need_piece>& rows, int grade, int level) {
    for (const r_need_piece& row : rows)
        if (row._character_grade() == grade && row._character_level() == level) return &row;
    return nullptr;
}

bool PiecesCover(int pieceCount, int needPiece) {
    // Whole division asks whether at least one full set is there: 25 of 10 gives 2 and passes, 9
    // of 10 gives 0 and fails. Testing the need first avoids dividing by zero.
    return needPiece > 0 && pieceCount / needPiece > 0;
}

namespace {

std::string Four(int value) {
    char buffer[16];
    // The clamp keeps the field exactly four characters wide, so counts above 9999 all sort as
    // 9999.
    std::snprintf(buffer, sizeof buffer, "%04d", std::clamp(value, 0, 9999));
    return buffer;
}

}  // namespace

// Builds a text that sorts correctly in plain ascending name order. The first digit groups the
// rows: 0 for made, 1 for owned at level 0, 2 for not owned. Later fields have fixed widths, and a
// value is subtracted from a constant where larger should come first. For LEVEL, level 3, grade 4
// and 20 pieces of 10 give "0", "92", "1", "0", "9979", that is "092109979"; level 2 has "93" and
// follows it. Grades must stay within 0 to 5 to fill one digit.
std::string SortKey(CharacterOrder order, const p_character_info* owned, const r_character_norm& ref) {
    const int refGrade = ref._character_grade();
    if (owned == nullptr) {
        switch (order) {
            case CharacterOrder::LEVEL:
                // Nine characters like the owned LEVEL key, with "99" in the level field; among
                // these rows the higher grade comes first.
                return "299" + std::to_string(5 - refGrade) + "09999";
            case CharacterOrder::LEVEL_ASCEND:
                return "299" + std::to_string(refGrade) + "9999";
            case CharacterOrder::GRADE:
                return "2" + std::to_string(5 - refGrade) + "069999";
            case CharacterOrder::GRADE_ASCEND:
                return "2" + std::to_string(refGrade) + "069999";
            case CharacterOrder::PIECE:
            case CharacterOrder::PIECE_ASCEND:
                // One key for all characters not owned, so the name gives no order among them.
                return "2999906";
        }
        return "2";
    }
    const int level = owned->_character_level();
    const int grade = owned->_character_grade();
    const int pieces = owned->_piece_count();
    const std::string made = level <= 0 ? "1" : "0";
    const int need = owned->_need_piece();
    // A need of 0 counts as not ready, which also avoids the division.
    const std::string ready = (need == 0 ? 0 : pieces / need) <= 0 ? "1" : "0";
    switch (order) {
        case CharacterOrder::LEVEL:
            return made + TwoDigits(95 - level) + std::to_string(5 - grade) + ready + Four(9999 - pieces);
        case CharacterOrder::LEVEL_ASCEND:
            // Adding 80 keeps the level at two digits up to level 19. Lower levels come first, but
            // within a level the higher grade still leads.
            return made + TwoDigits(level + 80) + std::to_string(5 - grade) + Four(9999 - pieces);
        case CharacterOrder::GRADE:
            return made + std::to_string(5 - grade) + TwoDigits(kMaxLevel - level) + Four(9999 - pieces);
        case CharacterOrder::GRADE_ASCEND:
            // Grade and level ascend here, while the subtracted piece count still puts the larger
            // stock first.
            return made + std::to_string(grade) + TwoDigits(level) + Four(9999 - pieces);
        case CharacterOrder::PIECE:
            return made + Four(9999 - pieces) + TwoDigits(kMaxLevel - level);
        case CharacterOrder::PIECE_ASCEND:
            return made + Four(pieces) + std::to_string(grade) + TwoDigits(level);
    }
    return made;
}

// A character may hold one slot at a time, so placing one that sits elsewhere swaps the two slots
// and asks for confirmation. With main 7, sub1 3 and sub2 5, putting 5 into SUB_1 yields main 7,
// sub1 5, sub2 3. A character in no slot simply replaces the occupant. Refusals carry no ids to
// save.
SlotDecision PlaceInSlot(SLOT_TYPE s, int x, const SlotIds& c) {
    // An id of 0 marks an empty sub slot and must not match a character.
    const bool inSub1 = c.sub1 != 0 && x == c.sub1;
    const bool inSub2 = c.sub2 != 0 && x == c.sub2;
    const bool isMain = x == c.main;
    switch (s) {
        case SLOT_TYPE::MAIN:
            if (isMain) return {SlotAction::REFUSE_ALREADY, {}};
            if (inSub1) return {SlotAction::CONFIRM, {x, c.main, c.sub2}};
            if (inSub2) return {SlotAction::CONFIRM, {x, c.sub1, c.main}};
            return {SlotAction::SAVE, {x, c.sub1, c.sub2}};
        case SLOT_TYPE::SUB_1:
            // Moving the main character into an empty sub slot would swap 0 into the main slot, so
            // this is tested before the swap below.
            if (c.sub1 == 0 && isMain) return {SlotAction::REFUSE_MAIN_EMPTY, {}};
            if (inSub1) return {SlotAction::REFUSE_ALREADY, {}};
            if (inSub2) return {SlotAction::CONFIRM, {c.main, x, c.sub1}};
            if (isMain) return {SlotAction::CONFIRM, {c.sub1, x, c.sub2}};
            return {SlotAction::SAVE, {c.main, x, c.sub2}};
        case SLOT_TYPE::SUB_2:
            if (c.sub2 == 0 && isMain) return {SlotAction::REFUSE_MAIN_EMPTY, {}};
            if (inSub1) return {SlotAction::CONFIRM, {c.main, c.sub2, x}};
            if (inSub2) return {SlotAction::REFUSE_ALREADY, {}};
            if (isMain) return {SlotAction::CONFIRM, {c.sub2, c.sub1, x}};
            return {SlotAction::SAVE, {c.main, c.sub1, x}};
        case SLOT_TYPE::NONE:
            break;
    }
    return {SlotAction::NOTHING, {}};
}

// Only sub slots can be emptied, as a main character is required. Clearing one that is already
// empty has nothing to save and just returns to the detail state.
SlotDecision ClearSlot(SLOT_TYPE s, const SlotIds& c) {
    switch (s) {
        case SLOT_TYPE::SUB_2:
            if (c.sub2 == 0) return {SlotAction::BACK_TO_DETAIL, {}};
            return {SlotAction::SAVE, {c.main, c.sub1, 0}};
        case SLOT_TYPE::SUB_1:
            if (c.sub1 == 0) return {SlotAction::BACK_TO_DETAIL, {}};
            return {SlotAction::SAVE, {c.main, 0, c.sub2}};
        case SLOT_TYPE::MAIN:
            return {SlotAction::REFUSE_MAIN_EMPTY, {}};
        case SLOT_TYPE::NONE:
            break;
    }
    return {SlotAction::NOTHING, {}};
}

// If several rows carry the same flag, the first in the list wins; a slot with no flagged row
// stays 0.
SlotIds CurrentSlots(const std::vector<p_character_info>& owned) {
    SlotIds ids;
    for (const p_character_info& row : owned) {
        if (row._is_select() == 1 && ids.main == 0) ids.main = row._character_id();
        if (row._is_select_sub1() == 1 && ids.sub1 == 0) ids.sub1 = row._character_id();
        if (row._is_select_sub2() == 1 && ids.sub2 == 0) ids.sub2 = row._character_id();
    }
    return ids;
}

// Each flag is cleared before it is set, since the reverse order would wipe the new choice as
// well. An empty sub slot has id 0, which is meant to match no row, so its flag ends up cleared
// everywhere.
std::string SlotScript(const SlotIds& ids) {
    std::string sql;
    sql += "UPDATE p_character_info SET is_select = 0 WHERE is_select = 1;\n";
    sql +=
        "UPDATE p_character_info SET is_select = 1 WHERE character_id = " + std::to_string(ids.main) + ";\n";
    sql += "UPDATE p_character_info SET is_select_sub1 = 0 WHERE is_select_sub1 = 1;\n";
    sql += "UPDATE p_character_info SET is_select_sub1 = 1 WHERE character_id = " + std::to_string(ids.sub1) +
           ";\n";
    sql += "UPDATE p_character_info SET is_select_sub2 = 0 WHERE is_select_sub2 = 1;\n";
    sql += "UPDATE p_character_info SET is_select_sub2 = 1 WHERE character_id = " + std::to_string(ids.sub2) +
           ";\n";
    return sql;
}

// Rewrites all three flags on every row, so characters that leave a slot are reset in the same
// pass.
void ApplySlots(std::vector<p_character_info>& owned, const SlotIds& ids) {
    for (p_character_info& row : owned) {
        const int id = row._character_id();
        row._is_select(id == ids.main ? 1 : 0);
        row._is_select_sub1(ids.sub1 != 0 && id == ids.sub1 ? 1 : 0);
        row._is_select_sub2(ids.sub2 != 0 && id == ids.sub2 ? 1 : 0);
    }
}

// The row for a level prices the step into it: from level 0 the price is in row 1, from level 4 in
// row 5.
std::optional<int> StepPrice(const std::vector<r_need_piece>& rows, int grade, int level) {
    // The exchange at the cap has a row of its own (level 16); without it there is no price, and
    // nothing is spent, rather than charging the last level-up's price for the cap reward.
    if (const r_need_piece* row = FindNeedPiece(rows, grade, level + 1)) return row->_currency_amount();
    return std::nullopt;
}

// Checks pieces, price, reward kind and gold in that order, so the first shortage is the one
// reported. A refused plan has an empty script and still shows the current figures. The script
// writes finished totals, not differences, so the rows passed in must be up to date when it runs.
StepPlan PlanStep(const p_character_info& row, const p_info& player, const std::vector<r_need_piece>& needs,
                  int maxLevelReward, int rewardAmount, const p_mission_progress* goldMission) {
    StepPlan plan;
    const int level = row._character_level();
    const int grade = row._character_grade();
    const int id = row._character_id();
    // At the cap the level and need stay as they are; pieces and gold are traded for a reward.
    plan.exchange = level >= kMaxLevel;
    plan.level = level;
    plan.needPiece = row._need_piece();
    plan.pieceCount = row._piece_count();
    plan.gold = player._gold();
    plan.vPoint = player._v_point();

    if (row._need_piece() > row._piece_count()) {
        plan.result = StepResult::SHORT_PIECES;
        return plan;
    }
    const std::optional<int> price = StepPrice(needs, grade, level);
    // The row reached by a level-up also supplies the new need, so it must exist before it is read
    // at the end.
    const r_need_piece* next = plan.exchange ? nullptr : FindNeedPiece(needs, grade, level + 1);
    if (!price || (!plan.exchange && next == nullptr)) {
        plan.result = StepResult::NO_PRICE;
        return plan;
    }
    if (plan.exchange && maxLevelReward != kRewardVPoint && maxLevelReward != kRewardGold) {
        plan.result = StepResult::NO_REWARD;
        return plan;
    }
    // Set before the gold check, so a SHORT_GOLD plan can still tell the price.
    plan.price = *price;
    if (player._gold() < plan.price) {
        plan.result = StepResult::SHORT_GOLD;
        return plan;
    }

    // Ends the statement, so it has to be the last piece appended to an update.
    const std::string where = " WHERE character_id = " + std::to_string(id) + ";\n";
    plan.pieceCount = row._piece_count() - row._need_piece();
    plan.script += "UPDATE p_character_info SET piece_count = " + std::to_string(plan.pieceCount) + where;
    plan.gold = player._gold() - plan.price;
    plan.script += "UPDATE p_info SET gold = " + std::to_string(plan.gold) + ";\n";
    if (plan.exchange) {
        if (maxLevelReward == kRewardVPoint) {
            plan.vPoint = player._v_point() + rewardAmount;
            plan.script += "UPDATE p_info SET v_point = " + std::to_string(plan.vPoint) + ";\n";
        } else {
            // The price has already been taken off and the reward is added on top: 1000 gold,
            // price 300 and reward 500 write 700, then 1200. The later update must run last.
            plan.gold += rewardAmount;
            plan.script += "UPDATE p_info SET gold = " + std::to_string(plan.gold) + ";\n";
            // The reward counts towards the gold mission unless that is absent or already
            // rewarded. Progress stops at the target: 900 plus 500 against 1000 is stored as 1000.
            if (goldMission != nullptr && goldMission->_isRewarded() == 0) {
                const int current =
                    std::min(goldMission->_current_amount() + rewardAmount, goldMission->_condition_amount());
                plan.missionCurrent = current;
                plan.script += "UPDATE p_mission_progress SET current_amount = " + std::to_string(current) +
                               " WHERE mission_id = " + std::to_string(kGoldMission) + ";\n";
            }
        }
        return plan;
    }
    plan.level = level + 1;
    plan.needPiece = next->_need_piece();
    plan.script += "UPDATE p_character_info SET need_piece = " + std::to_string(plan.needPiece) +
                   ", character_level = " + std::to_string(plan.level) + where;
    return plan;
}

// Lists the main character's options first, in slot order, then merges the sub characters' options
// by kind. Null characters, option ids of 0 and ids with no skill row are skipped.
std::vector<optionClass> BuildOptionList(const std::vector<r_character_skill>& skills,
                                         const p_character_info* main, const p_character_info* sub1,
                                         const p_character_info* sub2) {
    std::vector<optionClass> list;
    if (main != nullptr) {
        for (int id : {main->_character_option1(), main->_character_option2(), main->_character_option3(),
                       main->_character_option4(), main->_character_option5()}) {
            if (id == 0) continue;
            const r_character_skill* skill = FindSkill(skills, id);
            if (skill == nullptr) continue;
            // Appended without merging, so two main options of one kind remain separate entries.
            list.push_back({skill->_skill_kind(), ValueAt(*skill, main->_character_level())});
        }
    }
    for (const p_character_info* sub : {sub1, sub2}) {
        if (sub == nullptr) continue;
        for (int id : {sub->_sub_option1(), sub->_sub_option2(), sub->_sub_option3()}) {
            if (id == 0) continue;
            const r_character_skill* skill = FindSkill(skills, id);
            if (skill == nullptr) continue;
            const float value = ValueAt(*skill, sub->_character_level());
            // Adds to the first entry of the same kind, whether it came from the main or the other
            // sub character: 10 from the main and 5 from a sub become 15. A kind not listed yet
            // gets its own entry at the end.
            auto entry = std::find_if(list.begin(), list.end(), [&](const optionClass& o) {
                return o.option_type == skill->_skill_kind();
            });
            if (entry != list.end())
                entry->option_value += value;
            else
                list.push_back({skill->_skill_kind(), value});
        }
    }
    return list;
}

}  // namespace volix::CharacterRules
