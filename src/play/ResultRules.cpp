/*
 * Computes what the result panels show, without touching a widget: how many digits a rolling score
 * has at a given moment, the steps of a rank count-down, the reward cells and their texts, and the
 * rows of the ranking grid. The two rolls keep their own clock and are driven by repeated Step
 * calls while Running holds; the rest are plain functions of their arguments.
 */
#include "play/ResultRules.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/PopupTexts.h"

namespace volix {

int DigitCount(long long value) {
    if (value < 0) value = -value;
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

namespace {

// Gives 1 for n of 0 or less; 10^18 is the largest power that fits.
long long Pow10(int n) {
    long long p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

// Time is tested before it is advanced, so the first tick has one digit and the second already
// two. The 2.5 power makes each further digit last longer: for 1.8 s and 5 digits, the third comes
// after about 0.28 s, the fourth after 0.60 s and the fifth after 1.13 s.
int ScoreRoll::Step(float step) {
    if (showTime_ > digitTime_) {
        ++digit_;
        digitTime_ =
            endTime_ * std::pow(static_cast<float>(digit_) / static_cast<float>(maxDigit_), 2.5f) + 0.1f;
    }
    showTime_ += step;
    return digit_;
}

// For 3 digits the bounds are 100 and 999; `digits` must be at least 1.
long long ScoreRoll::Low(int digits) {
    return Pow10(digits - 1);
}

long long ScoreRoll::High(int digits) {
    return Pow10(digits) - 1;
}

// `digits_` is counted from `score_`, which works because `score_` is declared first and so is set
// first. A negative score counts as 0.
RankDigitRoll::RankDigitRoll(int score, float endTime)
    : score_(score < 0 ? 0 : score), digits_(DigitCount(score_)), endTime_(endTime) {}

void RankDigitRoll::Step(float dt) {
    if (t_ > digitTime_) {
        ++digit_;
        digitTime_ =
            endTime_ * std::pow(static_cast<float>(digit_) / static_cast<float>(digits_), 2.5f) + 0.1f;
    }
    t_ += dt;
}

// Score 4071 at k = 2 gives 40 % 10 = 0; places past the number give 0 as well.
int RankDigitRoll::DigitAt(int k) const {
    return static_cast<int>((score_ / Pow10(k)) % 10);
}

// Whole-number division by 10 down to 1 makes the steps grow: from 50 to 20 the list is 47, 47,
// 47, 46, 45, 44, 43, 40, 35, 20.
std::vector<int> RankCountdown(int oldRank, int newRank) {
    std::vector<int> steps;
    const int up = oldRank - newRank;
    for (int i = 0; i < 10; ++i) steps.push_back(oldRank - up / (10 - i));
    steps.back() = newRank;
    return steps;
}

RewardCells RewardCellsOf(const p_stage_reward& r) {
    RewardCells cells;
    if (r._reward1_amount() != 0) {
        cells.gold = true;
        cells.goldText = N0(r._reward1_amount());
        if (r._gold_bonus() >= 1) cells.goldText += " (+" + N0(r._gold_bonus()) + ")";
    }
    if (r._reward3_id() != 0 && r._reward3_amount() != 0) {
        cells.gem = true;
        cells.gemText = std::to_string(r._reward3_amount());
    }
    if (r._reward2_id() != 0 && r._reward2_amount() != 0) {
        cells.piece = true;
        cells.pieceText = N0(r._reward2_amount());
        if (r._piece_bonus() >= 1) cells.pieceText += " (+" + N0(r._piece_bonus()) + ")";
    }
    // One pop-up at most: the gem goes before the piece.
    if (r._reward3_id() != 0)
        cells.popup = RewardCells::Popup::Gem;
    else if (r._reward2_id() != 0 && r._reward2_amount() != 0)
        cells.popup = RewardCells::Popup::Piece;
    return cells;
}

std::string N0(long long value) {
    return FormatThousands(value);
}

std::string BonusPercentText(float rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(rate));
    std::string s = text;
    // "10.0" becomes "10". A small negative such as -0.04 prints as "-0.0", is cut to "-0" and
    // then loses its sign.
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    return s + "%";
}

// Stage 21003 gives "3".
std::string StageNumberText(int stageId) {
    return std::to_string(stageId % 100);
}

std::string RewardCountText(const std::string& count, int amount, const std::string& gachaGet) {
    return count + N0(amount) + " " + gachaGet;
}

std::optional<long long> ParseRankNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be the number: "12a", a leading blank and a value too large for the
    // type give none.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::vector<RankingRowPlan> PlanRankingGrid(const std::vector<b_stage_ranking>& rows, int playerUid) {
    std::vector<RankingRowPlan> plan;
    auto rankOf = [&](int i) { return ParseRankNumber(rows[i]._user_rank()).value_or(0); };
    std::optional<int> own;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[i]._player_uid() == playerUid) {
            own = i;
            break;
        }
    }
    const int count = static_cast<int>(rows.size());
    if (own) {
        bool ownShown = false;
        for (int i = 0; i <= 3 && plan.size() < 4; ++i) {
            if (i < count && rows[i]._player_uid() == playerUid) {
                // An own row ranked below 3 is left out here and added at the end. With the player
                // fourth of four, the grid is rows 0, 1, 2 and then 3; listed eighth, the player
                // follows four others as a fifth row.
                if (rankOf(i) > 3) continue;
                plan.push_back({i, 0, true});
                ownShown = true;
            } else if (i < count) {
                plan.push_back({i, 0, false});
            } else {
                plan.push_back({std::nullopt, i + 1, false});
            }
        }
        // A tie can list the player past the first four with a rank of 3 or less: the own row
        // still goes at the end.
        if (!ownShown) plan.push_back({*own, 0, true});
        return plan;
    }
    // The player is not listed: two reply rows are followed by blanks for ranks 3 and 4.
    for (int i = 0; i < 4; ++i) {
        if (i < count)
            plan.push_back({i, 0, false});
        else
            plan.push_back({std::nullopt, i + 1, false});
    }
    return plan;
}

}  // namespace volix
