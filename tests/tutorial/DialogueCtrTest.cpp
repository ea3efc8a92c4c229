/*
 * Plays short dialogues through the real dialogue screen and checks what a player would see after
 * each click. Table rows are built from small structs and handed to the dialogue routine; the
 * tests then step time, click the screen's buttons by path, and read labels, sprites and active
 * flags. Time has to be stepped between clicks, because a line must finish typing before a click
 * can advance it and clicks that come too close together are dropped. A second fixture runs the
 * effect routines on a bare screen object, with no dialogue controller present.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "support/EngineTest.h"
#include "tutorial/DialogueCtr.h"
#include "tutorial/DialogueEffectManager.h"
#include "tutorial/DialogueManager.h"
#include "tutorial/DialogueTypeWriter.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"

namespace volix {
namespace {

using engine::GameObject;

// The tests fill this with designated initialisers, which must follow declaration order, so moving
// a field breaks their compilation. A plain {} is a line with no character on either side.
struct Line {
    int id = 7119001;
    int effect = 0;
    int left = 0, leftActive = 0, right = 0, rightActive = 0;
    int leftEffect = 0, rightEffect = 0;
    const char* text = "abcdefghij";
    int background = 5100001;
};

r_dialogue Row(const Line& l) {
    r_dialogue row;
    row._dialogue_id(l.id);
    row._middle_class(101);
    row._background_id(l.background);
    row._effect_id(l.effect);
    row._left_character_id(l.left);
    row._left_active(l.leftActive);
    row._right_character_id(l.right);
    row._right_active(l.rightActive);
    row._left_effect_id(l.leftEffect);
    row._right_effect_id(l.rightEffect);
    row._dialogue_text(l.text);
    return row;
}

// Every lookup in the fixture starts here, with child paths joined by a slash. Two screens built
// one after the other share this path.
constexpr const char* kScreen = "Singleton_DialogueManager/PF_Dialogue";

class DialogueCtrTest : public test::EngineTest {
protected:
    DialogueCtrTest() {
        GetEngine().CreateObject("UI Root").Add<ui::UIRoot>();
        DialogueManager::Ins();
    }

    // The finish handler is set before the routine starts, so an end within the first two frames
    // is counted too. The controller sits on its own "Story" object, not on the screen, which
    // keeps the returned reference usable after the screen is gone.
    DialogueCtr& Start(const std::vector<Line>& lines) {
        std::vector<r_dialogue> rows;
        for (const Line& l : lines) rows.push_back(Row(l));
        GameObject& holder = GetEngine().CreateObject("Story");
        DialogueCtr& ctr = holder.Add<DialogueCtr>();
        ctr.onFinish = [this] { ++finished; };
        ctr.buildRoutine = ctr.StartRoutine(ctr.createDialogue(rows, 0));
        StepFrames(2);
        return ctr;
    }
    GameObject* Screen() { return GetEngine().FindObject(kScreen); }
    // Null when the bubble's label or its writer is not there, so assert on it before use.
    TypeWriterEffect* LeftWriter() {
        GameObject* label = GetEngine().FindObject(std::string(kScreen) + "/Left_Character/Dialogue/Label");
        return label ? label->Get<TypeWriterEffect>() : nullptr;
    }
    std::string Text(const std::string& path) {
        GameObject* go = GetEngine().FindObject(std::string(kScreen) + "/" + path);
        auto* label = go ? go->Get<ui::Label>() : nullptr;
        return label ? label->Text() : "<none>";
    }
    // A failed assertion leaves only this helper; the calling test runs on.
    void Next() { ASSERT_TRUE(Click(std::string(kScreen) + "/Next")); }

    int finished = 0;
};

TEST_F(DialogueCtrTest, ClickCompletesTypingThenDebouncesThenAdvances) {
    DialogueCtr& ctr = Start({{.left = 1111001, .leftActive = 1, .text = "첫 번째 줄입니다 길게"},
                              {.left = 1111001, .leftActive = 1, .text = "둘"}});
    // The first click has to land while the twelve letters are still being typed. On a finished
    // line it would advance instead.
    StepFrames(6);
    ASSERT_NE(LeftWriter(), nullptr);
    ASSERT_FALSE(LeftWriter()->IsComplete());

    Next();  // shows the whole text, does not advance
    StepFrames(1);
    EXPECT_EQ(Text("Left_Character/Dialogue/Label"), "첫 번째 줄입니다 길게");
    EXPECT_EQ(ctr.dialogueIndex, 0);

    StepSeconds(0.1);
    Next();  // within 0.25 s: dropped
    StepFrames(1);
    EXPECT_EQ(ctr.dialogueIndex, 0);

    // 0.3 s is longer than the 0.25 s window by itself, so this click counts whether the window
    // runs from the first click or from the dropped one.
    StepSeconds(0.3);
    Next();
    StepSeconds(1.0);
    EXPECT_EQ(ctr.dialogueIndex, 1);
    EXPECT_EQ(Text("Left_Character/Dialogue/Label"), "둘");
    EXPECT_EQ(finished, 0);
}

TEST_F(DialogueCtrTest, ClickOnTheLastCompleteLineEndsAndHandsOver) {
    Start({{.left = 1111001, .leftActive = 1, .text = "a"}});
    // One letter is fully typed within the second, so the single click ends the dialogue instead
    // of completing the text.
    StepSeconds(1.0);
    Next();
    StepFrames(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Screen(), nullptr);
}

TEST_F(DialogueCtrTest, SkipWhileTypingEndsAtOnce) {
    // The second row is never played: skip abandons both the half-typed line and what follows it,
    // yet still reports one finish.
    DialogueCtr& ctr = Start({{.left = 1111001, .leftActive = 1, .text = "한참 동안 타자를 치는 줄"}, {}});
    StepFrames(3);
    ASSERT_TRUE(Click(std::string(kScreen) + "/SkipAnchor/Skip"));
    StepSeconds(0.5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Screen(), nullptr);
    EXPECT_TRUE(ctr.Finished());
}

// Three lines cover the transitions: narration opens with the backdrop, the line with the special
// id removes FirstObject, and the first spoken line swaps the narration box for the skip button.
TEST_F(DialogueCtrTest, NarrationFirstLineShowsTheBackdropAndTheMovedLineHidesFirstObject) {
    Start({{.id = 7110101, .effect = DialogueCtr::kNarrationEffect, .text = "a"},
           {.id = DialogueCtr::kFirstObjectLine, .effect = DialogueCtr::kNarrationEffect, .text = "b"},
           {.left = 1111001, .leftActive = 1, .text = "c"}});
    StepSeconds(1.0);
    EXPECT_TRUE(Screen()->Find("BlackBG")->ActiveSelf());
    EXPECT_TRUE(Screen()->Find("Narration")->ActiveSelf());
    EXPECT_FALSE(Screen()->Find("SkipAnchor/Skip")->ActiveSelf());
    EXPECT_TRUE(Screen()->Find("FirstObject")->ActiveSelf());
    Next();
    StepSeconds(1.0);
    EXPECT_FALSE(Screen()->Find("FirstObject")->ActiveSelf());
    EXPECT_EQ(Text("Narration/Sprite/Label"), "b");
    Next();
    StepSeconds(1.5);
    EXPECT_FALSE(Screen()->Find("Narration")->ActiveSelf());
    EXPECT_TRUE(Screen()->Find("SkipAnchor/Skip")->ActiveSelf());
    EXPECT_TRUE(Screen()->Find("BlackBG")->ActiveSelf());  // stays for the rest of the dialogue
}

// On the screen's first frame nothing reads as a blank button: the logo at the top left draws its
// caption, and the skip, where a line shows it, carries its text.
TEST_F(DialogueCtrTest, TheFirstFrameShowsTheLogoAndTheSkipWithTheirCaptions) {
    for (const bool narration : {true, false}) {
        SCOPED_TRACE(narration ? "narration first" : "conversation first");
        // The second round would otherwise risk finding the first round's screen, as both have the
        // same path. The frame after the destroy lets it take effect.
        if (GameObject* old = Screen()) GetEngine().Destroy(*old);
        StepFrames(1);
        std::vector<r_dialogue> rows{Row(narration ? Line{.effect = DialogueCtr::kNarrationEffect}
                                                   : Line{.left = 1111001, .leftActive = 1})};
        // Built by hand because Start() steps two frames, and the captions must already be right
        // after one.
        DialogueCtr& ctr = GetEngine().CreateObject("Story").Add<DialogueCtr>();
        ctr.onFinish = [] {};
        ctr.buildRoutine = ctr.StartRoutine(ctr.createDialogue(rows, 0));
        StepFrames(1);
        ASSERT_NE(Screen(), nullptr);
        auto* logo = ui::Find<ui::Sprite>(Screen(), "FirstObject/Sprite");
        ASSERT_NE(logo, nullptr);
        EXPECT_TRUE(logo->GetGameObject().ActiveInHierarchy());
        ASSERT_NE(logo->Look(), nullptr) << logo->SpriteName();
        EXPECT_EQ(logo->Look()->glyph, "VOLIX");
        EXPECT_EQ(Text("FirstObject/Label"), "VOLIX 이야기");
        GameObject* skip = Screen()->Find("SkipAnchor/Skip");
        EXPECT_EQ(skip->ActiveInHierarchy(), !narration);
        // The caption is looked up in both rounds, so it must be set even while the skip button is
        // hidden by narration.
        auto* caption = ui::Find<ui::Label>(skip, "Label");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->Text(), "SKIP");
    }
}

// Counterpart of the narration-first case: the backdrop depends on narration opening the dialogue,
// not on a narration line turning up later.
TEST_F(DialogueCtrTest, LaterNarrationLineDoesNotShowTheBackdrop) {
    Start({{.left = 1111001, .leftActive = 1, .text = "a"},
           {.effect = DialogueCtr::kNarrationEffect, .text = "b"}});
    StepSeconds(1.0);
    Next();
    StepSeconds(1.5);
    EXPECT_TRUE(Screen()->Find("Narration")->ActiveSelf());
    EXPECT_FALSE(Screen()->Find("BlackBG")->ActiveSelf());
}

TEST_F(DialogueCtrTest, SameSpeakerOnlyRetintsAndANewOneFadesIn) {
    // The left side keeps its character on the second line and only loses its active flag, then
    // gets a different character on the third. The first change must tint the sprite, the second
    // must fade a new one in.
    Start({{.left = 1111001, .leftActive = 1, .right = 1113001, .text = "a"},
           {.left = 1111001, .leftActive = 0, .right = 1113001, .rightActive = 1, .text = "b"},
           {.left = 1113001, .leftActive = 1, .right = 1113001, .text = "c"}});
    auto* left = ui::Find<ui::Sprite>(Screen(), "Left_Character/Sprite");
    ASSERT_NE(left, nullptr);
    StepSeconds(1.0);
    EXPECT_EQ(left->SpriteName(), "1111001");
    Next();
    // Sampled early on purpose: a fade would still be under way here, whereas after a longer wait
    // alpha would be back at 1 either way.
    StepSeconds(0.15);
    EXPECT_FLOAT_EQ(left->Alpha(), 1.0f);  // a tint, no fade
    StepSeconds(0.3);
    // An inactive speaker is darkened to 125 of 255, about 0.49; an active one returns to 1.
    EXPECT_NEAR(left->GetColor().r, 125 / 255.0f, 1e-3);
    StepSeconds(1.0);
    EXPECT_EQ(Text("Right_Character/Dialogue/Label"), "b");
    Next();
    StepFrames(3);
    EXPECT_EQ(left->SpriteName(), "1113001");
    EXPECT_LT(left->Alpha(), 0.5f);  // fading in
    StepSeconds(0.6);
    EXPECT_FLOAT_EQ(left->Alpha(), 1.0f);
    EXPECT_NEAR(left->GetColor().r, 1.0f, 1e-3);
}

TEST_F(DialogueCtrTest, BothSidesActiveTypeIntoTheLeftBubble) {
    Start({{.left = 1111001, .leftActive = 1, .right = 1113001, .rightActive = 1, .text = "ab"}});
    StepSeconds(1.0);
    EXPECT_EQ(Text("Left_Character/Dialogue/Label"), "ab");
    EXPECT_EQ(Text("Right_Character/Dialogue/Label"), "");
}

TEST_F(DialogueCtrTest, EffectSlotsShowOnceUntilTheIdChanges) {
    // Both lines carry the same effect id. The click takes the stamp away, and the repeated id
    // does not bring it back.
    Start({{.left = 1111001, .leftActive = 1, .leftEffect = DialogueCtr::kQuestionEffect, .text = "a"},
           {.left = 1111001, .leftActive = 1, .leftEffect = DialogueCtr::kQuestionEffect, .text = "b"}});
    StepSeconds(1.0);
    EXPECT_NE(Screen()->Find("PF_QuestionMark"), nullptr);
    Next();  // removes the stamp; the same id on the next line shows none
    StepSeconds(1.0);
    EXPECT_EQ(Screen()->Find("PF_QuestionMark"), nullptr);
}

TEST_F(DialogueCtrTest, LineWithoutSpeakerStillLetsNextAdvance) {
    DialogueCtr& ctr =
        Start({{.left = 1111001, .leftActive = 1, .text = "a"}, {.left = 1111001, .text = "b"}, {}});
    StepSeconds(1.0);
    Next();
    StepSeconds(1.0);
    EXPECT_EQ(ctr.dialogueIndex, 1);
    Next();
    StepSeconds(1.0);
    EXPECT_EQ(ctr.dialogueIndex, 2);
}

TEST_F(DialogueCtrTest, TimeCardAdvancesByItself) {
    DialogueCtr& ctr = Start({{.effect = DialogueCtr::kTimeCardEffect, .text = "홍콩, 오전 9시"},
                              {.left = 1111001, .leftActive = 1, .text = "b"}});
    // No click is made: the card's line moves the index from 0 to 1 by itself, and the card is
    // still on screen during the following line.
    StepSeconds(1.0);
    EXPECT_EQ(ctr.dialogueIndex, 1);
    GameObject* card = Screen()->Find("PF_ElapseTime");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(ui::Find<ui::Label>(card, "Label")->Text(), "홍콩, 오전 9시");
}

TEST_F(DialogueCtrTest, EmptyListShowsNothingAndHandsNothingOver) {
    // The finish handler is not called for an empty list, so a caller cannot rely on it to
    // continue.
    Start({});
    StepFrames(3);
    EXPECT_EQ(Screen(), nullptr);
    EXPECT_EQ(finished, 0);
}

class DialogueEffectTest : public test::EngineTest {
protected:
    // Members are initialised in declaration order: the screen must come before its child, and the
    // child before the listener taken from it.
    GameObject& screen = GetEngine().CreateObject("Screen");
    GameObject& next = screen.AddChild("Next");
    DialogueEffectManager& effects = DialogueEffectManager::Ins();
    ui::EventListener& nextClicks = ui::EventListener::Get(next);

    // The routine is hosted by a widget on the screen, and two frames give it time to put up its
    // object.
    void Run(engine::Routine r) {
        screen.Add<ui::Widget>().StartRoutine(std::move(r));
        StepFrames(2);
    }
};

TEST_F(DialogueEffectTest, ASecondStampReplacesTheFirst) {
    Run(effects.ZzzEffect(&screen, {10, 20, 0}));
    ASSERT_NE(screen.Find("PF_Zzz"), nullptr);
    // The stamp is not placed at the given point: (10, 20) becomes (-127, -213), a shift of -137
    // and -233.
    EXPECT_EQ(screen.Find("PF_Zzz")->LocalPosition(), (engine::Vector3{-127, -213, 0}));
    // A stamp of another kind also clears the one showing, so the two never stand together.
    Run(effects.ExclamationEffect(&screen, {0, 0, 0}));
    EXPECT_EQ(screen.Find("PF_Zzz"), nullptr);
    EXPECT_NE(screen.Find("PF_ExclamationMark"), nullptr);
}

TEST_F(DialogueEffectTest, NextRemovesTimeCardOnlyOnceAStampWasShown) {
    // A stand-in screen: the effects' handlers alone.
    Run(effects.TimeAfterEffect(&screen, "later"));
    ASSERT_TRUE(InvokeClick("Screen/Next"));
    StepFrames(2);
    EXPECT_NE(screen.Find("PF_ElapseTime"), nullptr);  // only its own sprite removes it
    ASSERT_TRUE(InvokeClick("Screen/PF_ElapseTime/Sprite"));
    StepFrames(2);
    EXPECT_EQ(screen.Find("PF_ElapseTime"), nullptr);

    // Showing a stamp is what makes Next clear effects. That stays in force after the stamp is
    // gone, so the same time card that survived Next above is removed by it below.
    Run(effects.QuestionEffect(&screen, {0, 0, 0}));
    ASSERT_TRUE(InvokeClick("Screen/Next"));
    StepFrames(2);
    EXPECT_EQ(screen.Find("PF_QuestionMark"), nullptr);
    Run(effects.TimeAfterEffect(&screen, "later"));
    ASSERT_TRUE(InvokeClick("Screen/Next"));
    StepFrames(2);
    EXPECT_EQ(screen.Find("PF_ElapseTime"), nullptr);
}

}  // namespace
}  // namespace volix
