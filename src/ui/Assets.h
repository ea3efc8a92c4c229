#pragma once

#include <string>

namespace volix::ui {

// Reads a text file under the assets folder; false with a reason naming the file otherwise.
bool ReadAssetText(const std::string& path, std::string& text, std::string& error);

// One line to the error log for broken data; never throws.
void LogUiError(const std::string& message);

}  // namespace volix::ui
