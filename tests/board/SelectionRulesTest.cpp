/*
 * Drives a started board through taps and item buttons and checks what becomes of the selection,
 * the tile counters, the sounds and the armed eraser. The tests build a small map, hold the clock
 * so that time cannot end the stage, then act and compare the board with the calls recorded in the
 * fake services. In the maps 0 is a face tile and -1 an empty cell, and row 0 is left empty, so
 * the tiles start at row 1. Recorded sounds are cleared just before the action in question, so
 * what remains comes from that action alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BoardFixture.h"
#include "board/TileManager.h"

namespace volix {
namespace {

using test::BoardTest;

int Count(const std::vector<int>& sounds, int id) {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), id));
}

TEST_F(BoardTest, PressingTheSelectedTileAgainKeepsItAndOnlyPlaysTheTouchSound) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    TileInfo* tile = board->At(1, 0);
    board->PressCell(1, 0);
    ASSERT_EQ(board->m_SelectedTile, tile);
    services.sounds.clear();
    const float remain = board->m_nRemainCount;
    // A second press on the selected tile must not count as a match with itself: the tile stays
    // shown and selected, the remaining count holds, and nothing vibrates.
    board->onBtnSelectedTileTest1(tile);
    EXPECT_EQ(board->m_SelectedTile, tile);
    EXPECT_EQ(services.sounds, std::vector<int>{TileManager::SFX_TILE_SELECT});
    EXPECT_TRUE(tile->IsShown());
    EXPECT_EQ(board->m_nRemainCount, remain);
    EXPECT_EQ(services.vibrations, 0);
}

// One face tile walled in by stones at (5,5) and three free ones above: its partner is one of them.
const std::vector<std::vector<int>> kWalledFace = {{},
                                                   {0, -1, 0, -1, 0},
                                                   {},
                                                   {},
                                                   {-1, -1, -1, -1, -1, 100},
                                                   {-1, -1, -1, -1, 100, 0, 100},
                                                   {-1, -1, -1, -1, -1, 100}};

TEST_F(BoardTest, FailedPairsMoveTheSelectionAndOnlyEqualFacesVibrate) {
    StartStage(Map(kWalledFace));
    HoldClock();
    TileInfo* walled = board->At(5, 5);
    TileInfo* partner = nullptr;
    TileInfo* other = nullptr;
    // The face that each cell holds is not fixed by the map, so the partner of the walled tile is
    // found by comparing m_nNo. Of the other two tiles, which form the second pair, the later one
    // ends up in other.
    for (int c : {0, 2, 4}) {
        TileInfo* t = board->At(1, c);
        if (t->m_nNo == walled->m_nNo)
            partner = t;
        else
            other = t;
    }
    ASSERT_NE(partner, nullptr);
    ASSERT_NE(other, nullptr);

    // Different faces: the new tile is selected, nothing shakes.
    Tap(other->m_nRow, other->m_nCol);
    // Stones close all four sides of (5,5), so no path reaches this tile. Here the faces differ as
    // well, so the failure counts as a mismatch and gives no vibration.
    Tap(walled->m_nRow, walled->m_nCol);
    EXPECT_EQ(board->m_SelectedTile, walled);
    EXPECT_EQ(services.vibrations, 0);
    EXPECT_TRUE(other->touchArea) << "the dropped selection can be pressed again";

    // Equal faces without a path: a vibration, and the second tile becomes the selection.
    Tap(partner->m_nRow, partner->m_nCol);
    // The selection was the walled tile and the partner has the same face, so the missing path is
    // the one thing that stops the match. That is the case that vibrates.
    EXPECT_EQ(services.vibrations, 1);
    EXPECT_EQ(board->m_SelectedTile, partner);
    EXPECT_TRUE(walled->IsShown());
    EXPECT_TRUE(partner->IsShown());
    // The dropped tile must take touches again, or it could not be selected a second time.
    EXPECT_TRUE(walled->touchArea);
    EXPECT_EQ(Count(services.sounds, TileManager::SFX_TILE_BURST), 0);
}

TEST_F(BoardTest, KeyPairCountsTwoTilesButNoBreakableOne) {
    StartStage(Map({{}, {500, -1, 500}, {}, {0, 0, -1, 0, 0}}));
    HoldClock();
    // Two keys and four faces make 6 remaining tiles, but keys are not breakable, so that count
    // starts at 4. Matching the keys lowers the first count to 4 and leaves the second alone.
    ASSERT_EQ(board->m_nRemainCount, 6.0f);
    ASSERT_EQ(board->m_nBreakableCount, 4.0f);
    Tap(1, 0);
    Tap(1, 2);
    // A removed tile may have left the grid or may still be there but hidden; both count as gone.
    EXPECT_FALSE(board->At(1, 0) != nullptr && board->At(1, 0)->IsShown());
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
    EXPECT_EQ(board->m_nBreakableCount, 4.0f);
    EXPECT_EQ(board->m_LabelRemainCount, "4");
    EXPECT_TRUE(board->isItemBreakable);
}

TEST_F(BoardTest, LastBreakablePairGreysTheItemsAndTheyDoNothingAfterwards) {
    // One face pair and a key pair that keeps the stage going.
    StartStage(Map({{}, {0, 0}, {}, {500, -1, 500}}));
    HoldClock();
    // The two counters part here: the face pair is all an item could break, while the two keys
    // still remain. Matching the faces therefore greys the items without clearing the stage.
    ASSERT_EQ(board->m_nBreakableCount, 2.0f);
    services.itemButtonCalls.clear();
    Tap(1, 0);
    Tap(1, 1);
    EXPECT_EQ(board->m_nBreakableCount, 0.0f);
    EXPECT_FALSE(board->isItemBreakable);
    // Compares the whole list, so the buttons must be switched off exactly once and never switched
    // back on.
    EXPECT_EQ(services.itemButtonCalls, std::vector<bool>{false});

    // Lets the match play out before the sounds are cleared, so a late burst sound cannot be taken
    // for a button sound.
    StepSeconds(2.0);
    services.sounds.clear();
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    board->ItemBeak3ButtonClick();
    board->onBtnShuffle2();
    StepFrames(2);
    EXPECT_FALSE(board->beakItem);
    EXPECT_FALSE(board->beak3Item);
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_TRUE(services.usedItems.empty());
    EXPECT_TRUE(services.sounds.empty()) << "greyed buttons make no sound";
    EXPECT_EQ(board->used_eraser_item_count + board->used_bomb_item_count + board->used_shuffle_item_count,
              0);
    // The key pair is still shown, so the stage is not over and the refusals above come from the
    // greyed items.
    EXPECT_TRUE(board->At(3, 0)->IsShown());
}

// An armed eraser released on a piece it cannot erase only drops the selection and stays armed.
class ArmedEraserTest : public BoardTest, public ::testing::WithParamInterface<int> {};

// The code stands in both outer cells of row 1, with two face pairs in row 3 as valid targets for
// later. Refusing a piece must not use up the eraser.
TEST_P(ArmedEraserTest, ReleaseOnAnUnbreakablePieceOnlyUnselects) {
    const int code = GetParam();
    StartStage(Map({{}, {code, -1, code}, {}, {0, 0, -1, 0, 0}}));
    HoldClock();
    TileInfo* piece = board->At(1, 0);
    ASSERT_NE(piece, nullptr);
    // Rules out the simpler cause: the piece can be removed in play, so it is its kind that the
    // eraser refuses.
    ASSERT_TRUE(piece->m_bRemovable);
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    ASSERT_TRUE(board->beakItem);
    const float remain = board->m_nRemainCount;
    Tap(1, 0);
    StepSeconds(1.0);
    EXPECT_EQ(board->m_SelectedTile, nullptr);
    EXPECT_TRUE(board->beakItem) << "the eraser is still armed";
    EXPECT_TRUE(piece->IsShown());
    // The refused piece stays open to touches, so it can still be matched in the normal way.
    EXPECT_TRUE(piece->touchArea);
    EXPECT_EQ(board->m_nRemainCount, remain);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_END), 0);

    // It still erases a face tile afterwards.
    Tap(3, 0);
    StepSeconds(2.0);
    EXPECT_FALSE(board->beakItem);
    // One tap with the eraser takes the tapped tile and a second one with it, so the count falls
    // by 2, here from 6 to 4. The end event comes with this use and disarms the eraser.
    EXPECT_EQ(board->m_nRemainCount, remain - 2);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_END), 1);
}

INSTANTIATE_TEST_SUITE_P(KeyLetterBowlGerm, ArmedEraserTest, ::testing::Values(500, 600, 700, 900));

// While a character option plays out at the stage start, the board takes no presses.
class OptionPlayingTest : public BoardTest, public ::testing::WithParamInterface<bool ItemOptionFlags::*> {};

TEST_P(OptionPlayingTest, PressesAreIgnored) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    services.sounds.clear();
    // The parameter is a pointer to a member of ItemOptionFlags, so the same body raises a
    // different flag for each instance.
    services.flags.*GetParam() = true;
    Tap(1, 0);
    EXPECT_EQ(board->m_SelectedTile, nullptr);
    EXPECT_TRUE(services.sounds.empty());
    // The same tap works as soon as the flag is down, which shows that the flag alone blocked it
    // and that the ignored press left nothing behind.
    services.flags.*GetParam() = false;
    Tap(1, 0);
    EXPECT_EQ(board->m_SelectedTile, board->At(1, 0));
}

INSTANTIATE_TEST_SUITE_P(SeekScavengerQuestionAlphabet, OptionPlayingTest,
                         ::testing::Values(&ItemOptionFlags::isSeek, &ItemOptionFlags::isScavenger,
                                           &ItemOptionFlags::isQuestion, &ItemOptionFlags::isAlphabet));

}  // namespace
}  // namespace volix
