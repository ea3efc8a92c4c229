#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FrameDriver.h"
#include "engine/Settings.h"

namespace volix::engine {

class Engine;

// The `volix` command line.
struct AppOptions {
    bool headless = false;
    std::optional<std::int64_t> frames;  // stop after this many frames
    std::filesystem::path dataDir;       // empty: the default data folder
    Settings::Overrides settingOverrides;
    std::string scene = "StartScene";
    bool help = false;
};

struct ParsedOptions {
    std::optional<AppOptions> options;
    std::string error;  // one line, when options is empty
};

// --headless, --frames N, --data-dir DIR, --server URL, --content URL, --set key=value,
// --scene NAME, --help; a value may also follow as --name=value.
ParsedOptions ParseAppOptions(const std::vector<std::string_view>& args);
std::string AppUsage();

using FrameDriverFactory = std::function<std::unique_ptr<FrameDriver>(const AppOptions&)>;

struct ProgramParts {
    // Registers the game's scenes on the new engine.
    std::function<void(Engine&)> registerScenes;
    // Makes the window driver; without one, a run that is not headless runs paced, without a window.
    FrameDriverFactory windowDriver;
    // When set, makes the driver of every run, headless or not (the offscreen screenshot run).
    FrameDriverFactory offscreenDriver;
};

// Makes the engine for the options, loads the scene and runs frames until the frame count, a
// quit request or a closed window, holding the data folder's lock throughout (a folder in use by
// another program is refused). Returns the exit code; a failure prints one line to stderr.
int RunProgram(const AppOptions& options, const ProgramParts& parts);

}  // namespace volix::engine
