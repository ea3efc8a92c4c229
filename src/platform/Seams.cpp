#include "platform/Seams.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace volix::platform::seam {

void LogInfo(std::string_view text) {
    std::clog << "[info] " << text << '\n';
}
void LogWarning(std::string_view text) {
    std::clog << "[warning] " << text << '\n';
}
void LogError(std::string_view text) {
    std::clog << "[error] " << text << '\n';
}

std::filesystem::path DataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "volix";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/volix";
    return std::filesystem::temp_directory_path() / "volix";
}

void OpenUrl(std::string_view url) {
    LogInfo("open " + std::string(url));
}

}  // namespace volix::platform::seam
