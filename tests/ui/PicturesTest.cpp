/*
 * Draws sprites carrying an emoji picture into an offscreen renderer and judges the result by
 * reading pixels, log lines and the count of glyph renders. The fixture supplies a card look, a
 * black 400 by 300 list and a renderer of the same size; a test adds items, draws, then samples.
 * Picture state and log history are shared by the whole process, so the log is cleared before each
 * fixture test, and the test that changes the font path resets the pictures afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Log.h"
#include "ui/Fonts.h"
#include "ui/Pictures.h"
#include "ui/SdlRenderer.h"

namespace volix::ui {
namespace {

size_t LinesContaining(std::string_view text) {
    return size_t(
        std::count_if(engine::LogHistory().begin(), engine::LogHistory().end(),
                      [&](const engine::LogEntry& e) { return e.text.find(text) != std::string::npos; }));
}

// Measures the spread between the strongest and weakest channel. The card's fill (250, 250, 245)
// has a spread of 5 and its grey border 0, so neither counts, while saturated picture pixels do.
bool Colourful(uint32_t rgb) {
    int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

class PicturesTest : public testing::Test {
protected:
    // A failed assertion here skips the test body, so the tests can use the renderer without
    // checking it.
    void SetUp() override {
        engine::SetLogEcho(false);
        engine::ClearLogHistory();
        std::string error;
        renderer = SdlRenderer::Offscreen(400, 300, error);
        ASSERT_NE(renderer, nullptr) << error;
        card.name = "card";
        card.width = 86;
        card.height = 120;
        card.fill = Color::Bytes(250, 250, 245);
        card.border = Color::Bytes(40, 40, 40);
        card.borderWidth = 4;
        card.radius = 12;
        card.picture = "\xF0\x9F\x8D\x8E";  // red apple
        list.width = 400;
        list.height = 300;
        list.background = Color::Black();
    }
    void TearDown() override { engine::SetLogEcho(true); }
    // The item keeps a pointer to the look, so the look must outlive the draw and must not move in
    // memory.
    DrawItem At(const SpriteLook& look, float cx, float cy, float w, float h) {
        DrawItem item;
        item.kind = DrawItem::Kind::Sprite;
        item.at = {cx, cy, w, h, 0};
        item.sprite.look = &look;
        return item;
    }
    int ColourfulIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Colourful(renderer->PixelAt(x, y));
        return n;
    }

    std::unique_ptr<SdlRenderer> renderer;
    SpriteLook card;
    DrawList list;
};

// Zero stands for "not a picture". The whole text must be one emoji, optionally followed by a
// single colour selector; a second character, a truncated sequence or a plain letter gives zero.
TEST(PictureCodePointTest, AcceptsOneEmojiOnly) {
    struct Case {
        const char* text;
        char32_t expected;
    } cases[] = {
        {"\xF0\x9F\x8D\x8E", 0x1F34E},            // apple
        {"\xE2\x9D\x84\xEF\xB8\x8F", 0x2744},     // snowflake with the colour selector
        {"\xF0\x9F\x8D\x8E\xF0\x9F\x8D\x8A", 0},  // two pictures
        {"A", 0},                                 // a letter is a glyph
        {"", 0},
        {"\xF0\x9F\x8D", 0},                          // cut short
        {"\xE2\x9D\x84\xEF\xB8\x8F\xEF\xB8\x8F", 0},  // a selector too many
    };
    for (const Case& c : cases) EXPECT_EQ(PictureCodePoint(c.text), c.expected) << c.text;
}

TEST_F(PicturesTest, PictureSitsBetweenFillAndBorder) {
    if (!Pictures::Available()) GTEST_SKIP() << "no emoji font";
    list.items.push_back(At(card, 100, 150, 86, 120));
    renderer->Draw(list);
    // The middle of the card holds the picture's colours; the border and the card's corner keep theirs.
    EXPECT_GT(ColourfulIn(70, 120, 130, 180), 600);
    // The card spans y 90 to 210 with a border 4 wide, so row 92 lies inside the border (40 is
    // 0x28). Row 200 in the next check is fill, below the picture and above the lower border.
    EXPECT_EQ(renderer->PixelAt(100, 92), 0x282828u);
    EXPECT_EQ(renderer->PixelAt(100, 200), 0xFAFAF5u);
}

TEST_F(PicturesTest, PictureAndGlyphShareTheBox) {
    if (!Pictures::Available() || !Fonts::Available()) GTEST_SKIP() << "no fonts";
    SpriteLook letter = card;
    letter.glyph = "V";
    letter.glyphColor = Color::Bytes(20, 20, 200);
    letter.glyphSize = 30;
    list.items.push_back(At(letter, 100, 150, 86, 120));
    renderer->Draw(list);
    // The sampled rows end at 160 because the blue letter has a spread of 180 and would count as
    // colourful too.
    EXPECT_GT(ColourfulIn(70, 100, 130, 160), 400);  // the picture above
    int blue = 0;
    // Compares with the exact glyph colour (20, 20, 200), so blended edge pixels are left out and
    // solid strokes remain.
    for (int y = 170; y < 205; ++y)
        for (int x = 80; x < 120; ++x) blue += renderer->PixelAt(x, y) == 0x1414C8u;
    EXPECT_GT(blue, 20);  // the letter below
}

TEST_F(PicturesTest, MissingPictureFallsBackToGlyphWithOneLogLine) {
    if (!Pictures::Available() || !Fonts::Available()) GTEST_SKIP() << "no fonts";
    SpriteLook missing = card;
    missing.picture = "\xEE\x80\x80";  // U+E000, a private code the font leaves empty
    missing.glyph = "27";
    missing.glyphColor = Color::Black();
    missing.glyphSize = 44;
    list.items.push_back(At(missing, 100, 150, 86, 120));
    list.items.push_back(At(missing, 300, 150, 60, 84));  // another size asks again
    renderer->Draw(list);
    renderer->Draw(list);
    // Two sizes drawn twice make four requests for the picture, but one line.
    EXPECT_EQ(LinesContaining("no picture"), 1u);
    int dark = 0;
    // The area lies inside the light fill, and the border is 0x282828, so pure black can come from
    // the digits alone.
    for (int y = 130; y < 170; ++y)
        for (int x = 75; x < 125; ++x) dark += renderer->PixelAt(x, y) == 0;
    EXPECT_GT(dark, 40);  // the digits, drawn in the middle as before
    EXPECT_EQ(ColourfulIn(60, 90, 140, 210), 0);
}

TEST_F(PicturesTest, MissingFontLogsOnceAndDrawsTheBox) {
    ::setenv("VOLIX_EMOJI_FONT", "/nonexistent/emoji.ttf", 1);
    // Drops the loaded font and pictures, so the next draw opens the path just set instead of
    // using what earlier tests left behind.
    Pictures::Clear();
    list.items.push_back(At(card, 100, 150, 86, 120));
    SpriteLook other = card;
    other.picture = "\xF0\x9F\x9A\x8C";  // bus
    list.items.push_back(At(other, 300, 150, 86, 120));
    renderer->Draw(list);
    // Two different pictures ask for the font, so the failure is remembered for the font and not
    // for each picture.
    EXPECT_EQ(LinesContaining("cannot open the emoji font"), 1u);
    EXPECT_EQ(renderer->PixelAt(100, 150), 0xFAFAF5u);
    EXPECT_EQ(renderer->PixelAt(100, 92), 0x282828u);
    ::unsetenv("VOLIX_EMOJI_FONT");
    // The variable is already unset here, so later tests load the usual font again.
    Pictures::Clear();
}

TEST_F(PicturesTest, FullBoardDrawnAgainRendersNoGlyph) {
    if (!Pictures::Available()) GTEST_SKIP() << "no emoji font";
    const char* faces[] = {"\xF0\x9F\x8D\x8E", "\xF0\x9F\x9A\x8C", "\xF0\x9F\x90\xBC",
                           "\xF0\x9F\x8C\xB8", "\xF0\x9F\x8F\xAF", "\xF0\x9F\x8D\x9C"};
    // Filled completely before the board takes addresses of its elements; growing it afterwards
    // would leave the items pointing at freed memory.
    std::vector<SpriteLook> looks;
    for (const char* f : faces) {
        looks.push_back(card);
        looks.back().picture = f;
    }
    // Lays out 156 cells from six looks. Since 13 leaves a remainder of 1 when divided by 6, each
    // row starts one picture further than the row above.
    auto board = [&](float w, float h) {
        list.items.clear();
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 13; ++c)
                list.items.push_back(At(looks[(r * 13 + c) % looks.size()], 15 + c * w, 12 + r * h, w, h));
    };
    board(29, 24);
    renderer->Draw(list);
    // The counter runs on across tests, so later draws are compared with its value after the first
    // draw, not with a fixed number.
    size_t first = Pictures::GlyphRenders();
    renderer->Draw(list);
    EXPECT_EQ(Pictures::GlyphRenders(), first);
    // A new drawn size scales the kept pictures; the font is not asked again.
    board(28, 23);
    renderer->Draw(list);
    EXPECT_EQ(Pictures::GlyphRenders(), first);
    // Guards the comparisons above: the counter would also stand still if no picture were drawn at
    // all.
    EXPECT_GT(ColourfulIn(0, 0, 400, 300), 3000);
}

}  // namespace
}  // namespace volix::ui
