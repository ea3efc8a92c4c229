// The two walkthroughs over the real main scene and the local server, tapped by screen point.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/MainSceneFixture.h"
#include "tutorial/PlayerTaps.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialStep.h"
#include "ui/Controls.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

class WalkthroughRoadTest : public test::MainSceneTest {
protected:
    WalkthroughRoadTest() {
        GetEngine().RegisterScene("PlayScene", [this](engine::Engine&) { ++playSceneLoads; });
    }

    // A player's tap on the catcher.
    void TapCatcher() { test::PlayerTap(test::Below(GetEngine().FindObject(overlayPath), "SpriteClick")); }
    // The control a step lights (the overlay's copy of it), if one is shown.
    engine::GameObject* LitControl() {
        static const std::set<std::string, std::less<>> parts = {"SpriteClick", "Arrow",           "BlackBG",
                                                                 "WhiteBG",     "CharacterAnchor", "SkipAnchor"};
        engine::GameObject* overlay = GetEngine().FindObject(overlayPath);
        // A catcher moved into a lit window's copy sits on the control it lights.
        engine::GameObject* catcher = test::Below(overlay, "SpriteClick");
        if (catcher != nullptr && catcher->Parent() != overlay) {
            engine::GameObject* row = catcher->Parent();
            for (std::size_t i = 0; i < row->ChildCount(); ++i) {
                engine::GameObject* child = row->Child(i);
                if (child != catcher && child->ActiveInHierarchy() &&
                    child->LocalPosition().x == catcher->LocalPosition().x &&
                    child->LocalPosition().y == catcher->LocalPosition().y)
                    return child;
            }
        }
        for (std::size_t i = 0; overlay != nullptr && i < overlay->ChildCount(); ++i) {
            engine::GameObject* child = overlay->Child(i);
            // A copy shrunk to nothing is one the walk is done with.
            if (child->ActiveInHierarchy() && child->WorldScale().x != 0 && !parts.contains(child->Name()))
                return child;
        }
        return nullptr;
    }
    // A player's tap near a corner of the lit control, where it is drawn (fractions of its half
    // size): the catcher over it must take it.
    testing::AssertionResult TapLit(float fx, float fy) {
        engine::GameObject* lit = LitControl();
        if (lit == nullptr) return testing::AssertionFailure() << "no lit control";
        const ui::LocalRect area = ui::HitRect(*lit);
        const engine::Vector2 c = area.Center();
        ui::UISystem& input = ui::UISystem::Ins();
        const engine::Vector2 at = input.WorldToScreen(
            *lit, lit->LocalToWorld({c.x + area.Width() / 2 * fx, c.y + area.Height() / 2 * fy, 0}));
        engine::GameObject* hit = input.HitTest(at.x, at.y);
        if (hit == nullptr || hit->Name() != "SpriteClick")
            return testing::AssertionFailure() << lit->Path() << " at " << at.x << "," << at.y << " is under "
                                               << (hit != nullptr ? hit->Path() : "nothing");
        input.Click(at.x, at.y);
        return testing::AssertionSuccess();
    }
    // The lit control when a step shows one, near one of its corners in turn; else the catcher.
    void TapAsAPlayer() {
        static const float corners[4][2] = {{-0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}, {0.8f, -0.8f}};
        if (LitControl() == nullptr) return TapCatcher();
        const float* f = corners[litTaps++ % 4];
        EXPECT_TRUE(TapLit(f[0], f[1])) << "step " << Step();
    }
    void TapScreen(float x, float y) { ui::UISystem::Ins().Click(x, y); }
    int Step() {
        engine::GameObject* overlay = GetEngine().FindObject(overlayPath);
        TutorialStep* step = overlay != nullptr ? overlay->Get<TutorialStep>() : nullptr;
        return step != nullptr ? step->mainIndex : -1;
    }
    int State() { return static_cast<int>(TutorialManager::Ins().tutorialState); }

    std::string overlayPath;
    int playSceneLoads = 0;
    int litTaps = 0;
};

TEST_F(WalkthroughRoadTest, TheMapWalkSpendsTheFirstCarrierAndStartsTheFirstStage) {
    NewPlayer();
    SeedStages(200110102, {200110101}, {200110101});
    Relogin();
    GameDataManager& data = GameDataManager::Ins();
    const int carriers = data.PlayerInfo->_carrier();
    ASSERT_GT(carriers, 0);
    EnterMain();
    overlayPath = "UI Root/PF_Tutorial_0";
    ASSERT_NE(GetEngine().FindObject(overlayPath), nullptr);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(GetEngine().FindObject(overlayPath)->ChildCount(), 5u);

    PressBack();
    StepFrames(2);
    EXPECT_TRUE(Stack().empty()) << "the back key is ignored while the walkthrough runs";
    for (int i = 0; i < 3; ++i) {
        TapAsAPlayer();
        StepSeconds(1.1);
    }
    ASSERT_EQ(Step(), 4);
    // The country button is lit; a tap beside it lands on the backdrop.
    TapScreen(20, 20);
    StepSeconds(1.1);
    EXPECT_EQ(Step(), 4);
    EXPECT_FALSE(IsActive("UI Root/CountrySelect"));
    TapAsAPlayer();
    StepSeconds(1.1);
    EXPECT_TRUE(IsActive("UI Root/CountrySelect"));
    for (int i = 0; i < 12 && Step() < 17; ++i) {
        TapAsAPlayer();
        StepSeconds(1.1);
    }
    ASSERT_EQ(Step(), 17);
    EXPECT_TRUE(IsActive("UI Root/ReadyToPlay"));
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "0");
    TapAsAPlayer();
    ASSERT_TRUE(Until([&] { return playSceneLoads > 0; }, 600));
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "1");
    EXPECT_EQ(data.PlayerInfo->_tutorial(), 1);
    EXPECT_EQ(data.PlayerInfo->_carrier(), carriers - 1);
    ASSERT_NE(data.G_IntoPlayScene->GetSelectStageInfo(), nullptr);
    EXPECT_EQ(data.G_IntoPlayScene->GetSelectStageInfo()->_stage_id(), 200110101);
    EXPECT_EQ(State(), 1) << "the play scene's start picks the first lesson";
}

TEST_F(WalkthroughRoadTest, TheDrawWalkDrawsMakesAndPlacesTheTutorialCharacter) {
    NewPlayer();
    SeedStages(200110106);
    Exec("UPDATE p_info SET tutorial = 2, is_first_gacha = 0, gem = 100;");
    Relogin();
    GameDataManager& data = GameDataManager::Ins();
    EnterMain();
    overlayPath = "UI Root/PF_Tutorial_3";
    ASSERT_NE(GetEngine().FindObject(overlayPath), nullptr);
    EXPECT_EQ(State(), 3);
    for (int i = 0; i < 10 && Step() < 5; ++i) {
        TapAsAPlayer();
        StepSeconds(1.1);
    }
    ASSERT_EQ(Step(), 5);
    TapAsAPlayer();
    StepSeconds(1.5);
    EXPECT_EQ(Query("SELECT tutorial || '/' || is_first_gacha FROM p_info"), "3/1");
    // The show: the player picks a carrier, then confirms; its end clicks the overlay.
    for (int i = 0; i < 40 && Step() < 7; ++i) {
        test::TapTheDrawShow(GetEngine());
        StepSeconds(0.5);
    }
    ASSERT_EQ(Step(), 7);
    EXPECT_EQ(data.PlayerInfo->_gem(), 70);
    EXPECT_EQ(Query("SELECT piece_count || '/' || character_level FROM p_character_info WHERE character_id = "
                    "1113001"),
              "60/0");
    // The report of the draw is answered with the save, which step 5 wrote.
    EXPECT_TRUE(Until([&] { return data.PlayerInfo->_tutorial() == 3; }, 300));
    EXPECT_EQ(data.PlayerInfo->_is_first_gacha(), 1);

    for (int i = 0; i < 20 && State() != 0; ++i) {
        StepSeconds(0.2);
        TapAsAPlayer();
        StepSeconds(1.0);
    }
    ASSERT_EQ(State(), 0);
    EXPECT_EQ(
        Query("SELECT character_level || '/' || is_select_sub1 FROM p_character_info WHERE character_id = "
              "1113001"),
        "1/1");
    EXPECT_EQ(Query("SELECT tutorial || '/' || is_first_gacha FROM p_info"), "3/1");
    EXPECT_FALSE(IsActive(overlayPath));
    EXPECT_TRUE(IsActive("UI Root/PF_ShowLandmark")) << "the notice board";
}

struct QuitCase {
    const char* name;
    int tutorial;         // the save's before the walkthrough
    int quitAtStep;       // the walkthrough's next step when the player leaves
    const char* resumes;  // the overlay of the next start, "" for none
    int resumedState;
};

class WalkthroughQuit : public WalkthroughRoadTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(WalkthroughQuit, TheNextStartResumesWhereTheSaveSays) {
    const QuitCase& c = GetParam();
    NewPlayer();
    if (c.tutorial == 0) {
        // The player who left the opening story: one row, stamped.
        Exec("UPDATE p_stage_info SET isClear = 1 WHERE stage_id = 200110101;");
    } else {
        SeedStages(200110106);
        Exec("UPDATE p_info SET tutorial = 2, is_first_gacha = 0, gem = 100;");
    }
    Relogin();
    EnterMain();
    overlayPath = c.tutorial == 0 ? "UI Root/PF_Tutorial_0" : "UI Root/PF_Tutorial_3";
    ASSERT_NE(GetEngine().FindObject(overlayPath), nullptr);
    for (int i = 0; i < 20 && Step() < c.quitAtStep; ++i) {
        TapCatcher();
        StepSeconds(1.1);
    }
    ASSERT_EQ(Step(), c.quitAtStep);
    StepSeconds(1.0);

    // Relaunch: memory read again from the save, the main scene started afresh.
    LoadScene("Blank");
    Relogin();
    EnterMain();
    const std::string resumed = c.resumes;
    if (resumed.empty()) {
        EXPECT_EQ(GetEngine().FindObject("UI Root/PF_Tutorial_0"), nullptr);
        EXPECT_EQ(GetEngine().FindObject("UI Root/PF_Tutorial_3"), nullptr);
    } else {
        overlayPath = resumed;
        ASSERT_NE(GetEngine().FindObject(overlayPath), nullptr);
        EXPECT_EQ(Step(), 1) << "from its first step";
    }
    EXPECT_EQ(State(), c.resumedState);
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkthroughQuit,
                         ::testing::Values(QuitCase{"MapWalkMidway", 0, 8, "UI Root/PF_Tutorial_0", 1},
                                           QuitCase{"DrawWalkBeforeTheDraw", 2, 5, "UI Root/PF_Tutorial_3",
                                                    3},
                                           QuitCase{"DrawWalkAfterTheDraw", 2, 6, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
}  // namespace volix
