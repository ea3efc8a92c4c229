/*
 * Checks how the manager comes into being and what it holds before any request. Ins adopts a
 * manager already in the scene or makes one, and either survives a scene load; creation fills some
 * members and leaves others absent; CloseDB works from an open or a closed state.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"

namespace volix {
namespace {

class GameDataManagerTest : public test::EngineTest {
protected:
    GameDataManagerTest() {
        // An empty scene is enough: loading it shows which objects outlive the change.
        GetEngine().RegisterScene("Next", [](engine::Engine&) {});
    }
};

TEST_F(GameDataManagerTest, InsMakesOneSurvivingObjectAndKeepsReturningIt) {
    GameDataManager& first = GameDataManager::Ins();
    EXPECT_EQ(first.GetGameObject().Name(), "Singleton_DBConnect");
    EXPECT_EQ(&GameDataManager::Ins(), &first);
    // The count shows that the repeated Ins call made no second object.
    EXPECT_EQ(GetEngine().RootObjects().size(), 1u);

    LoadScene("Next");
    EXPECT_EQ(&GameDataManager::Ins(), &first);
    EXPECT_EQ(GetEngine().RootObjects().size(), 1u);
}

TEST_F(GameDataManagerTest, InsReturnsTheManagerASceneCarriesAndMakesItSurvive) {
    // Added before the first Ins call, so Ins has a manager to find instead of making its own.
    GameDataManager& placed = GetEngine().CreateObject("Placed").Add<GameDataManager>();
    EXPECT_EQ(&GameDataManager::Ins(), &placed);
    EXPECT_EQ(GetEngine().FindObject("Singleton_DBConnect"), nullptr);
    LoadScene("Next");
    EXPECT_EQ(&GameDataManager::Ins(), &placed);
}

TEST_F(GameDataManagerTest, CreationMakesTheListsEmptyAndLeavesTheRestAbsent) {
    GameDataManager& m = GameDataManager::Ins();
    // These lists exist from the start, empty rather than null; the pointers checked further down
    // stay null and need a test before use.
    ASSERT_TRUE(m.PlayerStageInfoList && m.PlayerCharacterInfoList && m.PlayerMailBoxInfoList &&
                m.PlayerCollectionInfoList && m.PlayerMissionProgressList && m.PlayerStarShopList &&
                m.PlayerVpointShopList && m.PlayerPackageShopList && m.PlayerItemShopList &&
                m.PlayerBuffItemInfoList && m.PlayerEventMissionList && m.LogIAPList);
    EXPECT_TRUE(m.PlayerStageInfoList->empty());
    EXPECT_TRUE(m.LogIAPList->empty());
    ASSERT_TRUE(m.G_IntoPlayScene);
    EXPECT_EQ(m.G_IntoPlayScene->GetSelectStageInfo(), nullptr);
    EXPECT_TRUE(m.mapInfo.empty());

    EXPECT_FALSE(m.PlayerInfo);
    EXPECT_FALSE(m.ServerInfo);
    EXPECT_FALSE(m.RefStageInfoList);
    EXPECT_FALSE(m.RefRankingRandomboxList);
    EXPECT_FALSE(m.G_IntoMainScene);
    EXPECT_FALSE(m.G_IntoTutorial);
    EXPECT_FALSE(m.G_IntoRetry);
    EXPECT_FALSE(m.PlayerEventAttendance);
    EXPECT_FALSE(m.playerStageReward);
    EXPECT_FALSE(m.GetAssetBundleInfoList);
    // Min stands for no server time received yet.
    EXPECT_EQ(m.serverTime, DateTime::Min());
}

TEST_F(GameDataManagerTest, ThePlayHandOverIsOneObjectForTheWholeRun) {
    auto playScene = GameDataManager::Ins().G_IntoPlayScene;
    LoadScene("Next");
    EXPECT_EQ(GameDataManager::Ins().G_IntoPlayScene, playScene);
}

TEST_F(GameDataManagerTest, CloseDbIsSafeWhenNothingIsOpenAndWhenRepeated) {
    GameDataManager& m = GameDataManager::Ins();
    m.CloseDB();
    ASSERT_EQ(sqlite3_open_v2(":memory:", &m.dbCon, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // A prepared statement is left open on the connection. sqlite3_close refuses a connection with
    // a live statement, so the order in which the two are released matters.
    ASSERT_EQ(sqlite3_prepare_v2(m.dbCon, "SELECT 1", -1, &m.dbCmd, nullptr), SQLITE_OK);
    m.CloseDB();
    EXPECT_EQ(m.dbCon, nullptr);
    EXPECT_EQ(m.dbCmd, nullptr);
    // Both pointers are null again, so this call meets the same state as the first one.
    m.CloseDB();
}

}  // namespace
}  // namespace volix
