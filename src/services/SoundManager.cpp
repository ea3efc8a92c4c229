/*
 * Plays one looping music source and a growing pool of effect sources, and keeps a short history
 * of the clip names played. A sound id becomes a path, the path a clip synthesized on first use,
 * and the clip is put on a source. OnCreate must run first, as it builds the sources, reads the
 * on/off settings and lists the known clips. On desktop runs an audio device is opened in the
 * background, and OnLateUpdate hands it the sources once it is ready; without one, playing is
 * still recorded.
 */
#include "services/SoundManager.h"

#include <chrono>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"

namespace volix {

namespace {

// The position in this list is the index given to SynthesizeEffect, so an entry inserted in the
// middle shifts the index of those after it. An id not listed here plays the button sound.
constexpr int32_t kEffectIds[] = {
    SoundManager::SFX_TILE_SELECT,   SoundManager::SFX_TILE_BURST, SoundManager::SFX_TOUCH_BUTTON,
    SoundManager::SFX_CLOSE_POPUP,   SoundManager::SFX_GACHA_OPEN, SoundManager::SFX_FIRE_WORK,
    SoundManager::SFX_6SECONDREAMIN, SoundManager::SFX_READY_GO,   SoundManager::SFX_2COMBO,
    SoundManager::SFX_4COMBO,        SoundManager::SFX_8COMBO,     SoundManager::SFX_HURRYUP,
    SoundManager::SFX_TIMEOVER,      SoundManager::SFX_CLEAR,      SoundManager::SFX_FAIL,
    SoundManager::SFX_REBORN_ITEM,   SoundManager::SFX_HINT_ITEM,  SoundManager::SFX_ERASER,
};

struct MusicEntry {
    int32_t id;
    const char* path;  // none: keeps the current clip
};
// Entries without a path take no index for SynthesizeMusic: BGM_PLAY has 2, BGM_920511 is passed
// over, and BGM_920599 has 3.
constexpr MusicEntry kMusic[] = {
    {SoundManager::BGM_TITLE, "Audio/8100001"},  {SoundManager::BGM_MAIN, "Audio/8100002"},
    {SoundManager::BGM_PLAY, "Audio/8100003"},   {SoundManager::BGM_920511, nullptr},
    {SoundManager::BGM_920599, "Audio/GameBG1"}, {SoundManager::BGM_100001, "Audio/TitleBG1"},
    {SoundManager::BGM_100002, "Audio/MainBG1"},
};

// The tile sounds keep their own clip numbers; every other effect is named by its id.
std::string OwnEffectPath(int32_t id) {
    if (id == SoundManager::SFX_TILE_SELECT) return "Audio/920210";
    if (id == SoundManager::SFX_TILE_BURST) return "Audio/940114";
    return "Audio/" + std::to_string(id);
}

}  // namespace

SoundManager& SoundManager::Instance() {
    return engine::FindOrCreate<SoundManager>("Singleton_SoundManager", true);
}

std::string SoundManager::EffectPath(int32_t state) {
    for (int32_t id : kEffectIds) {
        if (id == state) return OwnEffectPath(id);
    }
    return OwnEffectPath(SFX_TOUCH_BUTTON);
}

// An unknown id and an entry without a path both give an empty string, which PlayBGM reads as
// "keep the current clip".
std::string SoundManager::MusicPath(int32_t state) {
    for (const MusicEntry& entry : kMusic) {
        if (entry.id == state) return entry.path != nullptr ? entry.path : "";
    }
    return "";
}

void SoundManager::OnCreate() {
    GetGameObject().KeepAcrossScenes();
    audioListener = &GetGameObject().Add<AudioListener>();

    engine::GameObject& bgmObject = GetGameObject().AddChild("BGM");
    bgm = &bgmObject;
    audioSource_Bgm = &bgmObject.Add<AudioSource>();
    audioSource_Bgm->volume = 0.3f;
    audioSource_Bgm->playOnAwake = false;
    audioSource_Bgm->loop = true;
    sfx = &GetGameObject().AddChild("SFX");

    ReadSetting("BGM", bgmOnOFF);
    ReadSetting("SFX", effectOnOff);
    ReadSetting("VIB", vibOnOff);

    // Every clip of both tables exists as a made-up tone.
    int index = 0;
    // Only the recipe of each clip is stored here; the tone itself is made in FindClip when first
    // asked for.
    for (int32_t id : kEffectIds) recipes_.emplace(OwnEffectPath(id), Recipe{false, index++});
    index = 0;
    for (const MusicEntry& entry : kMusic) {
        if (entry.path != nullptr) recipes_.emplace(entry.path, Recipe{true, index++});
    }

    // An inactive object marks a free source, so the pool starts out inactive.
    for (int i = 0; i < kStartingEffectSources; ++i) {
        engine::GameObject& source = sfx->AddChild("PLAY_SFX");
        source.SetActive(false);
        source.Add<AudioSource>();
        audioSfxList.emplace_back(source.Get<AudioSource>());
    }

    // Real runs play through the sound card; tests and headless runs only record.
    if (GetEngine().Options().desktopEffects) opening_ = SdlAudioOutput::OpenInBackground();
}

// Waits for a device that is still being opened, so that the background work is over before this
// object goes away. A result that was never collected is dropped together with the future.
void SoundManager::OnDestroy() {
    if (opening_.valid()) opening_.wait();
    opening_ = {};
    output_.reset();
}

// A missing key is switched on and written back as 1, so later runs find a stored value.
void SoundManager::ReadSetting(const char* key, bool& flag) {
    engine::Preferences& prefs = GetEngine().GetPreferences();
    if (!prefs.HasKey(key)) {
        flag = true;
        prefs.SetInt(key, 1);
        return;
    }
    // Anything but a stored 0 or 1 leaves the default, on.
    const int value = prefs.GetInt(key, 1);
    if (value == 1) flag = true;
    if (value == 0) flag = false;
}

// Const for callers, yet it fills the clip cache: the first request for a path synthesizes the
// clip and later ones reuse it. Sources keep the returned pointer, so entries must not be removed
// from clips_ while a source may use them. An unknown path gives null.
const AudioClip* SoundManager::FindClip(std::string_view path) const {
    if (auto it = clips_.find(path); it != clips_.end()) return &it->second;
    auto recipe = recipes_.find(path);
    if (recipe == recipes_.end()) return nullptr;
    const std::string& name = recipe->first;
    AudioClip clip = recipe->second.music ? SynthesizeMusic(name, recipe->second.index)
                                          : SynthesizeEffect(name, recipe->second.index);
    return &clips_.emplace(name, std::move(clip)).first->second;
}

const AudioClip* SoundManager::GetClip(int32_t state) const {
    return FindClip(EffectPath(state));
}

// A null clip leaves no entry, and the oldest names are dropped once the history exceeds
// kPlayHistory.
void SoundManager::Record(const AudioClip* clip) {
    if (clip == nullptr) return;
    played_.push_back(clip->name);
    while (played_.size() > kPlayHistory) played_.pop_front();
}

// Takes the first inactive source, or adds another when all are busy; the pool does not shrink
// here. The source is returned still inactive, so the caller must activate it before another
// request could pick the same one.
AudioSource& SoundManager::TakeFreeSource() {
    for (const auto& source : audioSfxList) {
        if (source && !source->GetGameObject().ActiveSelf()) return *source;
    }
    engine::GameObject& object = sfx->AddChild("PLAY_SFX");
    object.SetActive(false);
    AudioSource& source = object.Add<AudioSource>();
    audioSfxList.emplace_back(&source);
    return source;
}

AudioSource* SoundManager::TakeAndPlay(int32_t state) {
    AudioSource& source = TakeFreeSource();
    // With effects off the source is left inactive, and so stays free for the next request.
    if (!effectOnOff) return nullptr;
    source.GetGameObject().SetActive(true);
    source.clip = GetClip(state);
    StartRoutine(Release(engine::Handle<AudioSource>(&source)));
    return &source;
}

// Starts the sound, waits for the length of the clip and returns the source to the pool by
// deactivating it. The loop flag is read after the wait, so callers can still set it after
// TakeAndPlay; a looping source stays active and is not reused.
engine::Routine SoundManager::Release(engine::Handle<AudioSource> source) {
    if (!source) co_return;
    source->Play();
    Record(source->clip);
    co_await engine::Seconds(source->clip != nullptr ? source->clip->Length() : 0.0f);
    if (source && !source->loop) source->GetGameObject().SetActive(false);
}

engine::Routine SoundManager::PlaySFX(int32_t state) {
    // The source may have looped in an earlier use, so the flag is reset; otherwise Release would
    // not free it.
    if (AudioSource* source = TakeAndPlay(state)) source->loop = false;
    co_await engine::NextFrame();
}

// Gives an empty handle when effects are off. Stop and Play restart the clip with the wanted loop
// flag, and the caller keeps the handle for PauseSFX and UnPauseSFX.
engine::Handle<AudioSource> SoundManager::PlaySFXPauseable(int32_t state, bool isLoop) {
    AudioSource* source = TakeAndPlay(state);
    if (source == nullptr) return nullptr;
    source->Stop();
    source->loop = isLoop;
    source->Play();
    return source;
}

void SoundManager::PauseSFX(const engine::Handle<AudioSource>& audio) {
    AudioSource* source = audio.Get();
    if (source != nullptr && source->GetGameObject().ActiveInHierarchy() && source->isPlaying())
        source->Pause();
}

void SoundManager::UnPauseSFX(const engine::Handle<AudioSource>& audio) {
    if (AudioSource* source = audio.Get()) source->UnPause();
}

// The clip is changed even when music is off, so a later ContinueBGM starts the right piece. Sound
// needs both the OnOff argument and the player's setting; if either is false the source is
// stopped.
engine::Routine SoundManager::PlayBGM(int32_t state, bool OnOff) {
    const std::string path = MusicPath(state);
    if (!path.empty()) audioSource_Bgm->clip = FindClip(path);
    if (OnOff && bgmOnOFF) {
        audioSource_Bgm->Play();
        Record(audioSource_Bgm->clip);
    } else {
        audioSource_Bgm->Stop();
    }
    co_await engine::NextFrame();
}

engine::Routine SoundManager::PauseBGM() {
    audioSource_Bgm->Pause();
    co_await engine::NextFrame();
}

engine::Routine SoundManager::ContinueBGM() {
    // A paused source picks up where it was; a stopped one starts over.
    if (audioSource_Bgm->IsStarted()) {
        audioSource_Bgm->UnPause();
    } else {
        audioSource_Bgm->Play();
        Record(audioSource_Bgm->clip);
    }
    co_await engine::NextFrame();
}

// Does not flip the setting but applies it: bgmOnOFF must already hold the new value when this is
// called.
void SoundManager::ToggleBGM() {
    StartRoutine(bgmOnOFF ? ContinueBGM() : PauseBGM());
}

void SoundManager::Init() {
    EventManager& bus = EventManager::Ins();
    // The leading :: is needed because the member OnEvent hides the type of the same name.
    bus.AddListener(EVENT_TYPE::CLICK_PAUSE, ::volix::OnEvent::Of(*this));
    bus.AddListener(EVENT_TYPE::CLICK_CONTINUE, ::volix::OnEvent::Of(*this));
    if (bgm) {
        for (std::size_t i = 0; i < bgm->ChildCount(); ++i) engine::Destroy(bgm->Child(i));
    }
}

void SoundManager::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType == EVENT_TYPE::CLICK_PAUSE) StartRoutine(PauseBGM());
    if (aEventType == EVENT_TYPE::CLICK_CONTINUE) StartRoutine(ContinueBGM());
}

void SoundManager::OnLateUpdate() {
    // The zero wait only asks whether the device is ready, so no frame is held up. Taking the
    // result empties the future, so this block and its warning run once.
    if (opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        SdlAudioOutput::Opened opened = opening_.get();
        output_ = std::move(opened.output);
        if (!output_) engine::LogWarning("sound: no audio device (" + opened.error + "), sounds are only recorded");
    }
    if (!output_) return;
    std::vector<AudioSource*> sources;
    sources.reserve(audioSfxList.size() + 1);
    // The music source goes first, followed by the pool's live sources, whether active or not.
    sources.push_back(audioSource_Bgm);
    for (const auto& source : audioSfxList) {
        if (source) sources.push_back(source.Get());
    }
    output_->Feed(sources);
}

}  // namespace volix
