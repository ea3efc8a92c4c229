#include "Nickname.h"

#include <cstdint>

#include "core/NicknameRule.h"

namespace volix::localserver {

namespace {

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

}  // namespace

NicknameVerdict CheckNickname(std::string_view utf8) {
    // Every code point weighs at least 1 and takes at most 4 bytes: a longer text is too heavy
    // whatever it holds, and is not read to its end.
    if (utf8.size() > 4 * static_cast<std::size_t>(kNicknameMaxWeight))
        return NicknameVerdict::WeightOutOfBounds;
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (NextCodePoint(utf8, pos) < 0) return NicknameVerdict::NotUtf8;
    }
    // The title's own rule, on text now known to be whole UTF-8.
    switch (::volix::CheckNickname(WeighNickname(utf8))) {
        case ::volix::NicknameVerdict::Accepted:
            return NicknameVerdict::Allowed;
        case ::volix::NicknameVerdict::OutOfBounds:
            return NicknameVerdict::WeightOutOfBounds;
        case ::volix::NicknameVerdict::SpecialCharacter:
            break;
    }
    return NicknameVerdict::OtherCharacter;
}

}  // namespace volix::localserver
