/*
 * Tells the server that a play item was used in a stage. UsePlayItem starts the routine, which
 * posts the player, stage and item and runs the callback from done; a retry goes through
 * ReCoUsePlayItem with the same arguments.
 */
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

void GameDataManager::UsePlayItem(int aItem_id, int aStage_id, std::function<void()> OnUsePlayItemFinish) {
    StartRoutine(CoUsePlayItem(aItem_id, aStage_id, std::move(OnUsePlayItemFinish)));
}

Routine GameDataManager::CoUsePlayItem(int aItem_id, int aStage_id,
                                       std::function<void()> OnUsePlayItemFinish) {
    ServerCall call;
    call.page = "Play/UsePlayItem";
    // PlayerInfo is dereferenced when the fields are built, so a player must be held by then.
    call.fields = [this, aItem_id, aStage_id] {
        return FormFields{{"player_uid", std::to_string(PlayerInfo->_player_uid())},
                          {"stage_id", std::to_string(aStage_id)},
                          {"item_id", std::to_string(aItem_id)}};
    };
    // The code is read, so a reply without one fails, and then dropped.
    int rt = 0;
    call.parts = {ResultCode("rt", rt)};
    call.done = [&] {
        if (OnUsePlayItemFinish) OnUsePlayItemFinish();
    };
    // Holds copies, as the first routine's parameters may be gone when it runs.
    call.retry = [this, aItem_id, aStage_id, OnUsePlayItemFinish] {
        StartRoutine(ReCoUsePlayItem(aItem_id, aStage_id, OnUsePlayItemFinish));
    };
    co_await Send(call);
}

Routine GameDataManager::ReCoUsePlayItem(int aItem_id, int aStage_id,
                                         std::function<void()> OnUsePlayItemFinish) {
    return Restart([this, aItem_id, aStage_id, OnUsePlayItemFinish] {
        return CoUsePlayItem(aItem_id, aStage_id, OnUsePlayItemFinish);
    });
}

}  // namespace volix
