/*
 * Picks the data folder from the first source that has one, ending at the temporary directory, and
 * writes addresses to open to the log.
 */
#include "platform/Seams.h"

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace volix::platform::seam {

std::filesystem::path DataFolder() {
    if (engine::Engine* e = engine::Engine::Current(); e && !e->Options().dataDir.empty())
        return e->Options().dataDir;
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "volix";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/volix";
    return std::filesystem::temp_directory_path() / "volix";
}

void OpenUrl(std::string_view url) {
    engine::LogInfo("open in browser: " + std::string(url));
}

}  // namespace volix::platform::seam
