#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/ValueClasses.h"

// The character screen's rules, free of the engine: value texts, list keys, slot moves, the
// make and level-up price and its save script, and the option list of the equipped characters.
namespace volix::CharacterRules {

constexpr int kMaxLevel = 15;
constexpr int kRewardVPoint = 4110129;
constexpr int kRewardGold = 4110103;
constexpr int kGoldMission = 6401012;
constexpr int kTutorialCharacter = 1113001;

// --- Value texts ---
// A float in general form, at most seven significant digits, no trailing zeros, "." always.
std::string ValueText(float value);
// The value with its unit by calculation type (1 count, 2 percent, 3 hours, 4 seconds), led by a
// space; empty for any other type.
std::string UnitNaming(int aCalculationType, float aRate);
const r_character_skill* FindSkill(const std::vector<r_character_skill>& skills, int skillId);
const r_character_skill* FirstSkillOfKind(const std::vector<r_character_skill>& skills, int kind);
// The skill's value text at a level (level 0 reads level 1); empty when the skill is missing.
std::string SkillValueText(const std::vector<r_character_skill>& skills, int optionId, int level);
// "D2": at least two digits.
std::string TwoDigits(int value);

// --- Counts ---
int MadeCount(const std::vector<p_character_info>& owned);
const p_character_info* FindOwned(const std::vector<p_character_info>& owned, int characterId);
p_character_info* FindOwned(std::vector<p_character_info>& owned, int characterId);
const r_need_piece* FindNeedPiece(const std::vector<r_need_piece>& rows, int grade, int level);
// Whether the pieces cover the next step: piece_count / need_piece above 0 (need 0 gives no).
bool PiecesCover(int pieceCount, int needPiece);

// --- List keys ---
enum class CharacterOrder : int {
    LEVEL = 0,
    LEVEL_ASCEND = 1,
    GRADE = 2,
    GRADE_ASCEND = 3,
    PIECE = 4,
    PIECE_ASCEND = 5
};
// A row's name for an order; made characters sort first, then owned ones, then the rest ("2").
// Pieces are written in four digits and levels in two, so that text order is number order.
std::string SortKey(CharacterOrder order, const p_character_info* owned, const r_character_norm& ref);

// --- Slots ---
enum class SLOT_TYPE : int { NONE = 0, MAIN = 1, SUB_1 = 2, SUB_2 = 3 };
enum class SlotAction { NOTHING, REFUSE_ALREADY, REFUSE_MAIN_EMPTY, CONFIRM, SAVE, BACK_TO_DETAIL };
struct SlotIds {
    int main = 0;
    int sub1 = 0;
    int sub2 = 0;
    bool operator==(const SlotIds&) const = default;
};
struct SlotDecision {
    SlotAction action = SlotAction::NOTHING;
    SlotIds ids;  // the assignment to save (all 0 unless CONFIRM or SAVE)
};
// Placing character x into slot s, given the current assignment (0 for an empty slot).
SlotDecision PlaceInSlot(SLOT_TYPE s, int x, const SlotIds& current);
// Taking the character out of slot s.
SlotDecision ClearSlot(SLOT_TYPE s, const SlotIds& current);
SlotIds CurrentSlots(const std::vector<p_character_info>& owned);
// The six statements of a slot save.
std::string SlotScript(const SlotIds& ids);
// The flags of the list after a slot save.
void ApplySlots(std::vector<p_character_info>& owned, const SlotIds& ids);

// --- Make, level-up and exchange ---
enum class StepResult { OK, SHORT_PIECES, SHORT_GOLD, NO_PRICE, NO_REWARD };
// The gold a step from level L costs: the row (G, L + 1); at the cap the row (G, 16), else
// (G, 15), since the content stops at 15. None without a row.
std::optional<int> StepPrice(const std::vector<r_need_piece>& rows, int grade, int level);
struct StepPlan {
    StepResult result = StepResult::OK;
    bool exchange = false;  // at the cap
    int price = 0;
    std::string script;
    // The values memory takes once the script is saved.
    int pieceCount = 0;
    int gold = 0;
    int vPoint = 0;
    std::optional<int> missionCurrent;  // the gold mission's new amount, when it is written
    int level = 0;
    int needPiece = 0;
};
StepPlan PlanStep(const p_character_info& row, const p_info& player, const std::vector<r_need_piece>& needs,
                  int maxLevelReward, int rewardAmount, const p_mission_progress* goldMission);

// --- Options of the equipped characters ---
// The main's options (never merged) and then each sub's sub options (merged by kind), each
// value read at its character's own level.
std::vector<optionClass> BuildOptionList(const std::vector<r_character_skill>& skills,
                                         const p_character_info* main, const p_character_info* sub1,
                                         const p_character_info* sub2);

}  // namespace volix::CharacterRules
