// The daily missions' reward claim and reload, and the event missions' reward claim.

#include "server/GameDataManager.h"
#include "server/RequestFields.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

namespace {

// The daily mission that counts the claimed ones, up to five.
constexpr int kMissionsClaimedMission = 6401010;
constexpr int kMissionsClaimedMost = 5;

// The only columns a mission claim takes from the reply into PlayerInfo; a reward paid in another
// column needs its name added here.
constexpr std::string_view kMissionRewardWallet[] = {"gold", "gem", "star", "v_point"};

}  // namespace

void GameDataManager::MissionReward(int mission_id, std::function<void(int)> MissionInit) {
    StartRoutine(CoMissionReward(mission_id, std::move(MissionInit)));
}

// Claims a daily mission. The reply is read for the wallet alone, so the mission rows are brought
// up to date by hand in `done`.
Routine GameDataManager::CoMissionReward(int mission_id, std::function<void(int)> MissionInit) {
    ServerCall call;
    call.page = "Mission/MissionReward";
    call.fields = [this, mission_id] {
        return UidFields(PlayerInfo, {{"mission_id", std::to_string(mission_id)}});
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, mission_id, MissionInit] { StartRoutine(ReMissionReward(mission_id, MissionInit)); };
    // The reload runs as a routine of its own with no callback, so nobody is told when the fresh
    // progress has arrived.
    call.refresh = [this] { GetMissionProgress(nullptr); };
    call.parts = {PlayerColumns(PlayerInfo, kMissionRewardWallet)};
    call.done = [&] {
        // Only a claim the server accepted gets here; a refusal reloads the progress instead.
        if (PlayerMissionProgressList) {
            // Marks the claimed mission so that the list agrees with the server without another
            // request.
            for (auto& row : *PlayerMissionProgressList)
                if (row._mission_id() == mission_id) row._isRewarded(1);
            // Counts this claim on the mission that tracks claims. Example: an amount of 3 becomes
            // 4 and 4 becomes 5, while 5 stays, as the test is strictly below the limit.
            for (auto& row : *PlayerMissionProgressList)
                if (row._mission_id() == kMissionsClaimedMission &&
                    row._current_amount() < kMissionsClaimedMost)
                    row._current_amount(row._current_amount() + 1);
        }
        // The 0 is fixed, not a code from the reply. It runs after the rows are updated, so the
        // callback can redraw from them.
        if (MissionInit) MissionInit(0);
    };
    co_await Send(call);
}

Routine GameDataManager::ReMissionReward(int mission_id, std::function<void(int)> MissionInit) {
    return Restart([this, mission_id, MissionInit] { return CoMissionReward(mission_id, MissionInit); });
}

void GameDataManager::EventMissionReward(int mission_id, std::function<void(int)> EventMissionFinish) {
    StartRoutine(CoEventMissionReward(mission_id, std::move(EventMissionFinish)));
}

// Unlike CoMissionReward, this takes the mission rows from the reply and marks nothing by hand. It
// also hands the server's own code to the callback, and it does not touch the wallet.
Routine GameDataManager::CoEventMissionReward(int mission_id, std::function<void(int)> EventMissionFinish) {
    ServerCall call;
    call.page = "Mission/EventMissionReward";
    call.fields = [this, mission_id] {
        return UidFields(PlayerInfo, {{"mission_id", std::to_string(mission_id)}});
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, mission_id, EventMissionFinish] {
        StartRoutine(ReEventMissionReward(mission_id, EventMissionFinish));
    };
    int rt = 0;
    call.parts = {ResultCode("rt", rt), TableRows<p_event_mission>("p_event_mission", [this](auto rows) {
                      RefillList(PlayerEventMissionList, std::move(rows));
                  })};
    call.done = [&] {
        if (EventMissionFinish) EventMissionFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReEventMissionReward(int mission_id, std::function<void(int)> EventMissionFinish) {
    return Restart([this, mission_id, EventMissionFinish] {
        return CoEventMissionReward(mission_id, EventMissionFinish);
    });
}

void GameDataManager::GetMissionProgress(std::function<void(int)> GetMissionFinish) {
    StartRoutine(CoGetMissionProgress(std::move(GetMissionFinish)));
}

Routine GameDataManager::CoGetMissionProgress(std::function<void(int)> GetMissionFinish) {
    ServerCall call;
    call.page = "Mission/GetMissionProgress";
    call.fields = [this] { return UidFields(PlayerInfo); };
    // Runs within Send, so the references are still valid. One request can call back more than
    // once: a failed first try gives -1, and a retry that succeeds then gives 0. The callback must
    // not treat -1 as the last word.
    call.onFail = [&] {
        if (GetMissionFinish) GetMissionFinish(-1);
    };
    call.retry = [this, GetMissionFinish] { StartRoutine(ReGetMissionProgress(GetMissionFinish)); };
    // RefillList gets the complete set of rows, so marks and counts set locally by CoMissionReward
    // give way to the server's.
    call.parts = {TableRows<p_mission_progress>(
        "p_mission_progress", [this](auto rows) { RefillList(PlayerMissionProgressList, std::move(rows)); })};
    call.done = [&] {
        if (GetMissionFinish) GetMissionFinish(0);
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetMissionProgress(std::function<void(int)> GetMissionFinish) {
    return Restart([this, GetMissionFinish] { return CoGetMissionProgress(GetMissionFinish); });
}

}  // namespace volix
