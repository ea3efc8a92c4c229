#pragma once

#include <string>

namespace volix {

// The in-play price of a play item: the reference price plus 10 %, rounded to the nearest whole
// number with halves going to the even neighbour.
int PlayItemUnitPrice(int itemPrice);

// "HH:MM:SS" of a time limit in seconds; fractions are cut off.
std::string MissionTimeText(float seconds);
// The same from whole minutes and seconds; seconds of 60 or more carry into the minutes.
std::string MissionTimeText(int minutes, int seconds);

// The mission text of a stage's mission type; empty for an unknown type.
std::string ConvertMissionText(int aMission_type);

// The time roll of the start banner: digits flicker for about a second of fixed steps and then
// stop on the raised limit. Step() advances one fixed step and gives the minutes and seconds to
// show, drawn from `draw(lo, hi)` (lo included, hi excluded).
class TimeRoll {
public:
    explicit TimeRoll(float bonusSeconds);
    bool Running() const { return t_ < kEnd; }
    template <class Draw>
    std::pair<int, int> Step(float fixedStep, Draw&& draw) {
        if (t_ > T_) {
            ++s_;
            T_ = NextDigitTime();
        }
        const int minutes = draw(Pow10(m_ - 1), Pow10(m_) - 1);
        const int seconds = draw(Pow10(s_ - 1), Pow10(s_) - 1);
        t_ += fixedStep;
        return {minutes, seconds};
    }
    int TargetMinutes() const { return minutes_; }
    int TargetSeconds() const { return seconds_; }

private:
    static constexpr float kEnd = 1.0f;
    static int Pow10(int n);
    float NextDigitTime() const;
    int minutes_ = 0, seconds_ = 0, digits_ = 1;
    float t_ = 0, T_ = 0;
    int s_ = 1, m_ = 1;
};

}  // namespace volix
