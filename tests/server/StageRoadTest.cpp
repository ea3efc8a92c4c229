#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <span>

#include "ServerState.h"
#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqliteRows.h"
#include "engine/Random.h"
#include "server/FakePlayScene.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "server/StageFinish.h"
#include "support/EngineTest.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

constexpr int kFirstStage = 200110101;
constexpr int kComboMission = 6401011;
constexpr int kClearEvents[] = {6511001, 6511002, 6511003, 6541001, 6541002};
constexpr int kComboEvents[] = {6541005, 6541006, 6541007};
constexpr int kDrawEvents[] = {6401016, 6541004};

// A new player on loopback against the local server whose saves folder is the game's data
// folder, playing as the board hands its stage ends to the data manager.
class StageRoadTest : public test::EngineTest {
protected:
    StageRoadTest() {
        // The player's week without the server's rivals.
        server.Server().State().Transaction([](sqlite3* db) {
            return sqlite3_exec(db, "DELETE FROM rival", nullptr, nullptr, nullptr) == SQLITE_OK;
        });
        Launch();
    }

    void Launch() {
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        LoadScene("StartScene");
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        engine::SharedRandom().Seed(test::kFixtureSeed);
        manager = &GameDataManager::Ins();
        manager->popups = popups;
        manager->playScene = scene;
    }

    void Run(engine::Routine routine) {
        auto handle = manager->StartRoutine(std::move(routine));
        ASSERT_TRUE(test::StepFramesUntil(
            GetEngine(), [&] { return handle.IsDone(); }, 1200));
    }
    // Steps until the callback of a request started without waiting has run.
    void Await(const bool& done) {
        ASSERT_TRUE(test::StepFramesUntil(
            GetEngine(), [&] { return done; }, 1200));
    }

    // From the server info to the local login and the reference data, as the title scene runs it.
    void Login(bool created) {
        bool info = false;
        Run(manager->CoServerInfoRequest([&info] { info = true; }));
        ASSERT_TRUE(info);
        std::pair<int, int> check{-99, -99};
        Run(manager->CheckNewPlayer([&check](int rt, int grt) { check = {rt, grt}; }));
        if (!created) {
            ASSERT_EQ(check, std::make_pair(0, 0));
            int rt = 0;
            Run(manager->CoCreatePlayer("Wayfarer", [&rt](int r) { rt = r; }));
            ASSERT_EQ(rt, 1);
            Run(LocalDatabaseAccess::Ins().InstallPDB());
        } else {
            ASSERT_EQ(check, std::make_pair(1, 1));
        }
        Run(manager->SQLitePlayerLogin());
        ASSERT_TRUE(manager->localLoginSucceeded);
        bool refs = false;
        Run(manager->GetInitRefData(std::function<void()>([&refs] { refs = true; })));
        ASSERT_TRUE(refs);
        Run(manager->CoGet_Player_Mission_Progress(nullptr));
        ASSERT_TRUE(manager->PlayerMissionProgressList);
    }

    std::filesystem::path Save() const { return DataDir() / GameDataManager::PDB_NAME; }
    template <class Row>
    std::vector<Row> Saved(const char* table) const {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(Save().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        auto rows = ReadTableRows<Row>(db, table);
        sqlite3_close(db);
        EXPECT_TRUE(rows) << table;
        return rows ? std::move(rows).value() : std::vector<Row>{};
    }
    // Memory holds what the save holds, for every table a stage end writes. The clear's gold and
    // gem missions advance in the save only; memory catches up at the main scene's reload.
    void ExpectMemoryIsTheSave() const {
        const auto players = Saved<p_info>("p_info");
        ASSERT_EQ(players.size(), 1u);
        p_info player = players.front();
        player._buff_level(manager->PlayerInfo->_buff_level());
        EXPECT_EQ(*manager->PlayerInfo, player);
        EXPECT_EQ(*manager->PlayerStageInfoList, Saved<p_stage_info>("p_stage_info"));
        EXPECT_EQ(*manager->PlayerCharacterInfoList, Saved<p_character_info>("p_character_info"));
        const auto saveOnly = [](std::vector<p_mission_progress> rows) {
            std::erase_if(rows, [](const p_mission_progress& m) {
                return m._mission_id() == kMissionClearGold || m._mission_id() == kMissionStageGem;
            });
            return rows;
        };
        EXPECT_EQ(saveOnly(*manager->PlayerMissionProgressList),
                  saveOnly(Saved<p_mission_progress>("p_mission_progress")));
        EXPECT_EQ(*manager->PlayerEventMissionList, Saved<p_event_mission>("p_event_mission"));
    }
    // The event missions' amounts in memory, by mission id, for the ids given.
    std::vector<int> EventAmounts(std::span<const int> ids) const {
        std::vector<int> out;
        for (int id : ids) {
            int amount = -1;
            for (const p_event_mission& row : *manager->PlayerEventMissionList)
                if (row._mission_id() == id) amount = row._current_amount();
            out.push_back(amount);
        }
        return out;
    }
    int SavedMission(int id) const {
        return std::stoi(test::SaveFolder::Scalar(
            Save(),
            "SELECT current_amount FROM p_mission_progress WHERE mission_id = " + std::to_string(id)));
    }
    const p_stage_info* StageRow(int id) const {
        for (const p_stage_info& row : *manager->PlayerStageInfoList)
            if (row._stage_id() == id) return &row;
        return nullptr;
    }
    r_stage_info* RefStage(int id) const {
        for (r_stage_info& row : *manager->RefStageInfoList)
            if (row._stage_id() == id) return &row;
        return nullptr;
    }
    int MissionAmount(int id) const {
        for (const p_mission_progress& row : *manager->PlayerMissionProgressList)
            if (row._mission_id() == id) return row._current_amount();
        return -1;
    }

    // The board's clear: the stage end, then the combo mission once the panel is up.
    void PlayClear(int score, int stars, float time, int stageId, int combo) {
        bool done = false;
        manager->StageFinish(score, stars, time, stageId, 0, [&done] { done = true; });
        Await(done);
        ASSERT_FALSE(HasFatalFailure());
        bool saved = false;
        manager->SetMissionProgress(kComboMission, combo, [&saved] { saved = true; });
        Await(saved);
    }
    // The board's fail: the combo mission first, then a stage end with no time.
    void PlayFail(int stageId, int combo) {
        bool saved = false, done = false;
        manager->SetMissionProgress(kComboMission, combo, [&saved] { saved = true; });
        Await(saved);
        ASSERT_FALSE(HasFatalFailure());
        manager->StageFinish(0, 0, 0.0f, stageId, 0, [&done] { done = true; });
        Await(done);
    }
    // The board's world-rank clear: the week's check, the report, then the combo mission.
    int PlayWorldRank(int score, float time, int stageId, int combo) {
        scene->rankPlay = true;
        int check = -99, rank = -99;
        bool checked = false, reported = false;
        manager->WorldRankPlayCheck([&](int rt) {
            check = rt;
            checked = true;
        });
        Await(checked);
        EXPECT_EQ(check, 1);
        // The play the world-rank screen took before the board.
        EXPECT_EQ(server
                      .Post("WorldRank/PlayWorldRank",
                            {{"player_uid", std::to_string(manager->PlayerInfo->_player_uid())}},
                            test::UtcSendTime(1, 2, 3))
                      .status,
                  200);
        manager->WorldRankPlayFinish(score, time, stageId, [&](int r) {
            rank = r;
            reported = true;
        });
        Await(reported);
        bool saved = false;
        manager->SetMissionProgress(kComboMission, combo, [&saved] { saved = true; });
        Await(saved);
        scene->rankPlay = false;
        return rank;
    }

    test::LocalServerFixture server{[this](localserver::ServerOptions& o) {
        o.savesDir = DataDir();
        o.now = [] { return DateTime{2026, 1, 1, 9, 0, 0}; };
    }};
    std::shared_ptr<test::FakePopups> popups = std::make_shared<test::FakePopups>();
    std::shared_ptr<test::FakePlayScene> scene = std::make_shared<test::FakePlayScene>();
    GameDataManager* manager = nullptr;
};

// A new player clears the first stage with a piece drop, fails the next, clears a world-rank
// stage; every step leaves memory equal to the save, and the next launch finds it all kept.
TEST_F(StageRoadTest, ANewPlayersClearFailAndWorldRankClearAreKeptAcrossARestart) {
    Login(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(StageRow(kFirstStage), nullptr) << "a new save holds the first stage";
    EXPECT_EQ(manager->PlayerStageInfoList->size(), 1u);
    ExpectMemoryIsTheSave();
    const int gold = manager->PlayerInfo->_gold();

    // The first stage always drops a piece here, so the drop does not hang on the draw.
    r_stage_info* first = RefStage(kFirstStage);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->_reward2_piece1_id(), 0) << "the first stage names a piece to drop";
    first->_reward2_prob(100);
    first->_reward2_piece1_prob(100);
    PlayClear(1200, 3, 41.5f, kFirstStage, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(manager->playerStageReward);
    const p_stage_reward reward = *manager->playerStageReward;
    EXPECT_EQ(reward._reward2_id(), first->_reward2_piece1_id());
    EXPECT_GE(reward._reward2_amount(), std::max(1, first->_reward2_min_count()));
    EXPECT_GT(reward._reward1_amount(), 0) << "three new stars pay their gold";
    EXPECT_EQ(manager->PlayerInfo->_gold(), gold + reward._reward1_amount());
    const p_stage_info* cleared = StageRow(kFirstStage);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->_get_star(), 3);
    EXPECT_FLOAT_EQ(cleared->_clear_time(), 41.5f);
    EXPECT_EQ(cleared->_score(), 1200);
    ASSERT_EQ(manager->PlayerStageInfoList->size(), 2u) << "the next stage opened";
    const int second = manager->PlayerStageInfoList->back()._stage_id();
    EXPECT_GT(second, kFirstStage);
    EXPECT_FALSE(manager->PlayerCharacterInfoList->empty()) << "the dropped piece is held";
    for (const p_character_info& c : *manager->PlayerCharacterInfoList) EXPECT_NE(c._character_uid(), 0);
    EXPECT_EQ(MissionAmount(kComboMission), 1);
    EXPECT_EQ(MissionAmount(kMissionStageClear), 1);
    EXPECT_EQ(SavedMission(kMissionClearGold), reward._reward1_amount());
    // The content's event missions count with the daily counter their kind names: the open event
    // and the planner's first group count clears, its third five-combos; the draws wait for a draw.
    EXPECT_EQ(EventAmounts(kClearEvents), std::vector<int>(5, 1));
    EXPECT_EQ(EventAmounts(kComboEvents), std::vector<int>(3, 1));
    EXPECT_EQ(EventAmounts(kDrawEvents), std::vector<int>(2, 0));
    ExpectMemoryIsTheSave();

    // A fail: only the combo mission counts; the stage rows and the wallet stay.
    const auto stages = *manager->PlayerStageInfoList;
    const p_info before = *manager->PlayerInfo;
    PlayFail(second, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(*manager->PlayerStageInfoList, stages);
    EXPECT_EQ(manager->PlayerInfo->_gold(), before._gold());
    EXPECT_EQ(manager->PlayerInfo->_gem(), before._gem());
    EXPECT_EQ(MissionAmount(kComboMission), 2);
    EXPECT_EQ(MissionAmount(kMissionStageClear), 1) << "a fail is no clear";
    EXPECT_EQ(EventAmounts(kClearEvents), std::vector<int>(5, 1));
    EXPECT_EQ(EventAmounts(kComboEvents), std::vector<int>(3, 2));
    ExpectMemoryIsTheSave();

    // A world-rank clear: ranked first this week, its reward in the wallet and the save.
    const int rank = PlayWorldRank(3400, 27.0f, 200900101, 5);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(rank, 1);
    ASSERT_TRUE(manager->playerStageReward);
    const int rankReward = manager->playerStageReward->_reward1_amount();
    EXPECT_GT(rankReward, 0);
    EXPECT_EQ(manager->PlayerInfo->_gold(), before._gold() + rankReward);
    EXPECT_EQ(*manager->PlayerStageInfoList, stages) << "a ranked play is no stage progress";
    EXPECT_EQ(MissionAmount(kComboMission), 3) << "stopped at its condition";
    EXPECT_EQ(EventAmounts(kComboEvents), std::vector<int>(3, 7)) << "each to its own target";
    EXPECT_EQ(EventAmounts(kClearEvents), std::vector<int>(5, MissionAmount(kMissionStageClear)));
    ExpectMemoryIsTheSave();
    EXPECT_TRUE(popups->shown.empty());

    const p_info player = *manager->PlayerInfo;
    const auto characters = *manager->PlayerCharacterInfoList;
    // The main scene's reload brings the save-only missions into memory.
    Run(manager->CoGet_Player_Mission_Progress(nullptr));
    const auto missions = *manager->PlayerMissionProgressList;

    RestartEngine();
    Launch();
    Login(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(*manager->PlayerInfo, player);
    EXPECT_EQ(*manager->PlayerStageInfoList, stages);
    EXPECT_EQ(*manager->PlayerCharacterInfoList, characters);
    EXPECT_EQ(*manager->PlayerMissionProgressList, missions);
    ExpectMemoryIsTheSave();
    // The week's score stays with the server: the only player this week, so the top 100 percent.
    float percent = -99;
    Run(manager->CoGetPlayerRankPercent(2, [&percent](float p) { percent = p; }));
    EXPECT_FLOAT_EQ(percent, 100.0f);
    EXPECT_TRUE(popups->shown.empty());
}

}  // namespace
}  // namespace volix
