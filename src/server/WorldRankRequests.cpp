/*
 * Sends three kinds of request: a check before a ranked play, the report of a finished one, and a
 * query for the player's rank percentage. Each public method starts a Co routine that fills a
 * ServerCall and awaits Send, while its Re routine runs the same call again through Restart with
 * the same arguments. The reply parts written here work in two steps: they read the JSON into
 * locals and return either a RowError or a function that stores the value. Results land in locals
 * of the coroutine, which the call's lambdas hold by reference, so those lambdas may run only
 * while that coroutine is alive.
 */
#include "core/FieldConvert.h"
#include "core/JsonRows.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

namespace {

// "RT"[0]: "rt", and the new rank beside it when "rt" is 1; the code handed on is that rank or 0.
ReplyPart RankResult(int& outcome) {
    // The part keeps a reference to outcome, so the caller's variable must outlive the call that
    // the part is added to.
    return {"RT", [&outcome](const nlohmann::json& value) -> PartResult {
                if (!value.is_array() || value.empty() || !value.front().is_object())
                    return RowError{"RT", 0, {}, "no row"};
                const nlohmann::json& row = value.front();
                std::int32_t rt = 0;
                // Read returns null on success, so an absent key and an unreadable value both end
                // in the same error.
                const auto code = row.find("rt");
                if (code == row.end() || json_rows_detail::Read(*code, rt) != nullptr)
                    return RowError{"RT", 0, "rt", "no whole-number result code"};
                std::int32_t rank = 0;
                // The rank is demanded only beside code 1: {"rt":1,"new_rank":37} hands on 37,
                // {"rt":0} hands on 0 without looking for a rank, and {"rt":1} alone is an error.
                if (rt == 1) {
                    const auto found = row.find("new_rank");
                    if (found == row.end() || json_rows_detail::Read(*found, rank) != nullptr)
                        return RowError{"RT", 0, "new_rank", "no whole-number rank"};
                }
                // The rank is captured by value because this local is gone when the returned
                // function runs; outcome stays untouched until then.
                return std::function<void()>([&outcome, rank] { outcome = rank; });
            }};
}

}  // namespace

void GameDataManager::WorldRankPlayCheck(std::function<void(int)> FinishAction) {
    StartRoutine(CoWorldRankPlayCheck(std::move(FinishAction)));
}

Routine GameDataManager::CoWorldRankPlayCheck(std::function<void(int)> FinishAction) {
    ServerCall call;
    call.page = "WorldRank/GetWorldRankPlayCheck";
    // Lives in the coroutine's frame, which survives the co_await below, so done can read it by
    // reference.
    int rt = 0;
    call.parts = {ResultCode("rt", rt)};
    call.done = [&] {
        if (FinishAction) FinishAction(rt);
    };
    // Copies the callback instead of moving it: done still reads this routine's own FinishAction,
    // and the repeated routine needs one too.
    call.retry = [this, FinishAction] { StartRoutine(ReWorldRankPlayCheck(FinishAction)); };
    co_await Send(call);
}

Routine GameDataManager::ReWorldRankPlayCheck(std::function<void(int)> FinishAction) {
    return Restart([this, FinishAction] { return CoWorldRankPlayCheck(FinishAction); });
}

void GameDataManager::WorldRankPlayFinish(int aClearScore, float aClearTime, int aStageID,
                                          std::function<void(int)> OnServerUploadFinish) {
    // The fever effect and the item hint end before the report is started, so they do not wait for
    // the server's answer.
    PlayScene().StopFeverEffect();
    PlayScene().BeakItemHintOff();
    StartRoutine(CoWorldRankPlayFinish(aClearScore, aClearTime, aStageID, std::move(OnServerUploadFinish)));
}

Routine GameDataManager::CoWorldRankPlayFinish(int aClearScore, float aClearTime, int aStageID,
                                               std::function<void(int)> OnServerUploadFinish) {
    ServerCall call;
    call.page = "WorldRank/RankPlayFinish";
    // The arguments are copied in, but the player's uid is read only when the fields are built.
    call.fields = [this, aClearScore, aClearTime, aStageID] {
        return FormFields{{"player_uid", std::to_string(PlayerInfo->_player_uid())},
                          {"clear_time", FloatText(aClearTime)},
                          {"stage_id", std::to_string(aStageID)},
                          {"clear_score", std::to_string(aClearScore)}};
    };
    int outcome = 0;
    // The clear time decides which parts the reply must satisfy: 12.5 requires a readable reward
    // row and adds the wallet columns, while 0 or less requires neither and resets the reward.
    if (aClearTime > 0) {
        static constexpr std::string_view kRewardKeys[] = {"reward1_id", "reward1_amount"};
        call.parts.push_back({"", [this](const nlohmann::json& reply) -> PartResult {
                                  auto reward =
                                      FirstRowOf<p_stage_reward>(reply, "rank_play_reward", kRewardKeys);
                                  if (!reward) return reward.error();
                                  // The row is moved into the function and copied into a new
                                  // shared object when it runs. Whoever still holds the previous
                                  // pointer keeps the old reward unchanged.
                                  return std::function<void()>([this, reward = std::move(reward).value()] {
                                      playerStageReward = std::make_shared<p_stage_reward>(reward);
                                  });
                              }});
        call.parts.push_back(PlayerColumns(PlayerInfo, kWalletColumns));
    } else {
        // A play with no time left earns nothing: the panel must not show the last stage's reward.
        call.parts.push_back({"", [this](const nlohmann::json&) -> PartResult {
                                  return std::function<void()>(
                                      [this] { playerStageReward = std::make_shared<p_stage_reward>(); });
                              }});
    }
    // Added after both branches, so a play without time left still needs a valid result code and
    // can still report a rank.
    call.parts.push_back(RankResult(outcome));
    call.done = [&] {
        if (OnServerUploadFinish) OnServerUploadFinish(outcome);
    };
    // Reads url and failure through the reference when it runs, so the log shows what the call
    // holds at the moment of failure, not what it held here.
    call.onFail = [&call] {
        engine::LogWarning("world-rank report to " + call.url + " failed: " + call.failure);
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    // Copies all four arguments, so a retry reports the same play even though this routine's
    // parameters may be gone by then.
    call.retry = [this, aClearScore, aClearTime, aStageID, OnServerUploadFinish] {
        StartRoutine(ReWorldRankPlayFinish(aClearScore, aClearTime, aStageID, OnServerUploadFinish));
    };
    co_await Send(call);
}

Routine GameDataManager::ReWorldRankPlayFinish(int aClearScore, float aClearTime, int aStageID,
                                               std::function<void(int)> OnServerUploadFinish) {
    // The lambda owns copies of the arguments, because this plain function returns before the
    // routine has finished and its parameters end with it.
    return Restart(
        [=, this] { return CoWorldRankPlayFinish(aClearScore, aClearTime, aStageID, OnServerUploadFinish); });
}

void GameDataManager::GetPlayerRankPercent(int type, std::function<void(float)> FinishAction) {
    StartRoutine(CoGetPlayerRankPercent(type, std::move(FinishAction)));
}

Routine GameDataManager::CoGetPlayerRankPercent(int type, std::function<void(float)> FinishAction) {
    ServerCall call;
    call.page = "Ranking/GetRankingPercent";
    call.fields = [this, type] {
        return FormFields{{"player_uid", std::to_string(PlayerInfo->_player_uid())},
                          {"type", std::to_string(type)}};
    };
    // Stays 0 until the part's function stores a value that was read successfully.
    float percent = 0;
    call.parts = {{"Rank", [&percent](const nlohmann::json& value) -> PartResult {
                       // Decoded into a local first, so an error return leaves percent as it was.
                       float read = 0;
                       if (!value.is_array() || value.empty() || !value.front().is_object())
                           return RowError{"Rank", 0, {}, "no row"};
                       const auto found = value.front().find("fRank_per");
                       if (found == value.front().end() || json_rows_detail::Read(*found, read) != nullptr)
                           return RowError{"Rank", 0, "fRank_per", "no decimal number"};
                       return std::function<void()>([&percent, read] { percent = read; });
                   }}};
    call.done = [&] {
        if (FinishAction) FinishAction(percent);
    };
    call.retry = [this, type, FinishAction] { StartRoutine(ReGetPlayerRankPercent(type, FinishAction)); };
    co_await Send(call);
}

Routine GameDataManager::ReGetPlayerRankPercent(int type, std::function<void(float)> FinishAction) {
    return Restart([this, type, FinishAction] { return CoGetPlayerRankPercent(type, FinishAction); });
}

}  // namespace volix
