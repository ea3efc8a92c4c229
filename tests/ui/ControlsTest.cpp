/*
 * Exercises the UI controls on small object trees built under the fixture's root, with input sent
 * through UISystem as taps, presses and typed text. Each test builds a control, attaches listeners
 * where it has events, acts, and then compares the events heard with what the child objects show.
 * Tests with timed behaviour step the clock past the set duration. Tests that depend on real glyph
 * widths are skipped when no font is available.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Fonts.h"
#include "ui/StandIns.h"
#include "ui/TextLayout.h"

namespace volix::ui {
namespace {

TEST_F(UiTest, ToggleGroupActsAsRadio) {
    std::vector<std::string> changes;
    Toggle* toggles[3];
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& go = Child(*root, "T" + std::to_string(i));
        Child(go, "Checkmark");
        toggles[i] = &go.Add<Toggle>();
        // Sharing group 1 is what ties the three together.
        toggles[i]->SetGroup(1);
        // The index is captured by value because the loop variable is gone by the time a toggle
        // fires.
        toggles[i]->onChange +=
            [&changes, i](bool v) { changes.push_back(std::to_string(i) + (v ? "+" : "-")); };
    }
    UISystem::Ins().ClickObject(toggles[0]->GetGameObject());
    UISystem::Ins().ClickObject(toggles[2]->GetGameObject());
    UISystem::Ins().ClickObject(toggles[2]->GetGameObject());  // a radio button does not switch itself off
    // The order matters: the old choice reports off before the new one reports on. The third click
    // adds nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "2+"}));
    EXPECT_FALSE(toggles[0]->GetGameObject().Find("Checkmark")->ActiveSelf());
    EXPECT_TRUE(toggles[2]->GetGameObject().Find("Checkmark")->ActiveSelf());
}

TEST_F(UiTest, InputFieldTakesUtf8AndShowsPrompt) {
    engine::GameObject& go = Child(*root, "Input");
    go.Add<Sprite>().SetSize(500, 80);
    go.Add<BoxCollider>();
    Label& label = Child(go, "Label").Add<Label>();
    InputField& input = go.Add<InputField>();
    input.SetDefaultText("닉네임을 입력하세요");
    input.SetCharacterLimit(6);
    std::vector<std::string> changes;
    input.onChange += [&](const std::string& v) { changes.push_back(v); };
    std::string submitted;
    input.onSubmit += [&](const std::string& v) { submitted = v; };
    EXPECT_EQ(label.Text(), "닉네임을 입력하세요");

    UISystem& ui = UISystem::Ins();
    ui.TypeText("ignored");  // nothing has focus yet
    Tap(0, 0);
    EXPECT_TRUE(input.IsSelected());
    ui.TypeText("볼릭스[ff0000]");
    // Three Hangul syllables and "[ff" make six characters, though they take twelve bytes in
    // UTF-8. The limit counts characters.
    EXPECT_EQ(input.Value(), "볼릭스[ff");  // cut at six characters, never inside one
    ui.Backspace();
    ui.Backspace();
    ui.Backspace();
    ui.Backspace();
    // Four presses take off "f", "f", "[" and one whole three-byte syllable, leaving two
    // characters.
    EXPECT_EQ(input.Value(), "볼릭");
    // The bar is the caret. It belongs to the label while the field has focus and is not part of
    // the value.
    EXPECT_EQ(label.Text(), "볼릭|");
    // With tags switched off, a typed "[ff0000]" appears as text instead of coloring what follows.
    EXPECT_FALSE(label.SupportEncoding());
    ui.Submit();
    EXPECT_EQ(submitted, "볼릭");
    EXPECT_EQ(label.Text(), "볼릭");
    // The first change heard is already the cut text, so listeners do not see the overlong input,
    // and the typing before focus raised no event.
    EXPECT_EQ(changes.front(), "볼릭스[ff");
    input.SetValue("");
    EXPECT_EQ(label.Text(), "닉네임을 입력하세요");
}

TEST_F(UiTest, ProgressBarFillsItsForeground) {
    engine::GameObject& bar = Child(*root, "Progress Bar");
    Sprite& fg = Child(bar, "Foreground").Add<Sprite>();
    ProgressBar& p = bar.Add<ProgressBar>();
    // Starts outside the bar's range, so the check below cannot pass unless the event fired.
    float heard = -1;
    p.onChange += [&](float v) { heard = v; };
    p.SetValue(0.25f);
    EXPECT_FLOAT_EQ(fg.FillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(heard, 0.25f);
    // Values above 1 are clamped to a full bar.
    p.SetValue(7);
    EXPECT_FLOAT_EQ(p.Value(), 1);
}

TEST_F(UiTest, PopupListOpensAndPicks) {
    engine::GameObject& go = Child(*root, "Language");
    go.Add<Sprite>().SetSize(300, 80);
    go.Add<BoxCollider>();
    Child(go, "Label").Add<Label>();
    PopupList& list = go.Add<PopupList>();
    list.SetItems({"한국어", "English", "日本語"});
    list.SetValue("한국어", false);
    std::string picked;
    list.onChange += [&](const std::string& v) { picked = v; };
    Tap(0, 0);
    ASSERT_TRUE(list.IsOpen());
    // Rows hang below the button, 80 units each.
    Tap(0, -40 - 80 - 40);
    // The button ends at -40, so the rows cover -40 to -120 and -120 to -200. The tap at -160 hits
    // the middle of the second one.
    EXPECT_EQ(picked, "English");
    EXPECT_EQ(go.Find("Label")->Get<Label>()->Text(), "English");
    EXPECT_FALSE(list.IsOpen());
    // The list counts as closed at once, but its object is gone only after a frame.
    StepFrames(1);
    EXPECT_EQ(go.Find("List"), nullptr);
}

TEST_F(UiTest, LabelMeasuresWrapsAndStripsTags) {
    Label& label = Child(*root, "Label").Add<Label>();
    label.SetFontSize(40);
    label.SetText("[ff0000]1,200[-] 골드");
    EXPECT_EQ(label.ProcessedText(), "1,200 골드");
    engine::Vector2 one = label.PrintedSize();
    EXPECT_GT(one.x, 100);
    EXPECT_NEAR(label.Width(), one.x, 1e-3);  // resizes freely to its text
    EXPECT_NEAR(label.TextWidth("1,200 골드"), one.x, 1);
    label.SetOverflow(Overflow::ResizeHeight);
    // Six tenths of the one-line width forces a wrap. In this mode the width stays as set and the
    // height follows the lines.
    label.SetWidth(one.x * 0.6f);
    label.SetText("[ff0000]1,200[-] 골드 골드");
    EXPECT_GE(label.Layout().lines.size(), 2u);
    for (const TextLine& line : label.Layout().lines) EXPECT_LE(line.width, label.Width());
    // 1.8 instead of 2 leaves some slack in the height of two lines.
    EXPECT_GT(label.Height(), one.y * 1.8f);
    EXPECT_EQ(label.Layout().lines[0].runs[0].text, "1,200");  // the tag's color run stays whole
    label.SetOverflow(Overflow::ResizeFreely);
    label.SetText("두 줄\n텍스트");
    EXPECT_EQ(label.Layout().lines.size(), 2u);
}

// A shrinking label draws its text at the largest size that fits its box: one that is a little too
// wide for one line is drawn a little smaller on that line, not wrapped at its full size and then
// shrunk to fit the lines' height (about half size). With room for the lines it wraps at full size.
TEST_F(UiTest, AShrinkingLabelKeepsTheLargestSizeThatFits) {
    if (!Fonts::Available()) GTEST_SKIP() << "no font";
    Label& label = Child(*root, "Label").Add<Label>();
    label.SetFontSize(22);
    label.SetText("1464D 02H 25M");
    // Measured while the label still sizes itself freely; after the switch below the box decides
    // the size.
    const engine::Vector2 natural = label.PrintedSize();
    label.SetOverflow(Overflow::ShrinkContent);
    // The box is given relative to the text: its width as a share of the natural width, its height
    // in lines.
    struct Case {
        float widthOfNatural, heightOfLine;
        float atLeast, atMost;  // of the font size
    };
    const float line = Fonts::LineHeight(22);
    // In order: room to spare keeps 22; a box 0.85 as wide gives about 18.7 on one line; half a
    // line of height gives about 11, the height now being the tighter limit; a narrow box of 3.5
    // lines wraps and keeps 22.
    for (const Case& c : {Case{1.2f, 1.4f, 1, 1}, Case{0.85f, 1.4f, 0.8f, 0.86f}, Case{0.85f, 0.5f, 0.45f, 0.51f},
                          Case{0.4f, 3.5f, 1, 1}}) {
        SCOPED_TRACE(c.widthOfNatural);
        label.SetSize(natural.x * c.widthOfNatural, line * c.heightOfLine);
        const float size = label.ShownFontSize();
        EXPECT_GE(size, 22 * c.atLeast);
        EXPECT_LE(size, 22 * c.atMost);
        // Lays the text out again at the size shown, to prove that it fits the box and was not
        // just reported as fitting.
        const TextLayout at = TextLayout::Build(label.Text(), Color::White(), size, label.Width(), 0, true);
        EXPECT_LE(at.width, label.Width() + 0.5f);
        EXPECT_LE(at.height, label.Height() + 0.5f);
    }
}

// No line starts with a closing mark: the word before it goes down with it. Each text is wrapped at
// the width of its first line, cut just before the mark, so the mark alone would not fit.
TEST_F(UiTest, ClosingMarksNeverStartALine) {
    if (!Fonts::Available()) GTEST_SKIP() << "no font";
    struct Case {
        std::string fits, rest;
    };
    const Case cases[] = {
        {"기기가 네트워크에 연결되지 않았습니다", "."},
        {"Hello there my friend", "!"},
        {"보상을 받으세요 (오늘만", ")"},
        {"「선물」을 받았다", "」 끝"},
        {"한 줄에 가득 찬글자들", ".」"},
        {"Wait a moment", ", please."},
    };
    for (const Case& c : cases) {
        // The extra unit keeps rounding from breaking the line before the mark is reached.
        const float width = Fonts::Measure(c.fits, 40) + 1;
        TextLayout layout = TextLayout::Build(c.fits + c.rest, Color::White(), 40, width, 0, false);
        // With a single line the loop below would prove nothing about wrapping.
        ASSERT_GE(layout.lines.size(), 2u) << c.fits + c.rest;
        for (const TextLine& line : layout.lines) {
            ASSERT_FALSE(line.runs.empty()) << c.fits + c.rest;
            const std::string& text = line.runs.front().text;
            for (std::string mark : {".", ",", "!", ")", "」"})
                EXPECT_FALSE(text.starts_with(mark)) << "'" << text << "' in " << c.fits + c.rest;
        }
    }
    // A whole word goes down, not just its last syllable.
    TextLayout sentence = TextLayout::Build("연결되지 않았습니다.", Color::White(), 40,
                                            Fonts::Measure("연결되지 않았습니다", 40) + 1, 0, false);
    // Without the full stop the sentence would fit on one line. The stop does not fit, and it
    // takes its whole word down with it.
    ASSERT_EQ(sentence.lines.size(), 2u);
    EXPECT_EQ(sentence.lines[1].runs.front().text, "않았습니다.");
}

TEST_F(UiTest, SpriteNaturalSizeFromAtlas) {
    Sprite& s = Child(*root, "Icon").Add<Sprite>();
    s.SetAtlas("Common");
    s.SetSpriteName("button_green");
    ASSERT_NE(s.Look(), nullptr);
    s.MakePixelPerfect();
    EXPECT_EQ(s.Width(), float(s.Look()->width));
    s.SetSpriteName("no such sprite");
    // An unknown name clears the look instead of keeping the previous sprite's.
    EXPECT_EQ(s.Look(), nullptr);
}

TEST_F(UiTest, StandInsPlayClipsAndRaiseEvents) {
    engine::GameObject& go = Child(*root, "Character");
    SkeletonAnimation& skel = go.Add<SkeletonAnimation>();
    skel.AddClip({"idle", 1, true, {}});
    // Half a second long, not looping, with one event at 0.25 s.
    skel.AddClip({"clear", 0.5f, false, {{0.25f, "sound"}}});
    std::vector<std::string> got;
    skel.onEvent += [&](const std::string& e) { got.push_back("event " + e); };
    skel.onComplete += [&](const std::string& c) { got.push_back("end " + c); };
    EXPECT_FALSE(skel.Play("missing", false));
    skel.Play("clear", false);
    // Runs past both the event and the end. A clip that does not loop ends once and then stops,
    // and idle does not take over.
    StepSeconds(1);
    EXPECT_EQ(got, (std::vector<std::string>{"event sound", "end clear"}));
    EXPECT_FALSE(skel.IsPlaying());

    engine::GameObject& fx = Child(*root, "Fx");
    ParticleSystem& ps = fx.Add<ParticleSystem>();
    // Keeps the system from adding particles of its own to the five emitted below.
    ps.playOnAwake = false;
    ps.Emit(5);
    EXPECT_EQ(ps.ParticleCount(), 5);
    StepSeconds(1.1);
    EXPECT_EQ(ps.ParticleCount(), 0);

    Animator& anim = Child(*root, "Anim").Add<Animator>();
    anim.AddClip({"open", 0.3f, false, {}});
    anim.Play("open");
    // "End" is false while the clip runs and turns true once its 0.3 s are over.
    EXPECT_FALSE(anim.GetBool("End"));
    StepSeconds(0.4);
    EXPECT_TRUE(anim.GetBool("End"));
}

TEST_F(UiTest, ButtonScaleGrowsWhileHeldAndRestsWhenSwitchedOff) {
    Button& button = MakeButton(*root, "Tile", 1);
    engine::GameObject& face = Child(button.GetGameObject(), "Face");
    // A resting scale other than 1 shows that the pressed scale multiplies it: 2 times 1.5 gives
    // 3, and release must return to 2, not to 1.
    face.SetLocalScale({2, 2, 1});
    const nlohmann::json j = {{"target", "Face"}, {"pressed", {1.5, 1.5, 1}}, {"duration", 0.1}};
    PropReader props(j);
    ButtonScale& feedback = button.GetGameObject().Add<ButtonScale>();
    feedback.Read(props);
    // An empty result means that the settings were read without complaint.
    ASSERT_EQ(props.Finish(), "");

    UISystem::Ins().Press(Screen(0, 0).x, Screen(0, 0).y);
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(face.LocalScale().x, 3.0f);
    UISystem::Ins().Release(Screen(0, 0).x, Screen(0, 0).y);
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(face.LocalScale().x, 2.0f);
    EXPECT_EQ(clicks, std::vector<std::string>{"Tile"});

    // Switched off mid-press: back at rest at once, and later presses leave it alone.
    UISystem::Ins().Press(Screen(0, 0).x, Screen(0, 0).y);
    // Half of the 0.1 s duration, so the scale is still on its way when the component is switched
    // off.
    StepSeconds(0.05f);
    feedback.SetEnabled(false);
    EXPECT_FLOAT_EQ(face.LocalScale().x, 2.0f);
    UISystem::Ins().Release(Screen(0, 0).x, Screen(0, 0).y);
    UISystem::Ins().Press(Screen(0, 0).x, Screen(0, 0).y);
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(face.LocalScale().x, 2.0f);
}

}  // namespace
}  // namespace volix::ui
