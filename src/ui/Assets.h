#pragma once

#include <memory>
#include <string>

namespace volix::ui {

// A text file under the assets folder, through the running engine's resource cache (read
// directly from the shipped assets when no engine runs); none with a reason naming the file.
std::shared_ptr<const std::string> LoadAssetText(const std::string& path, std::string& error);

}  // namespace volix::ui
