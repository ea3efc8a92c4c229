/*
 * Looks up objects and widgets by a slash-separated path below a root, and reads both the returned
 * pointer and the log to tell hits from misses. The fixture builds a small tree with one label and
 * one bare object, then clears the shared log history last, so what a test counts comes from its
 * own lookups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "ui/Find.h"
#include "ui/UiFixture.h"

namespace volix::ui {
namespace {

using engine::GameObject;

class FindTest : public UiTest {
protected:
    FindTest() {
        popup = &Child(*root, "PF_Sample");
        GameObject& background = Child(*popup, "Background");
        label = &Child(background, "Label").Add<Label>();
        Child(*popup, "Empty");
        engine::ClearLogHistory();
    }
    // Matches part of the text, so the argument can be a path, the root's name or a quoted name.
    // Lines of another level are not counted.
    static long MissLines(std::string_view path) {
        const auto& lines = engine::LogHistory();
        return std::count_if(lines.begin(), lines.end(), [&](const engine::LogEntry& e) {
            return e.level == engine::LogLevel::Error && e.text.find(path) != std::string::npos;
        });
    }

    GameObject* popup = nullptr;
    Label* label = nullptr;
};

TEST_F(FindTest, APathGivesItsObjectOrTheWantedWidget) {
    EXPECT_EQ(Find<Label>(*popup, "Background/Label"), label);
    EXPECT_EQ(Find<GameObject>(popup, "Background/Label"), &label->GetGameObject());
    EXPECT_EQ(MissLines("PF_Sample"), 0);
}

// A miss must never hand back the root: a following SetText would land on the wrong object.
TEST_F(FindTest, AMissGivesNullAndNamesTheTemplateAndPathOnce) {
    // A line is logged once per process; a repeated run of this test names a template of its own.
    static int run = 0;
    const std::string name = "PF_Sample_" + std::to_string(run++);
    popup->SetName(name);
    struct Case {
        const char* path;
        bool wantsLabel;
    };
    // Background/Missing does not exist, while Empty exists but carries no Label; both must give
    // null. The first path is asked for as an object and as a widget, yet may log one line in
    // total.
    for (const Case c :
         {Case{"Background/Missing", false}, Case{"Background/Missing", true}, Case{"Empty", true}}) {
        if (c.wantsLabel) {
            EXPECT_EQ(Find<Label>(*popup, c.path), nullptr) << c.path;
        } else {
            EXPECT_EQ(Find<GameObject>(*popup, c.path), nullptr) << c.path;
        }
    }
    EXPECT_EQ(Find<Label>(*popup, "Empty"), nullptr);
    EXPECT_TRUE(
        engine::LogContains(engine::LogLevel::Error, "\"" + name + "\" lacks \"Background/Missing\""));
    EXPECT_EQ(MissLines("Background/Missing"), 1);
    // Empty was looked up twice. The quotes keep a longer name containing it from matching.
    EXPECT_EQ(MissLines("\"Empty\""), 1);
}

TEST_F(FindTest, NoRootGivesNullWithoutALine) {
    EXPECT_EQ(Find<Label>(static_cast<GameObject*>(nullptr), "Background/Label"), nullptr);
    EXPECT_TRUE(engine::LogHistory().empty());
}

}  // namespace
}  // namespace volix::ui
