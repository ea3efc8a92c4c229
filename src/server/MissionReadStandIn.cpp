// Stand-in for the mission read of the local reads family until it lands: the list is read
// whole from the save and installed only when whole. No seeding.

#include <sqlite3.h>

#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

engine::Routine GameDataManager::CoGet_Player_Mission_Progress(std::function<void()> action) {
    co_await engine::NextFrame();
    sqlite3* db = nullptr;
    const auto file = SaveFile(PDB_NAME);
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        auto rows = ReadTableRows<p_mission_progress>(db, "p_mission_progress");
        if (rows)
            PlayerMissionProgressList =
                std::make_shared<std::vector<p_mission_progress>>(std::move(rows).value());
        else
            engine::LogError("player database: " + rows.error().ToString());
    }
    sqlite3_close_v2(db);
    if (action) action();
}

}  // namespace volix
