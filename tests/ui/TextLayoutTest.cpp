#include <gtest/gtest.h>

#include "ui/TextLayout.h"

namespace volix::ui {
namespace {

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

}  // namespace
}  // namespace volix::ui
