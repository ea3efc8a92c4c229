/*
 * Checks the asset bundle writer from both ends: the bundle and listing that the normal build left
 * behind, and direct calls to WriteAssetBundles on small sources in temporary folders. The direct
 * calls cover refused sources, which must leave the output folder empty, and an absent source.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "AssetBundleBuild.h"
#include "ContentTestData.h"
#include "support/TempDir.h"

namespace volix {
namespace {

using nlohmann::json;

// Parsing runs with exceptions off, so a missing or malformed file gives a discarded value that is
// neither object nor array, and the caller's check fails instead of the test throwing.
json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

TEST(AssetBundles, TheBuildMakesTheTileBundleAndItsListing) {
    const auto dir = test::BuiltContentDir();
    const json bundle = ReadJson(dir / "tile.bundle");
    ASSERT_TRUE(bundle.is_object()) << "tile.bundle is made by the normal build";
    const json& atlas = bundle["assets"]["assets/atlas/tile/df/df_atlas.prefab"];
    ASSERT_TRUE(atlas.is_object());
    EXPECT_TRUE(atlas["sprite"]["atlas"].is_string());
    // Compared as parsed JSON, so spacing and key order in the file do not matter.
    EXPECT_EQ(ReadJson(dir / content::kAssetBundleList),
              json::parse(R"([{"assetbundle_no":1,"assetbundle_name":"tile","version_no":1}])"));
}

TEST(AssetBundles, BadSourcesAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* what;
        const char* source;
        const char* error;
    } cases[] = {
        {"not a list", R"({"a":1})", "not a list"},
        {"no assets", R"([{"assetbundle_no":1,"assetbundle_name":"a","version_no":1}])", "needs"},
        {"path name", R"([{"assetbundle_no":1,"assetbundle_name":"../a","version_no":1,"assets":{}}])",
         "letters, digits"},
        {"same name", R"([{"assetbundle_no":1,"assetbundle_name":"a","version_no":1,"assets":{}},
                          {"assetbundle_no":2,"assetbundle_name":"a","version_no":1,"assets":{}}])",
         "twice"},
        {"same last part", R"([{"assetbundle_no":1,"assetbundle_name":"a","version_no":1,
                               "assets":{"x/n.prefab":{"name":"n"},"y/n.prefab":{"name":"n"}}}])",
         "same name"},
    };
    for (const Case& c : cases) {
        test::TempDir data, out;
        // The temporary stream closes at the end of this statement, so the source is on disk
        // before the writer reads it.
        std::ofstream(data.Path() / content::kAssetBundleSource) << c.source;
        std::vector<std::string> errors;
        EXPECT_FALSE(content::WriteAssetBundles(data.Path(), out.Path(), errors)) << c.what;
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.what << ": " << errors[0];
        EXPECT_TRUE(std::filesystem::is_empty(out.Path())) << c.what;
    }
}

// An absent source is a success with an empty listing, unlike a source that is present but
// malformed.
TEST(AssetBundles, NoSourceListsNoBundles) {
    test::TempDir data, out;
    std::vector<std::string> errors;
    ASSERT_TRUE(content::WriteAssetBundles(data.Path(), out.Path(), errors));
    EXPECT_EQ(ReadJson(out.Path() / content::kAssetBundleList), json::array());
}

}  // namespace
}  // namespace volix
