/*
 * Runs the requests around a stage through the manager against a local server: spending a carrier,
 * world-rank play, another player's profile and item use. Client and server share one data folder,
 * so a test can compare what the callback got, what PlayerInfo holds and what SQL reads from the
 * save. The fixture puts the same player into the save and into memory and fetches the server
 * information before a test body starts. Run then steps each routine to its end.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ServerState.h"
#include "core/Define.h"
#include "core/LocalDatabase.h"
#include "server/FakePlayScene.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

using test::SaveFolder;

// The data manager against the local server on loopback, whose saves folder is the game's data
// folder, as on one machine.
class StageEndRequestsTest : public test::EngineTest {
protected:
    StageEndRequestsTest() : server([this](localserver::ServerOptions& o) { o.savesDir = DataDir(); }) {
        // The player's week without the server's rivals.
        server.Server().State().Transaction([](sqlite3* db) {
            return sqlite3_exec(db, "DELETE FROM rival", nullptr, nullptr, nullptr) == SQLITE_OK;
        });
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        manager = &GameDataManager::Ins();
        manager->popups = popups;
        manager->playScene = scene;
        // The tests count from these values: 1000 gold, two carriers, one time booster and no
        // easy-mode booster.
        p_info player = SaveFolder::Player(7, 1000, 50);
        player._carrier(2);
        player._time_add_item_count(1);
        player._easymode_item_count(0);
        SaveFolder().MakeSave(Save(), player);
        // Save and memory start from the same record, so a later difference between them comes
        // from a request.
        manager->PlayerInfo = std::make_shared<p_info>(player);
        bool done = false;
        Run(manager->CoServerInfoRequest([&done] { done = true; }));
        // A failed ASSERT inside Run leaves only Run, so the callback is checked here as well.
        EXPECT_TRUE(done);
    }
    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }
    void Run(engine::Routine routine) {
        auto handle = manager->StartRoutine(std::move(routine));
        // The wait is for the routine's end, not for its callback, so tests check separately that
        // the callback ran.
        ASSERT_TRUE(test::StepFramesUntil(
            GetEngine(), [&] { return handle.IsDone(); }, 1200));
    }
    std::string Saved(const std::string& column) const {
        return SaveFolder::Scalar(Save(), "SELECT " + column + " FROM p_info");
    }

    test::LocalServerFixture server;
    std::shared_ptr<test::FakePopups> popups = std::make_shared<test::FakePopups>();
    std::shared_ptr<test::FakePlayScene> scene = std::make_shared<test::FakePlayScene>();
    GameDataManager* manager = nullptr;
};

TEST_F(StageEndRequestsTest, UseCarrierSpendsACarrierAndHeldChosenBoostersIntoSaveAndMemory) {
    manager->G_IntoPlayScene->isTimeAddItemActive = true;
    manager->G_IntoPlayScene->isEasyModeItemActive = true;  // chosen but not held: not spent
    // Stage rows, gold and gem are taken down beforehand to prove that spending a carrier leaves
    // them alone.
    const std::string others = SaveFolder::Dump(Save(), "p_stage_info") + Saved("gold") + Saved("gem");
    std::vector<int> codes;
    for (int i = 0; i < 3; ++i)
        Run(manager->CoUseCarrier(200110101, [&codes](int rt) { codes.push_back(rt); }));
    // Two carriers cover the first two calls. The third gets code 0 and must not push the count
    // below zero or spend a booster again.
    EXPECT_EQ(codes, (std::vector<int>{1, 1, 0}));
    const p_info& p = *manager->PlayerInfo;
    EXPECT_EQ(p._carrier(), 0);
    EXPECT_EQ(Saved("carrier"), "0");
    EXPECT_EQ(p._time_add_item_count(), 0);
    EXPECT_EQ(Saved("time_add_item_count"), "0");
    EXPECT_EQ(Saved("easymode_item_count"), "0");
    // Memory has to hold the server's time to the letter, not one taken from the client's clock.
    EXPECT_EQ(Saved("carrier_time"), p._carrier_time().ToString());
    EXPECT_EQ(SaveFolder::Dump(Save(), "p_stage_info") + Saved("gold") + Saved("gem"), others);

    // The update reads the same values back, top-level and deflated.
    manager->PlayerInfo->_carrier(9);
    bool updated = false;
    Run(manager->CoUpdateCarrier([&updated] { updated = true; }));
    EXPECT_TRUE(updated);
    EXPECT_EQ(manager->PlayerInfo->_carrier(), 0);
}

TEST_F(StageEndRequestsTest, WorldRankCheckAnswersTheSwitch) {
    for (int code : {1, 0, 3}) {
        // The switches are copied, changed and set again as a whole, so the others keep their
        // values.
        auto switches = server.Server().Switches();
        switches.worldRankCheck = code;
        server.Server().SetSwitches(switches);
        // None of the codes is -9, so a callback that never ran would fail the comparison.
        int got = -9;
        Run(manager->CoWorldRankPlayCheck([&got](int rt) { got = rt; }));
        EXPECT_EQ(got, code);
    }
}

TEST_F(StageEndRequestsTest, RankPlayFinishKeepsTheWeeksBestAndPaysIntoSaveAndMemory) {
    std::vector<int> ranks;
    const auto report = [&](int score, float time) {
        // Each report is of a play the server handed out, as the world-rank screen takes one.
        const std::string uid = std::to_string(manager->PlayerInfo->_player_uid());
        ASSERT_EQ(server.Post("WorldRank/PlayWorldRank", {{"player_uid", uid}}, test::FreshSendTime(1)).status,
                  200);
        Run(manager->CoWorldRankPlayFinish(score, time, 200900101,
                                           [&ranks](int rank) { ranks.push_back(rank); }));
    };
    report(900, 10);
    // One reward of 50 on top of the starting 1000.
    EXPECT_EQ(manager->PlayerInfo->_gold(), 1050);
    EXPECT_EQ(Saved("gold"), "1050");
    EXPECT_EQ(manager->playerStageReward->_reward1_amount(), 50);
    // A lower score does not replace the week's best of 900, yet the play is still paid: 1050 + 50
    // = 1100.
    report(400, 5);
    EXPECT_EQ(
        SaveFolder::Scalar(server.StateDir() / "volix_server.sqlite", "SELECT max_score FROM world_rank"),
        "900");
    // No time left: no reward, and the panel gets an empty record rather than the last one.
    report(1200, 0);
    // With the rivals gone the player is first each time, even for the report that earns no
    // reward.
    EXPECT_EQ(ranks, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Saved("gold"), "1100");
    EXPECT_EQ(manager->PlayerInfo->_gold(), 1100);
    EXPECT_EQ(*manager->playerStageReward, p_stage_reward());
    EXPECT_EQ(scene->feverStops, 0);  // only the starting call stops the effects

    float percent = -5;
    Run(manager->CoGetPlayerRankPercent(2, [&percent](float value) { percent = value; }));
    // A lone player stands at 100 percent.
    EXPECT_FLOAT_EQ(percent, 100.0f);
}

TEST_F(StageEndRequestsTest, ProfileComesFromThatPlayersSaveAndAnUnknownPlayerGivesNoRecord) {
    SaveFolder folder;
    // The uid in the file name is how the server finds this save beside the active one.
    const auto aside = DataDir() / "VOLIX_PlayerDB_9.sqlite";
    SaveFolder().MakeSave(aside, SaveFolder::Player(9));
    // Only stage 1 has a clear time, so the profile should count one cleared stage and two stars;
    // the row of zeros for stage 2 must not count. The character is marked as selected because the
    // profile shows the selected one.
    SaveFolder::Exec(
        aside,
        "INSERT INTO p_character_info(player_uid, character_id, character_level, character_name, "
        "character_grade, is_select) VALUES(9, 3100002, 4, 'hero', 3, 1);"
        "INSERT INTO p_stage_info(player_uid, stage_id, clear_time, get_star) VALUES(9, 1, 20, 2),"
        "(9, 2, 0, 0);");
    const std::string before = SaveFolder::Dump(aside, "p_info");
    std::optional<o_user_info> got;
    int calls = 0;
    Run(manager->CoGetUserInfo(9, 1, [&](std::optional<o_user_info> info) {
        got = std::move(info);
        ++calls;
    }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->_nickname(), "player9");
    EXPECT_EQ(got->_have_character(), 1);
    EXPECT_EQ(got->_clear_stage(), 1);
    EXPECT_EQ(got->_star_count(), 2);
    EXPECT_EQ(got->select_character._character_id(), 3100002);
    EXPECT_EQ(got->select_character._character_level(), 4);
    // Looking at a profile must leave the other player's record as it was.
    EXPECT_EQ(SaveFolder::Dump(aside, "p_info"), before);

    // The first profile is still in got, so an empty result here proves that the callback replaced
    // it. An unknown uid is thus reported through the callback and not by silence.
    Run(manager->CoGetUserInfo(12345, 1, [&](std::optional<o_user_info> info) {
        got = std::move(info);
        ++calls;
    }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(got);
}

TEST_F(StageEndRequestsTest, UsePlayItemCallsBackAndWritesNothing) {
    // The dump covers the player's table, so a changed count, balance or time in it would fail the
    // comparison.
    const std::string before = SaveFolder::Dump(Save(), "p_info");
    bool done = false;
    Run(manager->CoUsePlayItem(4310101, 200110101, [&done] { done = true; }));
    EXPECT_TRUE(done);
    EXPECT_EQ(SaveFolder::Dump(Save(), "p_info"), before);
}

}  // namespace
}  // namespace volix
