#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/TileManager.h"

namespace volix {
namespace {

using test::BoardTest;

// A board of stones with one face pair and one germ pair, every tile walled in on all four sides
// and no free cell anywhere: no shuffle or germ jump can ever make a pair joinable.
std::vector<std::vector<int>> WalledPockets() {
    std::vector<std::vector<int>> rows(13, std::vector<int>(12, 100));
    rows[3][3] = 0;
    rows[3][7] = 0;
    rows[8][3] = 900;
    rows[8][7] = 900;
    return rows;
}

TEST_F(BoardTest, StuckBoardWithALivingGermStopsShufflingAndEndsByTime) {
    StartStage(Map(WalledPockets()), 3, 20.0f, 10.0f, 5.0f);
    EXPECT_EQ(board->DealShuffleCount(), TileManager::kMaxDealShuffles);
    const float start = board->timeFloat;
    board->CheckRemovableCount();  // a listing in play: no pair, a germ shown, so shuffles
    EXPECT_TRUE(board->isNowShuffle);
    StepSeconds(15.0);
    EXPECT_FALSE(board->isNowShuffle) << "the play shuffles stop after a bounded number";
    EXPECT_FALSE(board->beakItem) << "a living germ gets no free eraser";
    EXPECT_LT(board->timeFloat, start - 1.0f) << "the clock runs again";
    StepSeconds(25.0);
    EXPECT_TRUE(Over());
    EXPECT_EQ(services.continues, 1);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_STUCK), 0);
}

// The same walls without germs: the third stuck listing hands out the free eraser, as before.
TEST_F(BoardTest, StuckBoardWithoutGermsStillGetsTheFreeEraser) {
    auto rows = WalledPockets();
    rows[8][3] = 0;
    rows[8][7] = 0;
    StartStage(Map(rows), 3, 20.0f, 10.0f, 5.0f);
    board->CheckRemovableCount();
    StepSeconds(5.0);
    EXPECT_TRUE(board->beakItem);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_STUCK), 1);
}

}  // namespace
}  // namespace volix
