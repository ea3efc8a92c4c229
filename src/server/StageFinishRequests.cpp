/*
 * Runs the end of a stage from the request to the finish callback. StageFinish resets the play
 * hints and starts CoStageFinish, which reads the missions, builds a plan, reads them again,
 * completes the plan and commits its script. Memory takes the planned values only after the commit
 * reports success. ReStageFinish runs the same routine again without the hint reset.
 */
#include "core/Define.h"
#include "core/EventMissionCount.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "server/GameDataManager.h"
#include "server/ShardGrant.h"
#include "server/StageFinish.h"

namespace volix {

using engine::Routine;

void GameDataManager::StageFinish(int aClearScore, int aUserGetStar, float aClearTime, int aStageID,
                                  int aIsRevival, std::function<void()> OnServerUploadFinish) {
    engine::Preferences& prefs = GetEngine().GetPreferences();
    for (const char* key : {"hint", "shuffle", "beak", "beak3"}) prefs.SetInt(key, -1);
    PlayScene().StopFeverEffect();
    PlayScene().BeakItemHintOff();
    StartRoutine(CoStageFinish(aClearScore, aUserGetStar, aClearTime, aStageID, aIsRevival,
                               std::move(OnServerUploadFinish)));
}

// The arguments are taken by value, so they live in the coroutine's frame and the lambdas below
// can refer to them across the waits.
Routine GameDataManager::CoStageFinish(int aClearScore, int aUserGetStar, float aClearTime, int aStageID,
                                       int aIsRevival, std::function<void()> OnServerUploadFinish) {
    const auto finish = [&OnServerUploadFinish] {
        if (OnServerUploadFinish) OnServerUploadFinish();
    };
    // Ranked play and a clear time of 0 or less save nothing and leave playerStageReward as it
    // was, but the callback still runs.
    if (PlayScene().GetIsRankPlay() || aClearTime <= 0) {
        finish();
        co_return;
    }
    const StageFinishArgs args{aClearScore, aUserGetStar, aClearTime, aStageID, aIsRevival};
    // The lists are read afresh after every wait: a mission read replaces its list.
    const auto data = [this] {
        return StageFinishData{*PlayerInfo,
                               *PlayerStageInfoList,
                               *RefStageInfoList,
                               *PlayerMissionProgressList,
                               *PlayerCharacterInfoList,
                               *RefCurrency,
                               *RefCharacterNorm,
                               *RefNeedPiece,
                               *RefGacha,
                               DateTime::FromLocalTime(GetEngine().GetClock().LocalNow()),
                               Message::Ins().MAIL_GACHA_PIECE_OVER,
                               PlayScene().CheckGoldBonus(),
                               PlayScene().CheckPieceProb()};
    };
    // Nothing in memory changes before the script is committed, so a failed save leaves the
    // player as the save has them, and the result panel shows no reward.
    const auto nothingSaved = [this, &finish] {
        // An empty reward replaces the one from an earlier stage, which the panel would otherwise
        // still find.
        playerStageReward = std::make_shared<p_stage_reward>();
        finish();
    };

    co_await CoGet_Player_Mission_Progress(nullptr);
    StageFinishPlan plan = PlanStageFinish(args, data(), engine::SharedRandom());
    if (!plan.Ok()) {
        engine::LogError("stage finish: " + plan.problem);
        nothingSaved();
        co_return;
    }
    co_await CoGet_Player_Mission_Progress(nullptr);
    PlanStageFinishEnd(plan, args, data(), *PlayerMissionProgressList);
    // A clear counts for the event missions that count clears, whatever the daily row's state.
    std::vector<p_event_mission> events = *PlayerEventMissionList;
    if (RefEventMissionList)
        plan.script += CountEventMissions(events, *RefEventMissionList, kMissionStageClear, 1);

    bool committed = false;
    // The failure callback is empty because committed is already false, and the test after the
    // wait handles that case.
    co_await LocalDatabaseAccess::Ins().ChangeDataPDB(
        cipher::EncryptString_AES(plan.script, Define::Ins()).text, [&committed] { committed = true; },
        [](const DbResult&) {});
    if (!committed) {
        nothingSaved();
        co_return;
    }

    // Rows are looked up by id in the current list, since no pointer into a list is kept over the
    // waits. Just the fields the plan can change are copied.
    for (p_stage_info& row : *PlayerStageInfoList) {
        if (row._stage_id() != aStageID) continue;
        row._clear_time(plan.stageRow._clear_time());
        row._get_star(plan.stageRow._get_star());
        row._score(plan.stageRow._score());
        row._star1_rewarded(plan.stageRow._star1_rewarded());
        row._star2_rewarded(plan.stageRow._star2_rewarded());
        row._star3_rewarded(plan.stageRow._star3_rewarded());
    }
    PlayerInfo->_gold(plan.gold);
    PlayerInfo->_gem(plan.gem);
    if (plan.pieceCount)
        for (p_character_info& row : *PlayerCharacterInfoList)
            if (row._piece_id() == plan.pieceCount->first) row._piece_count(plan.pieceCount->second);
    if (plan.newCharacter) {
        std::vector<p_character_info> added{std::move(*plan.newCharacter)};
        // The id exists only once the insert is committed, so it is read back here. The function
        // takes a list, hence the vector of one. If no id is found, the row is still added with id
        // 0.
        TakeSavedCharacterUids(added, SaveFile(PDB_NAME));
        PlayerCharacterInfoList->push_back(std::move(added.front()));
    }
    if (plan.nextStage) PlayerStageInfoList->push_back(std::move(*plan.nextStage));
    if (plan.clearMissionAmount)
        for (p_mission_progress& row : *PlayerMissionProgressList)
            if (row._mission_id() == kMissionStageClear) row._current_amount(*plan.clearMissionAmount);
    TakeEventMissionCounts(*PlayerEventMissionList, events);
    // Set before finish(), so that the callback can already read the reward.
    playerStageReward = std::make_shared<p_stage_reward>(plan.reward);
    finish();
}

Routine GameDataManager::ReStageFinish(int aClearScore, int aUserGetStar, float aClearTime, int aStageID,
                                       int aIsRevival, std::function<void()> OnServerUploadFinish) {
    // The lambda copies the arguments and the callback, so it does not depend on this function's
    // locals when Restart runs it.
    return Restart([=, this] {
        return CoStageFinish(aClearScore, aUserGetStar, aClearTime, aStageID, aIsRevival,
                             OnServerUploadFinish);
    });
}

}  // namespace volix
