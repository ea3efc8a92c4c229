/*
 * Checks loading of text and JSON files below a root folder: caching, failures and the limits on
 * paths. The fixture writes a few small files into a temporary folder and opens it as the root,
 * and the last test opens the real assets folder instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "support/TempDir.h"

namespace volix::engine {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        std::filesystem::create_directories(root.Path() / "prefabs");
        Write("prefabs/Popup.json", R"({"name":"Popup","children":[]})");
        // Stops after the colon, so the file exists and its failure comes from parsing, unlike
        // that of a missing file.
        Write("prefabs/Broken.json", R"({"name":)");
        Write("notes.txt", "한글 text");
        resources.Open(root.Path());
    }
    void Write(const std::string& path, const std::string& text) {
        std::ofstream out(root.Path() / path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    test::TempDir root;
    Resources resources;
};

TEST_F(ResourcesTest, LoadsTextAndJsonByPathAndCachesThem) {
    auto text = resources.LoadText("notes.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "한글 text");
    auto popup = resources.LoadJson("prefabs/Popup.json");
    ASSERT_TRUE(popup);
    EXPECT_EQ((*popup)["name"], "Popup");

    // The files now differ from what was loaded, so matching results below can come only from the
    // cache.
    Write("notes.txt", "changed");
    Write("prefabs/Popup.json", "{}");
    EXPECT_EQ(resources.LoadText("notes.txt"), text) << "the first load is kept";
    EXPECT_EQ(resources.LoadJson("prefabs/Popup.json"), popup);
    resources.ClearCache();
    EXPECT_EQ(*resources.LoadText("notes.txt"), "changed");
    EXPECT_EQ(*text, "한글 text") << "a caller's copy outlives the cache";
}

TEST_F(ResourcesTest, MissingOrInvalidFilesAreLoggedAndGiveNothing) {
    ClearLogHistory();
    EXPECT_FALSE(resources.LoadText("prefabs/Missing.json"));
    EXPECT_TRUE(LogContains(LogLevel::Error, "prefabs/Missing.json"));
    EXPECT_FALSE(resources.LoadJson("prefabs/Broken.json"));
    EXPECT_TRUE(LogContains(LogLevel::Error, "not valid JSON"));
    EXPECT_FALSE(resources.Exists("prefabs/Missing.json"));
    EXPECT_TRUE(resources.Exists("prefabs/Popup.json"));
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootAreRefused) {
    // The second path goes down one folder and up two, ending one above the root, so looking at
    // the first part alone would not catch it. An empty result from PathOf is the refusal.
    for (const char* path : {"../outside.txt", "prefabs/../../x", "/etc/passwd", ""}) {
        EXPECT_TRUE(resources.PathOf(path).empty()) << path;
        EXPECT_FALSE(resources.LoadText(path)) << path;
    }
    EXPECT_EQ(resources.PathOf("prefabs/Popup.json"), root.Path() / "prefabs/Popup.json");
}

TEST(DefaultAssetsTest, TheShippedSettingsAreThere) {
    Resources resources;
    resources.Open(DefaultAssetsDir());
    auto settings = resources.LoadJson("config/volix.json");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->is_object());
    EXPECT_TRUE(settings->contains("server_url"));
}

}  // namespace
}  // namespace volix::engine
