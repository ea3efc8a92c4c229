#include <gtest/gtest.h>

#include "ui/Fonts.h"
#include "ui/SdlRenderer.h"

namespace volix::ui {
namespace {

class SdlRendererTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = SdlRenderer::Offscreen(200, 100, error);
        ASSERT_NE(renderer, nullptr) << error;
        look.name = "box";
        look.width = look.height = 40;
        look.fill = Color::Bytes(255, 0, 0);
        list.width = 200;
        list.height = 100;
        list.background = Color::Black();
    }
    DrawItem Box(float cx, float cy) {
        DrawItem item;
        item.kind = DrawItem::Kind::Sprite;
        item.at = {cx, cy, 40, 40, 0};
        item.sprite.look = &look;
        return item;
    }
    int Red(int x, int y) const { return int(renderer->PixelAt(x, y) >> 16); }

    std::unique_ptr<SdlRenderer> renderer;
    SpriteLook look;
    DrawList list;
};

TEST_F(SdlRendererTest, SpritesTintFillClipAndFade) {
    list.items.push_back(Box(30, 50));
    DrawItem half = Box(90, 50);
    half.sprite.fillAmount = 0.5f;  // the left half only
    list.items.push_back(half);
    DrawItem clipped = Box(150, 50);
    clipped.clipped = true;
    clipped.clip = {130, 0, 20, 100};
    list.items.push_back(clipped);
    DrawItem faded = Box(30, 50);
    faded.at.cx = 185;
    faded.color.a = 0;
    list.items.push_back(faded);
    renderer->Draw(list);
    EXPECT_EQ(Red(30, 50), 255);
    EXPECT_EQ(Red(80, 50), 255);
    EXPECT_EQ(Red(100, 50), 0);
    EXPECT_EQ(Red(140, 50), 255);
    EXPECT_EQ(Red(160, 50), 0);
    EXPECT_EQ(Red(185, 50), 0);
}

TEST_F(SdlRendererTest, ZoomingTextKeepsFewFontsOpen) {
    if (!Fonts::Available()) GTEST_SKIP() << "no font";
    for (int size = 10; size < 90; ++size) {
        list.items.clear();
        DrawItem text;
        text.kind = DrawItem::Kind::Text;
        text.at = {100, 50, 200, 100, 0};
        text.text.text = "확대";
        text.text.fontSize = float(size);
        list.items.push_back(text);
        renderer->Draw(list);
    }
    renderer->Draw(list);
    EXPECT_LE(Fonts::OpenCount(), 33u);
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) lit += renderer->PixelAt(x, y) != 0;
    EXPECT_GT(lit, 200);  // the last, largest text is on screen
}

}  // namespace
}  // namespace volix::ui
