// volix-content: checks the sample content and builds VOLIX_LocalDB.sqlite and
// VOLIX_PlayerDB.sqlite from it, and the asset bundles the server hands out.

#include <cstdio>
#include <cstring>
#include <string>

#include "ContentBuild.h"

// Returns 0 when the build reports no errors, 1 when it does and 2 for a wrong command line. The
// defaults are relative paths, so they depend on the folder the tool is started from.
int main(int argc, char** argv) {
    volix::content::BuildOptions options;
    options.dataDir = "content/data";
    options.outDir = ".";
    options.configFile = "assets/config/volix.json";
    for (int i = 1; i < argc; ++i) {
        // Moves the loop's own i forward, so the value is not read again as an option. It is taken
        // as it stands: after --data, even --out would become the folder.
        auto next = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "volix-content: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--data"))
            options.dataDir = next("--data");
        else if (!std::strcmp(argv[i], "--out"))
            options.outDir = next("--out");
        else if (!std::strcmp(argv[i], "--config"))
            options.configFile = next("--config");
        else {
            std::fprintf(stderr, "usage: volix-content [--data DIR] [--out DIR] [--config FILE]\n");
            return 2;
        }
    }
    auto report = volix::content::BuildContent(options);
    // The error list alone decides success, and each entry is printed so that one run shows them
    // together.
    if (!report.errors.empty()) {
        for (const auto& e : report.errors) std::fprintf(stderr, "volix-content: %s\n", e.c_str());
        std::fprintf(stderr, "volix-content: %zu problem(s); nothing written\n", report.errors.size());
        return 1;
    }
    size_t rows = 0;
    for (const auto& [table, count] : report.rowsPerTable) rows += count;
    std::printf("volix-content: %zu tables, %zu rows, reference database %zu bytes (sqlite_ver %d)\n",
                report.rowsPerTable.size(), rows, report.referenceBytes, report.sqliteVer);
    return 0;
}
