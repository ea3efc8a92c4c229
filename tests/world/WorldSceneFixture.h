#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/MainSceneFixture.h"

namespace volix::test {

// The travel windows in the real main scene against the local server: taps that let the
// window's answer play out, and the player's stage rows in memory.
class WorldSceneTest : public MainSceneTest {
protected:
    void Tap(const std::string& path, double seconds = 0.8) {
        ASSERT_TRUE(Click(path)) << path;
        StepSeconds(seconds);
    }
    const p_stage_info* Row(int stageId) {
        for (const p_stage_info& row : *GameDataManager::Ins().PlayerStageInfoList)
            if (row._stage_id() == stageId) return &row;
        return nullptr;
    }
};

}  // namespace volix::test
