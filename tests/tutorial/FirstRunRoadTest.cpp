// A new player's first run over the real scenes and the local server: the story, the map walk,
// lesson 2 on its three maps and the first stage played out to its finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GameData.h"
#include "board/MoveListing.h"
#include "board/TileInfo.h"
#include "board/TileManager.h"
#include "core/Constants.h"
#include "shell/MainSceneFixture.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialStep.h"
#include "ui/Controls.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

class FirstRunRoadTest : public test::MainSceneTest {
protected:
    // The finished stage leaves the process-wide play state at its end; later tests start from none.
    void TearDown() override {
        GameData::GetInstance().playState = GameState::PLAY_STATE::MAIN;
        test::MainSceneTest::TearDown();
    }
    engine::GameObject* Below(engine::GameObject* root, std::string_view name) {
        std::vector<engine::GameObject*> open;
        if (root != nullptr) open.push_back(root);
        while (!open.empty()) {
            engine::GameObject* at = open.back();
            open.pop_back();
            if (at->Name() == name) return at;
            for (std::size_t i = 0; i < at->ChildCount(); ++i) open.push_back(at->Child(i));
        }
        return nullptr;
    }
    // A player's tap on the middle of the object's collider.
    void Tap(engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        auto* collider = target->Get<ui::BoxCollider>();
        const engine::Vector2 c = collider != nullptr ? collider->Center() : engine::Vector2{};
        const engine::Vector2 at =
            ui::UISystem::Ins().WorldToScreen(*target, target->LocalToWorld({c.x, c.y, 0}));
        ui::UISystem::Ins().Click(at.x, at.y);
    }
    int State() { return static_cast<int>(TutorialManager::Ins().tutorialState); }
};

TEST_F(FirstRunRoadTest, TheStoryTheMapWalkAndLessonTwoLeadToTheFirstStagesClear) {
    NewPlayer();
    GameDataManager& data = GameDataManager::Ins();
    const int carriers = data.PlayerInfo->_carrier();
    EnterMain();
    EXPECT_EQ(Query("SELECT isClear FROM p_stage_info WHERE stage_id = 200110101"), "1");
    engine::GameObject* story = GetEngine().FindObject("PF_Dialogue");
    ASSERT_NE(story, nullptr) << "the opening story plays";
    EXPECT_EQ(GetEngine().FindObject("UI Root/PF_Tutorial_0"), nullptr);
    // Read on until the skip shows (the narration hides it), then skip.
    const engine::Handle<engine::GameObject> screen(story);
    for (int i = 0; i < 30 && GetEngine().FindObject("UI Root/PF_Tutorial_0") == nullptr; ++i) {
        StepSeconds(1.0);
        if (!screen) continue;
        engine::GameObject* skip = screen->Find("SkipAnchor/Skip");
        if (skip != nullptr && skip->ActiveInHierarchy())
            Tap(skip);
        else if (engine::GameObject* next = screen->Find("Next"))
            Tap(next);
    }
    ASSERT_NE(GetEngine().FindObject("UI Root/PF_Tutorial_0"), nullptr)
        << "the story's end starts the map walk";
    EXPECT_EQ(State(), 1);

    engine::GameObject* overlay = GetEngine().FindObject("UI Root/PF_Tutorial_0");
    TutorialStep* walk = overlay->Get<TutorialStep>();
    ASSERT_NE(walk, nullptr);
    StepSeconds(1.1);
    for (int i = 0; i < 20 && walk->mainIndex < 18; ++i) {
        Tap(Below(GetEngine().FindObject("UI Root/PF_Tutorial_0"), "SpriteClick"));
        StepSeconds(1.1);
    }
    ASSERT_TRUE(Until([&] { return GetEngine().ActiveScene() == "PlayScene"; }, 600));
    ASSERT_TRUE(Until([&] { return GetEngine().FindObject("PF_Tutorial_1") != nullptr; }, 600))
        << "the play scene's start picks the first lesson";
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(data.PlayerInfo->_tutorial(), 1);
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "1");
    EXPECT_EQ(data.PlayerInfo->_carrier(), carriers - 1);

    // Lesson 2, tapped by screen point: two marked pairs on two maps, then a third map played out.
    engine::GameObject* lesson = GetEngine().FindObject("PF_Tutorial_1");
    auto* ctr = lesson->Get<TutorialStep>();
    ASSERT_NE(ctr, nullptr);
    auto tile = [&](const char* name) { return lesson->Find(std::string("TileList_0/") + name); };
    auto catcher = [&] {
        Tap(Below(lesson, "SpriteClick"));
        StepSeconds(0.5);
    };
    auto pair = [&](const char* a, const char* b) {
        Tap(tile(a));
        StepFrames(2);
        Tap(tile(b));
        StepSeconds(0.5);
    };
    ASSERT_TRUE(Until([&] { return tile("3-5") != nullptr; }, 300));
    StepSeconds(0.5);
    catcher();
    catcher();
    ASSERT_EQ(ctr->mainIndex, 3);
    pair("3-5", "5-5");
    ASSERT_EQ(ctr->mainIndex, 4);
    catcher();
    ASSERT_TRUE(Until([&] { return ctr->mainIndex == 6; }, 300)) << "the second map is built";
    pair("3-5", "4-4");
    ASSERT_EQ(ctr->mainIndex, 7);
    catcher();
    ASSERT_TRUE(Until([&] { return ctr->mainIndex == 8; }, 300)) << "the third map is built";
    TileManager* board = GetEngine().FindObject("@TileManager")->Get<TileManager>();
    for (int guard = 0; guard < 100 && ctr->mainIndex == 8; ++guard) {
        std::vector<m_TileGuidePosition> pairs;
        ListJoinablePairs(
            [&](int r, int c) {
                TileInfo* t = board->At(r, c);
                return t != nullptr && t->IsShown() && t->touchArea ? t : nullptr;
            },
            *board->m_Algorithm, pairs);
        if (pairs.empty()) break;
        Tap(&board->At(pairs[0].row, pairs[0].col)->GetGameObject());
        StepFrames(2);
        Tap(&board->At(pairs[0].row2, pairs[0].col2)->GetGameObject());
        StepSeconds(1.0);
    }
    ASSERT_EQ(ctr->mainIndex, 9) << "the third map's last pair moves on to the combos";
    for (int i = 0; i < 6 && State() != 0; ++i) catcher();
    ASSERT_TRUE(Until([&] { return State() == 0; }, 600)) << "lesson 2's end starts the stage";
    EXPECT_EQ(data.PlayerInfo->_tutorial(), 2);
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "2");

    // The banner hands the stage over to play; played out, its finish books the clear.
    EXPECT_EQ(Query("SELECT score FROM p_stage_info WHERE stage_id = 200110101"), "0");
    ASSERT_TRUE(Until([&] { return GameData::GetInstance().playState == GameState::PLAY_STATE::PLAY; }, 600))
        << "the start banner hands the stage over";
    ASSERT_NE(data.G_IntoPlayScene->GetSelectStageInfo(), nullptr);
    const auto stageId = data.G_IntoPlayScene->GetSelectStageInfo()->_stage_id();
    board = GetEngine().FindObject("@TileManager")->Get<TileManager>();
    ASSERT_NE(board->m_Algorithm, nullptr);
    for (int guard = 0; guard < 200 && GameData::GetInstance().playState == GameState::PLAY_STATE::PLAY;
         ++guard) {
        // The stage's own list, not the grid: a removed tile may still sit in its cell.
        std::vector<std::vector<TileInfo*>> grid(Constants::kMAX_ROW,
                                                 std::vector<TileInfo*>(Constants::kMAX_COL, nullptr));
        for (TileInfo* t : board->AllTiles())
            if (t->IsShown() && t->touchArea && t->m_nRow >= 0 && t->m_nRow < Constants::kMAX_ROW &&
                t->m_nCol >= 0 && t->m_nCol < Constants::kMAX_COL)
                grid[t->m_nRow][t->m_nCol] = t;
        std::vector<m_TileGuidePosition> pairs;
        ListJoinablePairs([&](int r, int c) { return grid[r][c]; }, *board->m_Algorithm, pairs);
        if (pairs.empty()) {
            StepSeconds(0.5);
            continue;
        }
        Tap(&grid[pairs[0].row][pairs[0].col]->GetGameObject());
        StepFrames(2);
        Tap(&grid[pairs[0].row2][pairs[0].col2]->GetGameObject());
        StepSeconds(0.3);
    }
    const std::string stageRow = "FROM p_stage_info WHERE stage_id = " + std::to_string(stageId);
    ASSERT_TRUE(Until([&] { return Query("SELECT score > 0 " + stageRow) == "1"; }, 1200))
        << "the stage finish books stage " << stageId;
    EXPECT_EQ(Query("SELECT isClear " + stageRow), "1");
    EXPECT_EQ(Query("SELECT isClear FROM p_stage_info WHERE stage_id = " + std::to_string(stageId + 1)), "0")
        << "and opens the next stage";
}

}  // namespace
}  // namespace volix
