/*
 * Checks how text is revealed letter by letter on a label. Most tests call the writer's step
 * directly with made-up times, so the timing does not depend on the engine's frames; the pause
 * test goes through the engine loop instead. A step returns true when it reveals something, and
 * the label then holds the text shown so far.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "support/EngineTest.h"
#include "tutorial/DialogueTypeWriter.h"
#include "ui/Label.h"

namespace volix {
namespace {

class TypeWriterTest : public test::EngineTest {
protected:
    engine::GameObject& object = GetEngine().CreateObject("Label");
    ui::Label& label = object.Add<ui::Label>();
    TypeWriterEffect& writer = object.Add<TypeWriterEffect>();

    // Steps at 60 frames a second of real time from `start`; the times of the revealing steps.
    std::vector<float> TypeOut(float start, int frames) {
        std::vector<float> steps;
        for (int i = 0; i < frames; ++i) {
            // Computed from the index, not summed up, so rounding errors do not build up over the
            // frames.
            const float now = start + static_cast<float>(i) / 60.0f;
            if (writer.Step(now)) steps.push_back(now);
        }
        return steps;
    }
};

TEST_F(TypeWriterTest, TenLettersTakeTenStepsOfAtLeastTheStepDelay) {
    writer.SetInit("abcdefghij");
    const std::vector<float> steps = TypeOut(100.0f, 120);
    ASSERT_EQ(steps.size(), 10u);
    // Ten reveals have nine gaps of 0.0625 s, hence 0.5625. One gap is 3.75 frames, so reveals can
    // land late and only a lower bound is checked.
    EXPECT_GE(steps.back() - steps.front(), 0.5625f - 1e-4f);
    EXPECT_TRUE(writer.IsComplete());
    EXPECT_EQ(label.Text(), "abcdefghij");
}

TEST_F(TypeWriterTest, RevealsLettersNotBytes) {
    struct Case {
        const char* text;
        std::vector<const char*> shown;  // after each step
    };
    // The doubled backslash puts a real backslash and an n into the text; that pair appears in one
    // step, as does the three-byte "가". A lone backslash at the end counts as a letter.
    const Case cases[] = {
        {"가\\n나", {"가", "가\\n", "가\\n나"}},
        {"a\\", {"a", "a\\"}},
        {"\\nb", {"\\n", "\\nb"}},
    };
    for (const Case& c : cases) {
        writer.SetInit(c.text);
        std::vector<std::string> seen;
        // Ten calls exceed the longest case's three steps, so a surplus reveal would show up.
        for (int i = 0; i < 10; ++i)
            if (writer.Step(200.0f + i)) seen.push_back(label.Text());
        EXPECT_EQ(seen, std::vector<std::string>(c.shown.begin(), c.shown.end())) << c.text;
        EXPECT_EQ(writer.mOffset, writer.TextLength()) << c.text;
    }
}

TEST_F(TypeWriterTest, SpeedBelowOneCountsAsOne) {
    writer.charsPerSecond = 0;
    writer.SetInit("ab");
    EXPECT_EQ(TypeOut(10.0f, 60 * 3).size(), 2u);  // one step per 2.5 s
    EXPECT_EQ(writer.charsPerSecond, 1);
}

TEST_F(TypeWriterTest, TypesOnRealTimeWhileTheGameIsPaused) {
    writer.SetInit("abc");
    // Scaled time stands still now, so the letters can only come from the real clock.
    GetEngine().GetTime().timeScale = 0;
    StepSeconds(0.5);
    EXPECT_EQ(label.Text(), "abc");
}

TEST_F(TypeWriterTest, StartsFromTheLabelTextWithoutAGivenText) {
    label.SetText("xy");
    writer.mReset = true;
    TypeOut(5.0f, 60);
    EXPECT_EQ(writer.mText, "xy");
    EXPECT_EQ(label.Text(), "xy");
}

TEST_F(TypeWriterTest, DeleteTextBufferBeforeTheFirstStepLeavesTheLabel) {
    label.SetText("kept");
    // Fields are set directly to fake a half-typed state, because a step would already have looked
    // up the label.
    writer.mText = "abc";
    writer.mOffset = 2;
    writer.DeleteTextBuffer();
    EXPECT_EQ(writer.mOffset, 0);
    EXPECT_EQ(writer.mText, "");
    EXPECT_EQ(label.Text(), "kept");  // the label is found at the first step
}

}  // namespace
}  // namespace volix
