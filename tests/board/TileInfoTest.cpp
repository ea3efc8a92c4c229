/*
 * Drives single tile views without a board: each test builds a tile from a code, calls its state
 * methods and reads back sprite names, depths, scales, alphas and flags. A value read right after
 * a call is the immediate state; one read after stepping the engine shows where an animation has
 * got to. Several tiles of one test live in the same engine, so time stepped for one passes for
 * the others too.
 */
#include <gtest/gtest.h>

#include "board/TileInfo.h"
#include "engine/GameObject.h"
#include "support/EngineTest.h"

namespace volix {
namespace {

class TileInfoTest : public test::EngineTest {
protected:
    // Without a number the face takes the code itself, so Make(900) has number 900, while
    // Make(200, 27) is an ice tile of code 200 over face 27. The depth of 30 is the base the depth
    // tests count from: background 30, icon 31, face-down sprite 32.
    TileInfo& Make(int code, int no = -1) {
        TileInfo& view = GetEngine().CreateObject("tile").Add<TileInfo>();
        Tile tile;
        tile.Init(no < 0 ? code : no, 3, 5, code, code != 100 && code != 101 && !(code >= 400 && code <= 403),
                  false);
        view.Init(tile);
        view.SetDepth(30);
        return view;
    }
};

TEST_F(TileInfoTest, KindsSetUpTheirCoversTouchAndCounters) {
    EXPECT_FALSE(Make(101).IsShown());
    TileInfo& ice = Make(200, 27);
    EXPECT_FALSE(ice.m_bTouchable);
    EXPECT_EQ(ice.coverSprite, "200");
    ASSERT_NE(ice.m_TileIce, nullptr);
    EXPECT_TRUE(Make(300, 28).coverShown);
    TileInfo& germ = Make(900);
    EXPECT_EQ(germ.m_nHealth, 3);
    EXPECT_FALSE(germ.backgroundShown);
    TileInfo& bomb = Make(801);
    // Start times rise by 20 per code: 801 gives 20 * 2 = 40 and 803 gives 20 * 4 = 80.
    EXPECT_EQ(bomb.timerText, "40");
    EXPECT_TRUE(bomb.idlePulse);
    EXPECT_EQ(Make(803).timerText, "80");
    EXPECT_EQ(Make(0, 12).iconSprite, "12");
}

TEST_F(TileInfoTest, PressAndHintDepthsReturnToTheirBases) {
    TileInfo& view = Make(0, 5);
    view.SetSelectState1();
    // Selection lifts the background by 512 from its base: 30 + 512 = 542.
    EXPECT_EQ(view.bgDepth, 542);
    EXPECT_EQ(view.flipDepth, 32) << "only SetDepth moves the face-down sprite";
    EXPECT_EQ(view.tileState, TileInfo::TILE_STATE::SELECT);
    view.SetSelectState2();
    view.TileScaleInit(&view);
    EXPECT_EQ(view.bgDepth, 30);
    EXPECT_EQ(view.iconDepth, 31);
    EXPECT_EQ(view.tileState, TileInfo::TILE_STATE::NORMAL);
    view.SetHintState();
    EXPECT_EQ(view.iconDepth, 31 + 513);
    view.SetSelectState1();
    view.TileScaleInit(&view);
    EXPECT_EQ(view.tileState, TileInfo::TILE_STATE::HINT) << "a hinted tile keeps its hint through selection";
    view.HintOff();
    EXPECT_EQ(view.bgDepth, 30);
    EXPECT_EQ(view.iconDepth, 31);
    EXPECT_EQ(view.coverAlpha, 0.0f);
    // The flag is still set after HintOff, so it cannot tell whether a hint is on show.
    EXPECT_TRUE(view.m_bIsHintNow);
}

TEST_F(TileInfoTest, QuestionCoverShowsOnlyAtRestAndHintedBombLosesItsPulse) {
    TileInfo& question = Make(300, 9);
    question.SetSelectState1();
    EXPECT_FALSE(question.coverShown);
    question.TileScaleInit(&question);
    EXPECT_TRUE(question.coverShown);
    TileInfo& bomb = Make(800);
    bomb.SetHintState();
    EXPECT_FALSE(bomb.idlePulse);
}

TEST_F(TileInfoTest, CloseOnceOpenAlwaysAndLivingGermsStay) {
    TileInfo& view = Make(0, 5);
    view.TileClose(false);
    EXPECT_TRUE(view.isClose);
    // Closing sets the flag and hides the front at once, while the flip sprite needs time; the
    // half second lets it reach its closed picture.
    EXPECT_FALSE(view.normalStateShown);
    StepSeconds(0.5);
    EXPECT_EQ(view.flipSprite, "Tile_back_1");
    view.TileOpen();
    EXPECT_FALSE(view.isClose);
    StepSeconds(0.5);
    EXPECT_TRUE(view.normalStateShown);
    EXPECT_EQ(view.flipSprite, "Tile_back_5");

    TileInfo& germ = Make(900);
    germ.AttackGerm();
    EXPECT_EQ(germ.iconSprite, "900_H");
    // The bar has a set value after the first hit: 0.68, not 2 / 3 = 0.6667, which this comparison
    // would refuse.
    EXPECT_FLOAT_EQ(germ.hpFill, 0.68f);
    germ.DestroyTile();
    EXPECT_TRUE(germ.IsShown());
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(germ.iconX, -9.0f - 2.0f) << "the shake ends two units left";
    germ.m_nHealth = 0;
    germ.DestroyTile();
    EXPECT_EQ(germ.iconSprite, "900_D");
    // Seen 0.75 s after the call, an alpha between 0.2 and 0.8 on an even half-second fade means
    // that 0.1 to 0.4 s of it have run, so the fade starts after a pause of 0.35 to 0.65 s.
    StepSeconds(0.75);
    EXPECT_GT(germ.iconAlpha, 0.2f) << "a dead germ fades out over half a second";
    EXPECT_LT(germ.iconAlpha, 0.8f);
    StepSeconds(0.45);
    EXPECT_FALSE(germ.IsShown());
}

TEST_F(TileInfoTest, ShuffleTakesOverKindsAndIceComesAndGoes) {
    TileInfo& view = Make(0, 5);
    TileOption iceOption;
    iceOption.Init(7, 200, true, 0, 0.0f);
    // A shuffle hands the view another tile's kind. Becoming ice must create the ice timer, and
    // leaving it must drop the timer and give touch back, or the next kind could not be pressed.
    view.UpdateShuffleTile(iceOption);
    ASSERT_NE(view.m_TileIce, nullptr);
    EXPECT_FALSE(view.m_bTouchable);
    TileOption bombOption;
    bombOption.Init(800, 800, true, 0, 12.3f);
    view.UpdateShuffleTile(bombOption);
    EXPECT_EQ(view.m_TileIce, nullptr);
    EXPECT_TRUE(view.m_bTouchable);
    EXPECT_FLOAT_EQ(view.m_fTimer, 12.3f);
    EXPECT_EQ(view.timerText, "12");
    StepFrames(2);
}

TEST_F(TileInfoTest, MiniMapShowsNoFacePictures) {
    TileInfo& face = GetEngine().CreateObject("m").Add<TileInfo>();
    Tile tile;
    tile.Init(12, 0, 0, 0, true, false);
    // One view is set up again and again here, so each call has to undo what the last kind left
    // behind.
    face.InitForMiniMap(tile);
    EXPECT_TRUE(face.backgroundShown);
    EXPECT_EQ(face.iconSprite, "");
    tile.Init(100, 0, 0, 100, false, false);
    face.InitForMiniMap(tile);
    EXPECT_TRUE(face.coverShown);
    EXPECT_EQ(face.coverSprite, "100");
    tile.Init(700, 0, 0, 700, true, false);
    face.InitForMiniMap(tile);
    EXPECT_TRUE(face.iconShown);
    EXPECT_EQ(face.iconSprite, "700");
    tile.Init(200, 0, 0, 200, true, false);
    face.InitForMiniMap(tile);
    ASSERT_NE(face.m_TileIce, nullptr);
    tile.Init(3, 0, 0, 0, true, false);
    face.InitForMiniMap(tile);
    EXPECT_EQ(face.m_TileIce, nullptr) << "a reused view keeps no ice timer";
}

TEST_F(TileInfoTest, PopsPulsesAndReturnsMoveTheLookOverTime) {
    TileInfo& bomb = Make(800);
    // The idle pulse: 0.9 to 0.95 over 0.5 s and back, endlessly.
    StepSeconds(0.25);
    EXPECT_NEAR(bomb.iconScale, 0.925f, 0.002f);
    StepSeconds(0.25);
    EXPECT_NEAR(bomb.iconScale, 0.95f, 0.002f);
    StepSeconds(0.5);
    EXPECT_NEAR(bomb.iconScale, 0.9f, 0.002f);
    // Pressed: the pops reach their size within a frame and lift the pieces; the idle pulse waits.
    bomb.SetSelectState1();
    StepFrames(1);
    EXPECT_FLOAT_EQ(bomb.iconScale, 1.2f);
    EXPECT_FLOAT_EQ(bomb.backgroundScale, 1.25f);
    EXPECT_FLOAT_EQ(bomb.iconY, 92.0f);
    EXPECT_FLOAT_EQ(bomb.bgY, 1.5f);
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(bomb.iconScale, 1.2f) << "the idle pulse is paused while pressed";
    bomb.SetSelectState2();
    // Read without a step: the release puts the background down at once, while the scale below is
    // given 0.1 s.
    EXPECT_FLOAT_EQ(bomb.bgY, -45.0f);
    StepSeconds(0.1);
    EXPECT_GT(bomb.iconScale, 0.9f) << "release resumes the idle pulse";
    EXPECT_LE(bomb.iconScale, 0.95f);
    bomb.SetHintState();
    StepSeconds(0.15);
    EXPECT_NEAR(bomb.iconScale, 1.2f, 0.002f);
    EXPECT_NEAR(bomb.backgroundScale, 1.2f, 0.002f);
    bomb.HintOff();
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(bomb.iconScale, 0.9f) << "a hinted bomb has lost its idle pulse";
    EXPECT_FLOAT_EQ(bomb.backgroundScale, 1.0f);

    // Single tap: up to 1.5 at once, back to 1 after 0.1 s.
    TileInfo& face = Make(0, 5);
    face.SetSelectState();
    StepFrames(1);
    EXPECT_FLOAT_EQ(face.backgroundScale, 1.5f);
    EXPECT_FLOAT_EQ(face.iconScale, 1.5f);
    StepSeconds(0.15);
    EXPECT_FLOAT_EQ(face.backgroundScale, 1.0f);
    EXPECT_FLOAT_EQ(face.iconScale, 1.0f);

    // A hinted tile pulses at 1.3 through press and unselection until the hint ends.
    face.TileScaleInit(&face);
    face.SetHintState();
    face.SetSelectState1();
    face.TileScaleInit(&face);
    StepSeconds(0.15);
    EXPECT_NEAR(face.iconScale, 1.3f, 0.002f);
    face.HintOff();
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(face.iconScale, 0.9f);

    // A letter's icon grows back to 1 over 0.15 s after unselection.
    TileInfo& letter = Make(600);
    letter.SetSelectState1();
    letter.TileScaleInit(&letter);
    EXPECT_FLOAT_EQ(letter.iconScale, 0.9f);
    StepFrames(5);  // 5/60 s of the 0.15 s
    // Five frames are 0.0833 s, so the icon has grown by 0.1 * 0.0833 / 0.15 = 0.0556 to about
    // 0.9556.
    EXPECT_NEAR(letter.iconScale, 0.9f + 0.1f * (5.0f / 60.0f) / 0.15f, 0.001f);
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(letter.iconScale, 1.0f);
}

// The steps add up to 4.0, 5.1, 14.9 and 15.2 s: still frozen, thawed just after 5, open until 15,
// then frozen again with the cover back near full.
TEST_F(TileInfoTest, IceFreezesFiveSecondsThawsTenAndNeverDropsBelowHalf) {
    TileInfo& ice = Make(200, 4);
    StepSeconds(4.0);
    EXPECT_GE(ice.coverAlpha, 0.5f);
    EXPECT_FALSE(ice.m_bTouchable);
    StepSeconds(1.1);
    EXPECT_TRUE(ice.m_bTouchable);
    EXPECT_FALSE(ice.coverShown);
    StepSeconds(9.8);
    EXPECT_TRUE(ice.m_bTouchable);
    StepSeconds(0.3);
    EXPECT_FALSE(ice.m_bTouchable);
    EXPECT_TRUE(ice.coverShown);
    EXPECT_GT(ice.coverAlpha, 0.9f);
}

}  // namespace
}  // namespace volix
