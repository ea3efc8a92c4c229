#include "ui/Assets.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace volix::ui {

namespace {
std::string AssetRoot() {
    if (const char* env = std::getenv("VOLIX_ASSETS")) return env;
    return std::string(VOLIX_SOURCE_DIR) + "/assets";
}
}  // namespace

bool ReadAssetText(const std::string& path, std::string& text, std::string& error) {
    if (path.find("..") != std::string::npos) {
        error = path + ": not a path under the assets folder";
        return false;
    }
    std::ifstream in(AssetRoot() + "/" + path, std::ios::binary);
    if (!in) {
        error = path + ": no such asset";
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    text = buf.str();
    return true;
}

void LogUiError(const std::string& message) {
    std::fprintf(stderr, "ui: %s\n", message.c_str());
}

}  // namespace volix::ui
