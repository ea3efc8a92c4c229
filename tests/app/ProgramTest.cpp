/*
 * These tests cover the parser that turns command-line arguments into options, and the function
 * that runs a whole program from such options and returns its exit code. The parser tests feed in
 * argument lists and look at the options or at the error text. The run tests share a fixture that
 * makes headless options over a temporary data folder, and pass scenes, a frame hook or a window
 * driver in through the program parts. Those callbacks write into locals of the test, which are
 * checked once the run has returned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/DataDirLock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Program.h"
#include "support/TempDir.h"

namespace volix::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

// Takes a vector so that a test can pass a braced list. The views point at string literals, so
// they stay valid after the call.
ParsedOptions Parse(std::vector<std::string_view> args) {
    return ParseAppOptions(args);
}

TEST(AppOptionsTest, ReadsEveryOption) {
    // Values come in both spellings here, as the next argument and after "=".
    const ParsedOptions parsed =
        Parse({"--headless", "--frames", "600", "--data-dir=/tmp/v", "--server", "http://s/",
               "--content=http://c/", "--set", "a=b=c", "--scene", "MainScene"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const AppOptions& o = *parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.dataDir, "/tmp/v");
    EXPECT_EQ(o.scene, "MainScene");
    // The overrides keep the order of the command line, and --server and --content join them under
    // their own setting keys. A --set splits at the first "=" only: "a=b=c" gives key "a" and
    // value "b=c".
    EXPECT_THAT(o.settingOverrides, ElementsAre(Pair("server_url", "http://s/"),
                                                Pair("content_url", "http://c/"), Pair("a", "b=c")));
}

TEST(AppOptionsTest, DefaultsToTheStartSceneWithAWindow) {
    const ParsedOptions parsed = Parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_FALSE(parsed.options->headless);
    EXPECT_FALSE(parsed.options->frames);
    EXPECT_EQ(parsed.options->scene, "StartScene");
}

TEST(AppOptionsTest, BadOptionsGiveAOneLineReason) {
    struct Case {
        std::vector<std::string_view> args;
        const char* reason;
    };
    // Zero, a negative number, trailing text and a twenty-digit number too large for 64 bits all
    // get the same reason.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"headless"}, "unknown option headless"},
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "0"}, "whole number above 0"},
        {{"--frames", "-5"}, "whole number above 0"},
        {{"--frames", "12x"}, "whole number above 0"},
        {{"--frames=99999999999999999999"}, "whole number above 0"},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"--server"}, "--server needs an address"},
        {{"--set", "novalue"}, "--set needs key=value"},
        {{"--set", "=x"}, "--set needs key=value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--scene"}, "--scene needs a scene name"},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = ParseAppOptions(c.args);
        EXPECT_FALSE(parsed.options) << c.reason;
        EXPECT_THAT(parsed.error, HasSubstr(c.reason));
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

class RunProgramTest : public ::testing::Test {
protected:
    // The frame limit ends the run without a window. The data folder is only named here, not made,
    // so a test that needs it before the run has to create it.
    AppOptions Headless(int frames) {
        AppOptions options;
        options.headless = true;
        options.frames = frames;
        options.dataDir = dir.Path() / "data";
        return options;
    }
    // GoogleTest builds a new fixture for each test, so no lock or file carries over from one test
    // to the next.
    test::TempDir dir;
};

TEST_F(RunProgramTest, RunsTheStartSceneForTheGivenFramesAndEndsWithZero) {
    // The probe lives in the engine's scene, so it reports through pointers to locals that are
    // still there after the run. They are set right after Add, before the first update reads them.
    struct SceneProbe : Component {
        int* updates = nullptr;
        bool* quit = nullptr;
        void OnUpdate() override { ++*updates; }
        void OnAppQuit() override { *quit = true; }
    };
    int updates = 0;
    bool quit = false;
    std::string serverUrl;
    ProgramParts parts;
    parts.registerScenes = [&](Engine& engine) {
        engine.RegisterScene("StartScene", [&](Engine& e) {
            SceneProbe& probe = e.CreateObject("Probe").Add<SceneProbe>();
            probe.updates = &updates;
            probe.quit = &quit;
            serverUrl = e.GetSettings().GetString("server_url");
            e.GetPreferences().SetInt("launched", 1);
        });
    };
    AppOptions options = Headless(10);
    options.settingOverrides.emplace_back("server_url", "http://127.0.0.1:1/");
    EXPECT_EQ(RunProgram(options, parts), 0);
    EXPECT_EQ(updates, 9) << "built at the end of frame 1, updated in frames 2 to 10";
    EXPECT_TRUE(quit);
    EXPECT_EQ(serverUrl, "http://127.0.0.1:1/");
    // The scene sets a preference but never saves it, so the file shows that the run itself writes
    // preferences.
    EXPECT_TRUE(std::filesystem::exists(options.dataDir / "preferences.json"));
}

TEST_F(RunProgramTest, AQuitRequestEndsTheRun) {
    int frames = 0;
    ProgramParts parts;
    parts.registerScenes = [&](Engine& engine) {
        engine.RegisterScene("StartScene", [](Engine&) {});
        // The hook quits on its fifth call. The limit of 1000 frames still ends the test if the
        // request has no effect, and the final count of 5 shows that no further frame follows it.
        engine.AddFrameHook([&] {
            if (++frames == 5) engine.Quit();
        });
    };
    AppOptions options = Headless(1000);
    EXPECT_EQ(RunProgram(options, parts), 0);
    EXPECT_EQ(frames, 5);
}

TEST_F(RunProgramTest, AnUnusableDataFolderOrUnknownSceneEndsWithAReason) {
    { std::ofstream blocker(dir.Path() / "file"); }
    ProgramParts parts;
    parts.registerScenes = [](Engine& engine) { engine.RegisterScene("StartScene", [](Engine&) {}); };
    AppOptions options = Headless(1);
    // The path goes through a regular file, so no folder can be made there.
    options.dataDir = dir.Path() / "file" / "data";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(options, parts), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("volix: data folder"));

    // Fresh options bring back a usable data folder, leaving the scene name as the only reason to
    // fail.
    options = Headless(1);
    options.scene = "Nowhere";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(options, parts), 2);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("no scene named Nowhere"));
}

TEST_F(RunProgramTest, ASecondProgramOnTheSameDataFolderIsRefused) {
    int builds = 0;
    ProgramParts parts;
    parts.registerScenes = [&](Engine& engine) {
        engine.RegisterScene("StartScene", [&](Engine&) { ++builds; });
    };
    AppOptions options = Headless(2);
    // The lock is taken directly here, before a run could have made the folder.
    std::filesystem::create_directories(options.dataDir);
    {
        // The first program, still running.
        std::optional<DataDirLock> running = DataDirLock::Take(options.dataDir);
        ASSERT_TRUE(running);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram(options, parts), 2);
        // The whole text is compared, so nothing else may be written to stderr.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "volix: data folder " + options.dataDir.string() + " is in use by another volix\n");
        EXPECT_EQ(builds, 0) << "refused before any scene runs";
    }
    EXPECT_EQ(RunProgram(options, parts), 0) << "the folder is free once the first program ends";
    EXPECT_EQ(builds, 1);
    // The lock taken here is a temporary and is released at the end of the statement.
    EXPECT_TRUE(DataDirLock::Take(options.dataDir)) << "and free again after the second";
}

TEST_F(RunProgramTest, AWindowDriverRunsTheFramesWhenNotHeadless) {
    // The driver has to tick the engine itself. Its return value says whether to go on: true after
    // frames 1 and 2, false after frame 3.
    struct CountingDriver : FrameDriver {
        int* frames;
        explicit CountingDriver(int* f) : frames(f) {}
        bool RunFrame(Engine& engine) override {
            engine.Tick(1.0 / 60);
            return ++*frames < 3;  // the player closes the window in frame 3
        }
    };
    int frames = 0;
    ProgramParts parts;
    parts.registerScenes = [](Engine& engine) { engine.RegisterScene("StartScene", [](Engine&) {}); };
    parts.windowDriver = [&](const AppOptions&) { return std::make_unique<CountingDriver>(&frames); };
    // The limit of 100 lies far above 3, so it is the driver's answer that ends the run.
    AppOptions options = Headless(100);
    options.headless = false;
    EXPECT_EQ(RunProgram(options, parts), 0);
    EXPECT_EQ(frames, 3);
}

}  // namespace
}  // namespace volix::engine
