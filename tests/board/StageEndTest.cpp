/*
 * Plays stages to their end, by time-out or by clearing the last pair, and checks what is reported
 * afterwards: fails, continues, popups, missions, world-rank results and the stage finish. The
 * fake services hold the answers given to the board and record its calls, so a test sets the
 * answers before the stage starts and reads the records after stepping time. Ordinary and
 * world-rank play take different paths: a world-rank clear goes through a check and a report and
 * records no finish. The last two tests cover a time bonus that is earned but not yet paid when
 * the stage is cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"

namespace volix {
namespace {

using test::BoardTest;

const std::vector<std::vector<int>> kOnePair = {{}, {0, 0}};

// Missions are recorded as pairs with the id first; this counts how often one id was reported.
int CountMission(const test::FakeBoardServices& services, int id) {
    return static_cast<int>(std::count_if(services.missions.begin(), services.missions.end(),
                                          [id](const auto& m) { return m.first == id; }));
}

TEST_F(BoardTest, WorldRankTimeOutFailsAtOnceWithoutAContinue) {
    // In world-rank play a time-out goes straight to the fail, so the fail sound plays in place of
    // the time-over sound and no continue is offered.
    services.rankPlay = true;
    StartStage(Map(kOnePair), 3, 2.0f, 1.5f, 1.0f);
    StepSeconds(2.2);
    ASSERT_TRUE(Over());
    StepSeconds(1.5);
    EXPECT_EQ(services.continues, 0);
    EXPECT_EQ(services.fails, 1);
    EXPECT_NE(std::find(services.sounds.begin(), services.sounds.end(), TileManager::SFX_FAIL),
              services.sounds.end());
    EXPECT_EQ(std::find(services.sounds.begin(), services.sounds.end(), TileManager::SFX_TIMEOVER),
              services.sounds.end());
    // A finish is still recorded after the fail, but with zero time and zero stars.
    ASSERT_EQ(services.finishes.size(), 1u);
    EXPECT_EQ(services.finishes[0].time, 0.0f) << "no stage result is written";
    EXPECT_EQ(services.finishes[0].stars, 0);
}

struct RankCase {
    // 3 means the ranking is being checked and 0 that it has ended; both stop at a popup. 1 lets
    // the clear be reported.
    int answer;
    // -1 stands for a report that brought back no rank, in which case the result panel stays away.
    int rank;
    const char* popup;  // nullptr: no popup
    bool reported;      // the clear went to the server
    bool shown;         // the world-rank result panel showed
};

class WorldRankClearTest : public BoardTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(WorldRankClearTest, CheckAnswerDecidesTheReport) {
    const RankCase& c = GetParam();
    services.rankPlay = true;
    services.worldRankAnswer = c.answer;
    services.worldRank = c.rank;
    // Switches the 5 % booster on, to show that it raises the bonus total on the panel but not the
    // score sent to the server.
    services.pointAdd = true;
    StartStage(Map(kOnePair), 3, 60.0f);
    // Holding the clock from the start leaves the full 60 s, so the time share is exactly 1 and
    // the score can be worked out by hand.
    HoldClock();
    Tap(1, 0);
    Tap(1, 1);
    StepSeconds(2.0);
    ASSERT_TRUE(board->result.cleared);
    if (c.popup != nullptr) {
        ASSERT_EQ(services.popups.size(), 1u);
        EXPECT_EQ(services.popups[0], c.popup);
        // The popup waits: the main scene must not open until its confirm callback runs.
        EXPECT_EQ(services.mainButtons, 0);
        services.popupConfirm();
        EXPECT_EQ(services.mainButtons, 1) << "the popup leads to the main scene";
    } else {
        EXPECT_TRUE(services.popups.empty());
    }
    // The raw score, not divided and without the 5 % booster: 5 * 100000 * 1.5^(1/156) = 501301.
    ASSERT_EQ(services.worldRankReports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        EXPECT_EQ(services.worldRankReports[0].score, 501301);
        EXPECT_FLOAT_EQ(services.worldRankReports[0].time, 60.0f);
        EXPECT_EQ(services.worldRankReports[0].stageId, 1001);
    }
    ASSERT_EQ(services.worldRankResults.size(), c.shown ? 1u : 0u);
    if (c.shown) {
        // 501301 * 0.05 = 25065.05, rounded 25065.
        EXPECT_EQ(services.worldRankResults[0].score, 501301);
        // The total already contains the score: 501301 + 25065 = 526366.
        EXPECT_EQ(services.worldRankResults[0].bonus, 526366);
        EXPECT_EQ(services.worldRankResults[0].rank, c.rank);
    }
    // The mission depends on the panel, not on the report, so a clear that was reported without a
    // rank does not count.
    EXPECT_EQ(CountMission(services, 6401011), c.shown ? 1 : 0);
    EXPECT_TRUE(services.finishes.empty());
    // An ordinary clear switches the boosters off, as ItemMissionTest checks for timeAdd.
    EXPECT_TRUE(services.pointAdd) << "world-rank play keeps the booster flags";
}

INSTANTIATE_TEST_SUITE_P(Answer, WorldRankClearTest,
                         ::testing::Values(RankCase{3, 1, "CHECKING_WORLDRANK", false, false},
                                           RankCase{0, 1, "WORLDRANK_END", false, false},
                                           RankCase{1, -1, nullptr, true, false},
                                           RankCase{1, 7, nullptr, true, true}));

struct ItemMissionCase {
    const char* name;
    bool booster;
    bool itemUsed;
    int atStart;  // 6401014 counted by the stage start
    int atClear;  // and by the clear
};

// A booster counts the mission at the stage start, and a used item counts it at the clear. With
// both, the clear adds nothing, so the stage still counts once.
class ItemMissionTest : public BoardTest, public ::testing::WithParamInterface<ItemMissionCase> {};

TEST_P(ItemMissionTest, ItemMissionCountsOncePerStage) {
    const ItemMissionCase& c = GetParam();
    services.timeAdd = c.booster;
    // Keeps the completion callbacks in pendingSaves instead of running them, so the test decides
    // when a save is done.
    services.holdMissionSaves = true;
    StartStage(Map({{}, {0, 0, -1, 0, 0}}), 3, 60.0f);
    HoldClock();
    EXPECT_EQ(CountMission(services, 6401014), c.atStart);
    if (c.itemUsed) {
        board->ItemHintButtonClick(TileManager::ITEM_HINT_USE_TYPE::NORMAL);
        StepFrames(2);
        ASSERT_EQ(board->used_hint_item_count, 1);
    }
    // Plays the stage by taking the first listed pair until it is over. If the list runs empty
    // before that, the loop ends and the assertion below fails.
    while (!Over() && !board->guidePosition.empty()) {
        // Copied, since a match changes the list and both cells are still needed for the taps.
        const auto pair = board->guidePosition.front();
        Tap(pair.row, pair.col);
        Tap(pair.row2, pair.col2);
        StepSeconds(2.0);
    }
    ASSERT_TRUE(Over());
    StepSeconds(2.0);
    EXPECT_EQ(CountMission(services, 6401014), c.atStart + c.atClear);
    if (c.atClear > 0) {
        EXPECT_TRUE(services.finishes.empty()) << "the clear waits for the mission save";
        ASSERT_EQ(services.pendingSaves.size(), 1u);
        // Completes the save by hand; the finish is expected within the next two frames. In the
        // rows with no mission at the clear, the finish comes without this call.
        services.pendingSaves[0]();
        StepFrames(2);
    }
    ASSERT_EQ(services.finishes.size(), 1u);
    EXPECT_EQ(services.clears.size(), 1u);
    EXPECT_FALSE(services.timeAdd) << "the clear ends the boosters";
}

INSTANTIATE_TEST_SUITE_P(Stage, ItemMissionTest,
                         ::testing::Values(ItemMissionCase{"NoBoosterItemUsed", false, true, 0, 1},
                                           ItemMissionCase{"NoBoosterNoItem", false, false, 0, 0},
                                           ItemMissionCase{"BoosterItemUsed", true, true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, PendingTimeBonusAtTheClearNeverPassesTheLimit) {
    StartStage(Map(kOnePair), 3, 60.0f, 59.0f, 20.0f);
    // Lets the clock run down to about 59.0, so that a full bonus of 2 s would pass the limit of
    // 60.
    for (int i = 0; i < 60 && board->timeFloat > 59.05f; ++i) StepFrames(1);
    const float before = board->timeFloat;
    ASSERT_LT(before, 59.1f);
    board->isAddtime = true;  // earned by the seventh step, not yet paid by the clock
    // Both taps follow with the flag still raised, so the clear itself has to pay the bonus: 59.0
    // + 2 is cut to 60.
    Tap(1, 0);
    Tap(1, 1);
    StepSeconds(2.0);
    ASSERT_EQ(services.clears.size(), 1u);
    EXPECT_FLOAT_EQ(services.clears[0].time, 60.0f) << "at most the limit";
    EXPECT_EQ(services.clears[0].stars, 3);
    EXPECT_EQ(board->m_LabelTimeCount, "60.0");
    EXPECT_FLOAT_EQ(board->progressFill, 1.0f) << "the bar shows the paid bonus too";
}

TEST_F(BoardTest, PendingTimeBonusIsDroppedAfterARevival) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}), 3, 2.0f, 18.0f, 10.0f);
    // Long enough for the 2 s limit to run out and for the continue offer to appear.
    StepSeconds(3.5);
    ASSERT_EQ(services.continues, 1);
    // Takes the continue by hand: the flag marks the stage as revived, TimerForRevival prepares
    // the second clock, and the banner callback lets play go on.
    board->isRevival = true;
    board->TimerForRevival();
    services.readyBanner();
    StepSeconds(1.0);
    const auto first = board->guidePosition.at(0);
    Tap(first.row, first.col);
    Tap(first.row2, first.col2);
    // Read after the first match and just before the last, so it is the time that the clear should
    // report.
    const float revivalLeft = board->revivalFloat;
    board->isAddtime = true;
    // Asked for again because the first pair has left the board.
    const auto last = board->guidePosition.at(0);
    Tap(last.row, last.col);
    Tap(last.row2, last.col2);
    StepSeconds(2.0);
    ASSERT_EQ(services.clears.size(), 1u);
    EXPECT_FLOAT_EQ(services.clears[0].time, revivalLeft) << "the revival's time, nothing added";
    // The stars are judged by the revival time, which is still at or above the three-star line of
    // 18 here.
    EXPECT_EQ(services.clears[0].stars, 3);
    EXPECT_EQ(services.finishes[0].revival, 1);
}

}  // namespace
}  // namespace volix
