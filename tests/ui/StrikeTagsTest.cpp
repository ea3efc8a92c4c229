#include <gtest/gtest.h>

#include "ui/ColorTags.h"
#include "ui/TextLayout.h"

namespace volix::ui {
namespace {

const Color kBase = Color::White();
const Color kRed{1, 0, 0, 1};

// "[s]…[/s]" marks its text struck through, inside or around color tags, and is never shown.
TEST(StrikeTags, MarkTheirTextAndAreNotShown) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"[s]1,000[/s] ▶ 1,150개", {{"1,000", kBase, false, true}, {" ▶ 1,150개", kBase, false, false}}},
        {"[ff0000][s]r[/s]x[-]", {{"r", kRed, true, true}, {"x", kRed, true, false}}},
        {"[s]open", {{"open", kBase, false, true}}},
        {"a[/s]b", {{"ab", kBase, false, false}}},
        {"[S]x[/S]", {{"[S]x[/S]", kBase, false, false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColorTags(c.text, kBase), c.runs) << c.text;
    EXPECT_EQ(StripColorTags("[s]1,000[/s] ▶ 1,150개"), "1,000 ▶ 1,150개");
}

// Wrapping keeps the mark on each piece of a struck run.
TEST(StrikeTags, SurviveLineBreaks) {
    const TextLayout layout = TextLayout::Build("[s]one two[/s] three", kBase, 20, 0, 0, true);
    ASSERT_FALSE(layout.lines.empty());
    ASSERT_FALSE(layout.lines[0].runs.empty());
    EXPECT_TRUE(layout.lines[0].runs[0].struck);
    EXPECT_FALSE(layout.lines[0].runs.back().struck);
}

}  // namespace
}  // namespace volix::ui
