// Runs a save script and kills itself inside the commit, once the save file holds the new pages
// and just before the journal would be deleted: what a crash at the worst moment leaves behind.
//   killed_save SAVE_FILE SCRIPT
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/LocalDatabase.h"

namespace {

sqlite3_vfs g_killing;
sqlite3_vfs* g_real = nullptr;

int DeleteOrDie(sqlite3_vfs*, const char* name, int syncDir) {
    const std::size_t length = std::strlen(name);
    constexpr std::size_t suffix = sizeof("-journal") - 1;
    if (length > suffix && std::strcmp(name + length - suffix, "-journal") == 0) std::raise(SIGKILL);
    return g_real->xDelete(g_real, name, syncDir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: killed_save SAVE_FILE SCRIPT\n");
        return 2;
    }
    g_real = sqlite3_vfs_find(nullptr);
    if (g_real == nullptr) return 2;
    g_killing = *g_real;
    g_killing.zName = "killed-save";
    g_killing.xDelete = DeleteOrDie;
    if (sqlite3_vfs_register(&g_killing, 1) != SQLITE_OK) return 2;
    const volix::DbResult result = volix::RunSaveScript(argv[1], argv[2]);
    std::fprintf(stderr, "killed_save: the script ended without a commit to cut short: %s\n",
                 result.what.c_str());
    return 1;
}
