// The volix program: parses the command line, then runs the engine headless or in a window.
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Program.h"

namespace {

void RegisterScenes(volix::engine::Engine& engine) {
    // The title scene's builder replaces this empty one.
    engine.RegisterScene("StartScene", [](volix::engine::Engine&) {});
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const volix::engine::ParsedOptions parsed = volix::engine::ParseAppOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "volix: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(volix::engine::AppUsage().c_str(), stdout);
        return 0;
    }
    volix::engine::ProgramParts parts;
    parts.registerScenes = RegisterScenes;
    // The window driver goes here: parts.windowDriver = <ui's factory>.
    return volix::engine::RunProgram(*parsed.options, parts);
}
