/*
 * Checks how the atlas manager picks an atlas for an id, mostly against small assets written for
 * the purpose. The fixture writes atlases and the holder prefabs that name them, LoadAtlasPrefab
 * fills the manager's slots from the holders, and the getters then search the slots or switch on
 * the id. Each test has to call LoadAtlasPrefab itself before it expects an atlas. A second
 * fixture runs the same getters on the assets that ship, to show that the holders there lead to
 * real atlases.
 */
#include <gtest/gtest.h>

#include "LoaderAssets.h"
#include "services/PopUpManager.h"
#include "support/EngineTest.h"
#include "title/AtlasManager.h"

namespace volix {
namespace {

class AtlasManagerTest : public test::EngineTest {
protected:
    // The assets folder is set up from the running engine, so the engine's resources already point
    // at it when the writing below begins.
    AtlasManagerTest() : assets(GetEngine()) {
        // Small atlases: "7" in 2 and 4, "0" only in 3, "9" in 4 alone.
        assets.Atlas("Small1", {"1"});
        assets.Atlas("Small2", {"1", "7"});
        assets.Atlas("Small3", {"0"});
        assets.Atlas("Small4", {"7", "9"});
        assets.Holder("PF_CharacterAtlas", "Small1");
        assets.Holder("PF_CharacterAtlas2", "Small2");
        assets.Holder("PF_CharacterAtlas3", "Small3");
        assets.Holder("PF_CharacterAtlas4", "Small4");
        // The first large holder carries no number. For i = 0 the prefab is "PF_CharacterAtlas_L"
        // with atlas "Large1"; for i = 7 it is "PF_CharacterAtlas_L8" with "Large8".
        const char* large[] = {"", "2", "3", "4", "5", "6", "7", "8"};
        for (int i = 0; i < 8; ++i) {
            std::string name = "Large" + std::to_string(i + 1);
            // Sprite "L<i>" only in atlas i; "77" in atlases 7 and 8.
            std::string own = "L" + std::to_string(i + 1);
            // Indexes 6 and 7 are "Large7" and "Large8". Sharing "77" between them lets a test
            // tell a hit in the seventh from the fallback to the eighth.
            if (i >= 6) {
                assets.Atlas(name, {own.c_str(), "77"});
            } else {
                assets.Atlas(name, {own.c_str()});
            }
            assets.Holder(std::string("PF_CharacterAtlas_L") + large[i], name);
        }
        assets.Atlas("Money", {"4110102"});
        assets.Holder("PF_CurrencyAtlas", "Money");
        assets.Atlas("Flags", {"21001"});
        // Both country holders name the same atlas, so the tests can see that the two getters
        // answer but not tell them apart by name.
        assets.Holder("PF_CountryButtonAtlas", "Flags");
        assets.Holder("PF_CountryNameAtlas", "Flags");
        // Each country gets differently named atlases, for example "Land21002" and "Tiles21002",
        // so a wrong branch in the switch shows up as a wrong name.
        for (int country = 21001; country <= 21004; ++country) {
            std::string id = std::to_string(country);
            assets.Atlas("Land" + id, {"x"});
            assets.Holder("PF_LandmarkAtlas_" + id, "Land" + id);
            assets.Atlas("Tiles" + id, {"x"});
            assets.Holder("PF_TileAtlas_" + id, "Tiles" + id);
        }
    }

    // Lets a null atlas be compared as text instead of being dereferenced.
    static std::string NameOf(const ui::Atlas* atlas) { return atlas ? atlas->Name() : "<none>"; }

    test::LoaderAssets assets;
};

TEST_F(AtlasManagerTest, CharacterAtlasWalkTakesFirstHolderOfTheSpriteElseTheLast) {
    AtlasManager& atlases = AtlasManager::Ins();
    atlases.LoadAtlasPrefab();
    struct Case {
        int id;
        // Sprite "1" is in Small1 and Small2, and "7" in Small2 and Small4; the earlier one wins
        // both times. 12345 is in none, so the walk ends on Small4, which is therefore no proof
        // that the sprite exists.
        const char* small;
    } cases[] = {{1, "Small1"}, {7, "Small2"}, {0, "Small3"}, {9, "Small4"}, {12345, "Small4"}};
    for (const Case& c : cases) {
        EXPECT_EQ(NameOf(atlases.GetCharacterAtlas(c.id)), c.small) << c.id;
        // The getter also leaves its answer in resultAtlas, and the two must agree after each
        // call.
        EXPECT_EQ(NameOf(atlases.resultAtlas.get()), c.small) << c.id;
    }
}

TEST_F(AtlasManagerTest, LargeCharacterAtlasWalksSevenThenFallsBackToTheEighth) {
    AtlasManager& atlases = AtlasManager::Ins();
    atlases.LoadAtlasPrefab();
    EXPECT_EQ(NameOf(atlases.GetLargeCharacterAtlas(77)), "Large7");
    EXPECT_EQ(NameOf(atlases.GetLargeCharacterAtlas(4)), "Large8");  // "4" is nowhere
    // Rewrites Large3 with "4" in place of "L3". Write drops the resource cache, but the slots
    // still have to be filled again before the same id can move from the fallback to Large3.
    assets.Atlas("Large3", {"4"});
    atlases.LoadAtlasPrefab();
    EXPECT_EQ(NameOf(atlases.GetLargeCharacterAtlas(4)), "Large3");
}

TEST_F(AtlasManagerTest, CountryAtlasesBySwitchOnTheExactId) {
    AtlasManager& atlases = AtlasManager::Ins();
    atlases.LoadAtlasPrefab();
    for (int country = 21001; country <= 21004; ++country) {
        EXPECT_EQ(NameOf(atlases.GetLandmarkAtlas(country)), "Land" + std::to_string(country));
        EXPECT_EQ(NameOf(atlases.GetTileAtlas(country)), "Tiles" + std::to_string(country));
    }
    // An unknown country gives null, not the last atlas as with characters. resultAtlas must be
    // null as well, or it would still hold the atlas of the call before.
    EXPECT_EQ(atlases.GetLandmarkAtlas(21005), nullptr);
    EXPECT_EQ(atlases.resultAtlas, nullptr);
    EXPECT_EQ(atlases.GetTileAtlas(0), nullptr);
    EXPECT_EQ(atlases.resultAtlas, nullptr);
    // The id makes no difference to the button and name atlases: 0 and 99 are no countries, yet
    // they get the same answer as a real one.
    EXPECT_EQ(NameOf(atlases.GetCountryButtonAtlas(0)), "Flags");
    EXPECT_EQ(NameOf(atlases.GetCountryButtonAtlas(21003)), "Flags");
    EXPECT_EQ(NameOf(atlases.GetCountryNameAtlas(99)), "Flags");
    EXPECT_EQ(NameOf(atlases.GetCurrencyAtlas()), "Money");
}

TEST_F(AtlasManagerTest, MissingHolderLeavesItsSlotEmptyAndTheGetterAnswersNone) {
    std::filesystem::remove(std::filesystem::path(GetEngine().GetResources().Root()) /
                            "prefabs/PF_CurrencyAtlas.json");
    // The file was removed behind the helper's back, so the cache must be cleared by hand;
    // otherwise an earlier read could still answer for it.
    GetEngine().GetResources().ClearCache();
    AtlasManager& atlases = AtlasManager::Ins();
    atlases.LoadAtlasPrefab();
    EXPECT_EQ(atlases.PF_CurrencyAtlas, nullptr);
    EXPECT_EQ(atlases.GetCurrencyAtlas(), nullptr);
    // One missing holder must not stop the rest of the load.
    EXPECT_NE(atlases.PF_TileAtlas_21004, nullptr);
}

TEST_F(AtlasManagerTest, PopupHooksAskTheManagerAndFallBackToThePlainAtlases) {
    PopupHooks hooks;
    InstallAtlasHooks(hooks);
    // Nothing is loaded yet, so the hooks answer with the plain names. The same hooks give the
    // manager's names after the load, which shows that they ask at each call and not once at
    // installation.
    EXPECT_EQ(hooks.characterAtlas(7), "Character");
    EXPECT_EQ(hooks.landmarkAtlas(21002), "Landmark_21002");
    AtlasManager::Ins().LoadAtlasPrefab();
    EXPECT_EQ(hooks.characterAtlas(7), "Small2");
    EXPECT_EQ(hooks.landmarkAtlas(21002), "Land21002");
}

TEST_F(AtlasManagerTest, AccessorMakesOneSurvivorNamedForTheManager) {
    AtlasManager& first = AtlasManager::Ins();
    EXPECT_EQ(first.GetGameObject().Name(), "@AtlasManager");
    // The next scene is empty on purpose: the manager can be the same object afterwards only if it
    // survived the change of scene.
    GetEngine().RegisterScene("Next", [](engine::Engine&) {});
    LoadScene("Next");
    EXPECT_EQ(&AtlasManager::Ins(), &first);
}

// The shipped holders each name an atlas that ships, and every country has its own landmark and
// tile atlas.
class ShippedAtlasesTest : public test::EngineTest {};

TEST_F(ShippedAtlasesTest, EveryHolderNamesAShippedAtlas) {
    AtlasManager& atlases = AtlasManager::Ins();
    atlases.LoadAtlasPrefab();
    // Non-null is a modest check for characters, since an id found in no atlas still gets the last
    // one. It shows that the holder chosen by the walk leads to an atlas.
    EXPECT_NE(atlases.GetCharacterAtlas(1111001), nullptr);
    EXPECT_NE(atlases.GetLargeCharacterAtlas(1111001), nullptr);
    EXPECT_NE(atlases.GetCurrencyAtlas(), nullptr);
    EXPECT_NE(atlases.GetCountryButtonAtlas(21001), nullptr);
    EXPECT_NE(atlases.GetCountryNameAtlas(21001), nullptr);
    for (int country = 21001; country <= 21004; ++country) {
        const ui::Atlas* landmark = atlases.GetLandmarkAtlas(country);
        ASSERT_NE(landmark, nullptr) << country;
        // Comparing names, not just null, catches two countries that share one atlas by mistake.
        EXPECT_EQ(landmark->Name(), "Landmark_" + std::to_string(country));
        const ui::Atlas* tiles = atlases.GetTileAtlas(country);
        ASSERT_NE(tiles, nullptr) << country;
        EXPECT_EQ(tiles->Name(), "Tile_" + std::to_string(country));
    }
}

}  // namespace
}  // namespace volix
