#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ui/Fonts.h"
#include "ui/SdlRenderer.h"

namespace volix::ui {
namespace {

struct Script {
    const char* name;
    const char* text;
};

// Lines of the language list and mixed ones: every letter has a face, and the stretches cover the
// text in order.
class FontsFallbackTest : public testing::TestWithParam<Script> {};

TEST_P(FontsFallbackTest, EveryLetterFindsAFaceWhenMeasuredAndDrawn) {
    if (!Fonts::Available()) GTEST_SKIP() << "no font";
    const std::string text = GetParam().text;
    Fonts::ForgetUnprovided();

    std::string joined;
    for (const FaceRun& run : Fonts::Faces(text)) joined += run.text;
    EXPECT_EQ(joined, text);
    EXPECT_GT(Fonts::Measure(text, 40), 0);

    std::string error;
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::Offscreen(600, 120, error);
    ASSERT_NE(renderer, nullptr) << error;
    DrawList list;
    list.width = 600;
    list.height = 120;
    list.background = Color::Black();
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.at = {300, 60, 600, 120, 0};
    item.text.text = text;
    item.text.fontSize = 40;
    item.text.outline = true;
    item.text.outlineSize = 2;
    list.items.push_back(item);
    renderer->Draw(list);

    EXPECT_TRUE(Fonts::Unprovided().empty()) << "a letter of \"" << text << "\" found no face";
    // What is drawn is as wide as what layout measured (the outline adds its rim on both sides).
    int left = 600, right = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 600; ++x)
            if ((renderer->PixelAt(x, y) & 0xFF) > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR(float(right - left + 1), Fonts::Measure(text, 40), 8.0f);
}

INSTANTIATE_TEST_SUITE_P(Scripts, FontsFallbackTest,
                         testing::Values(Script{"Thai", "ภาษาไทย"}, Script{"Vietnamese", "Tiếng Việt"},
                                         Script{"ThaiMarks", "ที่นี่ ผู้ใหญ่"},
                                         Script{"Mixed", "한국어 · Tiếng Việt · ภาษาไทย"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontsTest, ALetterNoFaceHasIsReportedAndStaysWithTheMainFace) {
    if (!Fonts::Available()) GTEST_SKIP() << "no font";
    Fonts::ForgetUnprovided();
    const std::string yi = "\xEA\x80\x80";  // U+A000, a Yi syllable none of the faces draws
    const auto runs = Fonts::Faces("가" + yi + "나");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].face, 0);
    EXPECT_EQ(Fonts::Unprovided(), std::set<char32_t>{0xA000});
    Fonts::ForgetUnprovided();
}

TEST(FontsTest, BlanksAndMarksStayInTheFaceOfTheLetterBeforeThem) {
    if (!Fonts::Available()) GTEST_SKIP() << "no font";
    // "ที่ นี่": Thai letters with marks above, a blank between: one stretch in one face.
    const auto thai = Fonts::Faces("ที่ นี่");
    ASSERT_EQ(thai.size(), 1u);
    EXPECT_NE(thai[0].face, 0);
    // Hangul and Latin the main face has; the Vietnamese letter alone goes to another.
    const auto mixed = Fonts::Faces("Vi\xE1\xBB\x87t 가");
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(mixed[0].text, "Vi");
    EXPECT_EQ(mixed[1].text, "\xE1\xBB\x87");
    EXPECT_NE(mixed[1].face, 0);
    EXPECT_EQ(mixed[2].text, "t 가");
    EXPECT_EQ(mixed[2].face, 0);
}

}  // namespace
}  // namespace volix::ui
