#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/CollectionBuff.h"

namespace volix::Score {

struct StarResult {
    int stars = 0;
    float clearTime = 0.0f;
};

// Stars from the time left t (or the revival time left r) against the stage's thresholds.
StarResult Stars(float t, float r, bool isRevival, float stage_3To2_time, float stage_2To1_time);

// Raw clear score, computed in single precision: 5^(t / limit) * 100000 * 1.5^(maxCombo / N).
// A limit or a cell count of 0 or less counts as no share at all, so nothing is divided by zero.
int SetClearScore(float timeLeft, float stageClearTime, int maxComboInThisGame, int eraseEnableCount);

// One collection-buff row as the bonus reads it.
using BuffRow = volix::BuffRuleRow;

struct BonusInput {
    std::optional<float> scoreOptionPercent;  // character option of kind 101
    bool pointAddBooster = false;
    int madeCharacters = 0;  // owned characters with a level above 0
    const std::vector<BuffRow>* buffs = nullptr;
};

// Bonus score: aScore plus bonus_rate percent of it, the product in double precision rounded
// half to even before it is added. bonus_rate receives the total percentage.
int ApplyBonus(int aScore, const BonusInput& input, float& bonus_rate);

// Nearest 32-bit integer, halfway cases to the even neighbour, clamped to the int range.
int32_t RoundHalfEven(double value);

}  // namespace volix::Score
