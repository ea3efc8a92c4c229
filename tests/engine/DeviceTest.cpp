/*
 * Checks the device services and the choice of data folder. The fixture tests work on the engine's
 * Device, whose identifier lives in a file in the data folder and so outlasts an engine restart.
 * The language and folder tests call free functions that read environment variables, so they set
 * these through ScopedEnv, which restores the old values when its scope ends.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "support/EngineTest.h"

namespace volix::engine {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable, while an empty string sets it to empty. Only the name's
    // pointer is kept, so the name must outlive this object; the tests pass literals.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string because the pointer from getenv may no longer be valid after the
        // setenv or unsetenv below.
        if (const char* old = getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist before, which is different from one
        // that existed with an empty value.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class DeviceTest : public test::EngineTest {
protected:
    Device& GetDevice() { return GetEngine().GetDevice(); }
};

TEST_F(DeviceTest, TheIdentifierIsMadeOnceAndKeptInTheDataFolder) {
    const std::string id = GetDevice().UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(GetDevice().UniqueIdentifier(), id);
    EXPECT_EQ(GetDevice().DataDir(), DataDir());
    // The new engine has to read the identifier back from the file, so a value held only in memory
    // would fail the next check.
    RestartEngine();
    EXPECT_EQ(GetDevice().UniqueIdentifier(), id);
}

TEST_F(DeviceTest, ADamagedIdentifierFileIsReplaced) {
    {
        // The inner scope closes the stream, which flushes the text to disk before the device
        // reads it.
        std::ofstream out(DataDir() / "device_id");
        out << "not an id";
    }
    const std::string id = GetDevice().UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(LogContains(LogLevel::Warning, "device identifier"));
    // The replacement is written back as the 32 characters and a newline, so the next read finds a
    // valid file.
    EXPECT_EQ(*ReadWholeFile(DataDir() / "device_id"), id + "\n");
}

TEST_F(DeviceTest, PagesAreRecordedInTestsAndOnlyWebMailAndStoreAddressesAreOpened) {
    // The shell syntax must come through as plain text; the last check compares the recorded
    // address character for character.
    EXPECT_TRUE(GetDevice().OpenUrl("https://example.com/store?id=1&x=$(reboot)"));
    EXPECT_TRUE(GetDevice().OpenUrl("mailto:help@example.com"));
    EXPECT_TRUE(GetDevice().OpenUrl("market://details?id=com.volix.game"));
    EXPECT_FALSE(GetDevice().OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(GetDevice().OpenUrl("--help"));
    // The two refused addresses are not recorded, which leaves three of the five.
    ASSERT_EQ(GetDevice().OpenedUrls().size(), 3u);
    EXPECT_EQ(GetDevice().OpenedUrls()[0], "https://example.com/store?id=1&x=$(reboot)");
}

TEST_F(DeviceTest, ReachabilityAndVibrationAreSwitchesTestsCanRead) {
    EXPECT_EQ(GetDevice().GetReachability(), Reachability::ViaLocalAreaNetwork);
    GetDevice().SetReachability(Reachability::NotReachable);
    EXPECT_EQ(GetDevice().GetReachability(), Reachability::NotReachable);
    GetDevice().Vibrate();
    GetDevice().Vibrate();
    EXPECT_EQ(GetDevice().VibrationCount(), 2);
}

TEST(DeviceLanguageTest, TheSystemLanguageComesFromTheLocale) {
    // In the usual locale rules these three take precedence over LANG, so a value from the machine
    // running the test would hide the cases below.
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    struct Case {
        const char* lang;
        const char* expected;
    };
    // The part before the underscore decides: "ko_KR.UTF-8" gives Korean with or without an
    // encoding. "C" and an empty value count as English, but an unrecognised code gives "Unknown".
    for (Case c : {Case{"ko_KR.UTF-8", "Korean"}, Case{"en_US.UTF-8", "English"}, Case{"ja_JP", "Japanese"},
                   Case{"C", "English"}, Case{"", "English"}, Case{"xx_YY", "Unknown"}}) {
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(SystemLanguageFromEnvironment(), c.expected) << c.lang;
    }
}

TEST(DataDirTest, TheDefaultFolderFollowsTheXdgDataHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(DefaultDataDir(), std::filesystem::path("/srv/data/volix"));
    }
    // A relative path is ignored, so the folder falls back to .local/share under HOME.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path("/home/player/.local/share/volix"));
}

TEST(DataDirTest, AFolderThatCannotBeMadeOrWrittenIsRefusedWithAReason) {
    test::TempDir dir;
    // No value means success. Both missing levels are created in one call.
    EXPECT_EQ(PrepareDataDir(dir.Path() / "new" / "nested"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "new" / "nested"));
    { std::ofstream blocker(dir.Path() / "file"); }
    // A regular file stands where a parent folder is needed, so creation fails whatever rights the
    // user has.
    const std::optional<std::string> problem = PrepareDataDir(dir.Path() / "file" / "sub");
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("cannot be made"), std::string::npos);
    EXPECT_TRUE(PrepareDataDir("").has_value());
}

}  // namespace
}  // namespace volix::engine
