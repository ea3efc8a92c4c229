#include "core/Define.h"
#include "core/EventMissionCount.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqlScript.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;

void GameDataManager::SetMissionProgress(int mission_id, int count,
                                         std::function<void()> OnSetMissionProgressFinish) {
    StartRoutine(CoSetMissionProgress(mission_id, count, std::move(OnSetMissionProgressFinish)));
}

Routine GameDataManager::CoSetMissionProgress(int mission_id, int count,
                                              std::function<void()> OnSetMissionProgressFinish) {
    std::string script;
    for (p_mission_progress& row : *PlayerMissionProgressList) {
        if (row._mission_id() != mission_id) continue;
        if (row._isRewarded() != 0) {
            script = UpdateLine("p_newcheck").Int("mission_new", 1).Line();
        } else {
            // Memory first: a second call before this script runs counts on top of this one.
            const int amount = std::min(row._current_amount() + count, row._condition_amount());
            row._current_amount(amount);
            script = UpdateLine("p_mission_progress")
                         .Int("current_amount", amount)
                         .Where("mission_id", mission_id)
                         .Line();
        }
        break;
    }
    // The event missions of the same kind count with it, memory first as well.
    if (PlayerEventMissionList && RefEventMissionList)
        script += CountEventMissions(*PlayerEventMissionList, *RefEventMissionList, mission_id, count);
    if (!script.empty()) {
        bool failed = false;
        co_await LocalDatabaseAccess::Ins().ChangeDataPDB(
            cipher::EncryptString_AES(script, Define::Ins()).text, nullptr,
            [&failed](const DbResult&) { failed = true; });
        // The count did not reach the save: memory goes back to what the save holds.
        if (failed) co_await CoGet_Player_Mission_Progress(nullptr);
    } else {
        co_await engine::NextFrame();
    }
    if (OnSetMissionProgressFinish) OnSetMissionProgressFinish();
}

Routine GameDataManager::ReSetMissionProgress(int mission_id, int count,
                                              std::function<void()> OnSetMissionProgressFinish) {
    return Restart([=, this] { return CoSetMissionProgress(mission_id, count, OnSetMissionProgressFinish); });
}

}  // namespace volix
