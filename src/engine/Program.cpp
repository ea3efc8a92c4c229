/*
 * Turns the command line into options and runs the program through to its exit code.
 * ParseAppOptions gives either options or an error text; RunProgram then prepares and locks the
 * data folder, builds the engine, picks a frame driver and loops over frames. Failures in
 * RunProgram end in Fail, which prints the reason and gives exit code 2. The order of steps
 * matters there: the lock comes before the cleanup of leftovers, and the scene is loaded only once
 * the driver is open.
 */
#include "engine/Program.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <thread>

#include "engine/DataDirLock.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace volix::engine {
namespace {

// Set by the signal handler and polled by the frame loop. A handler may do very little, so it only
// stores the flag and leaves the orderly shutdown to the loop.
std::atomic<bool> g_stopSignal{false};

extern "C" void OnStopSignal(int) {
    g_stopSignal = true;
}

bool ParseFrameCount(std::string_view text, std::int64_t& out) {
    std::int64_t value = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "12x" stops at the x and is refused, as are an empty
    // text, "0", "-5" and a value too large for 64 bits. On refusal out is unchanged.
    if (err != std::errc() || end != text.data() + text.size() || value <= 0) return false;
    out = value;
    return true;
}

int Fail(const std::string& reason) {
    std::fprintf(stderr, "volix: %s\n", reason.c_str());
    return 2;
}

}  // namespace

bool HeadlessDriver::RunFrame(Engine& engine) {
    if (paced_) {
        const auto now = std::chrono::steady_clock::now();
        // A default time point means no frame has run yet, so the first one is due at once.
        if (next_ == std::chrono::steady_clock::time_point{}) next_ = now;
        if (next_ > now) std::this_thread::sleep_until(next_);
        // The due time advances from the previous due time and not from now, so small oversleeps
        // do not add up.
        next_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kFrameSeconds));
        // After a long stall start again from now rather than catching up in a burst.
        if (next_ < now) next_ = now;
    }
    // The engine gets the same step whatever the real time was, paced or not.
    engine.Tick(kFrameSeconds);
    return true;
}

std::string AppUsage() {
    return "usage: volix [--headless] [--frames N] [--data-dir DIR] [--server URL] [--content URL]\n"
           "             [--set key=value]... [--scene NAME]\n";
}

ParsedOptions ParseAppOptions(const std::vector<std::string_view>& args) {
    AppOptions options;
    auto fail = [](std::string reason) { return ParsedOptions{std::nullopt, std::move(reason)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inlineValue;
        // Only the first '=' splits, so "--set=volume=3" becomes the option "--set" with the value
        // "volume=3".
        if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        auto flag = [&]() -> bool { return !inlineValue.has_value(); };
        std::string_view value;
        // Uses the inline value if there is one; otherwise it takes the next argument as it stands
        // and advances i, so the loop does not read that argument as an option.
        auto takeValue = [&]() -> bool {
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        const std::string name(arg);
        if (arg == "--headless" || arg == "--help" || arg == "-h") {
            if (!flag()) return fail(name + " takes no value");
            if (arg == "--headless") {
                options.headless = true;
            } else {
                options.help = true;
            }
        } else if (arg == "--frames") {
            std::int64_t frames = 0;
            if (!takeValue()) return fail("--frames needs a number");
            if (!ParseFrameCount(value, frames)) return fail("--frames needs a whole number above 0");
            options.frames = frames;
        } else if (arg == "--data-dir") {
            if (!takeValue() || value.empty()) return fail("--data-dir needs a folder");
            options.dataDir = std::filesystem::path(value);
        } else if (arg == "--server" || arg == "--content") {
            if (!takeValue() || value.empty()) return fail(name + " needs an address");
            options.settingOverrides.emplace_back(arg == "--server" ? "server_url" : "content_url", value);
        } else if (arg == "--set") {
            if (!takeValue()) return fail("--set needs key=value");
            const std::size_t eq = value.find('=');
            // The key may not be empty but the value may: "a=" is accepted, and "a=b=c" gives the
            // key "a" and the value "b=c".
            if (eq == std::string_view::npos || eq == 0) return fail("--set needs key=value");
            options.settingOverrides.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (arg == "--scene") {
            if (!takeValue() || value.empty()) return fail("--scene needs a scene name");
            options.scene = std::string(value);
        } else {
            return fail("unknown option " + name);
        }
    }
    return ParsedOptions{options, ""};
}

int RunProgram(const AppOptions& options, const ProgramParts& parts) {
    const std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (std::optional<std::string> problem = PrepareDataDir(dataDir)) return Fail(*problem);
    std::string lockError;
    // Declared before the engine and so destroyed after it: the folder stays locked until the
    // engine is gone, on the early returns too.
    const std::optional<DataDirLock> lock = DataDirLock::Take(dataDir, &lockError);
    if (!lock) return Fail(lockError);
    // Writes that a killed run left half done; the lock says no other run writes here now.
    RemoveLeftTemporaries(dataDir);

    EngineOptions engineOptions;
    engineOptions.dataDir = dataDir;
    engineOptions.settingOverrides = options.settingOverrides;
    engineOptions.desktopEffects = !options.headless;
    Engine engine(engineOptions);
    if (parts.registerScenes) parts.registerScenes(engine);
    if (!engine.HasScene(options.scene)) return Fail("no scene named " + options.scene);

    std::unique_ptr<FrameDriver> driver;
    if (parts.offscreenDriver) {
        driver = parts.offscreenDriver(options);
    } else if (!options.headless && parts.windowDriver) {
        driver = parts.windowDriver(options);
    }
    // Reached when no factory applies or the chosen one returned null. The fallback is paced
    // unless the run is headless.
    if (!driver) driver = std::make_unique<HeadlessDriver>(!options.headless);
    std::string error;
    if (!driver->Open(engine, error)) return Fail(error.empty() ? "cannot open the window" : error);

    // Cleared before the handlers are installed, so a signal from an earlier run in this process
    // cannot end this one at once.
    g_stopSignal = false;
    auto previousInt = std::signal(SIGINT, OnStopSignal);
    auto previousTerm = std::signal(SIGTERM, OnStopSignal);
    engine.LoadScene(options.scene);
    std::int64_t frame = 0;
    // Checked between frames, so a frame that has begun is finished. With a limit of 3 the loop
    // runs for frame 0, 1 and 2.
    while (!engine.QuitRequested() && !g_stopSignal && (!options.frames || frame < *options.frames)) {
        if (!driver->RunFrame(engine)) break;
        ++frame;
    }
    // Sent while the driver is still open and before the quit error is read below.
    engine.SendAppQuit();
    const bool closed = driver->Close(engine, error);
    // The old handlers go back before the returns below, so failed runs restore them too.
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    LogInfo("ran " + std::to_string(frame) + " frames");
    if (!closed) return Fail(error);
    if (!engine.QuitError().empty()) return Fail(engine.QuitError());
    return 0;
}

}  // namespace volix::engine
