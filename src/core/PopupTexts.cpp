/*
 * Turns reward ids, amounts and option values into the strings and cell positions that popups
 * show. The functions share no state and can be called in any order. The label builders put a
 * colour tag in front and take their numbers from the two formatters: whole amounts get grouped
 * digits, rates get the shortest decimal form.
 */
#include "core/PopupTexts.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace volix {

RewardKind ClassifyReward(int32_t rewardId) {
    if (rewardId >= 4000000) return RewardKind::Currency;
    // Pieces begin at 1200000 (a character's id plus 100000); a lower id is a character.
    if (rewardId >= 1200000) return RewardKind::Piece;
    return RewardKind::Character;
}

std::string FormatThousands(int64_t value) {
    const bool negative = value < 0;
    // Negating after the cast to unsigned keeps the lowest int64_t from overflowing; its magnitude
    // does not fit the signed type.
    std::string digits =
        std::to_string(negative ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1500 gets it at i = 1.
        // The i > 0 test stops 100 from becoming ",100".
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string FormatShortest(float value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    // Catches negative zero too, which would otherwise print as "-0".
    if (value == 0) return "0";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(value);
    // to_chars writes no terminating null, so the string is built from the range.
    return std::string(buffer, end);
}

std::string RewardCostText(int32_t rewardId, const std::string& targetCurrencyName, int32_t amount,
                           const std::string& storeCount) {
    if (rewardId == kRewardShownByName) return "[ffea00]" + targetCurrencyName;
    return "[ffea00]" + targetCurrencyName + " " + FormatThousands(amount) + storeCount + "[-]";
}

std::string UnitNaming(int aCalculationType, int aOptionType, float aRate, const UnitTexts& units) {
    std::string text;
    if (aOptionType == 2) text = "[00FECC]";
    if (aOptionType == 1) text = "[FFEB00]";
    const std::string value = FormatShortest(aRate);
    // Type 2 with option 1 and rate 1.5 gives "[FFEB00] +1.5%"; an unlisted type leaves just the
    // tag, if there is one.
    switch (aCalculationType) {
        case 1:
            text += " +" + value + units.storeCount;
            break;
        case 2:
            text += " +" + value + "%";
            break;
        case 3:
            text += " " + value + units.hour;
            break;
        case 4:
            text += " +" + value + units.second;
            break;
        default:
            break;
    }
    return text;
}

std::vector<std::optional<engine::Vector3>> PackageCellPositions(int count) {
    std::vector<std::optional<engine::Vector3>> positions;
    // Also stops zero and negative counts before the cast and the fixed indexes below.
    if (count <= 3) return positions;
    positions.resize(static_cast<std::size_t>(count));
    positions[0] = engine::Vector3{-170, 90, 0};
    positions[1] = engine::Vector3{0, 90, 0};
    positions[2] = engine::Vector3{170, 90, 0};
    switch (count % 3) {
        case 1:
            positions[3] = engine::Vector3{0, -90, 0};
            break;
        // With count above 3, remainder 2 means at least five cells, so index 4 exists.
        case 2:
            positions[3] = engine::Vector3{-85, -90, 0};
            positions[4] = engine::Vector3{85, -90, 0};
            break;
        default:
            break;
    }
    return positions;
}

std::optional<std::string> PieceSpriteName(int aGrade) {
    if (aGrade < 1 || aGrade > 5) return std::nullopt;
    return "piece_" + std::to_string(aGrade);
}

}  // namespace volix
