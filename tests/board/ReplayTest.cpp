#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"
#include "board/TileManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace volix {
namespace {

// The result panel's replay, with a main scene the engine can load.
class ReplayTest : public test::BoardTest {
protected:
    int mainScenes = 0;

    void SetUp() override {
        GetEngine().RegisterScene("MainScene", [this](engine::Engine&) { ++mainScenes; });
    }
    void Replay() {
        EventManager::Ins().PostNotification(EVENT_TYPE::RESULT_REPLAY_BUTTON, nullptr);
        StepFrames(1);  // the scene load happens at the end of the frame
    }
    bool LoggedError(const std::string& part) const {
        const auto& log = engine::LogHistory();
        return std::any_of(log.begin(), log.end(), [&](const engine::LogEntry& e) {
            return e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos;
        });
    }
};

TEST_F(ReplayTest, NormalStageLeavesARetryRecordWithTheReferenceRowAndLoadsTheMainScene) {
    services.easyMode = true;
    services.mainSceneRecord->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::OPEN_NEXT_STAGE;
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    // The reference row, not the hand-over copy, goes into the retry record.
    r_stage_info row = services.stage;
    row._stage_name("Reference Row");
    services.refStages = {r_stage_info{}, row};
    Replay();
    EXPECT_EQ(services.boostersCleared, 1);
    EXPECT_FALSE(services.easyMode);
    EXPECT_EQ(services.mainSceneRecord->OpenMainScneStage, OPEN_MAIN_SCENE_STAGE::NORMAL);
    ASSERT_TRUE(services.retryRecord);
    EXPECT_EQ(services.retryRecord->OpenMainScneStage, OPEN_MAIN_SCENE_STAGE::NORMAL);
    ASSERT_TRUE(services.retryRecord->RefStageInfoForOpenNextStage);
    EXPECT_EQ(services.retryRecord->RefStageInfoForOpenNextStage->_stage_name(), "Reference Row");
    EXPECT_EQ(services.retryRecord->RefStageInfoForOpenNextStage->_stage_id(), 1001);
    EXPECT_EQ(mainScenes, 1);
    EXPECT_EQ(GetEngine().ActiveScene(), "MainScene");
}

TEST_F(ReplayTest, WorldRankPlayOpensTheRankWindowAndLeavesTheRetryRecordEmpty) {
    services.rankPlay = true;
    services.retryRecord = std::make_shared<g_IntoMainScene>();  // left from an earlier play
    services.mainSceneRecord.reset();                            // a play scene started without the title
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    EXPECT_FALSE(services.retryRecord) << "the set-up clears the retry record";
    Replay();
    EXPECT_FALSE(services.retryRecord);
    ASSERT_TRUE(services.mainSceneRecord);
    EXPECT_EQ(services.mainSceneRecord->OpenMainScneStage, OPEN_MAIN_SCENE_STAGE::WEEKLY_RANK_STAGE);
    EXPECT_FALSE(services.mainSceneRecord->RefStageInfoForOpenNextStage);
    EXPECT_EQ(mainScenes, 1);
}

// Neither a stage id below 1 nor an id the reference list lacks can be reopened: the boosters are
// cleared and the result panel stays.
struct UnreplayableCase {
    int stageId;
    bool listed;  // the reference list holds a row for the id
};

class UnreplayableStageTest : public ReplayTest, public ::testing::WithParamInterface<UnreplayableCase> {};

TEST_P(UnreplayableStageTest, OnlyClearsTheBoosters) {
    const UnreplayableCase c = GetParam();
    services.pointAdd = true;
    services.mainSceneRecord->OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::OPEN_NEXT_STAGE;
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    services.stage._stage_id(c.stageId);
    if (c.listed) services.refStages.push_back(services.stage);
    engine::ClearLogHistory();
    Replay();
    EXPECT_FALSE(services.pointAdd);
    EXPECT_FALSE(services.retryRecord);
    EXPECT_EQ(services.mainSceneRecord->OpenMainScneStage, OPEN_MAIN_SCENE_STAGE::OPEN_NEXT_STAGE);
    EXPECT_FALSE(board->refStageInfo);
    EXPECT_EQ(mainScenes, 0);
    EXPECT_EQ(LoggedError("no reference stage row"), !c.listed);
}

INSTANTIATE_TEST_SUITE_P(Replay, UnreplayableStageTest,
                         ::testing::Values(UnreplayableCase{0, true}, UnreplayableCase{-3, true},
                                           UnreplayableCase{1001, false}));

}  // namespace
}  // namespace volix
