/*
 * Runs the stage text conversion as routines that resume a frame after they start, writing into
 * the shared m_MapArray and leaving the outcome in lastResult. Callers must let the routine finish
 * before they read either one.
 */
#include "board/MapLoader.h"

#include "engine/Log.h"
#include "engine/Singleton.h"

namespace volix {

MapLoader& MapLoader::Instance() {
    return engine::FindOrCreate<MapLoader>("Singleton_MapLoader", false);
}

// The text is taken by value because the routine keeps using it after the wait, when the caller's
// string may be gone.
engine::Routine MapLoader::ConvertMapFormTextFormat(std::string mapInfo, int blockCount, bool worldRank,
                                                    bool easyMode) {
    co_await engine::NextFrame();
    lastResult = MapText::Convert(mapInfo, blockCount, worldRank, easyMode, m_MapArray);
    if (!lastResult.ok) engine::LogError("stage map: " + lastResult.error);
}

engine::Routine MapLoader::ConvertMapFormTextFormatForTutorial(std::shared_ptr<const g_IntoTutorial> tutorial,
                                                               bool worldRank) {
    co_await engine::NextFrame();
    const r_tutorial_stage_info* stage = tutorial ? tutorial->GetSelectStageInfo() : nullptr;
    if (stage == nullptr) {
        // Convert is not called here, so lastResult is filled by hand to keep an earlier success
        // from showing.
        lastResult = {false, 0, "no lesson stage in the tutorial record"};
        engine::LogError("lesson map: " + lastResult.error);
        co_return;
    }
    lastResult = MapText::Convert(stage->_map_info(), stage->_block_count(), worldRank, false, m_MapArray);
    if (!lastResult.ok) engine::LogError("lesson map: " + lastResult.error);
}

}  // namespace volix
