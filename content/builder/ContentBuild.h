#pragma once

// One run of the content builder: source in, both database files out.

#include <filesystem>
#include <string>
#include <vector>

namespace volix::content {

struct BuildOptions {
    std::filesystem::path dataDir;     // content/data
    std::filesystem::path outDir;      // where the two files go
    std::filesystem::path configFile;  // the shared settings with the key material
};

struct BuildReport {
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, size_t>> rowsPerTable;
    size_t referenceBytes = 0;
    int sqliteVer = 0;
};

BuildReport BuildContent(const BuildOptions& options);

}  // namespace volix::content
