// A new player's first run over the real scenes and the local server: the story, the map walk
// and the hand-over to the first board lesson.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/MainSceneFixture.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialStep.h"
#include "ui/Controls.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

class FirstRunRoadTest : public test::MainSceneTest {
protected:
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

TEST_F(FirstRunRoadTest, TheStorysSkipStartsTheMapWalkWhoseEndStartsTheFirstLesson) {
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
    ASSERT_NE(GetEngine().FindObject("UI Root/PF_Tutorial_0"), nullptr) << "the story's end starts the map walk";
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
}

}  // namespace
}  // namespace volix
