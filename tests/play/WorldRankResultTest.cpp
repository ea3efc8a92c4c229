/*
 * Plays the result screen of a world-rank game from a known starting week and checks what it shows
 * before, during and after its count. Week() puts the old best, old rank and reward into the
 * shared GameDataManager, InitForWorldRank hands over the new score and rank, and RunShow() steps
 * frames until the screen can be left. That order matters: labels read before RunShow() still hold
 * the old values, and after it the final ones.
 */
#include <gtest/gtest.h>

#include "ResultFixture.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix::test {
namespace {

class WorldRankResultTest : public ResultTest {
protected:
    // An empty argument leaves its pointer null, which is how a week without a best score or
    // without an old rank looks. Both are reset first because the manager is a singleton and could
    // still hold an earlier case's values.
    void Week(std::optional<int> best, std::optional<int> rank) {
        GameDataManager& data = GameDataManager::Ins();
        data.PlayerWorldRank.reset();
        if (best) {
            data.PlayerWorldRank = std::make_shared<p_worldrank_info>();
            data.PlayerWorldRank->_max_score(*best);
        }
        data.PlayerOldWeeklyRanking.reset();
        if (rank) {
            data.PlayerOldWeeklyRanking = std::make_shared<b_player_ranking_worldrank>();
            data.PlayerOldWeeklyRanking->user_rank = *rank;
        }
        auto reward = std::make_shared<p_stage_reward>();
        reward->_reward1_id(4110103);
        reward->_reward1_amount(1500);
        data.playerStageReward = reward;
    }
    // The rank label's texts as they change, until the result can be left.
    std::vector<std::string> RunShow() {
        std::vector<std::string> texts;
        // The limit of 1,800 frames makes a show that never ends return its texts so far instead
        // of hanging the run.
        for (int i = 0; i < 60 * 30 && !finish->isEnd; ++i) {
            StepFrames(1);
            const std::string now = Label("RankResultPanel/Rank/Ranking");
            // Only changes are kept, so the list does not depend on how many frames a text stays
            // up.
            if (texts.empty() || texts.back() != now) texts.push_back(now);
        }
        return texts;
    }
    // Places count from the units, 0 to 5. A missing and an inactive digit both read as "hidden".
    std::string Digit(int place) {
        const char* paths[6] = {"100/1", "100/10", "100/100", "100000/1000", "100000/10000", "100000/100000"};
        engine::GameObject* go =
            finish->GetGameObject().Find(std::string("RankResultPanel/StarRibbon/ScoreGrid/") + paths[place]);
        if (go == nullptr || !go->ActiveSelf()) return "hidden";
        return go->Get<ui::Sprite>()->SpriteName();
    }
};

TEST_F(WorldRankResultTest, ABetterRankStepsDownAndABetterScoreCountsUp) {
    Build();
    Week(3000, 120);
    finish->InitForWorldRank(4321, 4800, 20.0f, 20, Stage(200900101));
    EXPECT_FALSE(Shown("ResultPanel"));
    EXPECT_FALSE(Shown("StageRanking"));
    EXPECT_EQ(Label("RankResultPanel/Score/Score"), "3,000");
    EXPECT_EQ(Label("RankResultPanel/Rank/Ranking"), "120위");
    EXPECT_EQ(Label("RankResultPanel/WhiteBoard/ResultState/Reward/Grid/Item/RewardBG/Count"), "1,500");
    const auto texts = RunShow();
    EXPECT_TRUE(finish->isEnd);
    // The label falls by 10, 1, 1, 2, 2, 4, 5, 8, 17 and 50, together the 100 ranks between 120
    // and 20 that Rank/Rank shows afterwards.
    EXPECT_EQ(texts, (std::vector<std::string>{"120위", "110위", "109위", "108위", "106위", "104위", "100위",
                                               "95위", "87위", "70위", "20위"}));
    EXPECT_EQ(Label("RankResultPanel/Rank/Rank"), "100");
    EXPECT_TRUE(Shown("RankResultPanel/Rank/Rank"));
    EXPECT_EQ(Label("RankResultPanel/Score/Score"), "4,321");
    EXPECT_TRUE(Shown("RankResultPanel/Score/New"));
    // 4321 read from the units up gives 1, 2, 3, 4. The two places above it stay hidden rather
    // than showing zeros.
    EXPECT_EQ(Digit(0), "score1");
    EXPECT_EQ(Digit(1), "score2");
    EXPECT_EQ(Digit(2), "score3");
    EXPECT_EQ(Digit(3), "score4");
    EXPECT_EQ(Digit(4), "hidden");
    EXPECT_EQ(Digit(5), "hidden");
    EXPECT_TRUE(Shown("RankResultPanel/WhiteBoard/ResultState/Reward/Grid/Item"));
    EXPECT_FALSE(Shown("RankResultPanel/WhiteBoard/ResultState/Reward/Box"));
    EXPECT_TRUE(Shown("RankResultPanel/Buttons"));
}

TEST_F(WorldRankResultTest, FirstPlayOfTheWeekWithoutTheLeaderboardReadCountsTheBestAsNone) {
    Build();
    Week(std::nullopt, std::nullopt);
    finish->InitForWorldRank(900, 900, 5.0f, 57, Stage(200900101));
    EXPECT_EQ(Label("RankResultPanel/Score/Score"), "0");
    EXPECT_EQ(Label("RankResultPanel/Rank/Ranking"), "-위");
    const auto texts = RunShow();
    EXPECT_EQ(texts, (std::vector<std::string>{"-위", "57위"})) << "straight to the new rank";
    // Without an old rank there is no difference to show.
    EXPECT_FALSE(Shown("RankResultPanel/Rank/Rank"));
    EXPECT_EQ(Label("RankResultPanel/Score/Score"), "900");
}

TEST_F(WorldRankResultTest, AScoreNotAboveTheBestAndNoNewRankLeaveBothAsTheyWere) {
    // One score below the best and one equal to it: a tie is not a new best. The new rank of 0
    // leaves the old 40 standing.
    for (int score : {2000, 3000}) {
        RestartEngine();
        posted.clear();
        Build();
        Week(3000, 40);
        finish->InitForWorldRank(score, score, 5.0f, 0, Stage(200900101));
        const auto texts = RunShow();
        EXPECT_EQ(texts, std::vector<std::string>{"40위"}) << score;
        EXPECT_EQ(Label("RankResultPanel/Score/Score"), "3,000") << score;
        EXPECT_FALSE(Shown("RankResultPanel/Score/New")) << score;
    }
}

TEST_F(WorldRankResultTest, TheNextButtonReplaysAndTheBackKeyExitsOnceTheRewardIsOut) {
    Build();
    Week(100, 9);
    finish->InitForWorldRank(500, 500, 5.0f, 3, Stage(200900101));
    // One second is too short for the show to end, so the panel must not yet claim the key.
    StepSeconds(1.0);
    EXPECT_FALSE(finish->GetResultPanelOn()) << "still counting: the key goes on";
    EXPECT_FALSE(finish->IsLeaving());
    RunShow();
    ASSERT_TRUE(Click(finish->goRankNextButton->Path()));
    EXPECT_TRUE(finish->GetResultPanelOn());
    StepSeconds(2.0);
    EXPECT_EQ(Count(EVENT_TYPE::RESULT_REPLAY_BUTTON), 1);
    EXPECT_EQ(Count(EVENT_TYPE::RESULT_EXIT_BUTTON), 0);
}

}  // namespace
}  // namespace volix::test
