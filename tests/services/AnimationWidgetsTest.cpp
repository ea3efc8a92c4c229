/*
 * Plays sprite flip-books, animation events and a button squash on a stepped engine clock and
 * checks what is shown at which time. For the flip-books, Make builds one that is ready to play,
 * Watch turns its playback into a list of timed changes, and ExpectEvery checks the spacing of
 * that list. Playback advances only as frames are stepped, so checks made without a step in
 * between test immediate effects.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/AnimationWidgets.h"
#include "services/SoundManager.h"
#include "support/EngineTest.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

using engine::GameObject;

// The helpers read the sprite itself, so the tests judge what is visible and not just the book's
// counters.
class FlipBookTest : public test::EngineTest {
public:
    // A flip-book over the frames of the prefix, set up before its object is switched on.
    UISequenceAnimation& Make(const std::string& prefix) {
        GameObject& object = GetEngine().CreateObject("FlipBook");
        // Kept inactive while it is put together, so that enabling it finds the atlas, prefix and
        // frames in place.
        object.SetActive(false);
        ui::Sprite& sprite = object.Add<ui::Sprite>();
        sprite.SetAtlas("FlipBook");
        UISequenceAnimation& book = object.Add<UISequenceAnimation>();
        book.m_NamePrefix = prefix;
        book.FindSprite();
        object.SetActive(true);
        return book;
    }
    static float Alpha(UISequenceAnimation& b) { return b.m_Sprite->Alpha(); }
    static std::string Frame(UISequenceAnimation& b) { return b.m_Sprite->SpriteName(); }
    // Steps frame by frame for the seconds and lists each change of the shown frame with its time.
    std::vector<std::pair<double, std::string>> Watch(UISequenceAnimation& b, double seconds) {
        // The entry at 0.0 is the state before any step, and "-" stands for hidden, whatever
        // sprite name is still set.
        std::vector<std::pair<double, std::string>> seen{{0.0, Alpha(b) > 0 ? Frame(b) : "-"}};
        for (double t = 0; t < seconds; t += test::kFrameSeconds) {
            StepFrames(1);
            const std::string now = Alpha(b) > 0 ? Frame(b) : "-";
            // The time t is from before the step, so one frame is added: a change seen after the
            // first step is listed at one frame's length, not at 0.
            if (now != seen.back().second) seen.emplace_back(t + test::kFrameSeconds, now);
        }
        return seen;
    }
};

// Each change comes one wait of `period` after the one before (a wait ends in the first frame at
// or after its end, so up to a frame later).
void ExpectEvery(const std::vector<std::pair<double, std::string>>& seen, double period, std::size_t from,
                 std::size_t to) {
    // Checks the gaps between entries from and to. With a period of 0.1, a gap may run from 0.1 to
    // 0.1 plus one frame; 1e-6 absorbs the rounding of summed frame times. A list that is too
    // short just ends the loop, so callers assert its size first.
    for (std::size_t i = from + 1; i <= to && i < seen.size(); ++i) {
        const double gap = seen[i].first - seen[i - 1].first;
        EXPECT_GE(gap, period - 1e-6) << seen[i].second;
        EXPECT_LE(gap, period + test::kFrameSeconds + 1e-6) << seen[i].second;
    }
}

TEST_F(FlipBookTest, FramesAreThePrefixedSpritesInNameOrder) {
    UISequenceAnimation& book = Make("star_");
    ASSERT_EQ(book.maxFrame, 10);
    EXPECT_EQ(book.frameSpriteName.front(), "star_01");
    EXPECT_EQ(book.frameSpriteName.back(), "star_10");
    // Not started on enable: hidden until asked.
    EXPECT_FLOAT_EQ(Alpha(book), 0.0f);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Alpha(book), 0.0f);
}

// With a single frame there is nothing to advance to: forwards it stays visible, while backwards
// it is hidden at once, before any frame is stepped.
TEST_F(FlipBookTest, OneFrameStaysForwardsAndHidesBackwards) {
    UISequenceAnimation& book = Make("one_");
    book.StartAnimaition();
    StepSeconds(2);
    EXPECT_EQ(Frame(book), "one_01");
    EXPECT_FLOAT_EQ(Alpha(book), 1.0f);
    book.ReversePlay();
    EXPECT_FLOAT_EQ(Alpha(book), 0.0f);
}

TEST_F(FlipBookTest, ASinglePassEndsHiddenOrOnItsLastFrame) {
    UISequenceAnimation& book = Make("star_");
    book.StartAnimaition();
    // Ten waits of 0.1 take about a second, so 1.5 leaves room for each to end up to a frame late.
    auto seen = Watch(book, 1.5);
    ASSERT_EQ(seen.size(), 11u);  // the ten frames, then hidden
    EXPECT_EQ(seen[0].second, "star_01");
    EXPECT_EQ(seen[9].second, "star_10");
    EXPECT_EQ(seen[10].second, "-");
    ExpectEvery(seen, 0.1, 0, 10);
    EXPECT_FALSE(book.coAnimaition.IsRunning());

    // With this set, the same pass stays on star_10 instead of hiding after it.
    book.delayOnSprite = true;
    book.StartAnimaition();
    StepSeconds(1.5);
    EXPECT_EQ(Frame(book), "star_10");
    EXPECT_FLOAT_EQ(Alpha(book), 1.0f);
}

TEST_F(FlipBookTest, ALoopPausesBetweenPassesAndDisablingResets) {
    UISequenceAnimation& book = Make("star_");
    book.isLoop = true;
    book.delayTime = 0.5f;
    book.StartAnimaition();
    auto seen = Watch(book, 2.0);
    ASSERT_GE(seen.size(), 13u);
    EXPECT_EQ(seen[10].second, "-");  // the pause between passes, hidden
    EXPECT_EQ(seen[11].second, "star_01");
    EXPECT_EQ(seen[12].second, "star_02");
    // Stops at entry 10, where the book hides; the next gap is the pause of 0.5, not a frame wait,
    // and is measured separately.
    ExpectEvery(seen, 0.1, 0, 10);
    const double pause = seen[11].first - seen[10].first;
    EXPECT_GE(pause, 0.5 - 1e-6);
    EXPECT_LE(pause, 0.5 + test::kFrameSeconds + 1e-6);

    // Disabled in the middle of a loop, the book must stop and return to its hidden first frame
    // straight away, as no frame is stepped before the checks.
    book.GetGameObject().SetActive(false);
    EXPECT_EQ(book.currentFrame, 0);
    EXPECT_EQ(Frame(book), "star_01");
    EXPECT_FLOAT_EQ(Alpha(book), 0.0f);
    EXPECT_FALSE(book.loopEnd);
    EXPECT_FALSE(book.coAnimaition.IsRunning());
}

// A reverse pass mirrors the forward one, ten frames and then hidden, and leaves currentFrame at
// 0.
TEST_F(FlipBookTest, BackwardsPlaysOnceFromTheLastFrame) {
    UISequenceAnimation& book = Make("star_");
    book.ReversePlay();
    auto seen = Watch(book, 1.5);
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[0].second, "star_10");
    EXPECT_EQ(seen[9].second, "star_01");
    EXPECT_EQ(seen[10].second, "-");
    EXPECT_EQ(book.currentFrame, 0);
}

// Events arrive in two ways, by a direct call whose result tells whether the event was handled,
// and through the animator's onEvent, which shows that the control listens to it.
TEST_F(FlipBookTest, AnimationEventsReachTheHooks) {
    GameObject& object = GetEngine().CreateObject("Ready");
    ui::Animator& animator = object.Add<ui::Animator>();
    GameObject& stars = GetEngine().CreateObject("Eff_Star_spread", &object);
    GameObject& first = GetEngine().CreateObject("Stars", &stars);
    ui::ParticleSystem& particles = first.Add<ui::ParticleSystem>();
    AniControl& control = object.Add<AniControl>();
    EXPECT_TRUE(control.OnAnimationEvent("StarEffectOn"));
    EXPECT_TRUE(particles.IsPlaying());
    animator.onEvent.Invoke("StarEffectOff");
    EXPECT_FALSE(particles.IsPlaying());
    animator.onEvent.Invoke("AnimationEnd");
    EXPECT_TRUE(animator.GetBool("End"));
    // The text after the space is the clip's number and becomes part of its path. An argument that
    // is not a number is rejected, as is an unknown event name.
    animator.onEvent.Invoke("SoundPlay 8200004");
    EXPECT_EQ(SoundManager::Instance().PlayedClips().back(), "Audio/8200004");
    EXPECT_FALSE(control.OnAnimationEvent("SoundPlay x"));
    EXPECT_FALSE(control.OnAnimationEvent("Dance"));
}

TEST_F(FlipBookTest, ButtonSquashEndsAtScaleOne) {
    GameObject& object = GetEngine().CreateObject("Button");
    // Starts at 2 to show that the squash ends at a scale of 1 and does not return to the scale it
    // found. A tenth of a second in, the button is wide and flat, 1.15 by 0.7.
    object.SetLocalScale({2, 2, 1});
    ButtonAnimationCtr& squash = object.Add<ButtonAnimationCtr>();
    squash.PlayAnimation();
    StepSeconds(0.1);
    EXPECT_NEAR(object.LocalScale().x, 1.15f, 1e-3f);
    EXPECT_NEAR(object.LocalScale().y, 0.7f, 1e-3f);
    StepSeconds(0.45);
    EXPECT_EQ(object.LocalScale(), (engine::Vector3{1, 1, 1}));
}

}  // namespace
}  // namespace volix
