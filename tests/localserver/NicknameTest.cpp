/*
 * Runs CheckNickname over a table of nicknames and compares each verdict with the one written
 * beside it. The parameterized test holds the single comparison, so a new case is one more row in
 * the instantiation below. The rows sit mostly at the edges: the weight limits, the order in which
 * the checks win, and byte sequences that are not well-formed UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "Nickname.h"

namespace volix::localserver {
namespace {

struct NicknameCase {
    const char* name;
    std::string nick;
    NicknameVerdict verdict;
    // gtest finds this by argument-dependent lookup and prints the case by its name; without it,
    // the raw bytes of the struct would be printed.
    friend void PrintTo(const NicknameCase& c, std::ostream* os) { *os << c.name; }
};

class NicknameRule : public testing::TestWithParam<NicknameCase> {};

TEST_P(NicknameRule, GivesTheTitleScenesVerdict) {
    EXPECT_EQ(CheckNickname(GetParam().nick), GetParam().verdict);
}

using V = NicknameVerdict;

// Letters and digits weigh 1 and a Hangul syllable 2: twelve letters and digits or six syllables
// reach 12 and pass, seven syllables make 14 and fail. The lambda turns each name into part of the
// test's name, so names must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NicknameRule,
    testing::Values(NicknameCase{"TwoLetters", "ab", V::Allowed},
                    NicknameCase{"OneLetter", "a", V::WeightOutOfBounds},
                    NicknameCase{"Empty", "", V::WeightOutOfBounds},
                    NicknameCase{"TwelveLettersAndDigits", "abcdef123456", V::Allowed},
                    NicknameCase{"SixSyllables", "가나다라마바", V::Allowed},
                    NicknameCase{"SevenSyllables", "가나다라마바사", V::WeightOutOfBounds},
                    NicknameCase{"LoneHangulLetterWeighsTwo", "\xE3\x84\xB1", V::Allowed},
                    NicknameCase{"LastHangulLetterAndSyllable", "\xE3\x86\x8E\xED\x9E\xA3", V::Allowed},
                    NicknameCase{"Underscore", "abc_", V::OtherCharacter},
                    NicknameCase{"Space", "ab cd", V::OtherCharacter},
                    NicknameCase{"AccentedLetter", "caf\xC3\xA9", V::OtherCharacter},
                    NicknameCase{"ThirteenOthersAreOutOfBoundsFirst", "_____________", V::WeightOutOfBounds},
                    NicknameCase{"OutsideTheBasicPlaneIsTwoOthers", "ab\xF0\x9F\x98\x80", V::OtherCharacter},
                    NicknameCase{"OneCharacterOutsideTheBasicPlane", "\xF0\x9F\x98\x80", V::OtherCharacter},
                    NicknameCase{"LoneContinuationByte", "ab\x80", V::NotUtf8},
                    NicknameCase{"CutSequence", "ab\xEA\xB0", V::NotUtf8},
                    NicknameCase{"OverlongSlash", "ab\xC0\xAF", V::NotUtf8},
                    NicknameCase{"EncodedSurrogate", "ab\xED\xA0\x80", V::NotUtf8},
                    NicknameCase{"BeyondTheLastCodePoint", "ab\xF4\x90\x80\x80", V::NotUtf8},
                    NicknameCase{"FiveMegabytes", std::string(5 * 1024 * 1024, 'a'), V::WeightOutOfBounds}),
    [](const testing::TestParamInfo<NicknameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace volix::localserver
