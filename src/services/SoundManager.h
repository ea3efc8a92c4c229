#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/EventManager.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "services/Audio.h"

namespace volix {

// The game's music and effects, played by numeric id, with the music, effect and vibration
// settings. Lives for the whole process on "Singleton_SoundManager".
class SoundManager : public engine::Component {
public:
    enum SFX_STATE : int32_t {
        SFX_TILE_SELECT = 0,
        SFX_TILE_BURST = 1,
        SFX_TOUCH_BUTTON = 8200001,
        SFX_CLOSE_POPUP = 8200002,
        SFX_GACHA_OPEN = 8200003,
        SFX_FIRE_WORK = 8200004,
        SFX_6SECONDREAMIN = 8200005,
        SFX_READY_GO = 8200006,
        SFX_2COMBO = 8200010,
        SFX_4COMBO = 8200011,
        SFX_8COMBO = 8200012,
        SFX_HURRYUP = 8200013,
        SFX_TIMEOVER = 8200014,
        SFX_CLEAR = 8200015,
        SFX_FAIL = 8200017,
        SFX_REBORN_ITEM = 8200021,
        SFX_HINT_ITEM = 8200022,
        SFX_ERASER = 8200024,
    };
    enum BGM_STATE : int32_t {
        BGM_TITLE = 8100001,
        BGM_MAIN = 8100002,
        BGM_PLAY = 8100003,
        BGM_920511 = 920511,
        BGM_920599 = 920599,
        BGM_100001 = 100001,
        BGM_100002 = 100002,
    };
    static constexpr int kStartingEffectSources = 10;
    static constexpr std::size_t kPlayHistory = 256;

    static SoundManager& Instance();

    // The resource path of an effect id: its own, or the button touch for an unknown id.
    static std::string EffectPath(int32_t state);
    // The resource path of a music id; empty for an id that keeps the current clip.
    static std::string MusicPath(int32_t state);

    // Plays the effect once on a pooled source. Callers start it on a component and do not wait.
    engine::Routine PlaySFX(int32_t state);
    // Plays the effect from the start, looping if asked, and hands back the source so it can be
    // paused; none when effects are off.
    engine::Handle<AudioSource> PlaySFXPauseable(int32_t state, bool isLoop);
    void PauseSFX(const engine::Handle<AudioSource>& audio);
    void UnPauseSFX(const engine::Handle<AudioSource>& audio);
    // The clip of an effect id; none when its resource is missing.
    const AudioClip* GetClip(int32_t state) const;
    // Loads the music of the id (an unknown id keeps the current clip), then plays it from the
    // start when `OnOff` and the music setting are both on, else stops it.
    engine::Routine PlayBGM(int32_t state, bool OnOff);
    // After the option screen changed `bgmOnOFF`: continues the music when on, pauses it when off.
    void ToggleBGM();
    // Registers the pause and continue events on the current scene's bus and clears the music
    // object's children.
    void Init();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    AudioListener* audioListener = nullptr;
    AudioSource* audioSource_Bgm = nullptr;
    std::vector<engine::Handle<AudioSource>> audioSfxList;
    engine::Handle<engine::GameObject> bgm;
    engine::Handle<engine::GameObject> sfx;
    bool bgmOnOFF = true;
    bool effectOnOff = true;
    bool vibOnOff = true;

    // What was started lately, oldest first ("Audio/8200001"): headless runs hear nothing.
    const std::deque<std::string>& PlayedClips() const { return played_; }
    // A clip by resource path; none when no such resource exists.
    const AudioClip* FindClip(std::string_view path) const;
    bool HasAudioDevice() const { return output_ != nullptr; }

    void OnCreate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    AudioSource& TakeFreeSource();
    AudioSource* TakeAndPlay(int32_t state);
    engine::Routine Release(engine::Handle<AudioSource> source);
    engine::Routine PauseBGM();
    engine::Routine ContinueBGM();
    void ReadSetting(const char* key, bool& flag);
    void Record(const AudioClip* clip);

    // Each clip is made the first time it is asked for: making them all held up the title.
    struct Recipe {
        bool music;
        int index;
    };
    std::map<std::string, Recipe, std::less<>> recipes_;
    mutable std::map<std::string, AudioClip, std::less<>> clips_;
    std::deque<std::string> played_;
    std::future<SdlAudioOutput::Opened> opening_;
    std::unique_ptr<SdlAudioOutput> output_;
};

}  // namespace volix
