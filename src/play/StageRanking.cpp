/*
 * Fetches a stage's ranking from the server and rebuilds the result panel's grid from it.
 * CoRequestGetStageRanking supplies the ids and asks CoGetStageRanking, which sends the request,
 * checks the rows through ReadRankingRows and stores them in stageRankingInfoList and
 * playerRankingInfo before it reports 0. That report leads to StageRankingUpdate, which reads the
 * stored list, so the list must be in place before the callback runs.
 */
#include <memory>

#include "core/JsonRows.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "play/ResultRules.h"
#include "play/StageFinishCtr.h"
#include "play/StageRankingItemCtr.h"
#include "server/GameDataManager.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"

namespace volix {

using engine::GameObject;
using engine::Routine;

namespace {

constexpr const char* kRankingTable = "b_stage_ranking";

// The rows of the reply, whole: a rank or a score that is not a number makes the reply unreadable.
PartResult ReadRankingRows(const nlohmann::json& reply, std::shared_ptr<std::vector<b_stage_ranking>> out) {
    const auto table = reply.find(kRankingTable);
    // A reply without the table is accepted: out stays empty, and the ranking is then stored as an
    // empty list.
    if (table == reply.end()) return std::function<void()>([] {});
    auto rows = RowsFromJsonArray<b_stage_ranking>(*table, kRankingTable);
    if (!rows) return rows.error();
    // One bad row rejects the whole reply before out is touched, so no half-read list reaches the
    // caller.
    for (std::size_t i = 0; i < rows.value().size(); ++i) {
        const b_stage_ranking& row = rows.value()[i];
        if (!ParseRankNumber(row._user_rank()) || !ParseRankNumber(row._score()))
            return RowError{kRankingTable, static_cast<long>(i), "user_rank",
                            "rank or score is not a number"};
    }
    *out = std::move(rows).value();
    return std::function<void()>([] {});
}

}  // namespace

void StageFinishCtr::GetStageRanking(int aPlayerUID, int aStageID,
                                     std::function<void(int)> OnGetStageRankingFinish) {
    StartRoutine(CoGetStageRanking(aPlayerUID, aStageID, std::move(OnGetStageRankingFinish)));
}

// The callback gets 0 once after a good reply, but -1 after each failed attempt, so it can run
// several times for one call and must allow for that. The arguments are taken by value because
// they have to outlive the waits.
Routine StageFinishCtr::CoGetStageRanking(int aPlayerUID, int aStageID,
                                          std::function<void(int)> OnGetStageRankingFinish) {
    // One request, then at most three more after failed transfers, each a second of real time
    // after the last, so a server that is down is not asked every frame.
    for (int attempt = 0; attempt <= kRankingRetries; ++attempt) {
        if (attempt > 0) co_await engine::RealSeconds(1.0);
        // Each attempt gets its own list, shared with the reader lambda that fills it while the
        // call is handled.
        auto rows = std::make_shared<std::vector<b_stage_ranking>>();
        ServerCall call;
        call.page = STAGE_RANKING_PAGE;
        call.gated = false;
        call.fields = [aPlayerUID, aStageID] {
            return platform::FormFields{{"player_uid", std::to_string(aPlayerUID)},
                                        {"stage_id", std::to_string(aStageID)}};
        };
        call.parts = {
            ReplyPart{"", [rows](const nlohmann::json& reply) { return ReadRankingRows(reply, rows); }}};
        Routine send = GameDataManager::Ins().Send(call);
        co_await std::move(send);
        if (call.Replied()) {
            // Replaced only after a reply, so failed attempts leave the previous ranking in place.
            stageRankingInfoList = std::move(*rows);
            // Without the reset, a player missing from the new list would keep the row of an older
            // ranking.
            playerRankingInfo.reset();
            for (const b_stage_ranking& row : stageRankingInfoList)
                if (row._player_uid() == aPlayerUID) {
                    playerRankingInfo = row;
                    break;
                }
            if (OnGetStageRankingFinish) OnGetStageRankingFinish(0);
            co_return;
        }
        engine::LogWarning("stage ranking: " +
                           (call.failure.empty() ? std::string("no reply") : call.failure));
        if (OnGetStageRankingFinish) OnGetStageRankingFinish(-1);
    }
}

Routine StageFinishCtr::CoRequestGetStageRanking() {
    const auto& player = GameDataManager::Ins().PlayerInfo;
    const int uid = player ? player->_player_uid() : 0;
    const int stageId = refStageInfo ? refStageInfo->_stage_id() : 0;
    // The handle lets the callback find out whether this component still exists when the reply
    // arrives.
    engine::Handle<StageFinishCtr> me(this);
    Routine request = CoGetStageRanking(uid, stageId, [me](int result) {
        if (result != -1 && me) me->StageRankingUpdate();
    });
    co_await std::move(request);
}

void StageFinishCtr::StageRankingUpdate() {
    ui::Grid* grid = stageRankingGrid.Get();
    if (grid == nullptr) return;
    GameObject& root = grid->GetGameObject();
    while (root.ChildCount() > 0) {
        // Detaching the row lowers ChildCount at once, and the loop relies on that to end. Rows go
        // from the last to the first.
        GameObject* row = root.Child(root.ChildCount() - 1);
        row->SetParent(nullptr);
        GetEngine().Destroy(*row);
    }
    const auto& player = GameDataManager::Ins().PlayerInfo;
    const int uid = player ? player->_player_uid() : 0;
    int index = 0;
    for (const RankingRowPlan& plan : PlanRankingGrid(stageRankingInfoList, uid)) {
        // A blank row carries only its rank, and its other fields keep their defaults. Other plans
        // point into stageRankingInfoList, which must not change during this loop.
        b_stage_ranking row;
        if (plan.isNull())
            row._user_rank(std::to_string(plan.blankRank));
        else
            row = stageRankingInfoList[*plan.listIndex];
        // The prefab must agree with the isPlayer flag given to Init, which looks for different
        // children in the player's row.
        GameObject* item =
            ui::Instantiate(plan.isPlayer ? "PF_StageMyRankingItem" : "PF_StageRankingItem", &root);
        // A row that could not be made is skipped and does not use up an index.
        if (item == nullptr) continue;
        item->Add<StageRankingItemCtr>().Init(row, plan.isPlayer, index++, plan.isNull());
    }
    // Laid out once, after the last row is in.
    grid->Reposition();
}

}  // namespace volix
