#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/ServerRows.h"

// The rules of the result panels that need no engine: the score rolls, the reward cells, the
// rank count-down and the make-up of the stage ranking grid.

namespace volix {

// Decimal digits of a whole number; 1 for 0, the sign not counted.
int DigitCount(long long value);

// The clear panel's rolling score: each tick says how many digits the random number of that
// tick has. A phase of `endTime` seconds over a number of `maxDigit` digits.
class ScoreRoll {
public:
    ScoreRoll(float endTime, int maxDigit) : endTime_(endTime), maxDigit_(maxDigit < 1 ? 1 : maxDigit) {}

    bool Running() const { return showTime_ < endTime_; }
    // One tick of `step` seconds: the digit count of this tick's number.
    int Step(float step);
    // The range of this tick's random number, [low, high).
    static long long Low(int digits);
    static long long High(int digits);

    float ShowTime() const { return showTime_; }
    float DigitTime() const { return digitTime_; }
    int Digit() const { return digit_; }

private:
    float showTime_ = 0;
    float endTime_;
    int maxDigit_;
    int digit_ = 1;
    float digitTime_ = 0;
};

// The world-rank panel's digit roll: digit places settle from the ones upward over `endTime`.
class RankDigitRoll {
public:
    static constexpr int kPlaces = 6;
    RankDigitRoll(int score, float endTime = 1.8f);

    bool Running() const { return t_ < endTime_; }
    // One frame of `dt` seconds: settles the next place when due. Places at `Settled()` and
    // above then show random digits.
    void Step(float dt);
    // Places below this show their own digit.
    int Settled() const { return digit_ - 1; }
    // The score's digit at place k (10^k).
    int DigitAt(int k) const;
    // At the end: the places that show (the others are hidden).
    int ShownPlaces() const { return digits_; }

private:
    int score_;
    int digits_;
    float endTime_;
    float t_ = 0;
    int digit_ = 1;
    float digitTime_ = 0;
};

// The ten ranks the rank label steps through from `oldRank` down to a better `newRank`; the
// last is the new rank itself.
std::vector<int> RankCountdown(int oldRank, int newRank);

// What the clear board's reward cells and the reward pop-up show for a reward record.
struct RewardCells {
    bool gold = false, gem = false, piece = false;
    std::string goldText, gemText, pieceText;
    // Any cell at all: the reward area shows.
    bool Any() const { return gold || gem || piece; }
    // The pop-up: none, the gem reward, or the piece.
    enum class Popup { None, Gem, Piece } popup = Popup::None;
};
RewardCells RewardCellsOf(const p_stage_reward& reward);

// "12,345": the whole number with thousands separators.
std::string N0(long long value);
// The board's bonus rate as "{0:0.#}" followed by "%": 12.5 as "12.5%", 10 as "10%".
std::string BonusPercentText(float rate);
// The stamp of the result board: the stage's place in its city.
std::string StageNumberText(int stageId);
// "x", the amount in N0, a blank and " 획득!" (Message.COUNT and GACHA_GET).
std::string RewardCountText(const std::string& count, int amount, const std::string& gachaGet);

// One row of the stage ranking grid, in grid order.
struct RankingRowPlan {
    std::optional<int> listIndex;  // the reply row shown; none for a blank row
    int blankRank = 0;             // the rank a blank row shows
    bool isPlayer = false;         // the own-row template and layout
    bool isNull() const { return !listIndex.has_value(); }
};
// The grid for the reply rows and the player's uid: four rows, plus the own row at the end when
// the player is listed but not in the first four with a rank of 3 or less. A rank that is not a
// number counts as 0.
std::vector<RankingRowPlan> PlanRankingGrid(const std::vector<b_stage_ranking>& rows, int playerUid);

// A rank or score text of the server as a whole number; none when it is not one.
std::optional<long long> ParseRankNumber(const std::string& text);

}  // namespace volix
