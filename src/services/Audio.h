#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace volix {

// Mono float samples at one rate; the game ships no sound files, so every clip is a tone made
// when the sound service starts.
struct AudioClip {
    static constexpr int kSampleRate = 22050;

    std::string name;  // the resource path it stands for, "Audio/8200001"
    std::vector<float> samples;

    float Length() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

// A short blip for an effect: `index` picks the pitch and the length, so neighbouring ids sound
// apart. A few hundredths to half a second long.
AudioClip SynthesizeEffect(std::string name, int index);
// A few seconds of a looping arpeggio for a music id.
AudioClip SynthesizeMusic(std::string name, int index);

// Marks the object that hears the game's sounds.
class AudioListener : public engine::Component {};

// One voice. Playback time runs on real time: a paused game clock does not stop a sound.
class AudioSource : public engine::Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    // From the start of the clip; a paused source starts over too.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Started and neither stopped nor finished; true while paused as well.
    bool IsStarted() const { return started_; }
    bool IsPaused() const { return paused_; }
    bool isPlaying() const { return started_ && !paused_; }
    float time() const { return time_; }
    // Times Play was called, for the mixer to tell a restart.
    int PlayCount() const { return playCount_; }
    // The mixer's read position in samples.
    std::size_t mixCursor = 0;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnUpdate() override;

private:
    bool started_ = false;
    bool paused_ = false;
    float time_ = 0;
    int playCount_ = 0;
};

// The sound card, through SDL's queue: each frame the main thread mixes the sources a little
// ahead of the device, so no audio callback runs on another thread.
class SdlAudioOutput {
public:
    // None, with the reason, when SDL has no audio device (set SDL_AUDIODRIVER=dummy for tests).
    static std::unique_ptr<SdlAudioOutput> Open(std::string& error);
    // Opening a sound card can take a tenth of a second, more when none answers; on a thread of
    // its own the frames go on meanwhile. The video must be started first (SDL starts one part at
    // a time), and nothing else of SDL's audio is used until the open has ended.
    struct Opened {
        std::unique_ptr<SdlAudioOutput> output;
        std::string error;
    };
    static std::future<Opened> OpenInBackground();
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Mixes the playing sources into the device's queue, up to a tenth of a second ahead.
    void Feed(const std::vector<AudioSource*>& sources);
    // Samples queued and not yet played.
    std::size_t QueuedSamples() const;

    // Adds `count` samples of the sources into `out` (zeroed by the caller) and moves their cursors.
    static void MixInto(const std::vector<AudioSource*>& sources, float* out, std::size_t count);

private:
    explicit SdlAudioOutput(unsigned device) : device_(device) {}
    unsigned device_;
    std::vector<float> buffer_;
};

}  // namespace volix
