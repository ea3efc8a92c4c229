#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/RefCharacterRows.h"
#include "engine/Vector.h"

namespace volix {

// What a reward id stands for, as the reward popups draw it.
enum class RewardKind { Character, Piece, Currency };
// 4000000 and up: a currency or item; from 1200000 up to 4000000: a character piece; below: a
// character.
RewardKind ClassifyReward(int32_t rewardId);

// The reward whose cost label shows its name alone, without an amount.
constexpr int32_t kRewardShownByName = 4310301;

// A whole number with thousands separators, no decimals: 1500 as "1,500".
std::string FormatThousands(int64_t value);
// A real number in its shortest decimal form: 10 as "10", 1.5 as "1.5".
std::string FormatShortest(float value);

// The reward popup's cost label: "[ffea00]", the currency's name, a blank, the amount with
// separators, `STORE_COUNT` and "[-]"; the named reward shows the tag and the name only.
std::string RewardCostText(int32_t rewardId, const std::string& targetCurrencyName, int32_t amount,
                           const std::string& storeCount);

// An option value with its colour and unit (the colour tag is left open).
struct UnitTexts {
    std::string storeCount;  // after a count
    std::string hour;        // after hours
    std::string second;      // after seconds
};
std::string UnitNaming(int aCalculationType, int aOptionType, float aRate, const UnitTexts& units);

// Where the package popup places its cells by hand: empty for up to three cells (the grid lays
// them out); else one entry per cell, none for the cells past the fifth.
std::vector<std::optional<engine::Vector3>> PackageCellPositions(int count);

// The sprite of the piece mark for a grade, "piece_1" to "piece_5"; none for other grades.
std::optional<std::string> PieceSpriteName(int aGrade);

}  // namespace volix
