#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/TileManager.h"

namespace volix {
namespace {

using test::BoardTest;

// The stage-info popup opened and closed while the revival countdown runs.
TEST_F(BoardTest, StageInfoPopupDuringARevivalResumesTheRevivalCountdown) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}), 3, 5.0f, 3.0f, 1.5f);
    StepSeconds(6.8);  // time-out, last-pair show, continue offer
    ASSERT_EQ(services.continues, 1);
    board->isRevival = true;
    board->ShowGetRevivalPopup();
    board->TimerForRevival();
    services.readyBanner();
    StepSeconds(2.0);
    ASSERT_FALSE(Over());
    board->PopupOnOff(true);
    const float held = board->revivalFloat;
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(board->revivalFloat, held);
    board->PopupOnOff(false);
    StepSeconds(3.0);
    EXPECT_FALSE(Over()) << "closing the popup must not restart the run-out stage clock";
    EXPECT_EQ(services.continues, 1);
    EXPECT_NEAR(board->revivalFloat, held - 3.0f, 0.25f);
    // The revival still runs out on its own and offers the continue again.
    StepSeconds(held - 3.0 + 1.5);
    EXPECT_TRUE(Over());
    EXPECT_EQ(services.continues, 2);
}

}  // namespace
}  // namespace volix
