/*
 * Drives the asset bundle manager from a list of rows to loaded atlases, using a real local
 * server. The constructor points the settings at that server, a test fills the bundle list in
 * GameDataManager, and Download runs Init and steps frames until the manager reports it is done.
 * Lookups by bundle name or number then read what was fetched. The list and the manager are
 * reached through singletons, so the list has to be in place before Init. The last test needs no
 * download and checks the functions that turn ids into file names and addresses.
 */
#include <gtest/gtest.h>

#include "core/Define.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "support/LocalServerFixture.h"
#include "support/WebSteps.h"
#include "title/AssetBundleManager.h"

namespace volix {
namespace {

b_assetbundle_info Row(int number, const std::string& name, int version) {
    b_assetbundle_info row;
    row._assetbundle_no(number);
    row._assetbundle_name(name);
    row._version_no(version);
    return row;
}

// The manager against the local server, which hands out the built "tile" bundle.
class AssetBundleManagerTest : public test::EngineTest {
protected:
    // The server member is already running when this body starts, because members are built before
    // it. The address has to go into the settings before ApplySettings, which is handed their
    // values at that moment.
    AssetBundleManagerTest() {
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
    }

    AssetBundleManager& Bundles() { return AssetBundleManager::Ins(); }
    void Download() {
        // Init is followed by frames because the download finishes over time. A failed ASSERT here
        // leaves only this helper, so the calling test still goes on to its own checks.
        Bundles().Init();
        ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return Bundles().IsDownLoadAssetBundle(); }));
    }
    // Puts a fresh vector in place of the old list, so a test can skip the server's reference-data
    // request and choose its own rows.
    void List(std::vector<b_assetbundle_info> rows) {
        GameDataManager::Ins().GetAssetBundleInfoList =
            std::make_shared<std::vector<b_assetbundle_info>>(rows);
    }
    std::string AtlasName(const char* bundle, const char* asset) {
        auto atlas = Bundles().LoadAssetFromBundleCache<ui::Atlas>(bundle, asset);
        return atlas ? atlas->Name() : "<none>";
    }

    test::LocalServerFixture server;
};

TEST_F(AssetBundleManagerTest, ServerListedBundleServesItsAtlasByNameAndById) {
    // The list as the server's reference-data request fills it.
    GameDataManager& data = GameDataManager::Ins();
    bool done = false;
    // The callback captures done by reference, so the local must outlive the routine. The wait
    // below is on the routine itself, and done then shows that the callback was reached too.
    auto running = data.StartRoutine(data.GetInitRefData([&done] { done = true; }));
    ASSERT_TRUE(test::StepFramesUntil(
        GetEngine(), [&] { return running.IsDone(); }, 1200));
    ASSERT_TRUE(done);
    ASSERT_TRUE(data.GetAssetBundleInfoList);
    Download();
    // Asserted, not just expected, because the next line takes element 0.
    ASSERT_EQ(Bundles().assetbundleManagementInfo.size(), 1u);
    const AssetbundleManagementInfo& tile = Bundles().assetbundleManagementInfo[0];
    // The base address already ends in a slash, so the path is appended without one.
    EXPECT_EQ(tile.GetURL(), server.Server().BaseUrl() + "AssetBundle/Android/tile.bundle");
    // The bundle lists its asset by full path, while the lookups below succeed with the last part
    // of that path alone.
    EXPECT_EQ(tile.GetAssetName(), (std::vector<std::string>{"assets/atlas/tile/df/df_atlas.prefab"}));
    EXPECT_EQ(tile.GetAssetCount(), 1);
    EXPECT_EQ(Bundles().downloadProgress, 0);

    EXPECT_EQ(AtlasName("tile", "df_atlas.prefab"), "Tile_21001");
    // Bundle number 1 leads to the same bundle as the name "tile"; number 2, tried at the end,
    // leads to nothing.
    auto byId = Bundles().LoadAssetFromBundleCache<ui::Atlas>(1, "df_atlas.prefab");
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->Name(), "Tile_21001");
    // The requested type decides what comes back for one asset: as ui::Atlas it is the atlas
    // "Tile_21001", as ui::Prefab it is the holder "df_atlas".
    auto holder = Bundles().LoadAssetFromBundleCache<ui::Prefab>("tile", "df_atlas.prefab");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->Name(), "df_atlas");
    // The file name must match whole. "atlas.prefab" is just the tail of "df_atlas.prefab" and
    // finds nothing, and neither does the full path on the next line.
    EXPECT_EQ(AtlasName("tile", "atlas.prefab"), "<none>");
    EXPECT_EQ(AtlasName("tile", "assets/atlas/tile/df/df_atlas.prefab"), "<none>");
    EXPECT_EQ(AtlasName("other", "df_atlas.prefab"), "<none>");
    EXPECT_FALSE(Bundles().LoadAssetFromBundleCache<ui::Atlas>(2, "df_atlas.prefab"));
}

TEST_F(AssetBundleManagerTest, SecondInitIsServedFromTheCache) {
    List({Row(1, "tile", 1)});
    Download();
    // With the server stopped, the second Init can succeed only from what the first one kept. The
    // row still says version 1.
    server.Server().Stop();
    Download();
    // Still one entry, not two: a repeated Init must not add the same bundle again.
    EXPECT_EQ(Bundles().assetbundleManagementInfo.size(), 1u);
    EXPECT_EQ(AtlasName("tile", "df_atlas.prefab"), "Tile_21001");
}

TEST_F(AssetBundleManagerTest, MissingOrUnsafeBundleIsSkippedAndTheRestStillArrives) {
    // The two bad rows stand before the good one, so "tile" arrives only if the manager carries on
    // after a failure. Row 7 is asked for and answered with 404; row 8 is refused for its name.
    List({Row(7, "gone", 1), Row(8, "../tile", 1), Row(1, "tile", 1)});
    Download();
    EXPECT_TRUE(engine::LogContains(engine::LogLevel::Error, "asset bundle \"gone\" not fetched (HTTP 404)"));
    EXPECT_TRUE(
        engine::LogContains(engine::LogLevel::Error, "asset bundle 8: the listed name is not a plain"));
    ASSERT_EQ(Bundles().assetbundleManagementInfo.size(), 1u);
    EXPECT_EQ(AtlasName("tile", "df_atlas.prefab"), "Tile_21001");
    // The listed rows stay at three although one bundle was loaded, so the two sizes need not
    // agree.
    EXPECT_EQ(Bundles().GetAssetInfoList().size(), 3u);
}

TEST_F(AssetBundleManagerTest, EmptyOrUnsetListIsDoneAtOnce) {
    // No list has been set here, and no frame is stepped before the check: done must be true as
    // soon as Init returns. The empty vector below is a separate case from the unset pointer.
    Bundles().Init();
    EXPECT_TRUE(Bundles().IsDownLoadAssetBundle());
    List({});
    Bundles().Init();
    EXPECT_TRUE(Bundles().IsDownLoadAssetBundle());
    EXPECT_TRUE(Bundles().assetbundleManagementInfo.empty());
}

TEST_F(AssetBundleManagerTest, AtlasNamesAndTheAddress) {
    EXPECT_EQ(AssetBundleManager::GetCharacterAtlasName(), "characteratlas.prefab");
    EXPECT_EQ(AssetBundleManager::GetLargeCharacterAtlasName(), "characteratlas_l.prefab");
    EXPECT_EQ(AssetBundleManager::GetCurrencyAtlasName(), "currencyatlas.prefab");
    // Ids 21001 to 21004 have their own file. The last two pairs, 21005 and 0, show that other ids
    // get "df_atlas.prefab" and not an empty answer.
    const std::pair<int, const char*> tiles[] = {
        {21001, "21001_chn_atlas.prefab"}, {21002, "21002_kor_atlas.prefab"},
        {21003, "21003_jpn_atlas.prefab"}, {21004, "21004_chn_atlas.prefab"},
        {21005, "df_atlas.prefab"},        {0, "df_atlas.prefab"}};
    for (const auto& [id, name] : tiles)
        EXPECT_EQ(AssetBundleManager::GetTileAtlasNameFromID(id), name) << id;
    EXPECT_EQ(AssetBundleManager::GetLandmarkAtlasNameFromID(21003), "21003_landmark_atlas.prefab");
    // Unlike the tile names, landmark names have no default, so the result must be tested before
    // use.
    EXPECT_FALSE(AssetBundleManager::GetLandmarkAtlasNameFromID(21005));
    // The map table mixes the small numbers 0 to 2 with country ids. 21004 has a tile atlas name
    // but no map name, as the check after the loop shows.
    const std::pair<int, const char*> maps[] = {
        {0, "antarctica_map_atlas.prefab"}, {1, "arctic_map_atlas.prefab"},
        {2, "china_map_atlas.prefab"},      {21001, "hongkong_map_atlas.prefab"},
        {21002, "korea_map_atlas.prefab"},  {21003, "japan_map_atlas.prefab"}};
    for (const auto& [id, name] : maps) EXPECT_EQ(AssetBundleManager::GetMapAtlasNameFromID(id), name) << id;
    EXPECT_FALSE(AssetBundleManager::GetMapAtlasNameFromID(21004));
    // Set just before the call: GetURL uses the path in force at that time.
    Define::Ins().serverPath = "http://game.example/";
    EXPECT_EQ(AssetBundleManager::GetURL("tile"), "http://game.example/AssetBundle/Android/tile.bundle");
}

}  // namespace
}  // namespace volix
