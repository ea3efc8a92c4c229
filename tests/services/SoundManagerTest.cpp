/*
 * Checks the sound service from its pool of effect sources and its stored switches down to the
 * mixing of samples and the opening of a device. Most tests go through SoundTest, where routines
 * started on a host component play effects and music, and stepped time decides when a source is
 * free again. The switches are read when the service is created, so a test that needs other values
 * stores them before its first Sound() call. The mix and tone tests work on bare clips and sources
 * without an engine, while the device test builds engines of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/EventManager.h"
#include "services/SoundManager.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace volix {
namespace {

class SoundTest : public test::EngineTest {
public:
    SoundManager& Sound() { return SoundManager::Instance(); }
    // Routines need a component to run on. This one is made at first use, and the handle is tested
    // on each call.
    engine::Component& Host() {
        if (!host_) host_ = &GetEngine().CreateObject("Caller").Add<engine::Component>();
        return *host_.Get();
    }
    // The effect has started by the time StartRoutine returns: tests read Busy() straight
    // afterwards without stepping a frame.
    void Play(int32_t id) { Host().StartRoutine(Sound().PlaySFX(id)); }
    // Goes by the active state of each pooled object, not by isPlaying(), because the active state
    // is what marks a source as taken.
    int Busy() {
        int busy = 0;
        for (const auto& s : Sound().audioSfxList) busy += s->GetGameObject().ActiveSelf() ? 1 : 0;
        return busy;
    }
    // Stepping past this length outlasts each effect in the list, whichever of them a test played.
    // GetClip is dereferenced unchecked, so each listed id must have a clip.
    float LongestEffect() {
        float longest = 0;
        for (int32_t id : {8200001, 8200002, 8200003, 8200004, 8200005, 8200006, 8200010, 8200011})
            longest = std::max(longest, Sound().GetClip(id)->Length());
        return longest;
    }

private:
    engine::Handle<engine::Component> host_;
};

TEST_F(SoundTest, ServiceBuildsItsObjectsAndTenFreeSources) {
    SoundManager& sound = Sound();
    EXPECT_EQ(sound.GetGameObject().Name(), "Singleton_SoundManager");
    EXPECT_TRUE(sound.GetGameObject().KeepsAcrossScenes());
    EXPECT_NE(sound.audioListener, nullptr);
    ASSERT_NE(sound.GetGameObject().Find("BGM"), nullptr);
    EXPECT_FLOAT_EQ(sound.audioSource_Bgm->volume, 0.3f);
    EXPECT_TRUE(sound.audioSource_Bgm->loop);
    EXPECT_FALSE(sound.audioSource_Bgm->playOnAwake);
    ASSERT_EQ(sound.audioSfxList.size(), 10u);
    EXPECT_EQ(sound.GetGameObject().Find("SFX")->ChildCount(), 10u);
    EXPECT_EQ(sound.audioSfxList[0]->GetGameObject().Name(), "PLAY_SFX");
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(&SoundManager::Instance(), &sound);
}

TEST_F(SoundTest, ElevenEffectsInOneFrameGrowThePoolByOneAndAllComeFree) {
    // i % 3 runs over three neighbouring ids, so clips repeat within the frame and each request
    // still needs its own source: ten are free, the eleventh has to be made.
    for (int i = 0; i < 11; ++i) Play(SoundManager::SFX_TOUCH_BUTTON + (i % 3));
    EXPECT_EQ(Sound().audioSfxList.size(), 11u);
    EXPECT_EQ(Busy(), 11);
    EXPECT_EQ(Sound().PlayedClips().size(), 11u);
    // The extra 0.05 seconds leave room for the frame in which a finished source is freed.
    StepSeconds(LongestEffect() + 0.05);
    EXPECT_EQ(Busy(), 0);
    // A free source is taken again before the pool grows.
    Play(SoundManager::SFX_CLEAR);
    EXPECT_EQ(Sound().audioSfxList.size(), 11u);
    EXPECT_EQ(Busy(), 1);
}

TEST_F(SoundTest, ASourceStaysBusyForItsClipInScaledTime) {
    Play(SoundManager::SFX_TOUCH_BUTTON);
    const float length = Sound().GetClip(SoundManager::SFX_TOUCH_BUTTON)->Length();
    // With the time scale at 0 the wait for the clip stands still, so stepping three clip lengths
    // frees nothing. Back at scale 1, one length is enough.
    engine::Time::SetTimeScale(0);
    StepSeconds(length * 3);
    EXPECT_EQ(Busy(), 1);
    engine::Time::SetTimeScale(1);
    StepSeconds(length + 0.05);
    EXPECT_EQ(Busy(), 0);
}

TEST_F(SoundTest, IdsOutsideTheEffectTablePlayTheButtonTouch) {
    struct Case {
        int32_t id;
        const char* path;
    };
    // 0 and 1 have clips of their own, while 5, -1 and 8200007 fall back to 8200001. 8200007 lies
    // between ids that do have clips, so a plain range check would not give these results.
    const Case cases[] = {{5, "Audio/8200001"},      {8200007, "Audio/8200001"}, {0, "Audio/920210"},
                          {1, "Audio/940114"},       {8200024, "Audio/8200024"}, {-1, "Audio/8200001"},
                          {8200002, "Audio/8200002"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SoundManager::EffectPath(c.id), c.path);
        Play(c.id);
        // The list of played clips grows over the whole loop, so the newest entry belongs to this
        // case.
        EXPECT_EQ(Sound().PlayedClips().back(), c.path);
    }
}

// One value is stored under all three keys, with nullopt for a missing key. storedAfter has to
// hold a value in each case, since the test dereferences it.
struct SettingCase {
    const char* name;
    std::optional<int> stored;
    bool expectedOn;
    std::optional<int> storedAfter;
};

class SoundSettings : public SoundTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SoundSettings, EachKeyIsReadAtCreation) {
    const SettingCase& c = GetParam();
    engine::Preferences& prefs = GetEngine().GetPreferences();
    for (const char* key : {"BGM", "SFX", "VIB"}) {
        if (c.stored) prefs.SetInt(key, *c.stored);
    }
    // This call creates the service. Made before the writes above, it would have read the
    // preferences without them.
    SoundManager& sound = Sound();
    EXPECT_EQ(sound.bgmOnOFF, c.expectedOn);
    EXPECT_EQ(sound.effectOnOff, c.expectedOn);
    EXPECT_EQ(sound.vibOnOff, c.expectedOn);
    for (const char* key : {"BGM", "SFX", "VIB"}) {
        ASSERT_TRUE(prefs.HasKey(key)) << key;
        EXPECT_EQ(prefs.GetInt(key, -100), *c.storedAfter) << key;
    }
}

// Of these values only 0 means off: 5 and -1 read as on and stay stored as they are, while a
// missing key reads as on and is written back as 1.
INSTANTIATE_TEST_SUITE_P(Keys, SoundSettings,
                         ::testing::Values(SettingCase{"Missing", std::nullopt, true, 1},
                                           SettingCase{"On", 1, true, 1}, SettingCase{"Off", 0, false, 0},
                                           SettingCase{"Five", 5, true, 5},
                                           SettingCase{"Negative", -1, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTest, WithEffectsOffNothingPlaysAndPauseableGivesNone) {
    GetEngine().GetPreferences().SetInt("SFX", 0);
    Play(SoundManager::SFX_TOUCH_BUTTON);
    // A refused request comes back as an empty handle, which callers have to test before they use
    // it.
    EXPECT_FALSE(Sound().PlaySFXPauseable(SoundManager::SFX_6SECONDREAMIN, false));
    EXPECT_EQ(Busy(), 0);
    EXPECT_TRUE(Sound().PlayedClips().empty());
    // None is ignored.
    Sound().PauseSFX(nullptr);
    Sound().UnPauseSFX(nullptr);
}

TEST_F(SoundTest, PauseableSourceCanBePausedAndALoopingOneIsNeverFreed) {
    auto warning = Sound().PlaySFXPauseable(SoundManager::SFX_6SECONDREAMIN, false);
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->isPlaying());
    Sound().PauseSFX(warning);
    EXPECT_FALSE(warning->isPlaying());
    EXPECT_TRUE(warning->IsPaused());
    Sound().UnPauseSFX(warning);
    EXPECT_TRUE(warning->isPlaying());

    auto loop = Sound().PlaySFXPauseable(SoundManager::SFX_HURRYUP, true);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->loop);
    // Four times the longest effect is well past the end of the first source, which has gone back
    // to the pool. The looping one keeps its object active and so keeps its place.
    StepSeconds(LongestEffect() * 4);
    EXPECT_FALSE(warning->GetGameObject().ActiveSelf());
    EXPECT_TRUE(loop->GetGameObject().ActiveSelf());
    EXPECT_TRUE(loop->isPlaying());
    // Pausing an inactive source does nothing.
    Sound().PauseSFX(warning);
    EXPECT_FALSE(warning->IsPaused());
}

TEST_F(SoundTest, MusicPlaysOnlyWhenAskedAndSwitchedOn) {
    SoundManager& sound = Sound();
    AudioSource& music = *sound.audioSource_Bgm;
    Host().StartRoutine(sound.PlayBGM(SoundManager::BGM_MAIN, true));
    ASSERT_NE(music.clip, nullptr);
    EXPECT_EQ(music.clip->name, "Audio/8100002");
    EXPECT_TRUE(music.isPlaying());

    // An id without a resource keeps the clip and restarts it.
    StepSeconds(1);
    EXPECT_GT(music.time(), 0.5f);
    // The music has run for more than half a second by now, so a time of exactly 0 below can only
    // come from a restart.
    Host().StartRoutine(sound.PlayBGM(SoundManager::BGM_920511, true));
    EXPECT_EQ(music.clip->name, "Audio/8100002");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FLOAT_EQ(music.time(), 0.0f);

    // Off stops it whatever the setting says; an unknown id keeps the clip.
    Host().StartRoutine(sound.PlayBGM(SoundManager::BGM_MAIN, false));
    EXPECT_FALSE(music.IsStarted());
    Host().StartRoutine(sound.PlayBGM(777, false));
    EXPECT_EQ(music.clip->name, "Audio/8100002");
    Host().StartRoutine(sound.PlayBGM(SoundManager::BGM_920599, true));
    EXPECT_EQ(music.clip->name, "Audio/GameBG1");

    sound.bgmOnOFF = false;
    // The clip changes although nothing starts: the setting holds back the start, not the choice
    // of music.
    Host().StartRoutine(sound.PlayBGM(SoundManager::BGM_TITLE, true));
    EXPECT_EQ(music.clip->name, "Audio/8100001");
    EXPECT_FALSE(music.IsStarted());
}

TEST_F(SoundTest, PauseAndContinueEventsResumeTheMusicWhereItWas) {
    SoundManager& sound = Sound();
    AudioSource& music = *sound.audioSource_Bgm;
    // Init registers the listeners for pause and continue; without it the events posted below
    // would not reach the service.
    sound.Init();
    Host().StartRoutine(sound.PlayBGM(SoundManager::BGM_PLAY, true));
    StepSeconds(1);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_PAUSE, nullptr);
    EXPECT_FALSE(music.isPlaying());
    // Read while paused. The position has to hold through a second of frames and through the
    // resume, which rules out a restart from 0.
    const float at = music.time();
    StepSeconds(1);
    EXPECT_FLOAT_EQ(music.time(), at);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CONTINUE, nullptr);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FLOAT_EQ(music.time(), at);

    // Continuing a stopped source starts it; the option toggle follows bgmOnOFF.
    music.Stop();
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CONTINUE, nullptr);
    EXPECT_TRUE(music.isPlaying());
    // ToggleBGM applies bgmOnOFF and does not flip it, so the field is set before each call.
    sound.bgmOnOFF = false;
    sound.ToggleBGM();
    EXPECT_FALSE(music.isPlaying());
    sound.bgmOnOFF = true;
    sound.ToggleBGM();
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(SoundTest, ServiceOutlivesSceneLoadsAndRegistersOnEachNewBus) {
    GetEngine().RegisterScene("PlayScene", [](engine::Engine&) {});
    SoundManager& sound = Sound();
    Host().StartRoutine(sound.PlayBGM(SoundManager::BGM_PLAY, true));
    LoadScene("PlayScene");
    ASSERT_EQ(&SoundManager::Instance(), &sound);
    // The service lives on across the load, but the event bus is a new one, so Init has to run
    // again before the pause event can reach it.
    sound.Init();
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_PAUSE, nullptr);
    EXPECT_FALSE(sound.audioSource_Bgm->isPlaying());
}

TEST_F(SoundTest, InitClearsTheMusicObjectsChildren) {
    SoundManager& sound = Sound();
    GetEngine().CreateObject("Leftover", sound.bgm.Get());
    // Init has to drop the stray child and still leave the music source in place. The children are
    // counted after a frame has run.
    sound.Init();
    StepFrames(1);
    EXPECT_EQ(sound.bgm->ChildCount(), 0u);
    EXPECT_NE(sound.audioSource_Bgm, nullptr);
    EXPECT_EQ(EventManager::Ins().ListenerCount(EVENT_TYPE::CLICK_PAUSE), 1u);
}

TEST(AudioMix, SourcesAddUpLoopsWrapAndTheSumIsClamped) {
    AudioClip clip{"c", {0.25f, 0.5f, 0.75f}};
    // Components used as plain voices, never attached to an object.
    AudioSource once;
    AudioSource looping;
    once.clip = &clip;
    looping.clip = &clip;
    looping.loop = true;
    looping.volume = 2;
    once.Play();
    looping.Play();
    std::vector<float> out(5, 0.0f);
    // With volume 2 the looping voice gives 0.5, 1.0, 1.5 and then wraps to 0.5, 1.0; the other
    // gives 0.25, 0.5, 0.75 and ends. The third sum, 2.25, is clamped to 1. After five samples the
    // single pass stands at its end, 3, and the loop at 5 - 3 = 2.
    SdlAudioOutput::MixInto({&once, &looping}, out.data(), out.size());
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);  // 0.5 + 1.0, clamped
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);  // the single pass ended, the loop wrapped
    EXPECT_FLOAT_EQ(out[4], 1.0f);
    EXPECT_EQ(once.mixCursor, 3u);
    EXPECT_EQ(looping.mixCursor, 2u);
}

TEST(AudioMix, DummyDeviceTakesTheQueuedMix) {
    // Has to be set before the device is opened. SDL's dummy driver needs no sound card, and the
    // variable stays set for the rest of the process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto output = SdlAudioOutput::Open(error);
    ASSERT_TRUE(output) << error;
    AudioClip clip = SynthesizeEffect("Audio/8200001", 2);
    AudioSource source;
    source.clip = &clip;
    source.Play();
    output->Feed({&source});
    EXPECT_GT(source.mixCursor, 0u);
    EXPECT_GT(output->QueuedSamples(), 0u);
}

// A real run opens the sound card on a thread of its own: the frames go on meanwhile, the device
// is taken once it is open, and a service that ends first waits for the open rather than leaking it.
TEST(AudioDevice, TheServiceTakesTheCardOnceItsOpenEnds) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    test::TempDir dir;
    // The first round waits for the device and checks that music reaches it. The second leaves at
    // once, so its engine is destroyed while the open may still be running.
    for (bool waitForIt : {true, false}) {
        engine::EngineOptions options = test::HeadlessOptions(dir.Path());
        options.desktopEffects = true;
        engine::Engine engine(options);
        SoundManager& sound = SoundManager::Instance();
        sound.StartRoutine(sound.PlayBGM(SoundManager::BGM_TITLE, true));
        if (!waitForIt) continue;
        // The open takes real time, not stepped time, hence the sleep. 5000 rounds of at least a
        // millisecond bound the wait, so a device that never opens fails the test instead of
        // hanging it.
        for (int frame = 0; frame < 5000 && !sound.HasAudioDevice(); ++frame) {
            test::StepFrames(engine, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(sound.HasAudioDevice());
        // These frames let the service feed the device, which is what moves mixCursor off 0.
        test::StepFrames(engine, 2);
        EXPECT_TRUE(sound.audioSource_Bgm->isPlaying());
        EXPECT_EQ(sound.audioSource_Bgm->clip, sound.FindClip("Audio/8100001"));
        EXPECT_GT(sound.audioSource_Bgm->mixCursor, 0u);
    }
}

TEST(AudioClips, TonesAreShortAudibleAndDistinct) {
    AudioClip a = SynthesizeEffect("a", 0);
    AudioClip b = SynthesizeEffect("b", 1);
    AudioClip music = SynthesizeMusic("m", 0);
    EXPECT_GT(a.Length(), 0.05f);
    EXPECT_LT(a.Length(), 0.6f);
    EXPECT_GT(music.Length(), 2.0f);
    // The peak is taken over absolute values: above 0.1 rules out silence, and at most 1 keeps a
    // single tone within the mixer's clamp.
    float peak = 0;
    for (float s : a.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_NE(a.samples, b.samples);
}

}  // namespace
}  // namespace volix
