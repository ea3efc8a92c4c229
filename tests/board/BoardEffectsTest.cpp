/*
 * These tests check what the board shows around a move: bursts, path lines, combo numbers, the
 * added-time badge, hammers and bomb smoke. A test starts a stage from a small map, acts by
 * tapping tiles or by starting a board routine, then steps time and inspects the effect objects,
 * whose active flag tells whether they are showing. All but one hold the stage clock before
 * acting; that one lets it run until its bombs run out. The last test draws the board off screen
 * and measures colours in the saved picture.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/BoardEffects.h"
#include "core/Constants.h"
#include "engine/GameObject.h"
#include "services/AnimationWidgets.h"
#include "ui/Display.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix {
namespace {

using test::BoardTest;

// Counts the object itself and everything below it, so an object without children gives 1. The
// active flag is not looked at, so resting pool members count as well, and an equal count before
// and after a move means that nothing was added.
int CountObjects(const engine::GameObject& root) {
    int n = 1;
    for (std::size_t i = 0; i < root.ChildCount(); ++i) n += CountObjects(*root.Child(i));
    return n;
}

// The column gives x and the row gives y. The result is compared with local positions, so it suits
// objects whose parent shares the origin of the cells.
engine::Vector3 CellCentre(int row, int col) {
    return {static_cast<float>(Constants::TileX(col)), static_cast<float>(Constants::TileY(row)), 0};
}

// The result follows the order of the pool, not the order in which the bursts began.
std::vector<TileExploEffect*> ActiveBursts(const TileManager& board) {
    std::vector<TileExploEffect*> active;
    for (TileExploEffect* effect : board.exploPoolList)
        if (effect->GetGameObject().ActiveSelf()) active.push_back(effect);
    return active;
}

// A missing system counts as not playing. A check that a system is silent therefore doesn't show
// that it is bound; the pool test covers that.
bool Plays(const TileExploEffect::Particles& system) {
    return system && system->IsPlaying();
}

// The board with the effect templates that ship with the game.
class BoardEffectsTest : public BoardTest {
protected:
    // Taps the first joinable pair the move listing offers; returns its second tile.
    TileInfo* TapListedPair() {
        // The listing may name cells whose tiles are gone or can't be touched, so those entries
        // are passed over.
        for (const auto& pair : board->guidePosition) {
            TileInfo* a = board->At(pair.row, pair.col);
            TileInfo* b = board->At(pair.row2, pair.col2);
            if (a == nullptr || b == nullptr || !a->m_bTouchable || !b->m_bTouchable) continue;
            // Clears an earlier selection, so that the first tap starts a new pair instead of
            // completing an old one.
            board->UnSelectedTile();
            Tap(pair.row, pair.col);
            Tap(pair.row2, pair.col2);
            // The tile is returned even though the move may have taken it off the board; callers
            // still read its position. Leaving at once also ends the walk over the board's own
            // listing, which the move may have changed.
            return b;
        }
        // This records a failure without stopping the test, so a caller that uses the tile has to
        // check for null.
        ADD_FAILURE() << "no joinable pair left";
        return nullptr;
    }
    // Cells (0, 0) and (2, 3) hold the only face pair; the path between them bends. The bombs and
    // the stones keep the stage going once the pair is gone.
    void StartBentPairStage() {
        // In the map -1 is an empty cell, so the two bombs (800) sit at (1, 6) and (1, 8). The
        // screenshot test relies on the one at (1, 6).
        StartStage(Map({{0}, {-1, -1, -1, -1, -1, -1, 800, -1, 800}, {-1, -1, -1, 0}, {100, 100}}), 3,
                   120.0f);
        HoldClock();
    }
};

TEST_F(BoardEffectsTest, PoolsAreCopiesOfTheEffectTemplatesUnderTheEffectRoot) {
    StartBentPairStage();
    // Checked first, because the lines below dereference pool entries made from these templates.
    // The loader's last error explains a failure.
    ASSERT_TRUE(board->goTileExploEffect && board->m_PrefabTileBurstH && board->m_PrefabTileBurstV &&
                board->m_ComboEffect && board->m_AddTimeEffect && board->m_PrefabHammerEffect &&
                board->m_PrefabBombSmoke)
        << ui::Prefab::LastError();
    engine::GameObject* root = board->m_RootEffect;
    ASSERT_EQ(root->Name(), "EffectRoot");
    TileExploEffect* burst = board->exploPoolList[0];
    EXPECT_EQ(burst->parentTransform.Get(), root);
    for (const auto& system :
         {burst->cloudEffect, burst->circleEffect, burst->starEffect, burst->glowEffect,
          burst->comboCloudEffect, burst->comboCircleEffect, burst->comboStarEffect[0],
          burst->comboStarEffect[1], burst->comboStarEffect[2], burst->bigBubbleEffect, burst->commonEffect})
        EXPECT_TRUE(system) << "every particle system is bound by its child path";
    // The path test waits 0.35 s for the segments to go, which depends on this 0.3 s.
    EXPECT_FLOAT_EQ(board->burstLineList[0][0]->m_AutoDestroySec, 0.3f) << "the segment template sets it";
    HammerEffect* hammer = board->hammerPoolList[0];
    ASSERT_TRUE(hammer->bombEffect);
    // The hammer stays for the flip-book's start delay plus its loop time, and 0.1 s more.
    EXPECT_FLOAT_EQ(hammer->endTime, hammer->bombEffect->startDelayTime + hammer->bombEffect->loopSec + 0.1f);
    ASSERT_TRUE(board->goBombSmoke);
    // The smoke object exists from the start of the stage but rests hidden until an explosion.
    EXPECT_FALSE(board->goBombSmoke->GetGameObject().ActiveSelf());
    EXPECT_EQ(board->goBombSmoke->GetGameObject().Parent(), root);
    for (const auto* list : {&board->burstLineList[0], &board->burstLineList[1]})
        for (BurstLine* line : *list) EXPECT_EQ(line->GetGameObject().Parent(), root);
    for (ComboEffect* combo : board->comboEffectList) {
        EXPECT_EQ(combo->GetGameObject().Parent(), root);
        EXPECT_FALSE(combo->GetGameObject().ActiveSelf());
    }
}

TEST_F(BoardEffectsTest, PathLineSegmentsLieBetweenTheCellsOfTheFoundPath) {
    StartBentPairStage();
    Tap(0, 0);
    Tap(2, 3);
    ASSERT_EQ(board->At(0, 0), nullptr) << "the pair was removed";
    // A copy, so the checks keep this path whatever the board does with its own list.
    const std::vector<Coord> path = board->nodes;
    ASSERT_GE(path.size(), 5u) << "the two cells are four steps apart at least";
    std::vector<engine::GameObject*> shown;
    for (const auto& list : board->burstLineList)
        for (BurstLine* line : list)
            if (line->GetGameObject().ActiveSelf()) shown.push_back(&line->GetGameObject());
    // One line for each step between neighbouring cells: a path of six cells needs five lines.
    EXPECT_EQ(shown.size(), path.size() - 1);
    bool bends = false;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const engine::Vector3 a = CellCentre(path[i].row, path[i].col);
        const engine::Vector3 b = CellCentre(path[i + 1].row, path[i + 1].col);
        const bool horizontal = path[i].row == path[i + 1].row;
        ASSERT_TRUE(horizontal || path[i].col == path[i + 1].col) << "path cells are neighbours";
        // A bend is a step whose direction differs from the one before it. The first step has none
        // before it, hence the test for i > 0.
        bends = bends || (i > 0 && horizontal != (path[i - 1].row == path[i].row));
        // The segment joins the two cell centres: it sits half way (the half cell is a whole
        // number of units), in the list of its direction.
        const auto& pool = board->burstLineList[horizontal ? 0 : 1];
        // Counting the matches, rather than stopping at the first, also catches two lines lying on
        // the same segment.
        int found = 0;
        for (BurstLine* line : pool) {
            const engine::Vector3 p = line->GetGameObject().LocalPosition();
            found += line->GetGameObject().ActiveSelf() && std::abs((a.x + b.x) / 2 - p.x) <= 0.5f &&
                     std::abs((a.y + b.y) / 2 - p.y) <= 0.5f;
        }
        EXPECT_EQ(found, 1) << "segment " << i;
    }
    EXPECT_TRUE(bends);
    // Just past the 0.3 s lifetime of a segment. The pointers were collected beforehand, as the
    // active flag no longer finds these lines afterwards.
    StepSeconds(0.35);
    for (engine::GameObject* line : shown) EXPECT_FALSE(line->ActiveSelf()) << "back in the pool";
}

TEST_F(BoardEffectsTest, BurstsPlayTheirParticlesAtTheTileAndReturnUnderTheEffectRoot) {
    // The eight tiles in row 1 are enough for the three moves made below, and the lone 100 keeps
    // the stage going.
    StartStage(Map({{}, {0, 0, 0, 0, 0, 0, 0, 0}, {}, {100}}), 1, 120.0f);
    HoldClock();
    // Taken before the first move, so the pools filled at the start of the stage are already in
    // the count.
    const int objects = CountObjects(board->GetGameObject());

    // No chain yet: the normal systems play.
    TileInfo* second = TapListedPair();
    ASSERT_NE(second, nullptr);
    std::vector<TileExploEffect*> bursts = ActiveBursts(*board);
    ASSERT_EQ(bursts.size(), 2u);
    // While it plays, a burst hangs under the tile's own parent. The pool is fresh, so its second
    // active entry belongs to the second tile.
    EXPECT_EQ(bursts[1]->GetGameObject().Parent(), second->GetGameObject().Parent());
    EXPECT_EQ(bursts[1]->GetGameObject().WorldPosition().x, second->GetGameObject().WorldPosition().x);
    EXPECT_EQ(bursts[1]->GetGameObject().WorldPosition().y, second->GetGameObject().WorldPosition().y);
    for (TileExploEffect* burst : bursts) {
        EXPECT_FALSE(burst->isCombo);
        EXPECT_TRUE(Plays(burst->cloudEffect) && Plays(burst->circleEffect) && Plays(burst->starEffect) &&
                    Plays(burst->glowEffect) && Plays(burst->commonEffect));
        EXPECT_FALSE(Plays(burst->comboCloudEffect) || Plays(burst->bigBubbleEffect));
    }

    // The next pair inside the window continues the chain: the combo systems play.
    StepSeconds(0.5);
    TapListedPair();
    // The first two bursts may still be showing after 0.5 s, so they are left out by address.
    // Exactly two others must remain, which means the new pair didn't take over a burst in use.
    std::vector<TileExploEffect*> comboBursts;
    for (TileExploEffect* burst : ActiveBursts(*board))
        if (burst != bursts[0] && burst != bursts[1]) comboBursts.push_back(burst);
    ASSERT_EQ(comboBursts.size(), 2u);
    for (TileExploEffect* burst : comboBursts) {
        EXPECT_TRUE(burst->isCombo);
        EXPECT_TRUE(Plays(burst->comboCloudEffect) && Plays(burst->comboCircleEffect) &&
                    Plays(burst->comboStarEffect[0]) && Plays(burst->comboStarEffect[1]) &&
                    Plays(burst->comboStarEffect[2]) && Plays(burst->bigBubbleEffect) &&
                    Plays(burst->commonEffect));
        EXPECT_FALSE(Plays(burst->cloudEffect) || Plays(burst->glowEffect));
    }

    // Long enough for the bursts to end and for the chain to run out, which the third move depends
    // on.
    StepSeconds(1.6);
    EXPECT_TRUE(ActiveBursts(*board).empty());
    for (TileExploEffect* burst : board->exploPoolList)
        EXPECT_EQ(burst->GetGameObject().Parent(), board->m_RootEffect);
    EXPECT_EQ(CountObjects(board->GetGameObject()), objects) << "warm pools make no new objects";

    // A reused burst starts clean and plays only its own kind.
    TapListedPair();
    for (TileExploEffect* burst : ActiveBursts(*board)) {
        EXPECT_FALSE(burst->isCombo) << "the chain ran out";
        EXPECT_FALSE(Plays(burst->comboCloudEffect));
        // A reused entry may have played as a combo before, so old particles must be gone as well
        // as the system stopped.
        EXPECT_EQ(burst->comboCloudEffect->ParticleCount(), 0);
    }
    StepSeconds(1.6);
    EXPECT_EQ(CountObjects(board->GetGameObject()), objects);
    // At most four of the ten entries are in use at once, two for each of two overlapping moves,
    // so the pool has no need to grow.
    EXPECT_EQ(board->exploPoolList.size(), 10u);
}

// The sprites and the x positions run in parallel, one of each per digit from left to right, so
// both lists need the same length. The last digit sits at -20 and each one before it 40 further
// left: 105 gives -100, -60 and -20.
struct ComboDigitsCase {
    int combo;
    std::vector<std::string> sprites;
    std::vector<float> xs;
};

class ComboDigitsTest : public BoardEffectsTest, public ::testing::WithParamInterface<ComboDigitsCase> {};

TEST_P(ComboDigitsTest, TheComboNumberShowsItsDigitSpritesOverTheLastTile) {
    const ComboDigitsCase& c = GetParam();
    StartStage(Map({{}, {0, 0, 0, 0}, {}, {100}}), 1, 120.0f);
    HoldClock();
    // The count starts one short, and the move itself raises it: for 12 it is set to 11 here.
    board->comboCount = c.combo - 1;
    TileInfo* second = TapListedPair();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(board->comboCount, c.combo);
    ComboEffect* effect = nullptr;
    for (ComboEffect* e : board->comboEffectList)
        if (e->GetGameObject().ActiveSelf()) effect = e;
    ASSERT_NE(effect, nullptr);
    engine::GameObject& object = effect->GetGameObject();
    EXPECT_EQ(object.LocalPosition().x, second->GetGameObject().LocalPosition().x);
    EXPECT_EQ(object.LocalPosition().y, second->GetGameObject().LocalPosition().y);
    EXPECT_TRUE(object.Find("Text")->ActiveSelf());
    // Digits fill the objects from Number1 on, and the rest stay hidden. For 7 only Number1 shows;
    // for 105 all three do.
    for (std::size_t i = 0; i < 3; ++i) {
        engine::GameObject* number = object.Find("Number" + std::to_string(i + 1));
        ASSERT_NE(number, nullptr);
        ASSERT_EQ(number->ActiveSelf(), i < c.sprites.size()) << "Number" << i + 1;
        if (i >= c.sprites.size()) continue;
        EXPECT_EQ(number->Get<ui::Sprite>()->SpriteName(), c.sprites[i]);
        EXPECT_FLOAT_EQ(number->LocalPosition().x, c.xs[i]);
        EXPECT_FLOAT_EQ(number->LocalPosition().y, 0.0f);
    }
    // It pops in with the elastic ease, rises by 100 and fades out, then returns to the pool.
    StepSeconds(0.75);
    EXPECT_FLOAT_EQ(object.LocalScale().x, 1.0f);
    const float alpha = object.Get<ui::Widget>()->Alpha();
    EXPECT_GT(alpha, 0.0f);
    EXPECT_LT(alpha, 1.0f);
    StepSeconds(0.8);
    EXPECT_FALSE(object.ActiveSelf());
    // The number keeps its raised position when it is hidden, so the full rise of 100 can still be
    // read here.
    EXPECT_FLOAT_EQ(object.LocalPosition().y, second->GetGameObject().LocalPosition().y + 100);
}

INSTANTIATE_TEST_SUITE_P(Counts, ComboDigitsTest,
                         ::testing::Values(ComboDigitsCase{7, {"combo_7"}, {-20}},
                                           ComboDigitsCase{12, {"combo_1", "combo_2"}, {-60, -20}},
                                           ComboDigitsCase{
                                               105, {"combo_1", "combo_0", "combo_5"}, {-100, -60, -20}}),
                         [](const auto& info) { return "Combo" + std::to_string(info.param.combo); });

TEST_F(BoardEffectsTest, TheSeventhComboShowsTheAddedTimeBadgeAfterItsPause) {
    StartStage(Map({{}, {0, 0, 0, 0}, {}, {100}}), 1, 120.0f);
    HoldClock();
    // The move below makes this the seventh combo.
    board->comboCount = 6;
    TileInfo* second = TapListedPair();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(board->m_RootEffect->Find("AddTimeEffect"), nullptr) << "the badge comes 0.05 s later";
    StepSeconds(0.1);
    // Looked up by name under the effect root. The pointer stays usable to the end of the test,
    // because the badge is hidden rather than destroyed.
    engine::GameObject* badge = board->m_RootEffect->Find("AddTimeEffect");
    ASSERT_NE(badge, nullptr);
    const engine::Vector3 tile = second->GetGameObject().LocalPosition();
    EXPECT_FLOAT_EQ(badge->LocalPosition().x, tile.x + 20);
    EXPECT_FLOAT_EQ(badge->LocalPosition().y, tile.y + 50);
    EXPECT_FLOAT_EQ(badge->LocalScale().x, 0.6f);
    ui::Sprite* sprite = badge->Get<ui::Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Alpha(), 0.0f) << "unseen for the first half second";
    StepSeconds(0.6);
    EXPECT_GT(sprite->Alpha(), 0.5f);
    EXPECT_GT(badge->LocalPosition().y, tile.y + 50);
    // The tolerance is wide because the pop may still be moving the scale at this moment; the
    // exact value is checked once the badge is hidden.
    EXPECT_NEAR(badge->LocalScale().x, 0.6f, 0.3f) << "it pops back to its own scale";
    StepSeconds(1.5);
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_FLOAT_EQ(badge->LocalScale().x, 0.6f);
}

TEST_F(BoardEffectsTest, TheMultiEraserShowsAHammerOverEachTileOfThePair) {
    StartStage(Map({{}, {0, 0, 0, 0}, {}, {100}}), 1, 120.0f);
    HoldClock();
    // A copy of the entry, since the cells are looked up again after the pair is gone and the
    // listing may have changed by then.
    const auto pair = board->guidePosition.at(0);
    TileInfo* first = board->At(pair.row, pair.col);
    TileInfo* second = board->At(pair.row2, pair.col2);
    // Only the first tile is handed over, so the checks below also show that the board picks the
    // partner named in its listing.
    board->StartRoutine(board->UseBeakItem(first, true, true, nullptr));
    // One frame brings up the hammers while both tiles are still in place to compare positions
    // with.
    StepFrames(1);
    std::vector<HammerEffect*> shown;
    for (HammerEffect* hammer : board->hammerPoolList)
        if (hammer->GetGameObject().ActiveSelf()) shown.push_back(hammer);
    ASSERT_EQ(shown.size(), 2u);
    // The hammers come in pool order, the first over the first tile. Each object sits 60 right of
    // and 50 above its tile.
    for (std::size_t i = 0; i < 2; ++i) {
        TileInfo* tile = i == 0 ? first : second;
        const engine::Vector3 at = shown[i]->GetGameObject().LocalPosition();
        EXPECT_FLOAT_EQ(at.x, tile->GetGameObject().LocalPosition().x + 60);
        EXPECT_FLOAT_EQ(at.y, tile->GetGameObject().LocalPosition().y + 50);
        // The strike's flip-book lands on the tile itself.
        engine::GameObject* hit = shown[i]->GetGameObject().Child(1);
        EXPECT_FLOAT_EQ(hit->WorldPosition().x, tile->GetGameObject().WorldPosition().x);
        EXPECT_FLOAT_EQ(hit->WorldPosition().y, tile->GetGameObject().WorldPosition().y);
        // Either the animation is running or it has already moved past frame 0; both show that the
        // strike began.
        EXPECT_TRUE(shown[i]->bombEffect->coAnimaition.IsRunning() || shown[i]->bombEffect->currentFrame > 0);
    }
    StepSeconds(0.1);
    EXPECT_EQ(board->At(pair.row, pair.col), nullptr) << "the pair goes after the hammers land";
    StepSeconds(shown[0]->endTime);
    for (HammerEffect* hammer : shown) EXPECT_FALSE(hammer->GetGameObject().ActiveSelf());
    // The pool still has its four entries, as the two shown came out of it.
    EXPECT_EQ(board->hammerPoolList.size(), 4u);
}

TEST_F(BoardEffectsTest, BombSmokeShowsOverTheEffectRootWhenBombsRunOutThenFades) {
    // The clock is not held here, so that the bombs can run out. They do so between the two checks
    // below, after 19.5 s and before 20.5 s.
    StartStage(Map({{}, {800, -1, 800}, {}, {0, 0}}), 3, 120.0f);
    ui::Sprite* smoke = board->goBombSmoke.Get();
    ASSERT_NE(smoke, nullptr);
    engine::GameObject& object = smoke->GetGameObject();
    StepSeconds(19.5);
    EXPECT_FALSE(object.ActiveSelf());
    StepSeconds(1.0);
    ASSERT_EQ(board->At(1, 0), nullptr) << "the bombs ran out";
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(object.Parent(), board->m_RootEffect);
    EXPECT_FLOAT_EQ(object.LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(object.LocalPosition().y, 0.0f);
    // Depth 0 belongs to the stage; the lesson test expects 999 for smoke shown over a lesson.
    EXPECT_EQ(smoke->Depth(), 0);
    EXPECT_FLOAT_EQ(object.LocalScale().x, 1.75f);
    const float turn = object.LocalRotation();
    // The smoke is turned by a whole number of degrees, from 0 to 359.
    EXPECT_EQ(turn, std::floor(turn));
    EXPECT_TRUE(turn >= 0 && turn < 360);
    EXPECT_GT(smoke->Alpha(), 0.9f);
    StepSeconds(3.0);
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_LT(smoke->Alpha(), 0.9f) << "fading out";
    // Now 26.1 s into the stage, past the roughly six seconds that an explosion lasts.
    StepSeconds(2.6);
    EXPECT_FALSE(object.ActiveSelf());
}

TEST_F(BoardEffectsTest, ASecondBombRestartsTheSmokeAndTheFirstToEndHidesIt) {
    StartBentPairStage();
    ui::Sprite* smoke = board->goBombSmoke.Get();
    ASSERT_NE(smoke, nullptr);
    board->StartRoutine(board->BombExplosion());
    StepSeconds(1.0);
    board->StartRoutine(board->BombExplosion());
    // No frame has been stepped since the second start, so the routine resets the smoke as soon as
    // it is started. Both explosions share this one object.
    EXPECT_EQ(smoke->GetGameObject().LocalScale().x, 0.0f) << "restarted from the start";
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(smoke->GetGameObject().LocalScale().x, 1.75f);
    // The first explosion is now 5.9 s old and the second 4.9 s. After the next 0.2 s the first
    // reaches 6.1 s and hides the smoke, although the second is only 5.1 s old.
    StepSeconds(4.4);
    EXPECT_TRUE(smoke->GetGameObject().ActiveSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(smoke->GetGameObject().ActiveSelf()) << "the first explosion ended";
    // By now the second explosion is 7.1 - 1.0 = 6.1 s old, so its end has passed too and hasn't
    // brought the smoke back.
    StepSeconds(1.0);
    EXPECT_FALSE(smoke->GetGameObject().ActiveSelf());
}

TEST_F(BoardEffectsTest, TheLessonSmokeShowsOverTheLessonAndTheStageGetsAFreshOne) {
    StartBentPairStage();
    // Kept because the board's handle points at another object by the end of the test.
    ui::Sprite* used = board->goBombSmoke.Get();
    ASSERT_NE(used, nullptr);
    engine::GameObject& lesson = GetEngine().CreateObject("PF_Tutorial_6");
    lesson.Add<ui::Panel>().SetDepth(500);
    board->StartRoutine(board->RequestBombExplosion(&lesson));
    StepFrames(10);
    EXPECT_EQ(used->GetGameObject().Parent(), &lesson);
    EXPECT_EQ(used->Depth(), 999);
    // The smoke gets a panel of its own. The sprite depth of 999 alone doesn't settle the order
    // against a lesson panel at 500, so the panel's depth is checked as well.
    ASSERT_NE(used->GetGameObject().Get<ui::Panel>(), nullptr);
    EXPECT_GT(used->GetGameObject().Get<ui::Panel>()->Depth(), 500) << "drawn over the lesson's tiles";
    EXPECT_TRUE(used->GetGameObject().ActiveSelf());
    StepSeconds(4.1);
    EXPECT_FALSE(used->GetGameObject().ActiveSelf());
    // The stage began with two bombs, and the lesson's explosion has removed them from the list.
    EXPECT_TRUE(board->bombTileList.empty());
    ASSERT_TRUE(board->goBombSmoke);
    // The used smoke stays hidden under the lesson, while the board holds a new hidden one under
    // its effect root for the next explosion.
    EXPECT_NE(board->goBombSmoke.Get(), used);
    EXPECT_EQ(board->goBombSmoke->GetGameObject().Parent(), board->m_RootEffect);
    EXPECT_FALSE(board->goBombSmoke->GetGameObject().ActiveSelf());
}

// A picture of the board's effects, read back pixel by pixel.
class EffectsPicture {
public:
    // On failure the image stays null, so Loaded() has to be checked before Share(), which reads
    // the image without a test. Converting to ARGB8888 makes every pixel one 32-bit value with
    // red, green and blue at fixed shifts, whatever the format of the file.
    explicit EffectsPicture(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded == nullptr) return;
        image_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    ~EffectsPicture() {
        if (image_ != nullptr) SDL_FreeSurface(image_);
    }
    // The object owns its surface and frees it in the destructor, so a copy would free it twice.
    EffectsPicture(const EffectsPicture&) = delete;
    EffectsPicture& operator=(const EffectsPicture&) = delete;
    bool Loaded() const { return image_ != nullptr; }

    // The share of the pixels inside a widget's rectangle on screen that pass the test.
    double Share(const ui::Widget& widget, const std::function<bool(int r, int g, int b)>& test) const {
        const engine::GameObject& object = widget.GetGameObject();
        const ui::LocalRect rect = widget.Rect();
        const ui::UISystem& ui = ui::UISystem::Ins();
        // Local y grows upwards and screen y downwards, so the corner (x0, y1) becomes the top
        // left on screen and (x1, y0) the bottom right. This describes the widget's area only when
        // it is not rotated.
        const engine::Vector2 a = ui.WorldToScreen(object, object.LocalToWorld({rect.x0, rect.y1, 0}));
        const engine::Vector2 b = ui.WorldToScreen(object, object.LocalToWorld({rect.x1, rect.y0, 0}));
        int hits = 0, total = 0;
        // The range is cut to the picture and drawn in by about a pixel at the edges, which leaves
        // out blended border pixels. Edges at 10.4 and 20.4 give the pixels 11 to 18.
        for (int y = std::max(0, int(a.y) + 1); y < std::min(image_->h, int(b.y) - 1); ++y)
            for (int x = std::max(0, int(a.x) + 1); x < std::min(image_->w, int(b.x) - 1); ++x) {
                // The pitch is in bytes, so it is divided by 4 to step in 32-bit pixels.
                const uint32_t p = static_cast<const uint32_t*>(image_->pixels)[y * image_->pitch / 4 + x];
                hits += test((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                ++total;
            }
        // A widget that is off the picture or too small has no pixels and gives 0, which fails the
        // "greater than" checks instead of dividing by zero.
        return total > 0 ? double(hits) / total : 0.0;
    }

private:
    SDL_Surface* image_ = nullptr;
};

TEST_F(BoardEffectsTest, ScreenshotShowsThePathLineTheComboDigitsAndTheHammers) {
    // The last argument of 0 keeps a video driver that the environment has already set. This has
    // to come before the display is opened.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    StartBentPairStage();
    engine::GameObject& uiRoot = GetEngine().CreateObject("UI Root");
    uiRoot.Add<ui::UIRoot>();
    // The board goes under a UI root before the display is attached, so its widgets have a root to
    // be drawn from.
    board->GetGameObject().SetParent(&uiRoot);
    std::string error;
    std::unique_ptr<ui::Display> display = ui::Display::OpenOffscreen(540, 960, error);
    ASSERT_NE(display, nullptr) << error;
    display->Attach();

    // The tapped pair raises this to 12, so two digits show.
    board->comboCount = 11;
    Tap(0, 0);
    Tap(2, 3);
    // The eraser takes the bomb at (1, 6) right after the taps, so the path lines, the combo
    // number and the hammers are all up at once.
    board->StartRoutine(board->UseBeakItem(board->At(1, 6), true, true, nullptr));
    // Two frames are well inside the 0.3 s that the path lines live.
    StepFrames(2);
    const std::string path = (DataDir() / "effects.png").string();
    ASSERT_TRUE(display->SaveScreenshot(path, error)) << error;
    display->Detach();
    EffectsPicture picture(path);
    ASSERT_TRUE(picture.Loaded()) << IMG_GetError();

    int lines = 0;
    for (const auto& list : board->burstLineList)
        for (BurstLine* line : list) {
            if (!line->GetGameObject().ActiveSelf()) continue;
            // Counted before segments near the ends are skipped, so the total below covers every
            // active line, including those whose colour is not measured.
            ++lines;
            // The bursts and the combo number cover the segments next to the removed tiles.
            const engine::Vector3 at = line->GetGameObject().LocalPosition();
            bool nearEnd = false;
            for (const engine::Vector3 end : {CellCentre(0, 0), CellCentre(2, 3)})
                nearEnd = nearEnd || std::hypot(at.x - end.x, at.y - end.y) < 100;
            if (nearEnd) continue;
            EXPECT_GT(picture.Share(*line->Get<ui::Sprite>(),
                                    [](int r, int g, int b) { return r > 220 && g > 200 && b > 140; }),
                      0.5)
                << "a pale path segment";
        }
    EXPECT_GE(lines, 4);
    ComboEffect* combo = nullptr;
    for (ComboEffect* e : board->comboEffectList)
        if (e->GetGameObject().ActiveSelf()) combo = e;
    ASSERT_NE(combo, nullptr);
    // Green must lie between 101 and 189, so neither a yellow nor a red digit passes as orange.
    for (const char* digit : {"Number1", "Number2"})
        EXPECT_GT(picture.Share(*combo->GetGameObject().Find(digit)->Get<ui::Sprite>(),
                                [](int r, int g, int b) { return r > 200 && g > 100 && g < 190 && b < 110; }),
                  0.3)
            << digit << " in orange";
    int hammers = 0;
    for (HammerEffect* hammer : board->hammerPoolList) {
        if (!hammer->GetGameObject().ActiveSelf()) continue;
        ++hammers;
        // Child 0 carries the picture of the hammer; child 1 is the strike.
        EXPECT_GT(picture.Share(*hammer->GetGameObject().Child(0)->Get<ui::Sprite>(),
                                [](int r, int g, int b) { return r > 100 && r > g + 30 && g > b; }),
                  0.05)
            << "the brown hammer";
    }
    EXPECT_EQ(hammers, 2);
}

}  // namespace
}  // namespace volix
