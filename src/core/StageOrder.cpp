/*
 * Finds the next stage in one pass over rows in any order, keeping the lowest qualifying id as it
 * goes.
 */
#include "core/StageOrder.h"

namespace volix {

const r_stage_info* NextStage(std::span<const r_stage_info> refStages, int stageId) {
    const r_stage_info* next = nullptr;
    for (const r_stage_info& row : refStages) {
        if (row._stage_id() <= stageId || row._continent_id() == kWorldRankContinentId) continue;
        if (!next || row._stage_id() < next->_stage_id()) next = &row;
    }
    return next;
}

}  // namespace volix
