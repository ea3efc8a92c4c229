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
        ASSERT_TRUE(Click(path)) << LastClickFailure();
        StepSeconds(seconds);
    }
    // A new player's first run up to the bare map, as a player skips it: the opening story
    // (its skip button once it shows, its lines before), then the map walkthrough's skip.
    void SkipTheFirstRun() {
        const std::string story = "Singleton_DialogueManager/PF_Dialogue/";
        const std::string walk = "UI Root/PF_Tutorial_0/SkipAnchor/Skip";
        for (int i = 0; i < 30 && !IsActive(walk); ++i) {
            StepSeconds(1.0);
            if (IsActive(story + "SkipAnchor/Skip"))
                Click(story + "SkipAnchor/Skip");
            else if (IsActive(story + "Next"))
                Click(story + "Next");
        }
        ASSERT_TRUE(IsActive(walk)) << "the map walkthrough follows the story";
        StepSeconds(1.1);
        ASSERT_TRUE(Click(walk)) << LastClickFailure();
        ASSERT_TRUE(Until([&] { return At("UI Root/PF_Tutorial_0") == nullptr; }));
        StepSeconds(0.5);
    }
    const p_stage_info* Row(int stageId) {
        for (const p_stage_info& row : *GameDataManager::Ins().PlayerStageInfoList)
            if (row._stage_id() == stageId) return &row;
        return nullptr;
    }
};

}  // namespace volix::test
