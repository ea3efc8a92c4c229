// A returning player's launch, from the title to the main scene's first idle frame, against the
// local server in this process; and one frame of the world map it arrives at.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "GameServices.h"
#include "LocalServer.h"
#include "core/Define.h"
#include "engine/Engine.h"
#include "platform/Platform.h"
#include "server/GameDataManager.h"
#include "shell/MainSceneManager.h"
#include "title/GameSceneManager.h"
#include "ui/Controls.h"
#include "ui/SdlRenderer.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kTerms = "UI Root/AnchorCenter/TermsPanel";
constexpr const char* kInput = "UI Root/AnchorCenter/InputPanel";
constexpr const char* kLoading =
    "SingleTon_GameSceneManager/PF_GameSceneMangerRoot(Clone)/AnchorCenter/CenterPanel/LoadingObj";

std::filesystem::path ScratchDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("volix-bench-" + name + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The local server with the content the build made; the players' saves are the game's data folder.
struct Server {
    std::filesystem::path state = ScratchDir("server");
    std::unique_ptr<localserver::LocalServer> server;
    std::string error;

    explicit Server(const std::filesystem::path& saves) {
        localserver::ServerOptions options;
        const auto config = std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json";
        if (!localserver::OptionsFromSettingsFile(config, options, &error)) return;
        options.contentDir = VOLIX_CONTENT_BUILD_DIR;
        options.stateDir = state;
        options.savesDir = saves;
        options.log = [](const std::string&) {};
        server = std::make_unique<localserver::LocalServer>(options);
        if (!server->Start(&error)) server.reset();
    }
    ~Server() {
        server.reset();
        std::filesystem::remove_all(state);
    }
};

// The game as the program puts it together, headless, on the data folder, pointed at the server.
std::unique_ptr<engine::Engine> Game(const std::filesystem::path& dataDir, const std::string& url) {
    engine::EngineOptions options;
    options.dataDir = dataDir;
    auto engine = std::make_unique<engine::Engine>(options);
    ui::UISystem::Ins().SetScreenSize(1080, 1920);
    InstallGameServices(*engine);
    RegisterGameScenes(*engine);
    engine->GetSettings().Set("server_url", url);
    engine->GetSettings().Set("content_url", url);
    Define::Ins().ApplySettings(engine->GetSettings().Values());
    Define::Ins().serverPath = Define::Ins().GameServerUrl();
    return engine;
}

// Frames until `done` holds (at most a simulated minute); -1 when it never did. Between frames
// the web client waits for transfers in flight, as the frame pacing of the window would let it.
int StepUntil(engine::Engine& engine, const std::function<bool()>& done) {
    for (int frame = 0; frame < 60 * 60; ++frame) {
        if (done()) return frame;
        engine.Tick(kFrame);
        platform::Platform::Web().Wait(std::chrono::milliseconds(16));
    }
    return -1;
}

bool Active(engine::Engine& engine, const std::string& path) {
    const std::size_t slash = path.find('/');
    engine::GameObject* root = engine.FindObject(path.substr(0, slash));
    engine::GameObject* object = root != nullptr ? root->Find(path.substr(slash + 1)) : nullptr;
    return object != nullptr && object->ActiveInHierarchy();
}

bool InMainAndIdle(engine::Engine& engine) {
    const MainSceneManager* main = MainSceneManager::mainSceneManager();
    return engine.ActiveScene() == "MainScene" && main != nullptr && main->IsStartUpDone() &&
           !GameSceneManager::Ins().isLoading && !Active(engine, kLoading);
}

// The first launch of the device: terms, a nickname, the main scene. False when it got stuck.
bool FirstLaunch(engine::Engine& engine) {
    engine.LoadScene("StartScene");
    auto click = [&engine](const std::string& path) {
        return StepUntil(engine, [&] { return Active(engine, path); }) >= 0 && engine.GetInput().Click(path);
    };
    if (!click(std::string(kTerms) + "/Popup/ConfirmButton")) return false;
    if (StepUntil(engine, [&] { return Active(engine, kInput); }) < 0) return false;
    engine::GameObject* field =
        engine.FindObject("UI Root")->Find("AnchorCenter/InputPanel/InputPopup/Input");
    field->Get<ui::InputField>()->SetValue("Returning");
    if (!click(std::string(kInput) + "/ConfirmButton")) return false;
    return StepUntil(engine, [&] { return InMainAndIdle(engine); }) >= 0;
}

// A player who has played before, the server up: each run is a new program on the same data folder.
struct Returning {
    std::filesystem::path data = ScratchDir("data");
    Server server{data};
    std::string error;

    Returning() {
        if (!server.server) {
            error = "local server: " + server.error;
            return;
        }
        auto engine = Game(data, server.server->BaseUrl());
        if (!FirstLaunch(*engine)) error = "the first launch did not reach the main scene";
    }
    ~Returning() { std::filesystem::remove_all(data); }
};

// Headless, frames run back to back and a routine's wait costs only its frames. In the window
// (540 by 960 under Xvfb, a returning player, the local server, from the program's start to the
// first frame after the loading overlay goes), ten relaunches took 1.88 to 1.93 s (median 1.91),
// against 1.94 to 2.37 s before the last changes. One run after (1.905 s):
//   0    - 0.12 s  program start, services, the window (about 0.07 s of it the renderer's start),
//                  the title scene built, its first frame
//   0.12 - 0.90 s  the title show: the logo's 0.8 s scale tween, then one frame
//   0.90 - 1.09 s  server information, reference data, new-player check, login: 12 frames, one for
//                  each wait the title asks for (a reply is seen by the frame after its request)
//   1.09 - 1.14 s  the main scene built (0.04 s)
//   1.14 - 1.40 s  start-up steps 0 to 11 in 15 frames, none over 17 ms: the loading overlay is
//                  solid, so what it hides is not drawn, and its textures are made 4 ms a frame
//   1.40 - 1.905 s step 12's 0.5 s of scaled time, then the overlay goes; the map's textures are
//                  made by then, so that frame takes 7 ms
// Before, the title music's first play started the sound service in one frame of 0.12 s (every
// tone made, 17 ms, and the sound card opened, 105 ms where none answers); and the main scene's
// first frames drew the map and the first set-up of every window under the overlay (40, 35 and
// 33 ms of drawing, 190 textures). Now the card opens on a thread of its own and a tone is made
// when first played. What is left is the title tween and step 12 (1.3 s), the one frame a wait
// takes at the 60 frames a second the title sets (27 of them, 0.45 s), and the program's start.
void BM_ReturningLaunchToMainIdle(benchmark::State& state) {
    Returning player;
    if (!player.error.empty()) {
        state.SkipWithError(player.error.c_str());
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        auto engine = Game(player.data, player.server.server->BaseUrl());
        const auto start = std::chrono::steady_clock::now();
        engine->LoadScene("StartScene");
        frames = StepUntil(*engine, [&] { return InMainAndIdle(*engine); });
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (frames < 0) {
            state.SkipWithError("the launch did not reach the main scene");
            return;
        }
    }
    state.counters["frames"] = frames;
    state.counters["gameSeconds"] = frames * kFrame;
}
BENCHMARK(BM_ReturningLaunchToMainIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One frame of the world map as the launch leaves it: update and layout, and with `draw` the
// software renderer's picture at 540 by 960 too; `wholeCopies` draws each texture in one copy, the
// way before rounded panels were copied in parts, and `sdlBlends` blends all through SDL, the way
// before the offscreen target blended fills and textures itself, for the comparisons. The map
// arrives under the first walkthrough's full-screen dim.
void WorldMapFrame(benchmark::State& state, bool draw, bool wholeCopies = false, bool sdlBlends = false) {
    Returning player;
    if (!player.error.empty()) {
        state.SkipWithError(player.error.c_str());
        return;
    }
    auto engine = Game(player.data, player.server.server->BaseUrl());
    engine->LoadScene("StartScene");
    if (StepUntil(*engine, [&] { return InMainAndIdle(*engine); }) < 0 ||
        !Active(*engine, "UI Root/WorldMap")) {
        state.SkipWithError("the launch did not reach the world map");
        return;
    }
    std::string error;
    std::unique_ptr<ui::SdlRenderer> renderer;
    ui::UISystem& ui = ui::UISystem::Ins();
    if (draw) {
        renderer = ui::SdlRenderer::Offscreen(540, 960, error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        renderer->SetWholeTextureCopies(wholeCopies);
        renderer->SetSdlBlends(sdlBlends);
        ui.SetRenderer(renderer.get());
    }
    for (int i = 0; i < 60; ++i) engine->Tick(kFrame);  // a second on the map, caches warm
    for (auto _ : state) engine->Tick(kFrame);
    state.counters["drawItems"] = double(ui.BuildDrawList().items.size());
    if (renderer) {
        // What the picture costs: target pixels blended over what was there, and copied or filled.
        state.counters["blendedPixels"] = double(renderer->LastFramePixels().blended);
        state.counters["copiedPixels"] = double(renderer->LastFramePixels().copied);
    }
    ui.SetRenderer(nullptr);
}

void BM_WorldMapFrame_UpdateLayout(benchmark::State& state) {
    WorldMapFrame(state, false);
}
void BM_WorldMapFrame_UpdateLayoutDraw(benchmark::State& state) {
    WorldMapFrame(state, true);
}
void BM_WorldMapFrame_UpdateLayoutDraw_WholeCopies(benchmark::State& state) {
    WorldMapFrame(state, true, true);
}
void BM_WorldMapFrame_UpdateLayoutDraw_SdlBlends(benchmark::State& state) {
    WorldMapFrame(state, true, false, true);
}
BENCHMARK(BM_WorldMapFrame_UpdateLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldMapFrame_UpdateLayoutDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldMapFrame_UpdateLayoutDraw_WholeCopies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldMapFrame_UpdateLayoutDraw_SdlBlends)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace volix
