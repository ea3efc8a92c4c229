#include "Nickname.h"

#include <cstdint>

namespace volix::localserver {

namespace {

constexpr int kLightest = 2;
constexpr int kHeaviest = 12;

// The next code point of text from pos (pos moves past it), or -1 for a byte sequence that is
// not UTF-8: cut, overlong, a surrogate or beyond U+10FFFF.
long NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int more = 0;
    long point = 0;
    long least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, point = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, point = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, point = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    for (; more > 0; --more) {
        if (pos >= text.size()) return -1;
        const auto next = static_cast<unsigned char>(text[pos++]);
        if ((next & 0xC0) != 0x80) return -1;
        point = (point << 6) | (next & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
    return point;
}

bool IsKorean(long unit) {
    return (unit >= 0xAC00 && unit <= 0xD7A3) || (unit >= 0x3131 && unit <= 0x318E);
}

bool IsEnglish(long unit) {
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z');
}

bool IsInteger(long unit) {
    return unit >= '0' && unit <= '9';
}

}  // namespace

NicknameVerdict CheckNickname(std::string_view utf8) {
    int weight = 0;
    bool other = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const long point = NextCodePoint(utf8, pos);
        if (point < 0) return NicknameVerdict::NotUtf8;
        if (point >= 0x10000) {
            // Two code units, each an other character.
            weight += 2;
            other = true;
        } else if (IsKorean(point)) {
            weight += 2;
        } else {
            weight += 1;
            other = other || !(IsEnglish(point) || IsInteger(point));
        }
        // Past the upper bound nothing can make it allowed: a long text is not read to its end.
        if (weight > kHeaviest) break;
    }
    if (weight < kLightest || weight > kHeaviest) return NicknameVerdict::WeightOutOfBounds;
    return other ? NicknameVerdict::OtherCharacter : NicknameVerdict::Allowed;
}

}  // namespace volix::localserver
