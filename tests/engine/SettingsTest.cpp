/*
 * Checks how settings from a defaults file, a user file and the command line are layered, with
 * later sources winning key by key. The tests write the files they need into a temporary folder,
 * call Load and read the merged values back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "support/TempDir.h"

namespace volix::engine {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::path Defaults() const { return dir.Path() / "defaults.json"; }
    std::filesystem::path User() const { return dir.Path() / "volix.json"; }
    test::TempDir dir;
    Settings settings;
};

TEST_F(SettingsTest, UserFileOverridesDefaultsAndTheCommandLineOverridesBoth) {
    Write(Defaults(), R"({"server_url":"http://a/","content_url":"http://a/","port":8090,"name":"x"})");
    Write(User(), R"({"server_url":"http://b/","port":9000})");
    // The server address is given in three places and the last wins, the port comes from the user
    // file, and the content address is left from the defaults.
    settings.Load(Defaults(), User(), {{"server_url", "http://c/"}, {"extra", "42"}});
    EXPECT_EQ(settings.GetString("server_url"), "http://c/");
    EXPECT_EQ(settings.GetString("content_url"), "http://a/");
    EXPECT_EQ(settings.GetInt("port"), 9000);
    EXPECT_EQ(settings.GetInt("extra"), 42) << "command-line text that is a number reads as one";
    EXPECT_EQ(settings.GetString("port"), "9000");
    // The stored text "x" is no number, so the fallback is returned although the key exists.
    EXPECT_EQ(settings.GetInt("name", -1), -1);
    EXPECT_EQ(settings.GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(settings.Has("missing"));
}

TEST_F(SettingsTest, AMissingUserFileIsFineAndADamagedOneIsLoggedAndSkipped) {
    Write(Defaults(), R"({"server_url":"http://a/"})");
    ClearLogHistory();
    settings.Load(Defaults(), User(), {});
    EXPECT_EQ(settings.GetString("server_url"), "http://a/");
    EXPECT_TRUE(LogHistory().empty());

    // The closing brace is missing. The file is skipped as a whole, so its readable address does
    // not replace the default.
    Write(User(), R"({"server_url": "http://b/")");
    settings.Load(Defaults(), User(), {});
    EXPECT_EQ(settings.GetString("server_url"), "http://a/");
    EXPECT_TRUE(LogContains(LogLevel::Error, "not a JSON object"));
}

TEST_F(SettingsTest, MissingDefaultsAreLogged) {
    ClearLogHistory();
    // Neither file exists here, yet the command-line value still has to be applied.
    settings.Load(Defaults(), User(), {{"server_url", "http://c/"}});
    EXPECT_TRUE(LogContains(LogLevel::Error, "settings file missing"));
    EXPECT_EQ(settings.GetString("server_url"), "http://c/");
}

}  // namespace
}  // namespace volix::engine
