#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace volix {

// The nickname's character classes, counted on 16-bit code units (a character outside the basic
// plane counts as two "other" units), and its weight: Hangul 2, every other unit 1.
struct NicknameWeight {
    int indexKorean = 0;
    int indexEnglish = 0;
    int indexInteger = 0;
    int indexOther = 0;

    int Weight() const { return indexEnglish + 2 * indexKorean + indexInteger + indexOther; }
};

bool IsKorean(char16_t ch);
bool IsEnglish(char16_t ch);
bool IsInteger(char16_t ch);

// Counts the classes of a UTF-8 text; a byte that is not valid UTF-8 counts as one other unit.
NicknameWeight WeighNickname(std::string_view utf8);

enum class NicknameVerdict {
    Accepted,
    // Weight below 2 or above 12, tested first (an empty name weighs 0).
    OutOfBounds,
    // Within bounds, but a unit of the other class.
    SpecialCharacter,
};

inline constexpr int kNicknameMinWeight = 2;
inline constexpr int kNicknameMaxWeight = 12;

NicknameVerdict CheckNickname(const NicknameWeight& weight);

// The live cleaning of the field: every space removed, then white space trimmed at both ends.
std::string CleanNicknameInput(std::string_view utf8);
// Every space removed.
std::string RemoveSpaces(std::string_view utf8);

// The name a sample or developer account takes on a device: the server keeps its players between
// runs and a nickname is taken only once, so the base gets four digits of the device's identifier.
std::string DeviceNickname(std::string_view base, std::string_view deviceId);

}  // namespace volix
