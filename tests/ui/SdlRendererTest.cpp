#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "ui/Display.h"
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
    static DrawItem Sprite(const SpriteLook& look, Placement at, Color tint = Color::White()) {
        DrawItem i;
        i.kind = DrawItem::Kind::Sprite;
        i.at = at;
        i.sprite.look = &look;
        i.color = tint;
        return i;
    }
    // Gold and white words with an outline.
    static DrawItem OutlinedText(Placement at, float size, float outline) {
        DrawItem text;
        text.kind = DrawItem::Kind::Text;
        text.at = at;
        text.text.text = "[ffd700]34[-] 골드";
        text.text.fontSize = size;
        text.text.outline = true;
        text.text.outlineSize = outline;
        return text;
    }
    // The list drawn, every pixel of the target read.
    std::vector<uint32_t> Picture() {
        renderer->Draw(list);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) pixels.push_back(renderer->PixelAt(x, y));
        return pixels;
    }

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

// Rounded panels copy their solid middle and blend only their corners: the picture is the one the
// whole-texture blend gives, pixel for pixel, over a backdrop that shows any wrong corner.
TEST_F(SdlRendererTest, RoundedPanelsCopiedInPartsDrawTheSamePicture) {
    SpriteLook stripes, rounded, ringed, clear;
    stripes.width = 200, stripes.height = 100, stripes.fill = Color::Bytes(30, 200, 90);
    rounded.width = 90, rounded.height = 70, rounded.fill = Color::Bytes(250, 240, 20), rounded.radius = 20;
    ringed = rounded;
    ringed.border = Color::Bytes(200, 20, 200), ringed.borderWidth = 5, ringed.radius = 30;
    clear = rounded;
    clear.fill = Color::Bytes(0, 0, 0, 102);  // see-through everywhere: one blended copy
    list.items = {
        Sprite(stripes, {100, 50, 200, 100, 0}),
        Sprite(rounded, {50, 40, 90, 70, 0}),
        Sprite(ringed, {140, 55, 91, 69, 0}),                                     // odd sizes
        Sprite(ringed, {105.5f, 70.5f, 90, 70, 0}, Color::Bytes(120, 200, 255)),  // tinted, half-pixel centre
        Sprite(rounded, {30, 80, 90, 70, 0}, Color{1, 1, 1, 0.5f}),               // faded: blended whole
        Sprite(clear, {160, 20, 90, 70, 0}),
    };
    auto picture = [&](bool whole) {
        renderer->SetWholeTextureCopies(whole);
        return Picture();
    };
    const std::vector<uint32_t> whole = picture(true);
    const SdlRenderer::PixelCounts wholeCounts = renderer->LastFramePixels();
    const std::vector<uint32_t> parts = picture(false);
    EXPECT_EQ(parts, whole);
    // The faded and the see-through panel are still blended whole; the corners of the rest are all.
    EXPECT_LT(renderer->LastFramePixels().blended, wholeCounts.blended * 9 / 10);
    EXPECT_GT(renderer->LastFramePixels().copied, wholeCounts.copied);
}

// A solid backdrop over the whole screen (the loading overlay) hides what was drawn before it: that
// is not drawn, but its textures are made over the next frames, so the frame the cover goes makes
// none and shows the very picture a renderer that never saw the cover draws.
TEST_F(SdlRendererTest, WhatACoverHidesIsNotDrawnButIsReadyWhenTheCoverGoes) {
    SpriteLook rounded, backdrop, seeThrough;
    rounded.width = 90, rounded.height = 70, rounded.fill = Color::Bytes(250, 240, 20), rounded.radius = 20;
    backdrop.width = 200, backdrop.height = 100, backdrop.fill = Color::Bytes(20, 26, 43);
    seeThrough = backdrop;
    seeThrough.fill.a = 0.96f;
    look.radius = 6;
    const std::vector<DrawItem> scene = {Sprite(rounded, {60, 50, 90, 70, 0}), OutlinedText({130, 30, 120, 30, 0}, 18, 1),
                                         Box(150, 70)};
    const DrawItem tip = Box(100, 50);
    auto covered = [&](const SpriteLook& cover) {
        list.items = scene;
        list.items.push_back(Sprite(cover, {100, 50, 200, 100, 0}));
        list.items.push_back(tip);
    };

    list.items = {Sprite(backdrop, {100, 50, 200, 100, 0}), tip};
    const std::vector<uint32_t> coverOnly = Picture();
    const SdlRenderer::PixelCounts coverOnlyCounts = renderer->LastFramePixels();
    list.items = scene;
    std::string error;
    auto fresh = SdlRenderer::Offscreen(200, 100, error);
    ASSERT_NE(fresh, nullptr) << error;
    fresh->Draw(list);
    std::vector<uint32_t> uncovered;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) uncovered.push_back(fresh->PixelAt(x, y));

    // Not quite solid: what is under it shows, so it is drawn.
    covered(seeThrough);
    EXPECT_NE(Picture(), coverOnly);

    std::string error2;
    renderer = SdlRenderer::Offscreen(200, 100, error2);
    ASSERT_NE(renderer, nullptr) << error2;
    covered(backdrop);
    EXPECT_EQ(Picture(), coverOnly);
    EXPECT_EQ(renderer->LastFramePixels().blended, coverOnlyCounts.blended);
    EXPECT_EQ(renderer->LastFramePixels().copied, coverOnlyCounts.copied);
    // The tip is the scene's third box again: one texture serves both.
    for (int frame = 0; frame < 100 && renderer->TexturesMade() < fresh->TexturesMade(); ++frame) Picture();
    const long long made = renderer->TexturesMade();
    EXPECT_EQ(made, fresh->TexturesMade());

    list.items = scene;
    EXPECT_EQ(Picture(), uncovered);
    EXPECT_EQ(renderer->TexturesMade(), made);
}

// An offscreen target lays translucent fills and untinted textures over its pixels in loops of its
// own: the picture is SDL's, pixel for pixel, also clipped, half off the screen, tinted or faded
// (those still through SDL) and inside the bars of a kept aspect.
TEST_F(SdlRendererTest, OwnBlendsDrawSdlsPicture) {
    SpriteLook stripes, dim, rounded, clear;
    stripes.width = 200, stripes.height = 100, stripes.fill = Color::Bytes(255, 200, 0);
    stripes.border = Color::Bytes(40, 120, 255), stripes.borderWidth = 30;  // a frame: colours under all
    dim.width = dim.height = 10, dim.fill = Color::Bytes(0, 0, 0, 176);
    rounded.width = 90, rounded.height = 70, rounded.fill = Color::Bytes(250, 240, 20), rounded.radius = 30;
    rounded.border = Color::Bytes(200, 20, 200), rounded.borderWidth = 5;
    clear = rounded;
    clear.fill = Color::Bytes(20, 90, 250, 102);
    DrawItem clipped = Sprite(dim, {100, 50, 120, 80, 0});
    clipped.clipped = true;
    clipped.clip = {70, 10, 50, 60};
    list.items = {
        Sprite(stripes, {100, 50, 200, 100, 0}),
        Sprite(dim, {100, 50, 200, 100, 0}),  // a full-screen dim
        Sprite(rounded, {50, 40, 90, 70, 0}),
        Sprite(clear, {150, 60, 91, 69, 0}),
        Sprite(clear, {190, 90, 90, 70, 0}),  // half off the screen
        Sprite(rounded, {120, 30, 90, 70, 0}, Color::Bytes(120, 200, 255)),
        Sprite(clear, {60, 70, 90, 70, 0}, Color{1, 1, 1, 0.5f}),
        clipped,
        OutlinedText({100, 50, 200, 40, 0}, 22, 2),
    };
    auto picture = [&](bool sdl) {
        renderer->SetSdlBlends(sdl);
        return Picture();
    };
    const std::vector<uint32_t> sdl = picture(true);
    EXPECT_EQ(picture(false), sdl);
    // Boxed: the screen is 100 by 100 in the middle of the target.
    renderer->KeepAspect(1, 1);
    list.width = list.height = 100;
    for (DrawItem& i : list.items) i.at.cx -= 50;
    list.items[7].clip.x -= 50;
    const std::vector<uint32_t> boxed = picture(true);
    EXPECT_NE(boxed, sdl);
    EXPECT_EQ(picture(false), boxed);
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

namespace volix::ui {
namespace {

TEST_F(SdlRendererTest, StillFrameMakesNoTextureAndRendersNoText) {
    look.glyph = "7";
    list.items.push_back(Box(30, 50));
    DrawItem turned = Box(90, 50);
    turned.at.angle = 30;
    turned.sprite.flipX = true;
    list.items.push_back(turned);
    DrawItem half = Box(150, 50);
    half.sprite.fill = FillDirection::Radial;
    half.sprite.fillAmount = 0.4f;
    list.items.push_back(half);
    list.items.push_back(OutlinedText({100, 20, 200, 30, 0}, 18, 1));
    DrawItem caption;
    caption.at = {170, 80, 50, 30, 0};
    caption.caption = "box";
    list.items.push_back(caption);
    renderer->Draw(list);
    const long long made = renderer->TexturesMade(), rendered = renderer->TextRendered();
    EXPECT_GT(made, 0);
    EXPECT_GT(rendered, 0);
    for (int i = 0; i < 3; ++i) renderer->Draw(list);
    EXPECT_EQ(renderer->TexturesMade(), made);
    EXPECT_EQ(renderer->TextRendered(), rendered);
}

// A label on a screen drawn at a fraction of the layout's size keeps every stroke: its pixels match
// the same text rendered straight at the shown size, wherever the label sits.
class SharpTextTest : public UiTest, public testing::WithParamInterface<float> {};

TEST_P(SharpTextTest, GlyphsKeepTheirStrokesAtTheShownSize) {
    if (!Fonts::Available()) GTEST_SKIP() << "no font";
    const int w = int(std::lround(1080 * GetParam())), h = int(std::lround(1920 * GetParam()));
    const std::string text = "클릭 34번 900 골드";
    UISystem& ui = UISystem::Ins();
    ui.SetScreenSize(w, h);
    engine::GameObject& go = Child(*root, "Label", {13.3f, 407.7f, 0});
    Label& label = go.Add<Label>();
    label.SetFontSize(48);
    label.SetText(text);
    std::string error;
    std::unique_ptr<SdlRenderer> r = SdlRenderer::Offscreen(w, h, error);
    ASSERT_NE(r, nullptr) << error;
    DrawList frame = ui.BuildDrawList();
    frame.background = Color::Black();
    r->Draw(frame);

    const int px = std::clamp(int(std::lround(48.0 * w / 1080)), 4, 512);
    SDL_Surface* ref = TTF_RenderUTF8_Blended(Fonts::Get(px), text.c_str(), SDL_Color{255, 255, 255, 255});
    ASSERT_NE(ref, nullptr);
    SDL_Surface* refArgb = SDL_ConvertSurfaceFormat(ref, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(ref);
    ASSERT_NE(refArgb, nullptr);
    auto refInk = [&](int x, int y) {
        return int(static_cast<const uint32_t*>(refArgb->pixels)[y * refArgb->pitch / 4 + x] >> 24);
    };
    auto drawnInk = [&](int x, int y) { return int(r->PixelAt(x, y) & 0xFF); };
    // The top-left corner of the ink in each picture lines the two up.
    auto corner = [](int width, int height, auto ink) {
        int left = width, top = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (ink(x, y) > 96) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        return std::pair{left, top};
    };
    auto [rx, ry] = corner(refArgb->w, refArgb->h, refInk);
    auto [dx, dy] = corner(w, h, drawnInk);
    ASSERT_LT(rx, refArgb->w) << "nothing in the reference";
    ASSERT_LT(dx, w) << "nothing drawn";
    int strokes = 0, lost = 0;
    for (int y = 0; y < refArgb->h; ++y) {
        for (int x = 0; x < refArgb->w; ++x) {
            const int want = refInk(x, y);
            if (want < 160) continue;
            ++strokes;
            const int gx = x - rx + dx, gy = y - ry + dy;
            if (gx < 0 || gy < 0 || gx >= w || gy >= h || drawnInk(gx, gy) < want - 48) ++lost;
        }
    }
    SDL_FreeSurface(refArgb);
    EXPECT_GT(strokes, 20);
    EXPECT_EQ(lost, 0) << "of " << strokes << " stroke pixels at scale " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Scales, SharpTextTest, testing::Values(0.5f, 0.33f, 1.0f));

// A window of any shape shows the whole portrait screen with bars, and taps on its corners land on
// the widgets there.
struct WindowShape {
    int width, height;
};
class LetterboxTest : public UiTest, public testing::WithParamInterface<WindowShape> {};

TEST_P(LetterboxTest, WholeScreenShowsAndTapsLand) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string error;
    std::unique_ptr<Display> display = Display::OpenWindow(GetParam().width, GetParam().height, error);
    if (!display) GTEST_SKIP() << error;
    display->Attach();
    SdlRenderer& r = display->GetRenderer();
    // 9 by 16, as large as fits.
    EXPECT_NEAR(float(r.Width()) / r.Height(), 9.0f / 16, 0.01f);
    EXPECT_TRUE(r.Width() == GetParam().width || r.Height() == GetParam().height);
    MakeButton(*root, "TopLeft", 1, {-440, 860, 0});
    MakeButton(*root, "BottomRight", 1, {440, -860, 0});
    auto tap = [&](float x, float y) {
        // Local point to window point: the screen's scale and where the bars leave it.
        const float scale = r.Width() / 1080.0f;
        const float ox = (GetParam().width - r.Width()) / 2.0f, oy = (GetParam().height - r.Height()) / 2.0f;
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(std::lround(ox + r.Width() / 2.0f + x * scale));
            e.button.y = int(std::lround(oy + r.Height() / 2.0f - y * scale));
            SDL_PushEvent(&e);
        }
        display->PumpEvents(GetEngine());
    };
    tap(-440, 860);
    tap(440, -860);
    tap(0, 0);  // between them, on nothing
    EXPECT_EQ(clicks, (std::vector<std::string>{"TopLeft", "BottomRight"}));
    display->Detach();
}

INSTANTIATE_TEST_SUITE_P(Shapes, LetterboxTest,
                         testing::Values(WindowShape{800, 700}, WindowShape{360, 900}, WindowShape{540, 960},
                                         WindowShape{540, 600}));

// Environment variables set for one case and put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// With no display answering, SDL would start its offscreen driver and the game would run in a
// window no one sees: the window start refuses it with a reason, unless that driver is asked for.
TEST(SdlWindow, ADisplayThatDoesNotAnswerIsRefusedNotDrawnOffscreen) {
    {
        ScopedEnv driver("SDL_VIDEODRIVER", nullptr), display("DISPLAY", ":59999"),
            wayland("WAYLAND_DISPLAY", nullptr);
        std::string error;
        if (SdlRenderer::InitShownVideo(error)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            GTEST_SKIP() << "this machine has a display SDL reaches without X ("
                         << SDL_GetCurrentVideoDriver() << ")";
        }
        EXPECT_NE(error.find("video"), std::string::npos) << error;
        std::string windowError;
        EXPECT_EQ(SdlRenderer::Window("t", 54, 96, windowError), nullptr);
        EXPECT_FALSE(windowError.empty());
    }
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    std::string error;
    ASSERT_TRUE(SdlRenderer::InitShownVideo(error)) << error;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The program's window: the video start its display check made serves the window and ends with
// it, and what is left of a frame goes to the spare-time hook with the next frame's start.
class WindowDriverTest : public UiTest {};

TEST_F(WindowDriverTest, OneVideoStartServesTheWindowAndEndsWithIt) {
    ScopedEnv driverName("SDL_VIDEODRIVER", "dummy");
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "the video was started before this case";
    std::vector<std::chrono::steady_clock::time_point> spare;
    {
        std::unique_ptr<engine::FrameDriver> driver =
            MakeWindowDriver([&spare](std::chrono::steady_clock::time_point next) { spare.push_back(next); });
        ASSERT_NE(driver, nullptr);
        std::string error;
        ASSERT_TRUE(driver->Open(GetEngine(), error)) << error;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver->RunFrame(GetEngine()));
        // A frame that took all its time gives none to spare; any that was given lies ahead.
        for (const auto& next : spare) EXPECT_GT(next, start);
        EXPECT_TRUE(driver->Close(GetEngine(), error)) << error;
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
}  // namespace volix::ui
