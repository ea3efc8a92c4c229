/*
 * Checks how pointer, key and text input becomes callbacks on clickable components. A hit test
 * supplied by the fixture maps a point to one of two buttons, which write their callbacks into a
 * shared journal for comparison. Pointer calls deliver at once, without a frame being stepped,
 * while the "this frame" queries stay true until the next frame has run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "support/EngineTest.h"

namespace volix::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Button : public Component, public Clickable {
public:
    explicit Button(std::vector<std::string>& journal) : journal(journal) {}
    void OnPress(bool pressed) override {
        journal.push_back(GetGameObject().Name() + (pressed ? ":down" : ":up"));
    }
    void OnClick() override { journal.push_back(GetGameObject().Name() + ":click"); }
    void OnDrag(Vector2 delta) override {
        // The fraction is dropped so that the journal holds short, exact text; only the horizontal
        // part is recorded.
        journal.push_back(GetGameObject().Name() + ":drag " + std::to_string(static_cast<int>(delta.x)));
    }
    std::vector<std::string>& journal;
};

// Two buttons side by side: x < 100 is "Left", 100 <= x < 200 is "Right".
class InputTest : public test::EngineTest {
protected:
    InputTest() {
        GameObject& root = GetEngine().CreateObject("UI Root");
        left = &root.AddChild("Left");
        right = &root.AddChild("Right");
        left->Add<Button>(journal);
        right->Add<Button>(journal);
        // Points outside 0 to 199 hit nothing, and x = 100 already belongs to the right button.
        // The pointers are read when a point is tested, not when the function is installed.
        GetInput().SetHitTest([this](Vector2 p) -> GameObject* {
            if (p.x < 0 || p.x >= 200) return nullptr;
            return p.x < 100 ? left : right;
        });
    }
    Input& GetInput() { return GetEngine().GetInput(); }
    std::vector<std::string> journal;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
};

TEST_F(InputTest, ATapPressesReleasesAndClicksTheObjectHit) {
    // Press and release fall in the same frame, so both queries below hold together until a frame
    // is stepped.
    GetInput().Click(Vector2{50, 10});
    EXPECT_THAT(journal, ElementsAre("Left:down", "Left:up", "Left:click"));
    EXPECT_TRUE(GetInput().PressedThisFrame());
    EXPECT_TRUE(GetInput().ReleasedThisFrame());
    StepFrames(1);
    EXPECT_FALSE(GetInput().PressedThisFrame());
}

TEST_F(InputTest, ReleasingOverAnotherObjectIsNoClickAndDragsGoToThePressedOne) {
    GetInput().Press({50, 0});
    EXPECT_TRUE(GetInput().IsPointerDown());
    GetInput().MoveTo({80, 0});
    // The release point counts as a last move: 150 - 80 gives a drag of 70, still sent to the
    // button pressed first. That button also gets the release, but no click, since the pointer is
    // over the other one.
    GetInput().Release({150, 0});
    EXPECT_THAT(journal, ElementsAre("Left:down", "Left:drag 30", "Left:drag 70", "Left:up"));
    journal.clear();
    // No object lies under this point, so nothing is called and nothing fails.
    GetInput().Click(Vector2{500, 0});
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(InputTest, ClickByPathReachesTheActiveObjectOnly) {
    // A click by path sends the same three callbacks as a click by position.
    EXPECT_TRUE(InvokeClick("UI Root/Right"));
    EXPECT_THAT(journal, ElementsAre("Right:down", "Right:up", "Right:click"));
    journal.clear();
    right->SetActive(false);
    // An inactive object, a missing one and one without a receiver all give false, and no callback
    // is sent.
    EXPECT_FALSE(GetInput().Click("UI Root/Right"));
    EXPECT_FALSE(GetInput().Click("UI Root/Nowhere"));
    EXPECT_FALSE(GetInput().Click("UI Root")) << "nothing on the root takes clicks";
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_TRUE(LogContains(LogLevel::Warning, "UI Root/Nowhere"));
}

TEST_F(InputTest, ADisabledReceiverGetsNothing) {
    // The object stays active and the hit test still returns it; the disabled component alone is
    // what stops both kinds of click.
    left->Get<Button>()->SetEnabled(false);
    GetInput().Click(Vector2{50, 0});
    EXPECT_FALSE(GetInput().Click("UI Root/Left"));
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(InputTest, BackKeyAndTextLastOneFrame) {
    class BackReader : public Component {
    public:
        int backs = 0;
        std::string typed;
        void OnUpdate() override {
            Input& input = GetEngine().GetInput();
            if (input.BackPressedThisFrame()) ++backs;
            // Appending over several frames makes a value that lasts too long visible: text kept
            // for two frames would show up twice.
            typed += input.TextThisFrame();
        }
    };
    BackReader& reader = GetEngine().CreateObject("Reader").Add<BackReader>();
    GetInput().PressBack();
    GetInput().TypeText("여행");
    // Text typed twice before a frame is joined in order, not replaced.
    GetInput().TypeText("자");
    // The first frame consumes the input; the other two prove that neither the back key nor the
    // text is seen again.
    StepFrames(3);
    EXPECT_EQ(reader.backs, 1);
    EXPECT_EQ(reader.typed, "여행자");
    GetInput().PressKey(Key::Backspace);
    // The key can be queried right after the press, before any frame, and other keys are
    // unaffected.
    EXPECT_TRUE(GetInput().KeyPressedThisFrame(Key::Backspace));
    EXPECT_FALSE(GetInput().KeyPressedThisFrame(Key::Return));
}

}  // namespace
}  // namespace volix::engine
