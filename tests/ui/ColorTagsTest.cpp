#include <gtest/gtest.h>

#include "ui/ColorTags.h"

namespace volix::ui {
namespace {

const Color kBase = Color::Bytes(10, 20, 30, 128);
const Color kRed = Color::Bytes(255, 0, 0, 128);
const Color kGreen = Color::Bytes(0, 255, 0, 128);

struct TagCase {
    const char* text;
    std::vector<TextRun> runs;
};

class ColorTagsTest : public testing::TestWithParam<TagCase> {};

TEST_P(ColorTagsTest, SplitsIntoRuns) {
    EXPECT_EQ(ParseColorTags(GetParam().text, kBase), GetParam().runs) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorTagsTest,
    testing::Values(TagCase{"plain", {{"plain", kBase, false}}}, TagCase{"", {}},
                    TagCase{"a[ff0000]b[-]c", {{"a", kBase, false}, {"b", kRed, true}, {"c", kBase, false}}},
                    // nested: the inner close returns to the outer color, not the label's
                    TagCase{"[ff0000]r[00ff00]g[-]r[-]x",
                            {{"r", kRed, true}, {"g", kGreen, true}, {"r", kRed, true}, {"x", kBase, false}}},
                    // unterminated: the color runs to the end
                    TagCase{"ok [FF0000]남은 시간", {{"ok ", kBase, false}, {"남은 시간", kRed, true}}},
                    // not six hex digits: shown as typed
                    TagCase{"[abc] [gg0000] [ff00001] [#ff000]",
                            {{"[abc] [gg0000] [ff00001] [#ff000]", kBase, false}}},
                    TagCase{"[b]bold[/b]", {{"[b]bold[/b]", kBase, false}}},
                    // an unclosed bracket and a stray close
                    TagCase{"x[ff0000", {{"x[ff0000", kBase, false}}},
                    TagCase{"a[-]b", {{"ab", kBase, false}}},
                    // eight digits: the tag's alpha scales the label's
                    TagCase{"a[ff0000ff]b[-][00ff00FF]/5",
                            {{"a", kBase, false}, {"b", kRed, true}, {"/5", kGreen, true}}},
                    // a tag right before the text of another tag
                    TagCase{"[ff0000][00ff00]g[-][-]", {{"g", kGreen, true}}}));

TEST(ColorTags, StripShowsTextWithoutTags) {
    EXPECT_EQ(StripColorTags("[ffd700]1,200[-] 골드 [x]"), "1,200 골드 [x]");
}

TEST(ColorTags, HexColorParsing) {
    EXPECT_EQ(ParseHexColor("#FF8000"), Color::Bytes(255, 128, 0));
    EXPECT_EQ(ParseHexColor("ff800040"), Color::Bytes(255, 128, 0, 64));
    EXPECT_FALSE(ParseHexColor("ff80"));
    EXPECT_FALSE(ParseHexColor("zz8000"));
}

}  // namespace
}  // namespace volix::ui
