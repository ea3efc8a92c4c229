/*
 * Measures the cost of UI frames in two settings: a synthetic tree of widgets and the game's board
 * showcase scene. The first two benchmarks build a Scene, whose constructor leaves the tree ticked
 * once, and time either update plus draw list or the software drawing alone. The showcase
 * benchmarks share one function and differ only in how the renderer draws its quads. All of them
 * work through the single UISystem, so each sets the screen size before it builds or loads
 * anything. Set-up and warm-up frames stay outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameServices.h"
#include "engine/Engine.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/SdlRenderer.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/UISystem.h"

namespace {

using namespace volix;

// Counts sprites and labels, two for each tile, so 2000 means 1000 tiles.
constexpr int kWidgets = 2000;

// A screen-sized tree of 2,000 widgets: 20 panels of grids of tiles (sprite, number label,
// collider and button), a tenth of them pulsing with endless tweens.
struct Scene {
    engine::Engine engine;
    int widgets = 0;

    Scene() {
        ui::UISystem::Ins().SetScreenSize(540, 960);
        engine::GameObject& root = engine.CreateObject("UI Root");
        root.Add<ui::UIRoot>();
        // The widget count ends this loop, not p: 50 tiles add 100 widgets a panel, so it stops
        // after p = 19.
        for (int p = 0; widgets < kWidgets; ++p) {
            engine::GameObject& panel = engine.CreateObject("Panel" + std::to_string(p), &root);
            panel.Add<ui::Panel>().SetDepth(p);
            // Panels step down by 90, from y = 900 for the first to 900 - 90 * 19 = -810 for the
            // last.
            panel.SetLocalPosition({-500, 900 - 90.0f * p, 0});
            ui::Grid& grid = panel.Add<ui::Grid>();
            grid.cellWidth = 22;
            grid.cellHeight = 40;
            grid.maxPerLine = 50;
            for (int i = 0; i < 50 && widgets < kWidgets; ++i) {
                engine::GameObject& tile = engine.CreateObject("Tile" + std::to_string(i), &panel);
                ui::Sprite& s = tile.Add<ui::Sprite>();
                s.SetAtlas("Tile_21001");
                s.SetSpriteName(std::to_string(i % 100));
                s.SetSize(20, 28);
                s.SetDepth(1);
                tile.Add<ui::BoxCollider>();
                tile.Add<ui::Button>();
                engine::GameObject& text = engine.CreateObject("Label", &tile);
                ui::Label& l = text.Add<ui::Label>();
                l.SetFontSize(12);
                // Numbers run on across panels, from 0 to 19 * 50 + 49 = 999, so every label has a
                // text of its own.
                l.SetText(std::to_string(p * 50 + i));
                l.SetDepth(2);
                // The sprite and the label count; the collider and the button do not.
                widgets += 2;
                // Holds for i = 0, 10, 20, 30 and 40: five tiles a panel, 100 in the tree.
                if (i % 10 == 0)
                    ui::ScaleTo(tile, {1.1f, 1.1f, 1}, 0.5f).SetLoops(-1, ui::LoopType::PingPong);
            }
            // Raised after the loop, when all the tiles the grid has to place exist.
            grid.repositionNow = true;
        }
        // Runs one frame here so that first-frame work is not charged to the benchmark.
        engine.Tick(1.0 / 60);
    }
};

void BM_UpdateAndHeadlessLayout(benchmark::State& state) {
    Scene scene;
    ui::UISystem& ui = ui::UISystem::Ins();
    size_t items = 0;
    for (auto _ : state) {
        scene.engine.Tick(1.0 / 60);
        // Building the list is part of the timed work; the count is kept from the last iteration
        // for the counter below.
        items = ui.BuildDrawList().items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["widgets"] = scene.widgets;
    state.counters["drawItems"] = double(items);
}
BENCHMARK(BM_UpdateAndHeadlessLayout)->Unit(benchmark::kMillisecond);

void BM_SoftwareRenderedDraw(benchmark::State& state) {
    Scene scene;
    std::string error;
    std::unique_ptr<ui::SdlRenderer> renderer = ui::SdlRenderer::Offscreen(540, 960, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    ui::UISystem& ui = ui::UISystem::Ins();
    scene.engine.Tick(1.0 / 60);
    // The list is held by reference and not rebuilt below, so every timed draw gets the same items
    // and only the renderer is measured.
    const ui::DrawList& list = ui.BuildDrawList();
    renderer->Draw(list);  // first frame fills the texture cache
    for (auto _ : state) renderer->Draw(list);
    state.counters["drawItems"] = double(list.items.size());
}
BENCHMARK(BM_SoftwareRenderedDraw)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One frame of the board showcase (the sample stage in play) drawn by the software renderer at
// 540 by 960: quads copied whole, against the old way of sending every quad through the triangles.
void BoardShowcaseFrame(benchmark::State& state, bool allGeometry) {
    engine::Engine engine;
    // Services and scenes are registered, and the setting made, before LoadScene asks for the
    // scene by name.
    volix::InstallGameServices(engine);
    volix::RegisterGameScenes(engine);
    engine.GetSettings().Set("showcase_started", "1");
    ui::UISystem& ui = ui::UISystem::Ins();
    ui.SetScreenSize(540, 960);
    engine.LoadScene("BoardShowcase");
    // Two simulated seconds let the scene get going before its picture is taken.
    for (int i = 0; i < 120; ++i) engine.Tick(1.0 / 60);
    std::string error;
    std::unique_ptr<ui::SdlRenderer> renderer = ui::SdlRenderer::Offscreen(540, 960, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Chosen before the warm-up draws, so they take the same path as the timed ones.
    renderer->SetGeometryForEverything(allGeometry);
    ui.Layout();
    const ui::DrawList& list = ui.BuildDrawList();
    renderer->Draw(list);  // the first frame fills the texture cache
    renderer->Draw(list);
    for (auto _ : state) renderer->Draw(list);
    state.counters["drawItems"] = double(list.items.size());
}

void BM_BoardShowcaseFrame_Copy(benchmark::State& state) {
    BoardShowcaseFrame(state, false);
}
void BM_BoardShowcaseFrame_AllGeometry(benchmark::State& state) {
    BoardShowcaseFrame(state, true);
}
BENCHMARK(BM_BoardShowcaseFrame_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardShowcaseFrame_AllGeometry)->Unit(benchmark::kMillisecond);

}  // namespace
