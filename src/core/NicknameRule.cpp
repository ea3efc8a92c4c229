/*
 * Measures and cleans nicknames given as UTF-8 text. WeighNickname decodes the text and sorts its
 * units into classes, and CheckNickname turns those counts into a verdict without seeing the text.
 * CleanNicknameInput prepares the text beforehand, and DeviceNickname builds a name from a base
 * and a device identifier.
 */
#include "core/NicknameRule.h"

#include <functional>

#include "engine/Utf8.h"

namespace volix {

// The ranges are the precomposed Hangul syllables and the compatibility jamo, the single letters;
// conjoining jamo from 0x1100 fall outside and count as other.
bool IsKorean(char16_t ch) {
    return (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0x3131 && ch <= 0x318E);
}

bool IsEnglish(char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

bool IsInteger(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

namespace {

void Count(NicknameWeight& w, char16_t unit) {
    if (IsKorean(unit))
        ++w.indexKorean;
    else if (IsEnglish(unit))
        ++w.indexEnglish;
    else if (IsInteger(unit))
        ++w.indexInteger;
    else
        ++w.indexOther;
}

bool IsWhiteSpace(char32_t cp) {
    return cp == U' ' || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

NicknameWeight WeighNickname(std::string_view utf8) {
    NicknameWeight w;
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t cp = 0;
        if (!engine::NextCodePoint(utf8, at, cp)) {
            // There is no step forward here: the loop relies on NextCodePoint to move `at` past
            // the bad byte even when it fails.
            ++w.indexOther;
            continue;
        }
        if (cp >= 0x10000) {
            // A surrogate pair: both halves are other units.
            w.indexOther += 2;
        } else {
            Count(w, static_cast<char16_t>(cp));
        }
    }
    return w;
}

NicknameVerdict CheckNickname(const NicknameWeight& weight) {
    const int total = weight.Weight();
    // Six Hangul syllables weigh 12 and pass; a seventh makes 14 and is out of bounds.
    if (total < kNicknameMinWeight || total > kNicknameMaxWeight) return NicknameVerdict::OutOfBounds;
    if (weight.indexOther > 0) return NicknameVerdict::SpecialCharacter;
    return NicknameVerdict::Accepted;
}

std::string RemoveSpaces(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Comparing bytes is enough, as no byte of a multi-byte UTF-8 character equals a space.
    for (char c : utf8)
        if (c != ' ') out += c;
    return out;
}

std::string CleanNicknameInput(std::string_view utf8) {
    const std::string spaceless = RemoveSpaces(utf8);
    std::string_view text = spaceless;
    // Trim by code points, so a multi-byte white space goes whole.
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t at = begin;
        char32_t cp = 0;
        if (!engine::NextCodePoint(text, at, cp) || !IsWhiteSpace(cp)) break;
        begin = at;
    }
    std::size_t end = begin;
    std::size_t lastKept = begin;
    while (end < text.size()) {
        std::size_t at = end;
        char32_t cp = 0;
        const bool ok = engine::NextCodePoint(text, at, cp);
        // An undecodable byte counts as content, so trimming stops at it. White space inside the
        // name moves `end` but not `lastKept`, and survives if content follows.
        if (!ok || !IsWhiteSpace(cp)) lastKept = at;
        end = at;
    }
    return std::string(text.substr(begin, lastKept - begin));
}

std::string DeviceNickname(std::string_view base, std::string_view deviceId) {
    const std::size_t tag = std::hash<std::string_view>{}(deviceId) % 10000;
    std::string digits = std::to_string(tag);
    // Pads to four digits: a tag of 42 becomes 0042. The remainder above has at most four digits,
    // so the subtraction cannot wrap.
    digits.insert(0, 4 - digits.size(), '0');
    return std::string(base) + digits;
}

}  // namespace volix
