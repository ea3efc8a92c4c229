#pragma once

#include <filesystem>
#include <string_view>

// The few things the platform layer takes from the engine: the log, the data folder and the
// desktop's URL opener.
namespace volix::platform::seam {

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// The folder the desktop stand-ins keep their state in.
std::filesystem::path DataFolder();

// Hands an address to the desktop's browser (recorded instead in tests).
void OpenUrl(std::string_view url);

}  // namespace volix::platform::seam
