/*
 * Turns the end of a stage into stars, a raw score and a bonus score. The three calculations share
 * no state, so they can run in any order. Times and the raw score are worked in float, while the
 * bonus product uses double and a 64-bit sum. Results too large for an int are clamped rather than
 * wrapped.
 */
#include "board/Score.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace volix::Score {
namespace {

int32_t TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // As a float this bound is 2^31, so the test catches the values the cast could not hold.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

StarResult Stars(float t, float r, bool isRevival, float T3, float T2) {
    StarResult result;
    // Either time alone can earn the rank. With T3 = 60 and T2 = 30, t = 10 and r = 40 fail here
    // and give 2 stars through r.
    if (t >= T3 || r >= T3) {
        result.stars = 3;
    } else if (t < T3 && t >= T2) {
        result.stars = 2;
    } else if (r < T3 && r >= T2) {
        result.stars = 2;
    } else if (t < T2 && t > 0) {
        result.stars = 1;
    } else if (r < T2 && r > 0) {
        result.stars = 1;
    }
    result.clearTime = result.stars > 0 ? t : 0.0f;
    if (isRevival) result.clearTime = r;
    return result;
}

int SetClearScore(float timeLeft, float stageClearTime, int maxComboInThisGame, int eraseEnableCount) {
    const float q = stageClearTime > 0.0f ? timeLeft / stageClearTime : 0.0f;
    const float a = powf(5.0f, q);
    const float m = eraseEnableCount > 0
                        ? static_cast<float>(maxComboInThisGame) / static_cast<float>(eraseEnableCount)
                        : 0.0f;
    const float b = powf(1.5f, m);
    const float s = (a * 100000.0f) * b;
    return TruncateToInt(s);
}

int32_t RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    double whole = std::floor(value);
    const double rest = value - whole;
    // 2.5 floors to even 2 and stays; 3.5 floors to odd 3 and becomes 4; -2.5 floors to -3 and
    // becomes -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    if (whole >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (whole <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

int ApplyBonus(int aScore, const BonusInput& input, float& bonus_rate) {
    bonus_rate = 0.0f;
    if (input.scoreOptionPercent) bonus_rate += *input.scoreOptionPercent;
    if (input.pointAddBooster) bonus_rate += 5.0f;

    if (input.buffs != nullptr) bonus_rate += CheckCollectionBuff(*input.buffs, input.madeCharacters, 101);

    const double product = static_cast<double>(bonus_rate) * 0.01 * static_cast<double>(aScore);
    const int64_t total = static_cast<int64_t>(aScore) + RoundHalfEven(product);
    if (total > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (total < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(total);
}

}  // namespace volix::Score
