// One frame of a busy scene: a board-sized tree of updating components, each with a waiting
// routine, so a change to the frame loop shows its cost per frame.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

using namespace volix::engine;

class Ticker : public Component {
public:
    int updates = 0;
    void OnUpdate() override { ++updates; }
    void OnCreate() override {
        StartRoutine([](Ticker& self) -> Routine {
            for (;;) {
                co_await Seconds(0.1);
                ++self.updates;
            }
        }(*this));
    }
};

void BM_FrameWithComponentsAndRoutines(benchmark::State& state) {
    SetLogEcho(false);
    EngineOptions options;
    options.randomSeed = 1;
    Engine engine(options);
    GameObject& root = engine.CreateObject("UI Root");
    for (int row = 0; row < state.range(0) / 10; ++row) {
        GameObject& line = root.AddChild("Row" + std::to_string(row));
        for (int col = 0; col < 10; ++col) line.AddChild("Tile" + std::to_string(col)).Add<Ticker>();
    }
    for (auto _ : state) engine.Tick(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithComponentsAndRoutines)->Arg(160)->Arg(1000);

void BM_DeactivateAndReactivateSubtree(benchmark::State& state) {
    SetLogEcho(false);
    Engine engine;
    GameObject& root = engine.CreateObject("Panel");
    for (int i = 0; i < state.range(0); ++i) root.AddChild("Item" + std::to_string(i)).Add<Component>();
    for (auto _ : state) {
        root.SetActive(false);
        root.SetActive(true);
    }
}
BENCHMARK(BM_DeactivateAndReactivateSubtree)->Arg(200);

}  // namespace
