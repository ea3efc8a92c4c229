/*
 * Computes the game's tones, tracks which voices are playing and mixes them into SDL's queue. A
 * source has two positions: OnUpdate advances time_ by real frame time to decide when a sound
 * ends, while MixInto advances mixCursor to choose the samples heard. Play resets both. Feed only
 * tops the queue up to a tenth of a second, so a longer gap between calls lets it run dry.
 */
#include "services/Audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace volix {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Equal-tempered semitones above A3.
float Pitch(int semitones) {
    // Twelve semitones double the frequency: 0 gives 220 Hz, 7 about 330 and 12 gives 440.
    return 220.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
}

// A sine with a little of its octave, under a quick attack and an exponential decay.
void AddNote(std::vector<float>& out, std::size_t start, std::size_t length, float frequency, float gain) {
    const float rate = AudioClip::kSampleRate;
    // The rise from silence takes at most 200 samples, about 9 ms, which avoids a click at the
    // start of the note.
    const std::size_t attack = std::min<std::size_t>(length / 8 + 1, 200);
    // The second bound cuts a note off at the end of the buffer instead of writing past it.
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // The decay falls to e^-4, about 2 percent, by the end of the note whatever its length.
        const float env = (i < attack ? static_cast<float>(i) / attack : 1.0f) *
                          std::exp(-4.0f * static_cast<float>(i) / static_cast<float>(length));
        const float wave = std::sin(kTwoPi * frequency * t) + 0.3f * std::sin(kTwoPi * 2 * frequency * t);
        // Adds to what is there, so notes may overlap; the buffer has to be zeroed first.
        out[start + i] += gain * env * wave;
    }
}

}  // namespace

AudioClip SynthesizeEffect(std::string name, int index) {
    AudioClip clip;
    clip.name = std::move(name);
    // The length cycles through six values, from 0.12 seconds at index 0 to 0.42 at index 5.
    const float seconds = 0.12f + 0.06f * static_cast<float>(index % 6);
    const auto length = static_cast<std::size_t>(seconds * AudioClip::kSampleRate);
    clip.samples.assign(length, 0.0f);
    // Two notes a fifth apart, rising for even indices and falling for odd ones.
    const int base = 7 + (index * 5) % 24;
    // Rising adds seven semitones, falling takes away five. Index 0 goes from 7 to 14; index 1
    // goes from 12 to 7, or 440 Hz down to about 330.
    const int second = index % 2 == 0 ? base + 7 : base - 5;
    AddNote(clip.samples, 0, length / 2, Pitch(base), 0.35f);
    // The second note takes the remainder, so an odd length leaves no silent sample at the end.
    AddNote(clip.samples, length / 2, length - length / 2, Pitch(second), 0.35f);
    return clip;
}

AudioClip SynthesizeMusic(std::string name, int index) {
    AudioClip clip;
    clip.name = std::move(name);
    constexpr int kNotes = 16;
    constexpr float kNoteSeconds = 0.25f;
    const auto noteLength = static_cast<std::size_t>(kNoteSeconds * AudioClip::kSampleRate);
    clip.samples.assign(noteLength * kNotes, 0.0f);
    // A major or minor arpeggio over a root that differs per id.
    static const int kMajor[] = {0, 4, 7, 12, 7, 4, 0, 4};
    static const int kMinor[] = {0, 3, 7, 12, 7, 3, 0, 3};
    const int* steps = index % 2 == 0 ? kMajor : kMinor;
    // Gives roots 0, 3, 6 and 9 in turn, so the root comes round again every four indices.
    const int root = (index * 3) % 12;
    for (int n = 0; n < kNotes; ++n) {
        const int bar = n / 8;
        // The second group of eight notes repeats the pattern five semitones higher. For index 1,
        // note 9 is 3 + 3 + 5 = 11.
        const int semitones = root + steps[n % 8] + (bar == 1 ? 5 : 0);
        AddNote(clip.samples, static_cast<std::size_t>(n) * noteLength, noteLength, Pitch(semitones), 0.3f);
    }
    return clip;
}

// ---- AudioSource ----

void AudioSource::Play() {
    started_ = true;
    paused_ = false;
    time_ = 0;
    mixCursor = 0;
    // Counts calls made while already playing too, since started_ alone would not reveal a
    // restart.
    ++playCount_;
}

void AudioSource::Stop() {
    started_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::Pause() {
    if (started_) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::OnActivate() {
    if (playOnAwake) Play();
}

void AudioSource::OnDeactivate() {
    Stop();
}

void AudioSource::OnUpdate() {
    if (!isPlaying()) return;
    // Without a clip the length is 0, so a started source stops at its next update even when loop
    // is set.
    const float length = clip != nullptr ? clip->Length() : 0.0f;
    time_ += static_cast<float>(GetEngine().GetTime().unscaledDeltaTime);
    if (time_ < length) return;
    if (loop && length > 0) {
        // Keeps the overshoot: 0.45 in a clip of 0.4 becomes 0.05. It also copes with a frame
        // longer than the whole clip.
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

// ---- SdlAudioOutput ----

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = AudioClip::kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    // No allowed changes: SDL converts to whatever the device really takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        error = SDL_GetError();
        // Balances the successful init above; once an object exists, its destructor does this
        // instead.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused, and queued samples would not play without this.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(device));
}

std::future<SdlAudioOutput::Opened> SdlAudioOutput::OpenInBackground() {
    // The launch policy forces a separate thread. A future from std::async waits in its
    // destructor, so the caller has to keep it or the open blocks after all.
    return std::async(std::launch::async, [] {
        Opened opened;
        opened.output = Open(opened.error);
        return opened;
    });
}

SdlAudioOutput::~SdlAudioOutput() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::size_t SdlAudioOutput::QueuedSamples() const {
    return SDL_GetQueuedAudioSize(device_) / sizeof(float);
}

void SdlAudioOutput::MixInto(const std::vector<AudioSource*>& sources, float* out, std::size_t count) {
    for (AudioSource* source : sources) {
        if (source == nullptr || !source->isPlaying() || source->clip == nullptr) continue;
        const std::vector<float>& samples = source->clip->samples;
        if (samples.empty()) continue;
        for (std::size_t i = 0; i < count; ++i) {
            // Checked before each read, so a loop can wrap in the middle of a buffer. A one-shot
            // source just adds nothing more; OnUpdate is what marks it stopped.
            if (source->mixCursor >= samples.size()) {
                if (!source->loop) break;
                source->mixCursor = 0;
            }
            out[i] += samples[source->mixCursor++] * source->volume;
        }
    }
    // Clamped only after all sources are summed, because several voices together can exceed the
    // range that each one keeps to.
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudioOutput::Feed(const std::vector<AudioSource*>& sources) {
    constexpr std::size_t kAhead = AudioClip::kSampleRate / 10;
    const std::size_t queued = QueuedSamples();
    if (queued >= kAhead) return;
    // The target is 2205 samples, so with 1500 still queued 705 are mixed. When nothing plays,
    // that many zeros are queued as silence.
    const std::size_t count = kAhead - queued;
    buffer_.assign(count, 0.0f);
    MixInto(sources, buffer_.data(), count);
    if (SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(count * sizeof(float))) != 0) {
        engine::LogWarning(std::string("audio queue: ") + SDL_GetError());
    }
}

}  // namespace volix
