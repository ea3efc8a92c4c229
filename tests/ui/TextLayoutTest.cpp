#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Fonts.h"
#include "ui/TextLayout.h"

namespace volix::ui {
namespace {

std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& line : layout.lines) {
        std::string s;
        for (const TextRun& r : line.runs) s += r.text;
        out.push_back(s);
    }
    return out;
}

TEST(TextLayout, BackslashNBreaksTheLineLikeANewline) {
    struct Case {
        const char* text;
        size_t lines;
    };
    const Case cases[] = {
        {"어느 아침,\\n지도 한 장", 2}, {"a\nb", 2}, {"a\\nb\\nc", 3}, {"a\\", 1}, {"a\\b", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(TextLayout::Build(c.text, Color::White(), 30, 0).lines.size(), c.lines) << c.text;
}

// The box is as wide as `fitting` in the same font, so the cases hold for any font.
TEST(TextLayout, LinesBreakBetweenWordsAndCutOnlyAWordWiderThanTheBox) {
    struct Case {
        const char* text;
        const char* fitting;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"친구를 도와줘요.", "친구를 도와줘", {"친구를", "도와줘요."}},
        {"홍콩이구나! 멋진 도시야", "홍콩이구나! 멋", {"홍콩이구나!", "멋진 도시야"}},
        {"the quick brown fox", "the quick bro", {"the quick", "brown fox"}},
        {"지도 한 장 들고 떠나요", "지도 한 장 들고", {"지도 한 장 들고", "떠나요"}},
        // A word spans color runs.
        {"[ff0000]빨간[-]사과 먹자", "빨간사과 먹", {"빨간사과", "먹자"}},
        // One word wider than the box is cut between characters, and a closing mark takes the
        // character before it down.
        {"가나다라마바사", "가나다", {"가나다", "라마바", "사"}},
        {"가나다라!", "가나다라", {"가나다", "라!"}},
        {"abcdefgh", "abcd", {"abcd", "efgh"}},
        // A mark standing alone after a blank takes the word before it down.
        {"hello world !", "hello world", {"hello", "world !"}},
        // A short word after a long one starts the next line; no wrapped line starts blank.
        {"가나다라마 바", "가나다", {"가나다", "라마", "바"}},
        {"aa  bb", "aa b", {"aa", "bb"}},
        {"aa  bb", "aa  bb", {"aa  bb"}},
    };
    constexpr float kSize = 30;
    for (const Case& c : cases) {
        float width = Fonts::Measure(c.fitting, kSize) + 0.5f;
        EXPECT_EQ(Lines(TextLayout::Build(c.text, Color::White(), kSize, width)), c.lines) << c.text;
    }
}

TEST(TextLayout, WithoutAWidthOnlyLineBreaksWrap) {
    TextLayout l = TextLayout::Build("긴 문장 하나가 끝없이 이어집니다", Color::White(), 30, 0);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_FLOAT_EQ(l.width, Fonts::Measure("긴 문장 하나가 끝없이 이어집니다", 30));
}

}  // namespace
}  // namespace volix::ui
