/*
 * Loads the showcase scene and checks its objects, a click with its tween, the picture it saves
 * and the prefab its tree turns into. The fixture's tests step frames first, then look at live
 * objects or at a PNG read back through SDL_image. The ScreenshotRun tests start a whole program
 * run with a screenshot driver instead and judge it by its exit code and picture. The last test
 * feeds faulty prefab text to the parser and compares the messages exactly.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/Program.h"
#include "support/SceneTest.h"
#include "support/TempDir.h"
#include "ui/Display.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/Showcase.h"
#include "ui/UISystem.h"

namespace volix::ui {
namespace {

class ShowcaseTest : public test::SceneTest {
protected:
    ShowcaseTest() {
        // The final 0 keeps a driver already set in the environment; dummy is only the fallback.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        LoadScene("Showcase");
    }
    ShowcaseCtr* Controller() {
        engine::GameObject* root = GetEngine().FindObject("UI Root");
        return root ? root->Get<ShowcaseCtr>() : nullptr;
    }
};

TEST_F(ShowcaseTest, SceneBuildsWithRowsAndClickRunsTheScaleTween) {
    // Asserted first because the lookups below use the root without a null check.
    ASSERT_NE(Controller(), nullptr);
    StepFrames(2);
    engine::GameObject* root = GetEngine().FindObject("UI Root");
    EXPECT_NE(root->Find("ScrollView/Grid/Row20/Label"), nullptr);
    EXPECT_EQ(root->Find("ScrollView/Grid/Row02")->LocalPosition().y, -120);
    engine::GameObject* button = root->Find("ButtonPlay");
    ASSERT_TRUE(Click(*button)) << LastClickFailure();
    StepFrames(5);
    // Five frames in, the tween still holds the button enlarged; a second later the scale must be
    // back at 1.
    EXPECT_GT(button->LocalScale().x, 1.05f);
    StepSeconds(1);
    EXPECT_NEAR(button->LocalScale().x, 1, 1e-4);
    EXPECT_EQ(root->Find("LabelClicks")->Get<Label>()->ProcessedText(), "클릭 1번");
}

TEST_F(ShowcaseTest, ScreenshotIsNotBlankAndShowsTheTitle) {
    StepFrames(120);
    std::string error;
    std::string path = (DataDir() / "showcase.png").string();
    ASSERT_TRUE(Screenshot(path, error)) << error;

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(img->w, 540);
    auto pixel = [&](int x, int y) {
        // The pitch counts bytes per row, padding included, so it is divided by 4 to step in
        // 32-bit pixels. The mask drops alpha and leaves 0xRRGGBB.
        return static_cast<uint32_t*>(img->pixels)[y * img->pitch / 4 + x] & 0xFFFFFF;
    };
    std::set<uint32_t> colors;
    for (int y = 0; y < img->h; y += 4)
        for (int x = 0; x < img->w; x += 4) colors.insert(pixel(x, y));
    EXPECT_GT(colors.size(), 50u);

    // The title's rectangle on screen holds bright text pixels; the background there is dark.
    engine::GameObject* title = GetEngine().FindObject("UI Root")->Find("AnchorTop/LabelTitle");
    Label* label = title->Get<Label>();
    LocalRect r = label->Rect();
    UISystem& ui = UISystem::Ins();
    // Local y grows upwards and screen y downwards, so the top left corner is (x0, y1) and the
    // bottom right (x1, y0). With y0 and y1 swapped the loops below would visit no pixel.
    engine::Vector2 a = ui.WorldToScreen(*title, title->LocalToWorld({r.x0, r.y1, 0}));
    engine::Vector2 b = ui.WorldToScreen(*title, title->LocalToWorld({r.x1, r.y0, 0}));
    int bright = 0, total = 0;
    for (int y = int(a.y); y < int(b.y); ++y) {
        for (int x = int(a.x); x < int(b.x); ++x) {
            uint32_t p = pixel(x, y);
            int luma = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            // The sum runs from 0 to 765: white gives 765 and counts, while pure red gives 255 and
            // does not.
            bright += luma > 500;
            ++total;
        }
    }
    // A tiny or empty rectangle would make the share below meaningless; with 1001 pixels, more
    // than 50 must be bright.
    ASSERT_GT(total, 1000);
    EXPECT_GT(bright, total / 20);
    // A strip of pure background above the title has none.
    int above = 0;
    for (int x = int(a.x); x < int(b.x); ++x) {
        // Held at row 0, since a title within 30 pixels of the top edge would give a negative row.
        uint32_t p = pixel(x, std::max(0, int(a.y) - 30));
        above += (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) > 500;
    }
    EXPECT_EQ(above, 0);
    SDL_FreeSurface(img);
}

TEST_F(ShowcaseTest, PrefabRoundTripKeepsEveryPath) {
    engine::GameObject* root = GetEngine().FindObject("UI Root");
    StepFrames(2);
    nlohmann::json saved = SaveTree(*root);
    std::string error;
    std::shared_ptr<const Prefab> copy = Prefab::FromJson(saved, "saved", error);
    ASSERT_NE(copy, nullptr) << error;
    engine::GameObject& holder = GetEngine().CreateObject("Copy");
    engine::GameObject& rebuilt = Instantiate(*copy, &holder);
    // A std::function rather than auto, because the lambda calls itself through the captured name.
    // A path is noted before those of its children, so equal lists also mean equal sibling order;
    // the root's own name is left out.
    std::function<void(const engine::GameObject&, const std::string&, std::vector<std::string>&)> paths =
        [&](const engine::GameObject& o, const std::string& prefix, std::vector<std::string>& out) {
            for (size_t i = 0; i < o.ChildCount(); ++i) {
                std::string p = prefix + o.Child(i)->Name();
                out.push_back(p);
                paths(*o.Child(i), p + "/", out);
            }
        };
    std::vector<std::string> before, after;
    paths(*root, "", before);
    paths(rebuilt, "", after);
    EXPECT_EQ(before, after);
    // Keeps the comparison from passing on two empty or nearly empty lists.
    EXPECT_GT(before.size(), 80u);
    // Saving the copy gives the same document: every property came through.
    EXPECT_EQ(SaveTree(rebuilt), saved);
}

TEST(ScreenshotRun, SavesThePictureAfterTheFramesEvenHeadless) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    test::TempDir dir;
    engine::AppOptions options;
    options.headless = true;
    options.frames = 10;
    options.dataDir = dir.Path() / "data";
    options.scene = "Showcase";
    std::filesystem::path shot = dir.Path() / "out.png";
    engine::ProgramParts parts;
    parts.registerScenes = RegisterShowcaseScene;
    // The lambda holds shot by reference, so shot has to outlive RunProgram.
    parts.offscreenDriver = [&](const engine::AppOptions&) { return MakeScreenshotDriver(shot.string()); };
    ASSERT_EQ(engine::RunProgram(options, parts), 0);
    SDL_Surface* img = IMG_Load(shot.string().c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, Display::kDefaultWidth);
    EXPECT_EQ(img->h, Display::kDefaultHeight);
    SDL_FreeSurface(img);
}

TEST(ScreenshotRun, AnUnwritablePictureFailsTheRun) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    test::TempDir dir;
    engine::AppOptions options;
    options.headless = true;
    options.frames = 2;
    options.dataDir = dir.Path() / "data";
    options.scene = "Showcase";
    // These folders are never created, so the picture cannot be written and the exit code has to
    // show it.
    const std::string shot = (dir.Path() / "no" / "such" / "folder" / "out.png").string();
    engine::ProgramParts parts;
    parts.registerScenes = RegisterShowcaseScene;
    parts.offscreenDriver = [&](const engine::AppOptions&) { return MakeScreenshotDriver(shot); };
    EXPECT_NE(engine::RunProgram(options, parts), 0);
}

// Each text holds one mistake, and its message must match in full. Node paths are joined from the
// root down: B under A under Root gives Root/A/B.
TEST(PrefabErrors, NameTheFileAndTheNode) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "p.json: not valid JSON"},
        {R"({"children": []})", "p.json: node under \"\" needs a \"name\""},
        {R"({"name": "Root", "children": [{"name": "A", "sprite": {"depth": "high"}}]})",
         "p.json: node \"Root/A\": sprite: \"depth\" must be a whole number"},
        {R"({"name": "Root", "children": [{"name": "A", "children": [{"name": "B", "labl": {}}]}]})",
         "p.json: node \"Root/A/B\": unknown component \"labl\""},
        {R"({"name": "Root", "sprite": {}, "label": {}})", "p.json: node \"Root\": more than one widget"},
        {R"({"name": "Root", "position": [1]})",
         "p.json: node \"Root\": \"position\" must be [x, y] or [x, y, z]"},
        {R"({"name": "Root", "label": {"colour": "#ffffff"}})",
         "p.json: node \"Root\": label: unknown property \"colour\""},
        {R"({"name": "Root", "panel": {"alpha": 1}, "children": {}})",
         "p.json: node \"Root\": \"children\" must be a list"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Prefab::Parse(c.text, "p.json", error), nullptr) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // Load takes no error string here; the reason is read from LastError afterwards.
    EXPECT_EQ(Prefab::Load("NoSuchPrefab"), nullptr);
    EXPECT_EQ(Prefab::LastError(), "prefabs/NoSuchPrefab.json: no such asset");
}

}  // namespace
}  // namespace volix::ui
