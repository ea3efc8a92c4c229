/*
 * Holds the small calculations of play that need no scene: prices, time texts, mission texts and
 * the pacing of the banner's time roll.
 */
#include "play/PlayRules.h"

#include <cmath>
#include <cstdio>

#include "core/Message.h"

namespace volix {

int PlayItemUnitPrice(int itemPrice) {
    const double price = double(itemPrice) + double(itemPrice) * 0.1;
    // In the default rounding mode 15 gives 16.5 and then 16, while 25 gives 27.5 and then 28.
    return int(std::nearbyint(price));
}

std::string MissionTimeText(int minutes, int seconds) {
    // The carry comes first so that the hours see it: 61 minutes 75 seconds becomes 62:15 and then
    // "01:02:15".
    minutes += seconds / 60;
    seconds %= 60;
    const int hours = minutes / 60;
    minutes %= 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
    return text;
}

std::string MissionTimeText(float seconds) {
    // Written as a negation so that NaN also gives "00:00:00".
    if (!(seconds > 0)) return MissionTimeText(0, 0);
    const int whole = int(seconds);
    return MissionTimeText(whole / 60, whole % 60);
}

std::string ConvertMissionText(int aMission_type) {
    switch (aMission_type) {
        case 1:
            return Message::Ins().MISSION_TEXT_1;
        case 2:
            return Message::Ins().MISSION_TEXT_2;
        case 3:
            return Message::Ins().MISSION_TEXT_3;
        default:
            return {};
    }
}

TimeRoll::TimeRoll(float bonusSeconds) {
    const int whole = bonusSeconds > 0 ? int(bonusSeconds) : 0;
    minutes_ = whole / 60;
    seconds_ = whole % 60;
    digits_ = seconds_ >= 10 ? 2 : 1;
}

int TimeRoll::Pow10(int n) {
    int v = 1;
    for (int i = 0; i < n; ++i) v *= 10;
    return v;
}

float TimeRoll::NextDigitTime() const {
    // With two digits, s_ = 2 gives 1.1, already past kEnd, so no third digit appears while the
    // roll runs.
    return kEnd * float(std::pow(double(s_) / double(digits_), 2.5)) + 0.1f;
}

}  // namespace volix
