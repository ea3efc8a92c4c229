#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/DateTime.h"
#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefStageRows.h"
#include "core/RefStoreRows.h"
#include "engine/Random.h"

// The bookkeeping of a finished normal stage as a plan: the one save script it writes and what
// memory becomes once that script is committed. Nothing here touches memory or the save.

namespace volix {

inline constexpr int kMissionClearGold = 6401012;
inline constexpr int kMissionStageGem = 6401013;
inline constexpr int kMissionItemUse = 6401014;
inline constexpr int kMissionStageClear = 6401015;
inline constexpr int kGoldCurrencyId = 4110103;
// The first clear of this stage grants the price of a draw and a grade-3 character's cost.
inline constexpr int kFirstGrantStageId = 200110105;
inline constexpr int kFirstGrantGachaId = 4240003;

struct StageFinishArgs {
    int aClearScore = 0;
    int aUserGetStar = 0;
    float aClearTime = 0;
    int aStageID = 0;
    int aIsRevival = 0;
};

// What the bookkeeping reads; the spans are the data manager's lists as they stand.
struct StageFinishData {
    const p_info& player;
    std::span<const p_stage_info> stages;
    std::span<const r_stage_info> refStages;
    std::span<const p_mission_progress> missions;
    std::span<const p_character_info> characters;
    std::span<const r_currency> currencies;
    std::span<const r_character_norm> characterNorms;
    std::span<const r_need_piece> needShards;
    std::span<const r_gacha> gachas;
    DateTime now;
    std::string pieceOverflowTitle;
    // From the play scene: the characters' gold bonus and the extra piece chance (percent).
    float goldBonus = 0;
    float pieceProb = 0;
};

struct StageFinishPlan {
    // Empty when the played stage has no row or no reference: nothing is written then.
    std::string problem;
    std::string script;
    p_stage_reward reward;
    // The played stage's row as the script leaves it.
    p_stage_info stageRow;
    // p_info's gold and gem as the script leaves them.
    int gold = 0;
    int gem = 0;
    // A held character's new piece count: (piece id, count).
    std::optional<std::pair<int, int>> pieceCount;
    std::optional<p_character_info> newCharacter;
    std::optional<p_stage_info> nextStage;
    // Mission 6401015's new amount; 6401012 and 6401013 change in the save only.
    std::optional<int> clearMissionAmount;
    // The stage row's clear time before this finish: 0 means a first clear.
    float foundClearTime = 0;

    bool Ok() const { return problem.empty(); }
};

// The stage row, rewards, drop and unlock of a clear (everything up to the second mission read).
StageFinishPlan PlanStageFinish(const StageFinishArgs& args, const StageFinishData& data,
                                engine::Random& random);
// The last statements, on the missions as read again.
void PlanStageFinishEnd(StageFinishPlan& plan, const StageFinishArgs& args, const StageFinishData& data,
                        std::span<const p_mission_progress> reloaded);

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(float value);

}  // namespace volix
