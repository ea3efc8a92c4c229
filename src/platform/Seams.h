#pragma once

#include <filesystem>
#include <string_view>

// What the platform layer still takes from the engine through a seam of its own, until the
// engine's device service offers it.
namespace volix::platform::seam {

// The running engine's data folder, else the XDG data home's "volix".
std::filesystem::path DataFolder();

// Hands an address to the desktop's browser.
void OpenUrl(std::string_view url);

}  // namespace volix::platform::seam
