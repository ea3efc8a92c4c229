/*
 * Pins down how a nickname is weighed, judged, cleaned and derived from a device id. WeighNickname
 * sorts the text into four classes and CheckNickname turns that result into a verdict; one
 * parameterised test drives both from a table. The device test sends a generated name through the
 * same two calls, so it has to meet the rule that typed names meet.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/NicknameRule.h"

namespace volix {
namespace {

// The weight is twice the Korean count plus the other three counts: three syllables weigh 3 * 2 =
// 6, and "abc_" weighs 3 + 1 = 4.
struct WeightCase {
    const char* name;
    std::string text;
    int weight;
    int korean, english, integer, other;
    NicknameVerdict verdict;
};

class NicknameWeightTest : public ::testing::TestWithParam<WeightCase> {};

TEST_P(NicknameWeightTest, CountsEachCodeUnitInItsClassAndJudgesTheWeight) {
    const WeightCase& c = GetParam();
    const NicknameWeight w = WeighNickname(c.text);
    EXPECT_EQ(w.Weight(), c.weight);
    EXPECT_EQ(w.indexKorean, c.korean);
    EXPECT_EQ(w.indexEnglish, c.english);
    EXPECT_EQ(w.indexInteger, c.integer);
    EXPECT_EQ(w.indexOther, c.other);
    EXPECT_EQ(CheckNickname(w), c.verdict);
}

using V = NicknameVerdict;
// Weights from 2 to 12 are in bounds. The bounds are judged before the characters: thirteen
// underscores give OutOfBounds, not SpecialCharacter. A character outside the basic plane counts
// as two others, one for each UTF-16 unit, and a broken UTF-8 byte counts as one.
INSTANTIATE_TEST_SUITE_P(
    Table, NicknameWeightTest,
    ::testing::Values(WeightCase{"Empty", "", 0, 0, 0, 0, 0, V::OutOfBounds},
                      WeightCase{"OneLetter", "a", 1, 0, 1, 0, 0, V::OutOfBounds},
                      WeightCase{"TwoLetters", "ab", 2, 0, 2, 0, 0, V::Accepted},
                      WeightCase{"Traveller", "여행자", 6, 3, 0, 0, 0, V::Accepted},
                      WeightCase{"SixSyllables", "가나다라마바", 12, 6, 0, 0, 0, V::Accepted},
                      WeightCase{"SevenSyllables", "가나다라마바사", 14, 7, 0, 0, 0, V::OutOfBounds},
                      WeightCase{"Underscore", "abc_", 4, 0, 3, 0, 1, V::SpecialCharacter},
                      WeightCase{"ThirteenOthers", "_____________", 13, 0, 0, 0, 13, V::OutOfBounds},
                      WeightCase{"LoneHangulLetter", "\u3131", 2, 1, 0, 0, 0, V::Accepted},
                      WeightCase{"Digits", "a1234567890", 11, 0, 1, 10, 0, V::Accepted},
                      WeightCase{"OutsideTheBasicPlane", "ab\U0001F600", 4, 0, 2, 0, 2, V::SpecialCharacter},
                      WeightCase{"BrokenUtf8", std::string("ab\xC3"), 3, 0, 2, 0, 1, V::SpecialCharacter}),
    [](const auto& info) { return info.param.name; });

// Sample accounts are made again on every new device against a server that keeps its players.
TEST(DeviceNicknameTest, ADevicesNameIsValidStableAndDiffersFromAnotherDevices) {
    const std::string first = DeviceNickname("개발자", "device-a");
    EXPECT_EQ(first, DeviceNickname("개발자", "device-a"));
    EXPECT_NE(first, DeviceNickname("개발자", "device-b"));
    EXPECT_EQ(first.rfind("개발자", 0), 0u);
    // The three-syllable prefix already weighs 6 of the permitted 12, so what the device id adds
    // may weigh at most 6.
    EXPECT_EQ(CheckNickname(WeighNickname(first)), NicknameVerdict::Accepted);
}

TEST(NicknameInputTest, SpacesGoAndWhiteSpaceIsTrimmed) {
    EXPECT_EQ(CleanNicknameInput("여 행 자"), "여행자");
    EXPECT_EQ(CleanNicknameInput("\tab\n"), "ab");
    EXPECT_EQ(CleanNicknameInput("\u3000가\u3000"), "가") << "an ideographic space is white space too";
    EXPECT_EQ(CleanNicknameInput("   "), "");
    EXPECT_EQ(RemoveSpaces(" a b "), "ab");
}

}  // namespace
}  // namespace volix
