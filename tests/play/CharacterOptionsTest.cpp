/*
 * Plays the real scene with seeded character data and checks that the character's options change
 * the stage clock and the finish gold. SetUp writes the skill table and the player's character
 * into GameDataManager, and PlayToClock then loads the scene, so data must be in place before that
 * call. The second test keeps the same data but takes away the function that makes the options, so
 * any difference comes from that alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "PlayFixture.h"
#include "board/CharacterOptionLink.h"
#include "play/PlayOptionCtr.h"

namespace volix::test {
namespace {

// The play scene with an equipped main character whose options add five seconds to the stage
// clock (kind 209) and 30 gold at the stage finish (kind 102).
class CharacterOptionsTest : public PlaySceneTest {
protected:
    void SetUp() override {
        SeedPlayer();
        GameDataManager& data = GameDataManager::Ins();
        auto skills = std::make_shared<std::vector<r_character_skill>>();
        skills->push_back(Skill(9001, 209, 5.0f));
        skills->push_back(Skill(9002, 102, 30.0f));
        data.RefCharacterSkill = skills;
        p_character_info main;
        main._character_id(1001);
        main._character_level(3);
        main._is_select(1);
        // Options refer to skills by id: 9001 leads to the kind 209 row and 9002 to the kind 102
        // row above.
        main._character_option1(9001);
        main._character_option2(9002);
        data.PlayerCharacterInfoList = std::make_shared<std::vector<p_character_info>>(1, main);
    }

    // Every slot but the first holds the same value. An option read from slot 0 would add nothing,
    // so the expected 5 and 30 can only come from a later slot.
    static r_character_skill Skill(int id, int kind, float value) {
        r_character_skill skill;
        skill._skill_id(id);
        skill._skill_kind(kind);
        std::array<float, 16> values{};
        values.fill(value);
        values[0] = 0;
        skill._skill_value(values);
        return skill;
    }

    // Loads the scene and steps until the stage clock runs.
    void PlayToClock() {
        LoadScene("PlayScene");
        manager = GameManager::Existing();
        ASSERT_NE(manager, nullptr);
        board = manager->m_ScriptTileManager.Get();
        ASSERT_NE(board, nullptr);
        // Gives up after 1800 frames, so a clock that never starts fails the assertion below
        // instead of looping forever.
        for (int i = 0; i < 60 * 30 && !board->isTimerStart; ++i) StepFrames(1);
        ASSERT_TRUE(board->isTimerStart);
    }
};

TEST_F(CharacterOptionsTest, TheEquippedCharactersOptionsReachTheClockAndTheFinishGold) {
    PlayToClock();
    PlayOptionCtr* options = manager->m_ScriptItemOptionCtr.Get();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->Link(), nullptr);
    EXPECT_EQ(options->GetOptionList().size(), 2u);
    EXPECT_FLOAT_EQ(board->timeLimit, 80.5f);  // 75.5 s and the character's five
    ASSERT_TRUE(GameDataManager::Ins().playScene);
    EXPECT_FLOAT_EQ(GameDataManager::Ins().playScene->CheckGoldBonus(), 30.0f);
    // The cut-ins sit under the centre anchor, below the popups' blocker.
    engine::GameObject* center = At("UI Root/AnchorCenter");
    ASSERT_NE(center, nullptr);
    engine::GameObject* blocker = center->Find("PreventTouch");
    ASSERT_NE(blocker, nullptr);
    // Sibling indexes start at 0, so the last of n children has index n - 1; any cut-in added
    // after the blocker would break this.
    EXPECT_EQ(blocker->SiblingIndex(), center->ChildCount() - 1);
}

TEST_F(CharacterOptionsTest, WithoutCharactersTheSceneRunsWithNoOptions) {
    struct Uninstalled {
        // Must happen before the scene loads. The installed maker is shared by all tests, and the
        // destructor puts it back even when an ASSERT leaves the test early.
        CharacterOptionMaker installed = std::exchange(InstalledCharacterOptionMaker(), nullptr);
        ~Uninstalled() { InstalledCharacterOptionMaker() = installed; }
    } uninstalled;
    PlayToClock();
    PlayOptionCtr* options = manager->m_ScriptItemOptionCtr.Get();
    // The option controller itself still exists without a maker; it just has no link and an empty
    // list, and the clock keeps its plain 75.5 s.
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Link(), nullptr);
    EXPECT_TRUE(options->GetOptionList().empty());
    EXPECT_FLOAT_EQ(board->timeLimit, 75.5f);
    EXPECT_FLOAT_EQ(GameDataManager::Ins().playScene->CheckGoldBonus(), 0.0f);
}

}  // namespace
}  // namespace volix::test
