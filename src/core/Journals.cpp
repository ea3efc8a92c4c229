#include "core/Journals.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <system_error>

namespace volix {

int SettleLeftJournals(const std::filesystem::path& dir) {
    static constexpr std::string_view kSuffix = "-journal";
    int settled = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= kSuffix.size() ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const auto database = entry.path().parent_path() / name.substr(0, name.size() - kSuffix.size());
        std::error_code missing;
        if (!std::filesystem::exists(database, missing)) {
            if (std::filesystem::remove(entry.path(), missing)) ++settled;
            continue;
        }
        // The first read of a writable connection rolls a hot journal back; a journal a live
        // program is writing is not hot, and the read waits for nothing.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (!std::filesystem::exists(entry.path(), missing)) ++settled;
    }
    return settled;
}

}  // namespace volix
