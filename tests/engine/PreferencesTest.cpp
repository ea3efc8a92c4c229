/*
 * Checks that preference values reach the disk and come back, and how the file helpers behave when
 * a read or write goes wrong. Tests on the fixture set values, step a frame so that they are
 * saved, restart the engine and read them again, so what they see has passed through
 * preferences.json. Some cut or block that file in between, and must save first, because changes
 * still pending are written when the engine goes. The remaining tests need no engine and call the
 * file functions on a temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "support/EngineTest.h"

namespace volix::engine {
namespace {

// The names in the folder that start with the prefix, sorted.
std::vector<std::string> NamesStartingWith(const std::filesystem::path& dir, std::string_view prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) names.push_back(std::move(name));
    }
    // The directory iterator gives entries in no fixed order, and callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

class PreferencesTest : public test::EngineTest {
protected:
    // Asks the current engine on each call instead of keeping a reference, because RestartEngine
    // comes between calls.
    Preferences& Prefs() { return GetEngine().GetPreferences(); }
    std::filesystem::path File() const { return DataDir() / "preferences.json"; }
    std::vector<std::string> SetAside() const {
        return NamesStartingWith(DataDir(), "preferences.json.damaged");
    }
};

TEST_F(PreferencesTest, ValuesSurviveARestart) {
    Prefs().SetInt("BGM", 0);
    Prefs().SetFloat("volume", 0.25f);
    Prefs().SetString("initAdsTime", "2026-01-02 00:00:00");
    Prefs().SetString("nickname", "여행자");
    StepFrames(1);
    EXPECT_FALSE(Prefs().HasUnsavedChanges());
    RestartEngine();
    EXPECT_EQ(Prefs().GetInt("BGM", 1), 0);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs().GetString("initAdsTime"), "2026-01-02 00:00:00");
    EXPECT_EQ(Prefs().GetString("nickname"), "여행자");
}

// No frame is stepped between the change and the restart, so the value can reach the disk only
// through the save at shutdown.
TEST_F(PreferencesTest, ChangesNotYetSavedAtTheEndOfAFrameAreSavedWhenTheEngineGoes) {
    Prefs().SetInt("LOGINTYPE", 3);
    RestartEngine();
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE", -1), 3);
}

TEST_F(PreferencesTest, MissingKeysAndOtherTypesGiveTheFallback) {
    Prefs().SetInt("count", 2);
    Prefs().SetFloat("ratio", 2.0f);
    Prefs().SetString("name", "7");
    EXPECT_EQ(Prefs().GetInt("missing", 5), 5);
    EXPECT_EQ(Prefs().GetString("count", "x"), "x");
    EXPECT_EQ(Prefs().GetInt("ratio", -1), -1);
    EXPECT_EQ(Prefs().GetInt("name", -1), -1);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("count", 9), 9);
    StepFrames(1);
    RestartEngine();
    // Written as a bare 2, the value would load as an integer, and GetFloat would give its
    // fallback as it did for "count".
    EXPECT_FLOAT_EQ(Prefs().GetFloat("ratio"), 2.0f) << "a whole float stays a float on disk";
}

TEST_F(PreferencesTest, DeletedKeysStayDeleted) {
    Prefs().SetInt("hint", 1);
    Prefs().SetInt("beak", 1);
    EXPECT_TRUE(Prefs().HasKey("hint"));
    Prefs().DeleteKey("hint");
    EXPECT_FALSE(Prefs().HasKey("hint"));
    StepFrames(1);
    RestartEngine();
    EXPECT_FALSE(Prefs().HasKey("hint"));
    EXPECT_TRUE(Prefs().HasKey("beak"));
    // The restart follows without a frame, so this also checks that a deletion alone counts as a
    // change to be saved at shutdown.
    Prefs().DeleteAll();
    RestartEngine();
    EXPECT_FALSE(Prefs().HasKey("beak"));
}

TEST_F(PreferencesTest, AFileCutShortIsReportedAndReplacedByDefaults) {
    Prefs().SetInt("SFX", 0);
    Prefs().SetString("Language", "Korean");
    // Saves before the file is cut. With changes still pending, the shutdown inside RestartEngine
    // would write over the cut file.
    StepFrames(1);
    const std::string whole = *ReadWholeFile(File());
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        {
            // The inner block closes the stream, so the cut bytes are on disk before the engine
            // restarts.
            std::ofstream out(File(), std::ios::binary | std::ios::trunc);
            out << whole.substr(0, cut);
        }
        ClearLogHistory();
        RestartEngine();
        EXPECT_TRUE(LogContains(LogLevel::Error, "damaged")) << "an empty or cut file is a damaged one";
        EXPECT_FALSE(Prefs().HasKey("SFX"));
        EXPECT_EQ(Prefs().GetInt("SFX", 1), 1);
        // Setting the same two values again brings the file back to the full text, so the next cut
        // starts from the same state.
        Prefs().SetInt("SFX", 0);
        Prefs().SetString("Language", "Korean");
        StepFrames(1);
        EXPECT_EQ(*ReadWholeFile(File()), whole) << "the next save writes a whole new file";
    }
    // Every damaged copy is kept, each under a name of its own, though all came in one second.
    const std::vector<std::string> aside = SetAside();
    ASSERT_EQ(aside.size(), 4u);
    std::vector<std::string> kept;
    for (const std::string& name : aside) kept.push_back(*ReadWholeFile(DataDir() / name));
    // The order of the names need not follow the order of the cuts, so the contents are compared
    // as sorted lists.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> cuts = {whole.substr(0, 0), whole.substr(0, 1),
                                     whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 1)};
    std::sort(cuts.begin(), cuts.end());
    EXPECT_EQ(kept, cuts);
}

TEST_F(PreferencesTest, AFileThatCannotBeReadIsReportedAndNeitherSetAsideNorWrittenOver) {
    // A folder where the file should be cannot be read whoever runs the test (a file without
    // read permission still reads for root).
    std::filesystem::remove(File());
    // The inner folder is the witness for the end of the test: it survives only if no save
    // replaced or emptied what stood at the path.
    std::filesystem::create_directories(File() / "inside");
    ClearLogHistory();
    RestartEngine();
    EXPECT_TRUE(LogContains(LogLevel::Error, "cannot be read"));
    EXPECT_FALSE(LogContains(LogLevel::Error, "damaged"));
    EXPECT_TRUE(SetAside().empty());
    EXPECT_EQ(Prefs().GetInt("SFX", 1), 1);
    Prefs().SetInt("SFX", 0);
    StepFrames(1);
    EXPECT_FALSE(Prefs().Save());
    EXPECT_EQ(Prefs().GetInt("SFX", 1), 0) << "the values stay in memory";
    EXPECT_TRUE(std::filesystem::is_directory(File() / "inside")) << "what was there is kept";
    std::filesystem::remove_all(File());
}

TEST_F(PreferencesTest, AnUnwritableFolderIsLoggedOnceAndKeepsTheValuesInMemory) {
    std::filesystem::remove_all(DataDir());
    {
        std::ofstream blocker(DataDir());  // a file where the folder should be
    }
    Prefs().SetInt("PUSH", 1);
    // Three frames give the save repeated chances to fail, yet the count below must be 1 while the
    // change stays pending.
    StepFrames(3);
    EXPECT_EQ(Prefs().GetInt("PUSH"), 1);
    EXPECT_TRUE(Prefs().HasUnsavedChanges());
    int errors = 0;
    for (const LogEntry& e : LogHistory())
        errors += e.text.find("preferences not saved") != std::string::npos;
    EXPECT_EQ(errors, 1);
    // The blocking file must go first, since a folder cannot be created where a file stands.
    std::filesystem::remove(DataDir());
    std::filesystem::create_directories(DataDir());
}

TEST(AtomicWriteTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
    test::TempDir dir;
    const auto file = dir.Path() / "a.json";
    // The first text is the longer one, so writing over it in place without truncation would leave
    // a visible tail after "second".
    ASSERT_TRUE(WriteFileAtomically(file, "first, longer text"));
    ASSERT_TRUE(WriteFileAtomically(file, "second"));
    EXPECT_EQ(*ReadWholeFile(file), "second");
    // The empty prefix matches every name, so the list would also show a temporary file left in
    // the folder.
    EXPECT_EQ(NamesStartingWith(dir.Path(), ""), std::vector<std::string>{"a.json"});
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir.Path() / "missing" / "b.json", "x", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    // A folder in the target's place: the rename fails and the temporary file goes with it.
    std::filesystem::create_directories(dir.Path() / "c.json" / "inside");
    EXPECT_FALSE(WriteFileAtomically(dir.Path() / "c.json", "x", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos);
    EXPECT_EQ(NamesStartingWith(dir.Path(), "c.json"), std::vector<std::string>{"c.json"});
}

// A killed run leaves its half-written temporary files; the next run removes those whose writer
// is gone and leaves a live writer's, its own and any other file alone.
TEST(AtomicWriteTest, TemporariesOfWritersThatAreGoneAreRemoved) {
    test::TempDir dir;
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    // _exit ends the child without running exit handlers or flushing buffers copied from the test
    // process.
    if (gone == 0) _exit(0);
    int status = 0;
    // Until it is waited for, an ended child still holds its process id and would look like a live
    // writer.
    ASSERT_EQ(waitpid(gone, &status, 0), gone);
    const std::string dead = std::to_string(gone), live = std::to_string(getppid()),
                      own = std::to_string(getpid());
    // The number after "prefs.json." is the writer's process id. Just the first two names carry
    // the dead one; the last has no number there, and two others do not have the pattern at all.
    const std::vector<std::string> names = {"prefs.json." + dead + "-0.tmp",
                                            "prefs.json." + dead + "-17.tmp",
                                            "prefs.json." + live + "-0.tmp",
                                            "prefs.json." + own + "-3.tmp",
                                            "prefs.json",
                                            "notes.tmp",
                                            "prefs.json.x-1.tmp"};
    for (const auto& name : names) std::ofstream(dir.Path() / name) << "x";
    EXPECT_EQ(RemoveLeftTemporaries(dir.Path()), 2);
    for (const auto& name : names)
        EXPECT_EQ(std::filesystem::exists(dir.Path() / name), name.find(dead + "-") == std::string::npos)
            << name;
}

TEST(AtomicWriteTest, AnotherWritersTemporaryFileIsLeftAlone) {
    test::TempDir dir;
    const auto file = dir.Path() / "preferences.json";
    // Another program on the same folder, in the middle of its own write.
    const auto theirs = dir.Path() / "preferences.json.tmp";
    // The atomic write serves here just to create the file. Its plain ".tmp" name has no process
    // id, so a writer using that fixed name for its own temporary would destroy it.
    ASSERT_TRUE(WriteFileAtomically(theirs, "{\"half"));
    ASSERT_TRUE(WriteFileAtomically(file, "{}"));
    EXPECT_EQ(*ReadWholeFile(file), "{}");
    EXPECT_EQ(ReadWholeFile(theirs), "{\"half");
}

TEST(ReadWholeFileTest, GivesTheSystemsReasonWhenTheFileCannotBeRead) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(dir.Path() / "missing", &error));
    EXPECT_EQ(error, std::strerror(ENOENT));
    // On Linux a folder can be opened for reading and the failure comes from the read itself, so
    // the reason must be reported for that step too.
    EXPECT_FALSE(ReadWholeFile(dir.Path(), &error)) << "a folder is not a file";
    EXPECT_EQ(error, std::strerror(EISDIR));
    const std::string big(100000, 'v');
    ASSERT_TRUE(WriteFileAtomically(dir.Path() / "big", big));
    EXPECT_EQ(ReadWholeFile(dir.Path() / "big"), big);
}

}  // namespace
}  // namespace volix::engine
