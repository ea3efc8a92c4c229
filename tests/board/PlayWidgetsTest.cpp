/*
 * Checks that the widgets around the board show what the board controller holds, and that their
 * buttons reach it. PlayWidgetsTest loads the whole showcase scene, presses START and waits for
 * the clock, so its tests begin in running play. They then change the board's fields or click a
 * button, let some frames pass, and compare labels, alphas and positions with the board. One test
 * draws the scene off screen and looks at pixels. PlayWidgetsBoardTest puts the same widgets
 * around the board of BoardTest, for stages the showcase does not have.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/BoardShowcase.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "core/EventManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "support/SceneTest.h"
#include "ui/Display.h"
#include "ui/Label.h"
#include "ui/Pictures.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix {
namespace {

// Formats a time the way the labels do, rounded to one decimal, so texts can be compared directly.
std::string OneDecimal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

// The showcase scene: a sample letter stage on a real board controller inside the play widgets.
class PlayWidgetsTest : public test::SceneTest {
protected:
    TileManager* board = nullptr;
    std::vector<EVENT_TYPE> events;

    void SetUp() override {
        LoadScene("BoardShowcase");
        board = GetEngine().FindComponent<TileManager>();
        ASSERT_NE(board, nullptr);
        // The clock waits for START.
        StepSeconds(2.0);
        ASSERT_FALSE(board->isTimerStart);
        ASSERT_TRUE(Click("UI Root/AnchorCenter/StartEffect/ButtonStart"));
        // Waits for at most 600 frames, so a stage that never starts its clock fails here and does
        // not hang.
        for (int i = 0; i < 60 * 10 && !board->isTimerStart; ++i) StepFrames(1);
        ASSERT_TRUE(board->isTimerStart) << "the sample stage did not start its clock";
        StepFrames(1);
    }

    // Paths below the play scene's "UI Root".
    engine::GameObject* At(const std::string& path) { return SceneTest::At("UI Root/" + path); }
    std::string Text(const std::string& path) { return LabelText("UI Root/" + path); }
    // A marker is lit or dark by the alpha of its "On" child, 1 or 0; the star object itself stays
    // active in both states.
    float StarOn(int marker) {
        return At("AnchorTop/TopUI/Progress Bar/Star_" + std::to_string(marker) + "/On")
            ->Get<ui::Widget>()
            ->Alpha();
    }
    float Fill() { return At("AnchorTop/TopUI/Progress Bar/Foreground")->Get<ui::Sprite>()->FillAmount(); }
    // Appends each event of this type to events, in the order they arrive. It has to be called
    // before the action that sends the event.
    void Listen(EVENT_TYPE type) {
        EventManager::Ins().AddListener(
            type, OnEvent(*board, [this](EVENT_TYPE t, engine::Component*, const EventParams&) {
                events.push_back(t);
            }));
    }
};

TEST_F(PlayWidgetsTest, ClockLabelAndBarFollowTheTimeLeft) {
    EXPECT_EQ(Text("AnchorCenter/StartEffect/LabelTitle"), "쇼케이스 스테이지");
    EXPECT_FALSE(At("AnchorCenter/StartEffect/ButtonStart")->ActiveSelf());  // gone once pressed
    std::string last;
    for (int second = 0; second < 3; ++second) {
        StepSeconds(1.0);
        const std::string shown = Text("AnchorTop/TopUI/LabelTimeCount");
        // Label and clock are read with no frame between them, so they must agree to the shown
        // decimal.
        EXPECT_EQ(shown, OneDecimal(board->timeFloat));
        EXPECT_NE(shown, last);
        last = shown;
        EXPECT_LT(board->timeFloat, 90.0f);
        EXPECT_NEAR(Fill(), board->timeFloat / board->timeLimit, 1e-6);
    }
}

TEST_F(PlayWidgetsTest, MarkersSitAtTheStarThresholdsAndGoDarkAsTheyPass) {
    // A 90 s limit with thresholds 60 and 30.
    const auto star = [this](int marker) {
        return At("AnchorTop/TopUI/Progress Bar/Star_" + std::to_string(marker));
    };
    // The bar is 550 wide for 90 s, so 60 s sits at about 366.67. The two-star marker gets 6 more:
    // 30 * 550 / 90 + 6 is about 189.33.
    EXPECT_NEAR(star(3)->LocalPosition().x, 60.0f * 550 / 90, 1e-3);
    EXPECT_NEAR(star(2)->LocalPosition().x, 30.0f * 550 / 90 + 6, 1e-3);
    EXPECT_FLOAT_EQ(star(3)->LocalPosition().y, -20);
    EXPECT_FLOAT_EQ(star(2)->LocalPosition().y, -20);
    EXPECT_FLOAT_EQ(star(1)->LocalPosition().x, 6);  // the scene's own place
    for (int marker = 1; marker <= 3; ++marker) {
        EXPECT_TRUE(star(marker)->ActiveSelf());
        EXPECT_FLOAT_EQ(StarOn(marker), 1);
    }
    // Just above the threshold, so a few ticks carry the clock past 60 while it stays far above
    // 30. Only the three-star marker may go dark.
    board->timeFloat = 60.05f;
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(StarOn(3), 0);
    EXPECT_FLOAT_EQ(StarOn(2), 1);
    board->timeFloat = 30.05f;
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(StarOn(2), 0);
    EXPECT_FLOAT_EQ(StarOn(1), 1);
}

TEST_F(PlayWidgetsTest, RemovedPairLowersTheRemainingCount) {
    EXPECT_EQ(Text("AnchorTop/TopUI/LabelRemainCount"), "100");
    EXPECT_EQ(Text("AnchorTop/TopUI/LabelRemovableCount"), board->m_LabelRemovableCount);
    ASSERT_FALSE(board->guidePosition.empty());
    // Takes a copy, because removing the pair may change the list it came from.
    const auto pair = board->guidePosition.front();
    // A pair is taken by a press and release on each of its two cells, the same calls for the
    // first and the second tile.
    board->PressCell(pair.row, pair.col);
    board->ReleaseCell(pair.row, pair.col);
    board->PressCell(pair.row2, pair.col2);
    board->ReleaseCell(pair.row2, pair.col2);
    StepFrames(2);
    EXPECT_EQ(board->At(pair.row, pair.col), nullptr);
    EXPECT_EQ(Text("AnchorTop/TopUI/LabelRemainCount"), "98");
    EXPECT_EQ(Text("AnchorTop/TopUI/LabelRemovableCount"), board->m_LabelRemovableCount);
}

TEST_F(PlayWidgetsTest, CloseButtonLeavesTheStage) {
    Listen(EVENT_TYPE::RESULT_EXIT_BUTTON);
    EXPECT_FALSE(GetEngine().QuitRequested());
    EXPECT_TRUE(Click("UI Root/AnchorCenter/StartEffect/ButtonClose"));
    // The whole list is compared, so one click must send the event exactly once.
    EXPECT_EQ(events, std::vector<EVENT_TYPE>{EVENT_TYPE::RESULT_EXIT_BUTTON});
    EXPECT_TRUE(GetEngine().QuitRequested());  // the showcase ends with it
}

TEST_F(PlayWidgetsTest, ItemButtonsArmTheBombAndTheEraser) {
    EXPECT_TRUE(Click("UI Root/AnchorBottom/BombButton"));
    StepFrames(1);
    EXPECT_TRUE(board->bombItem);
    EXPECT_EQ(Text("AnchorBottom/BombButton/Label"), "On");
    EXPECT_TRUE(Click("UI Root/AnchorBottom/DestroyButton"));
    StepFrames(1);
    // Arming the eraser disarms the bomb: one item at most is active, and both labels have to
    // follow.
    EXPECT_TRUE(board->beakItem);
    EXPECT_FALSE(board->bombItem);
    EXPECT_EQ(Text("AnchorBottom/DestroyButton/Label"), "On");
    EXPECT_EQ(Text("AnchorBottom/BombButton/Label"), "Off");
}

TEST_F(PlayWidgetsTest, LetterStageShowsOneTargetIconUntilTheStageEnds) {
    // The strip itself outlasts the stage; only its children go, so this pointer is still good
    // after the fail result below.
    engine::GameObject* strip = GetEngine().FindObject("TargetTiles");
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->ChildCount(), 1u);
    engine::GameObject* icon = strip->Child(0);
    EXPECT_EQ(icon->Name(), "600");
    EXPECT_EQ(icon->LocalPosition().x, 65);
    EXPECT_EQ(icon->LocalPosition().y, 426);
    EXPECT_EQ(icon->LocalScale().x, 1);
    auto* sprite = icon->Get<ui::Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->SpriteName(), "600");
    EXPECT_EQ(sprite->AtlasName(), "Tile_21001");
    EXPECT_NE(sprite->Look(), nullptr);
    EXPECT_EQ(board->targetTileCount, 1);

    // Ends the stage directly, without waiting for the clock. The icon then has a few frames to
    // disappear.
    board->LoadFailResult();
    StepFrames(3);
    EXPECT_EQ(strip->ChildCount(), 0u);
}

TEST_F(PlayWidgetsTest, ClearFillsTheStageInfoPopupAndEmptiesTheStrip) {
    // The ending runs as a routine over several frames, so the popup is read only after some have
    // passed.
    board->StartRoutine(board->SuccessGameOver());
    StepFrames(5);
    EXPECT_EQ(Text("AnchorCenter/PopupInfo/PopupBG/TimeText"), OneDecimal(board->timeFloat));
    EXPECT_EQ(Text("AnchorCenter/PopupInfo/PopupBG/LabelStageTitle"), "쇼케이스 스테이지");
    EXPECT_EQ(Text("AnchorTop/TopUI/LabelRemovableCount"), "0");
    EXPECT_EQ(GetEngine().FindObject("TargetTiles")->ChildCount(), 0u);
    EXPECT_FALSE(At("AnchorCenter/WarningEffect")->ActiveSelf());
}

TEST_F(PlayWidgetsTest, RevivedClearShowsTheRevivalTimeLeft) {
    board->isRevival = true;
    // Differs clearly from the stage time, so the popup must take its text from the revival clock
    // when isRevival is set.
    board->revivalFloat = 12.3f;
    board->StartRoutine(board->SuccessGameOver());
    StepFrames(5);
    EXPECT_EQ(Text("AnchorCenter/PopupInfo/PopupBG/TimeText"), "12.3");
}

TEST_F(PlayWidgetsTest, StageInfoPopupOpensAndClosesWithTheClock) {
    engine::GameObject* popup = At("AnchorCenter/PopupInfo");
    EXPECT_FALSE(popup->ActiveSelf());
    board->PopupOnOff(true);
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_TRUE(popup->Find("PopupBG/Button_PopupOff")->ActiveSelf());
    const float held = board->timeFloat;
    StepSeconds(1.0);
    // An exact comparison of floats is right here: with the popup open, not a single tick may be
    // taken off.
    EXPECT_EQ(board->timeFloat, held);
    board->PopupOnOff(false);
    EXPECT_FALSE(popup->ActiveSelf());
    StepSeconds(1.0);
    EXPECT_LT(board->timeFloat, held);
}

TEST_F(PlayWidgetsTest, RevivalPanelConfirmStartsTheCountdown) {
    // Less than one tick of 0.1 s, so the next tick ends the time.
    board->timeFloat = 0.05f;
    StepSeconds(2.0);  // time over and the last-pair show
    ASSERT_EQ(GameData::GetInstance().playState, GameState::PLAY_STATE::GAME_OVER);
    EXPECT_FALSE(At("AnchorCenter/WarningEffect")->ActiveSelf());
    engine::GameObject* panel = At("AnchorCenter/GetRevival");
    // The panel is shown and hidden through its alpha, so an active object says nothing about
    // whether it can be seen.
    EXPECT_FLOAT_EQ(panel->Get<ui::Panel>()->Alpha(), 0);

    // The continue offer's yes.
    board->isRevival = true;
    board->ShowGetRevivalPopup();
    StepFrames(1);
    EXPECT_FLOAT_EQ(panel->Get<ui::Panel>()->Alpha(), 1);
    // A background someone hid comes back with the revival.
    engine::GameObject* background = At("AnchorCenter/1_BG/SpriteBG");
    // Hidden in both ways, by the active flag and by alpha, since the revival has to undo both.
    background->SetActive(false);
    background->Get<ui::Sprite>()->SetAlpha(0);

    EXPECT_TRUE(Click("UI Root/AnchorCenter/GetRevival/ConfirmButton"));
    StepSeconds(2.0);
    EXPECT_FLOAT_EQ(panel->Get<ui::Panel>()->Alpha(), 0);
    EXPECT_EQ(GameData::GetInstance().playState, GameState::PLAY_STATE::PLAY);
    EXPECT_GT(board->revivalFloat, 0);
    // Below 20 shows that the countdown is running and not merely set.
    EXPECT_LT(board->revivalFloat, 20);
    EXPECT_EQ(Text("AnchorTop/TopUI/LabelTimeCount"), OneDecimal(board->revivalFloat));
    // The bar still measures against the stage's 90 s, so a full revival of 20 s fills less than a
    // quarter of it.
    EXPECT_NEAR(Fill(), board->revivalFloat / board->timeLimit, 1e-6);
    // 20 s of revival is below both thresholds: only the one-star marker lights again.
    EXPECT_FLOAT_EQ(StarOn(1), 1);
    EXPECT_FLOAT_EQ(StarOn(2), 0);
    EXPECT_FLOAT_EQ(StarOn(3), 0);
    EXPECT_TRUE(background->ActiveSelf());
    EXPECT_FLOAT_EQ(background->Get<ui::Sprite>()->Alpha(), 1);
}

TEST_F(PlayWidgetsTest, ScreenshotShowsAPictureOnEveryFaceTile) {
    if (!ui::Pictures::Available()) GTEST_SKIP() << "no emoji font";
    // The last argument 0 leaves a video driver that is already set in the environment as it is.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    std::unique_ptr<ui::Display> display = ui::Display::OpenOffscreen(540, 960, error);
    ASSERT_NE(display, nullptr) << error;
    display->Attach();
    ASSERT_TRUE(display->SaveScreenshot((DataDir() / "board.png").string(), error)) << error;
    display->Detach();
    // A reference into the display, which therefore has to live until the last pixel is read.
    const ui::SdlRenderer& shot = display->GetRenderer();
    int faces = 0;
    std::set<int> numbers;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 12; ++c) {
            TileInfo* tile = board->At(r, c);
            // Looks only at visible tiles of type 0; fixed tiles, letters and hidden ones have no
            // face picture to check.
            if (tile == nullptr || tile->m_nType != 0 || !tile->GetGameObject().ActiveInHierarchy()) continue;
            auto* icon = tile->GetGameObject().Find("NormalState/SpriteBurstTile")->Get<ui::Sprite>();
            const engine::GameObject& object = icon->GetGameObject();
            const ui::LocalRect rect = icon->Rect();
            // World y grows upward and screen y downward, so the corner with x0 and y1 becomes the
            // top left on screen, and b the bottom right.
            const engine::Vector2 a =
                ui::UISystem::Ins().WorldToScreen(object, object.LocalToWorld({rect.x0, rect.y1, 0}));
            const engine::Vector2 b =
                ui::UISystem::Ins().WorldToScreen(object, object.LocalToWorld({rect.x1, rect.y0, 0}));
            // A picture, not a flat card with a digit: many strongly coloured pixels of several hues.
            int colourful = 0, total = 0;
            std::set<uint32_t> hues;
            // Leaves out two pixels on each side, so the picture's border and its neighbours do
            // not count.
            for (int y = int(a.y) + 2; y < int(b.y) - 2; ++y)
                for (int x = int(a.x) + 2; x < int(b.x) - 2; ++x) {
                    const uint32_t p = shot.PixelAt(x, y);
                    const int pr = int(p >> 16) & 0xFF, pg = int(p >> 8) & 0xFF, pb = int(p) & 0xFF;
                    ++total;
                    // The gap between the strongest and the weakest channel is near 0 for white,
                    // grey and black, so this counts coloured pixels only.
                    if (std::max({pr, pg, pb}) - std::min({pr, pg, pb}) > 60) {
                        ++colourful;
                        // Keeps the top two bits of each channel, which sorts colours into 64
                        // coarse groups. For example (255, 128, 0) gives 3, 2, 0 and so 48 + 8 + 0
                        // = 56. Small differences in shade mostly stay within one group.
                        hues.insert(((pr >> 6) << 4) | ((pg >> 6) << 2) | (pb >> 6));
                    }
                }
            SCOPED_TRACE(tile->GetGameObject().Name());
            EXPECT_GT(colourful, total / 10);
            EXPECT_GE(hues.size(), 3u);
            ++faces;
            numbers.insert(tile->m_nNo);
        }
    // Without these two minimums the test would pass on an empty board, where the loop checks
    // nothing.
    EXPECT_GT(faces, 40);
    EXPECT_GE(numbers.size(), 4u);
}

TEST_F(PlayWidgetsTest, EraserArmedShowsOnTheItemLabels) {
    const std::string bomb = Text("AnchorBottom/BombButton/Label");
    EXPECT_EQ(bomb, "폭탄");  // nothing shown before an item is armed
    // Arms the eraser through the board and not by a click. The bomb's label must change as well,
    // from its name to "Off".
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::BONUS);
    StepFrames(1);
    EXPECT_EQ(Text("AnchorBottom/DestroyButton/Label"), "On");
    EXPECT_EQ(Text("AnchorBottom/BombButton/Label"), "Off");
}

// The test board of BoardTest inside the showcase's widgets, without the showcase's own board.
class PlayWidgetsBoardTest : public test::BoardTest {
protected:
    // Builds just the widgets; each test then calls StartStage itself, so the widgets already
    // exist when the board starts.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ui::BuildSceneFile(GetEngine(), "BoardShowcase", error)) << error;
    }
    engine::GameObject* Star(int marker) {
        return GetEngine().FindObject("UI Root/AnchorTop/TopUI/Progress Bar/Star_" + std::to_string(marker));
    }
};

TEST_F(PlayWidgetsBoardTest, WorldRankPlayHidesTheMarkersWhereTheyStand) {
    // Has to be set before StartStage, since the stage start decides about the markers.
    services.rankPlay = true;
    StartStage(Map({{}, {0, 0, 0, 0}}), 3, 60.0f, 30.0f, 15.0f);
    StepFrames(1);
    engine::GameObject* bar = GetEngine().FindObject("UI Root/AnchorTop/TopUI/Progress Bar");
    ASSERT_NE(bar, nullptr);
    for (int marker = 1; marker <= 3; ++marker)
        EXPECT_FALSE(bar->Find("Star_" + std::to_string(marker))->ActiveSelf()) << marker;
    // For thresholds of 30 and 15 in 60 s the usual rule would give 30 * 550 / 60 = 275 and 15 *
    // 550 / 60 + 6 = 143.5. The values 360 and 180 show that the markers were hidden without being
    // moved.
    EXPECT_FLOAT_EQ(bar->Find("Star_2")->LocalPosition().x, 180);
    EXPECT_FLOAT_EQ(bar->Find("Star_3")->LocalPosition().x, 360);
}

TEST_F(PlayWidgetsBoardTest, WallTileShowsTheWallBackground) {
    // The single 101 sits in row 1, column 2, among plain face tiles, and is enough to switch the
    // wall background on.
    StartStage(Map({{}, {0, 0, 101, 0, 0}}), 3, 60.0f);
    StepFrames(1);
    EXPECT_TRUE(board->m_RootMap->Find("WallBG")->ActiveSelf());
}

}  // namespace
}  // namespace volix
