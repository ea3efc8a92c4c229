/*
 * Runs GameDataManager's stage finish and mission counting in a stepped engine and compares the
 * lists in memory with the rows of a real SQLite save. The fixture puts the same player and stage
 * in both places, so a later difference comes from the request under test. A test starts a
 * request, may look at memory at once, steps frames so the write can finish, and then reads the
 * file through a separate connection. Triggers that abort updates play the part of a save that
 * refuses the write.
 */
#include <gtest/gtest.h>

#include "core/LocalDatabase.h"
#include "core/SqliteRows.h"
#include "server/FakePlayScene.h"
#include "server/GameDataManager.h"
#include "server/StageFinish.h"
#include "support/EngineTest.h"
#include "support/SaveFolder.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

// The player holds a row for this stage only, while kStage + 1 has just a reference row, so a
// clear has a next stage to open.
constexpr int kStage = 200110103;
constexpr int kPiece = 4410001;

// Opens the file anew on each call, so it sees committed rows and not a write still in progress. A
// failed read gives an empty vector rather than an error.
template <class Row>
std::vector<Row> SavedRows(const std::filesystem::path& file, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    auto rows = ReadTableRows<Row>(db, table);
    sqlite3_close(db);
    return rows ? std::move(rows).value() : std::vector<Row>{};
}

// A player on the first stages, saved in the data folder and loaded into the data manager.
class StageFinishRequestsTest : public test::EngineTest {
protected:
    StageFinishRequestsTest() {
        GameDataManager& m = GameDataManager::Ins();
        // The scene is already built at this point although it is declared further down, because
        // member initialisers run before the constructor body.
        m.playScene = scene;
        p_info player = test::SaveFolder::Player(7, 1000, 50);
        test::SaveFolder().MakeSave(Save(), player);
        m.PlayerInfo = std::make_shared<p_info>(player);
        // Describes the same row as the INSERT below. The two must stay in step, since the tests
        // compare whole rows of this list with the table.
        p_stage_info row;
        row._player_uid(7);
        row._stage_id(kStage);
        m.PlayerStageInfoList = std::make_shared<std::vector<p_stage_info>>(std::vector{row});
        r_stage_info ref;
        ref._stage_id(kStage);
        ref._continent_id(20001);
        ref._reward1_star1_amount(10);
        // Both chances are 100 and the two bounds are equal, so a clear drops exactly 2 pieces
        // whatever the random draw gives.
        ref._reward2_prob(100);
        ref._reward2_piece1_id(kPiece);
        ref._reward2_piece1_prob(100);
        ref._reward2_min_count(2);
        ref._reward2_max_count(2);
        r_stage_info next;
        next._stage_id(kStage + 1);
        next._continent_id(20001);
        m.RefStageInfoList = std::make_shared<std::vector<r_stage_info>>(std::vector{ref, next});
        r_character_norm norm;
        norm._character_id(3100001);
        norm._piece_id(kPiece);
        norm._character_grade(1);
        m.RefCharacterNorm = std::make_shared<std::vector<r_character_norm>>(std::vector{norm});
        // The grade has to match the character's grade above for the drop to find its piece cost.
        r_need_piece need;
        need._character_grade(1);
        need._character_level(1);
        m.RefNeedPiece = std::make_shared<std::vector<r_need_piece>>(std::vector{need});
        r_currency currency;
        currency._currency_id(kPiece);
        currency._target_currency_max(100);
        m.RefCurrency = std::make_shared<std::vector<r_currency>>(std::vector{currency});
        m.RefGacha = NewRowList<r_gacha>();
        m.PlayerCharacterInfoList = NewRowList<p_character_info>();
        // The mission row goes into the save only; the fixture leaves the memory list alone, so a
        // test that counts missions directly loads it first. The p_newcheck row is there for the
        // new-character mark to be set on.
        test::SaveFolder::Exec(
            Save(),
            "INSERT INTO p_stage_info(player_uid, stage_id, clear_time, get_star, score, "
            "star1_rewarded, star2_rewarded, star3_rewarded, isClear) "
            "VALUES(7, " +
                std::to_string(kStage) +
                ", 0, 0, 0, 0, 0, 0, 0);"
                "INSERT INTO p_newcheck(player_uid, character_new) VALUES(7, 0);"
                "INSERT INTO p_mission_progress(idx, player_uid, mission_id, current_amount, "
                "condition_amount, isRewarded) VALUES(0, 7, 6401015, 0, 5, 0);");
    }
    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }
    // Counts callbacks instead of setting a flag, so a test can tell one call from two.
    void Finish(int stars, float time) {
        GameDataManager::Ins().StageFinish(500, stars, time, kStage, 0, [this] { ++callbacks; });
    }

    std::shared_ptr<test::FakePlayScene> scene = std::make_shared<test::FakePlayScene>();
    int callbacks = 0;
};

TEST_F(StageFinishRequestsTest, AClearChangesMemoryToWhatTheSaveHoldsOnceCommitted) {
    GameDataManager& m = GameDataManager::Ins();
    Finish(1, 25);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(m.PlayerInfo->_gold(), 1000);  // nothing before the commit
    // The request needs frames to run: before them gold is still 1000 and no callback has come,
    // after them both have moved.
    StepFrames(10);
    ASSERT_EQ(callbacks, 1);
    EXPECT_EQ(scene->feverStops, 1);
    EXPECT_EQ(scene->hintOffs, 1);
    // The fallback of 0 differs from -1, so this fails if the finish never wrote the key.
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("beak3", 0), -1);
    // Whole rows are compared, so this covers the cleared stage and the newly opened one together.
    EXPECT_EQ(*m.PlayerStageInfoList, SavedRows<p_stage_info>(Save(), "p_stage_info"));
    EXPECT_EQ(*m.PlayerCharacterInfoList, SavedRows<p_character_info>(Save(), "p_character_info"));
    ASSERT_EQ(m.PlayerCharacterInfoList->size(), 1u);
    // The comparison with the table has already matched this id to the saved one; here it must
    // also be a real id and not the default 0.
    EXPECT_NE(m.PlayerCharacterInfoList->front()._character_uid(), 0);
    EXPECT_EQ(m.PlayerInfo->_gold(), 1010);
    EXPECT_EQ(test::SaveFolder::Scalar(Save(), "SELECT gold FROM p_info"), "1010");
    EXPECT_EQ(m.PlayerMissionProgressList->front()._current_amount(), 1);
    EXPECT_EQ(*m.PlayerMissionProgressList, SavedRows<p_mission_progress>(Save(), "p_mission_progress"));
    EXPECT_EQ(m.playerStageReward->_reward1_amount(), 10);
    EXPECT_EQ(m.playerStageReward->_reward2_amount(), 2);
}

TEST_F(StageFinishRequestsTest, AFailedScriptKeepsMemoryShowsNoRewardAndStillCallsBack) {
    GameDataManager& m = GameDataManager::Ins();
    // The finish writes gold with an UPDATE on p_info, so this trigger makes its script fail
    // partway.
    test::SaveFolder::Exec(
        Save(), "CREATE TRIGGER refuse BEFORE UPDATE ON p_info BEGIN SELECT RAISE(ABORT, 'no'); END;");
    const auto stagesBefore = *m.PlayerStageInfoList;
    const std::string savedStages = test::SaveFolder::Dump(Save(), "p_stage_info");
    // A stale reward of 99 is planted to prove that a failed finish clears it, instead of leaving
    // an earlier stage's reward to be shown.
    m.playerStageReward = std::make_shared<p_stage_reward>();
    m.playerStageReward->_reward1_amount(99);
    Finish(3, 25);
    StepFrames(10);
    ASSERT_EQ(callbacks, 1);
    EXPECT_EQ(*m.PlayerStageInfoList, stagesBefore);
    EXPECT_TRUE(m.PlayerCharacterInfoList->empty());
    EXPECT_EQ(m.PlayerInfo->_gold(), 1000);
    EXPECT_EQ(*m.playerStageReward, p_stage_reward());
    // The stage table must be as before too, so statements of the script that touch it cannot
    // survive the failure on p_info.
    EXPECT_EQ(test::SaveFolder::Dump(Save(), "p_stage_info"), savedStages);
}

TEST_F(StageFinishRequestsTest, AFailOrAWorldRankPlayWritesNothingAndCallsBackAtOnce) {
    GameDataManager& m = GameDataManager::Ins();
    const std::string saved = test::SaveFolder::Dump(Save(), "p_stage_info");
    // Zero stars is a fail. The callback runs inside the call, before a single frame is stepped.
    Finish(0, 0);
    EXPECT_EQ(callbacks, 1);
    scene->rankPlay = true;
    Finish(3, 20);
    EXPECT_EQ(callbacks, 2);
    // Frames are stepped after both callbacks so that a write started late would still show in the
    // checks below.
    StepFrames(5);
    EXPECT_EQ(m.PlayerInfo->_gold(), 1000);
    EXPECT_EQ(test::SaveFolder::Dump(Save(), "p_stage_info"), saved);
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("hint", 0), -1);
    EXPECT_EQ(scene->feverStops, 2);
}

// Event missions follow the daily counter their mission_type names: a clear moves the clear
// missions, a combo count the combo missions, each to its target once; a claimed one stays.
TEST_F(StageFinishRequestsTest, EventMissionsCountWithTheDailyCounterOfTheirKind) {
    GameDataManager& m = GameDataManager::Ins();
    const auto ref = [](int id, int kind) {
        r_event_mission r;
        r._mission_id(id);
        r._event_id(6540100);
        r._mission_type(kind);
        return r;
    };
    // Missions 1 and 3 follow the clear counter and mission 2 the combo counter.
    m.RefEventMissionList = std::make_shared<std::vector<r_event_mission>>(
        std::vector{ref(1, 6401015), ref(2, 6401011), ref(3, 6401015)});
    // Mission 1 starts at 0 of 2, mission 2 at 0 of 10, and mission 3 at 1 of 5 but already
    // claimed. The table is emptied first so that these are its only rows.
    test::SaveFolder::Exec(Save(),
                           "DELETE FROM p_event_mission;"
                           "INSERT INTO p_event_mission VALUES (7, 1, 0, 2, 0, NULL, 0),"
                           " (7, 2, 0, 10, 0, NULL, 0), (7, 3, 1, 5, 1, NULL, 0);");
    m.PlayerEventMissionList =
        std::make_shared<std::vector<p_event_mission>>(SavedRows<p_event_mission>(Save(), "p_event_mission"));
    const auto amounts = [&] {
        std::string out;
        for (const p_event_mission& row : *m.PlayerEventMissionList)
            out += std::to_string(row._current_amount()) + "/" + std::to_string(row._new_get()) + " ";
        return out;
    };

    // Three clears against a target of 2 show the stop: the third leaves mission 1 at 2. Each
    // clear waits for its own callback before the next starts.
    for (int clear = 0; clear < 3; ++clear) {
        Finish(2, 25);
        ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return callbacks == clear + 1; }));
    }
    EXPECT_EQ(amounts(), "2/1 0/0 1/0 ") << "the first reaches its target and stops there";
    m.SetMissionProgress(6401011, 4, nullptr);  // no daily combo row in this save
    // Adding 0 changes no amount; it supplies a callback to wait on after the call above, which
    // passed none. The three clears made three callbacks, so this is the fourth.
    m.SetMissionProgress(6401011, 0, [this] { ++callbacks; });
    ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return callbacks == 4; }));
    EXPECT_EQ(amounts(), "2/1 4/0 1/0 ");
    EXPECT_EQ(*m.PlayerEventMissionList, SavedRows<p_event_mission>(Save(), "p_event_mission"));
}

TEST_F(StageFinishRequestsTest, MissionProgressCountsInMemoryFirstAndReloadsWhenTheSaveRefuses) {
    GameDataManager& m = GameDataManager::Ins();
    // The list must be in memory before the calls below, because they count there before anything
    // is saved.
    m.StartRoutine(m.CoGet_Player_Mission_Progress(nullptr));
    StepFrames(2);
    m.SetMissionProgress(6401015, 3, [this] { ++callbacks; });
    m.SetMissionProgress(6401015, 4, [this] { ++callbacks; });
    // 3 + 4 is 7, held at the condition of 5. Had the second call started from the saved 0, it
    // would have given 4.
    EXPECT_EQ(m.PlayerMissionProgressList->front()._current_amount(), 5);  // capped, both counted
    StepFrames(5);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(test::SaveFolder::Scalar(Save(), "SELECT current_amount FROM p_mission_progress"), "5");

    test::SaveFolder::Exec(Save(),
                           "UPDATE p_mission_progress SET current_amount = 1;"
                           "CREATE TRIGGER refuse BEFORE UPDATE ON p_mission_progress "
                           "BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // Memory is set back by hand to the 1 just written to the save, so both sides agree before the
    // refused update.
    m.PlayerMissionProgressList->front()._current_amount(1);
    m.SetMissionProgress(6401015, 2, [this] { ++callbacks; });
    EXPECT_EQ(m.PlayerMissionProgressList->front()._current_amount(), 3);
    StepFrames(5);
    EXPECT_EQ(callbacks, 3);
    // The count of 3 was never saved, so memory returns to the saved 1, and the callback has still
    // run.
    EXPECT_EQ(m.PlayerMissionProgressList->front()._current_amount(), 1);
}

}  // namespace
}  // namespace volix
