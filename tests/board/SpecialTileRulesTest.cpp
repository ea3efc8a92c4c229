/*
 * Plays small stages with keys and locks, question tiles and germs, and checks the rules that set
 * these pieces apart from plain faces. The tests tap a pair, step time until its effects have run,
 * then compare the grid, the tile objects and the counters. A germ that survives leaves its cell
 * and lands on another, so tile pointers and saved coordinates are kept apart. The germ test also
 * relies on the order of germTileList, where entries 0 and 1 form one pair and 2 and 3 the other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BoardFixture.h"
#include "board/TileManager.h"

namespace volix {
namespace {

using test::BoardTest;

// ---- keys and locks ----

TEST_F(BoardTest, OneMatchedKeyPairRemovesTheOtherKeysOfItsKindOnceEach) {
    StartStage(Map({{}, {500, -1, 500}, {}, {500, -1, 500}, {}, {400, 400, -1, 401}, {}, {0, 0}}));
    HoldClock();
    // Four keys and two faces make 6; the three locks are not in the count.
    ASSERT_EQ(board->m_nRemainCount, 6.0f);
    Tap(1, 0);
    Tap(1, 2);
    StepFrames(10);
    // The second key pair goes without a tap, and with it both 400 locks, which belong to key 500.
    // Lock 401 has no key on this map and must stay.
    for (auto [r, c] : {std::pair{3, 0}, {3, 2}, {5, 0}, {5, 1}})
        EXPECT_EQ(board->At(r, c), nullptr) << r << "-" << c;
    ASSERT_NE(board->At(5, 3), nullptr) << "a lock of another kind stays";
    EXPECT_EQ(board->At(5, 3)->m_nType, 401);
    // Four keys gone, locks not counted: only the face pair is left, however many runs started.
    EXPECT_EQ(board->m_nRemainCount, 2.0f);
    EXPECT_EQ(board->m_LabelRemainCount, "2");
    // Neither keys nor locks are breakable, so this count is 2 before and after the match.
    EXPECT_EQ(board->m_nBreakableCount, 2.0f);
    EXPECT_EQ(board->m_SelectedTile, nullptr);
    EXPECT_FALSE(board->result.cleared);
}

// ---- question tiles ----

TEST_F(BoardTest, HintedQuestionTileStaysRevealedForTheRestOfTheStage) {
    StartStage(Map({{}, {300, -1, 300}, {}, {300, -1, 300}}));
    HoldClock();
    // The listed pair supplies the tile that the hint will mark; the loop below looks for a
    // question tile with another face, so that tapping both cannot match.
    const auto pair = board->guidePosition.at(0);
    TileInfo* hinted = board->At(pair.row, pair.col);
    TileInfo* other = nullptr;
    for (int r : {1, 3})
        for (int c : {0, 2})
            if (board->At(r, c)->m_nNo != hinted->m_nNo) other = board->At(r, c);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(hinted->coverAlpha, 1.0f);
    board->ItemHintButtonClick(TileManager::ITEM_HINT_USE_TYPE::NORMAL);
    StepFrames(2);
    ASSERT_EQ(hinted->tileState, TileInfo::TILE_STATE::HINT);
    // The hint makes the cover see-through by its alpha, which is separate from coverShown.
    EXPECT_EQ(hinted->coverAlpha, 0.0f);

    // Selected, then dropped for a tile of another face: back at rest with its cover on, and still
    // see-through.
    Tap(hinted->m_nRow, hinted->m_nCol);
    Tap(other->m_nRow, other->m_nCol);
    ASSERT_EQ(board->m_SelectedTile, other);
    // Drops the second selection as well, so that both tiles are at rest when their covers are
    // compared.
    board->UnSelectedTile();
    StepSeconds(3.0);
    EXPECT_TRUE(hinted->coverShown);
    EXPECT_EQ(hinted->coverAlpha, 0.0f);
    EXPECT_TRUE(other->coverShown);
    EXPECT_EQ(other->coverAlpha, 1.0f) << "an unhinted question tile stays hidden";
}

// ---- germs ----

// Two germ pairs and a face pair.
const std::vector<std::vector<int>> kGerms = {
    {},
    {},
    {-1, 0, -1, 0},
    {},
    {-1, -1, 900, -1, -1, -1, -1, -1, 900},
    {},
    {},
    {-1, -1, 901, -1, -1, -1, -1, -1, 901},
};

TEST_F(BoardTest, GermThatDiesNextToASurvivorCountsOneAndTheSurvivorLandsAgain) {
    StartStage(Map(kGerms));
    HoldClock();
    TileInfo* weak = board->germTileList.at(0);
    TileInfo* strong = board->germTileList.at(1);
    // With 1 health left, this germ dies from the single match that its partner survives.
    weak->m_nHealth = 1;
    const float remain = board->m_nRemainCount;
    // The old cells are saved because the survivor's own row and column change when it lands.
    const int weakRow = weak->m_nRow, weakCol = weak->m_nCol;
    const int strongRow = strong->m_nRow, strongCol = strong->m_nCol;
    Tap(weakRow, weakCol);
    Tap(strongRow, strongCol);
    EXPECT_EQ(weak->m_nHealth, 0);
    EXPECT_EQ(strong->m_nHealth, 2);
    // Only the germ that died is counted off, so the pair costs 1 here where an ordinary pair
    // costs 2.
    EXPECT_EQ(board->m_nRemainCount, remain - 1);
    EXPECT_EQ(board->m_LabelRemainCount, std::to_string(static_cast<int>(remain) - 1));
    EXPECT_EQ(board->At(weakRow, weakCol), nullptr);
    EXPECT_EQ(board->At(strongRow, strongCol), nullptr) << "the survivor leaves the grid for its jump";

    StepSeconds(1.5);
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_FALSE(weak->IsShown());
    EXPECT_TRUE(strong->IsShown());
    // After the landing, the tile's coordinates and the grid must agree again, or later taps would
    // miss it.
    EXPECT_EQ(board->At(strong->m_nRow, strong->m_nCol), strong);
    EXPECT_EQ(board->m_nRemainCount, remain - 1);

    // A play shuffle jumps the germ pairs two entries at a time, skipping a pair whose first
    // entry is gone: the survivor keeps its cell.
    const int landedRow = strong->m_nRow, landedCol = strong->m_nCol;
    TileInfo* other1 = board->germTileList.at(2);
    TileInfo* other2 = board->germTileList.at(3);
    // All four coordinates are compared as one list, so a jump that changes a single row or column
    // is enough to count as movement.
    const std::vector<int> before = {other1->m_nRow, other1->m_nCol, other2->m_nRow, other2->m_nCol};
    board->onBtnShuffle();
    StepSeconds(3.0);
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_EQ(strong->m_nRow, landedRow);
    EXPECT_EQ(strong->m_nCol, landedCol);
    EXPECT_EQ(board->At(landedRow, landedCol), strong);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_NE((std::vector<int>{other1->m_nRow, other1->m_nCol, other2->m_nRow, other2->m_nCol}), before)
        << "the other pair jumped";
}

TEST_F(BoardTest, QuadrantOutsideOneToFourGivesTheCorner) {
    StartStage(Map(kGerms));
    // An invalid quadrant falls back to cell (0, 0) rather than failing, so callers always get a
    // cell from these values.
    for (int quad : {0, 5, -1}) {
        const Coord pos = board->GetPosInQuad(quad);
        EXPECT_EQ(pos.row, 0) << quad;
        EXPECT_EQ(pos.col, 0) << quad;
    }
}

}  // namespace
}  // namespace volix
