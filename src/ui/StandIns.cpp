/*
 * Plays named clips and particle bursts against the engine's clock and shows them with plain
 * sprites and boxes. OnUpdate moves the time on, fires clip events and ends playback; AppendDraw
 * is const and only turns the time reached into draw items. The two clip players share the helpers
 * that read, write and fire events, and they find clips by name, so a clip has to be added or read
 * before Play can start it. Particles need no clips: they are emitted at a rate, age, and are
 * removed at the end of their lifetime.
 */
#include "ui/StandIns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Time.h"
#include "ui/Atlas.h"

namespace volix::ui {

namespace {

// Appends to clips, and a missing "clips" key counts as success. Problems are reported through the
// reader; clips completed before a bad one stay in the list.
bool ReadClips(PropReader& r, std::vector<AnimationClip>& clips) {
    const nlohmann::json* v = r.Raw("clips");
    if (!v) return true;
    if (!v->is_array()) {
        r.Fail("\"clips\" must be a list");
        return false;
    }
    for (const nlohmann::json& c : *v) {
        AnimationClip clip;
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) {
            r.Fail("every clip needs a \"name\"");
            return false;
        }
        clip.name = c["name"].get<std::string>();
        if (c.contains("length")) {
            if (!c["length"].is_number()) {
                r.Fail("clip \"" + clip.name + "\": \"length\" must be a number");
                return false;
            }
            clip.length = c["length"].get<float>();
        }
        // A "loop" that is not a boolean counts as false without an error, unlike a bad "length".
        // Without the key the clip keeps its default.
        if (c.contains("loop")) clip.loop = c["loop"].is_boolean() && c["loop"].get<bool>();
        if (c.contains("events")) {
            if (!c["events"].is_array()) {
                r.Fail("clip \"" + clip.name + "\": \"events\" must be a list");
                return false;
            }
            for (const nlohmann::json& e : c["events"]) {
                // The accepted form is a pair such as [0.5, "step"], with the time in the same
                // unit as the clip's length.
                if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_string()) {
                    r.Fail("clip \"" + clip.name + "\": an event is [time, name]");
                    return false;
                }
                clip.events.emplace_back(e[0].get<float>(), e[1].get<std::string>());
            }
        }
        clips.push_back(std::move(clip));
    }
    return true;
}

// Produces the shape ReadClips accepts, with events as [time, name] pairs.
nlohmann::json WriteClips(const std::vector<AnimationClip>& clips) {
    nlohmann::json list = nlohmann::json::array();
    for (const AnimationClip& c : clips) {
        nlohmann::json events = nlohmann::json::array();
        for (const auto& [t, n] : c.events) events.push_back(nlohmann::json::array({t, n}));
        list.push_back({{"name", c.name}, {"length", c.length}, {"loop", c.loop}, {"events", events}});
    }
    return list;
}

// Fires the events of (from, to], and at the start those at exactly 0.
void FireEvents(const AnimationClip& clip, float from, float to, const Event<const std::string&>& out) {
    // The open lower end keeps an event on a frame boundary from firing twice: one at 0.5 fires
    // for the step 0.4 to 0.5 and not for 0.5 to 0.6. Events fire in list order, which need not be
    // time order.
    for (const auto& [t, name] : clip.events) {
        if ((t > from || (from == 0 && t == 0)) && t <= to) out.Invoke(name);
    }
}

}  // namespace

void SkeletonAnimation::AddClip(AnimationClip clip) {
    clips_.push_back(std::move(clip));
}

// With duplicate names the first clip added wins.
const AnimationClip* SkeletonAnimation::FindClip(std::string_view name) const {
    for (const AnimationClip& c : clips_) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// An unknown name returns false and leaves the current clip running. Playing the same clip again
// restarts it, and the time of exactly 0 is what lets its events at 0 fire.
bool SkeletonAnimation::Play(const std::string& name, bool loop) {
    if (!FindClip(name)) return false;
    current_ = name;
    loop_ = loop;
    playing_ = true;
    time_ = 0;
    return true;
}

// The clip name and time are kept. Because the name is no longer empty once a clip has played,
// OnUpdate does not bring the start clip back after a stop.
void SkeletonAnimation::Stop() {
    playing_ = false;
}

void SkeletonAnimation::OnUpdate() {
    // Runs even while no clip plays, since the breathing and the sparks are drawn from it.
    idleTime_ += engine::Time::DeltaTime() * timeScale;
    if (!playing_) {
        if (!startClip_.empty() && current_.empty()) Play(startClip_, loop_);
        if (!playing_) return;
    }
    const AnimationClip* clip = FindClip(current_);
    if (!clip) {
        playing_ = false;
        return;
    }
    float from = time_;
    float to = time_ + engine::Time::DeltaTime() * timeScale;
    // Copied because an event handler may call Play and change current_; onComplete must still
    // name the clip that ended.
    std::string name = current_;
    if (to < clip->length) {
        FireEvents(*clip, from, to, onEvent);
        time_ = to;
        return;
    }
    FireEvents(*clip, from, clip->length, onEvent);
    if (loop_) {
        // The overshoot carries into the next pass: length 1 and a step from 0.9 to 1.2 leave 0.2.
        // A zero length is kept away from fmod, which would give NaN.
        time_ = clip->length > 0 ? std::fmod(to, clip->length) : 0;
    } else {
        time_ = clip->length;
        playing_ = false;
    }
    // Invoked last, once time and playing state are settled, so a handler can start another clip
    // without being overwritten. A looping clip reports here too, once per update that reaches its
    // end.
    onComplete.Invoke(name);
}

void SkeletonAnimation::AppendDraw(const DrawContext& ctx) const {
    DrawItem item = ctx.base;
    const Atlas* atlas = nullptr;
    std::shared_ptr<const Atlas> held;
    if (!portraitAtlas.empty()) held = AtlasLibrary::Get(portraitAtlas);
    atlas = held.get();
    item.sprite.look = atlas ? atlas->Find(portraitSprite) : nullptr;
    constexpr float kPi = std::numbers::pi_v<float>;
    if (!item.sprite.look) {
        // Without a picture the animation is a flicker of rising sparks in its tint, never a box.
        for (int k = 0; k < 3; ++k) {
            // The sparks run a third of a cycle apart: at time 0 their phases are 0, 1/3 and 2/3.
            // As a phase goes from 0 to 1, the spark shrinks from 0.5 to 0.2 of the shorter side,
            // crosses half the height and fades out, so its jump back to the start is not seen.
            float phase = std::fmod(idleTime_ * 1.4f + k / 3.0f, 1.0f);
            DrawItem spark = ctx.base;
            spark.kind = DrawItem::Kind::Box;
            float side = std::min(ctx.base.at.w, ctx.base.at.h) * (0.5f - 0.3f * phase);
            spark.at.w = spark.at.h = side;
            spark.at.cy += ctx.base.at.h * (0.25f - 0.5f * phase);
            spark.at.cx += ctx.base.at.w * 0.12f * std::sin(k * 2.1f + idleTime_ * 3);
            spark.at.angle = 45;
            spark.color.a *= 1 - phase;
            ctx.list->items.push_back(std::move(spark));
        }
        return;
    }
    item.kind = DrawItem::Kind::Sprite;
    // A slow breath keeps the portrait alive between clips.
    float sway = std::sin(idleTime_ * 2 * kPi / 1.6f);
    // One breath takes 1.6 seconds at a timeScale of 1, moving the picture by 2% of its height and
    // resizing it by 1.5% either way.
    float lift = 0.02f * sway, scale = 1 + 0.015f * sway;
    const AnimationClip* clip = playing_ ? FindClip(current_) : nullptr;
    // A clip with "idle" in its name gets the breath alone. The length test also protects the
    // division below.
    if (clip && clip->length > 0 && current_.find("idle") == std::string::npos) {
        float p = std::clamp(time_ / clip->length, 0.0f, 1.0f);
        // Matches anywhere in the clip's name, so "target" counts as "get". The groups are tried
        // in order and the first match decides the motion.
        auto named = [&](std::initializer_list<const char*> words) {
            for (const char* w : words)
                if (current_.find(w) != std::string::npos) return true;
            return false;
        };
        if (named({"turn", "spin", "rot"})) {
            // One full turn, slow at both ends: p = 0.25 gives 45 degrees, 0.5 gives 180 and 0.75
            // gives 315. It ends at 360, so the picture does not snap when the clip stops.
            item.at.angle += 360 * (p < 0.5f ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p));
        } else if (named({"flash", "hit", "get", "open"})) {
            // The opacity factor dips to 0.35 three times, at p = 1/6, 1/2 and 5/6, and is back at
            // 1 at the end. The size swells by 10% at the middle.
            item.color.a *= 0.35f + 0.65f * std::abs(std::cos(3 * kPi * p));
            scale *= 1 + 0.1f * std::sin(kPi * p);
        } else {
            // A single hop: a parabola that is 0 at both ends and a quarter of the height at p =
            // 0.5.
            lift += 0.25f * 4 * p * (1 - p);
        }
    }
    // Applied before the height is scaled, so the lift is measured against the widget's own
    // height.
    item.at.cy -= lift * item.at.h;
    item.at.w *= scale;
    item.at.h *= scale;
    ctx.list->items.push_back(std::move(item));
}

void SkeletonAnimation::Read(PropReader& r) {
    Widget::Read(r);
    ReadClips(r, clips_);
    // Only stored here; the clip starts in the first OnUpdate that finds nothing played yet.
    r.String("animation", startClip_);
    r.Bool("loop", loop_);
    r.Float("timeScale", timeScale);
    r.String("atlas", portraitAtlas);
    r.String("sprite", portraitSprite);
}

void SkeletonAnimation::Write(nlohmann::json& j) const {
    Widget::Write(j);
    j["clips"] = WriteClips(clips_);
    j["animation"] = startClip_;
    j["loop"] = loop_;
    j["timeScale"] = timeScale;
    j["atlas"] = portraitAtlas;
    j["sprite"] = portraitSprite;
}

// Restarts the duration only. Particles still alive stay, and the emission pattern carries on
// where it was.
void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0;
}

// Without clear, the living particles finish their flight, because OnUpdate ages them whether or
// not the system plays.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // Golden-angle steps spread the sparks evenly without the engine's random stream.
    constexpr float kGolden = 2.39996323f;
    // emitted_ is not reset between bursts, so each new particle continues the pattern instead of
    // repeating the first directions.
    for (int i = 0; i < count; ++i, ++emitted_) {
        // The fraction spreads speeds over 0.55 to 1: particle 0 gets 0.55 and particle 1 about
        // 0.83.
        float spread = std::fmod(emitted_ * 0.618034f, 1.0f);
        particles_.push_back({0, emitted_ * kGolden, 0.55f + 0.45f * spread});
    }
}

void ParticleSystem::OnStart() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnUpdate() {
    float dt = engine::Time::DeltaTime();
    // Ageing comes before emission, so a new particle is first drawn at age 0.
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
    if (!playing_) return;
    time_ += dt;
    // Fractions of a particle are carried over between frames. At a rate of 20 and steps of 0.03
    // seconds the debt is 0.6, which emits none, then 1.2, which emits one and keeps 0.2. Without
    // this, low rates would emit nothing.
    emitDebt_ += emissionRate * dt;
    int n = int(emitDebt_);
    emitDebt_ -= n;
    Emit(n);
    // Tested after emission, so the frame that reaches the duration still emits its share.
    if (!loop && time_ >= duration) playing_ = false;
}

void ParticleSystem::AppendDraw(const DrawContext& ctx) const {
    float half = 0.5f * std::min(ctx.base.at.w, ctx.base.at.h);
    for (const Particle& p : particles_) {
        // A lifetime of 0 or less counts as fully aged, which avoids dividing by it.
        float t = lifetime > 0 ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1;
        DrawItem item = ctx.base;
        item.kind = DrawItem::Kind::Box;
        float reach = half * p.speed * (1 - (1 - t) * (1 - t));  // fast at first, then slowing
        item.at.cx += std::cos(p.angle) * reach;
        item.at.cy += std::sin(p.angle) * reach;
        // Shrinks from 16% to 6.4% of the half side, but not below 2, so particles of a small
        // widget stay visible.
        item.at.w = item.at.h = std::max(2.0f, 0.16f * half * (1 - 0.6f * t));
        item.at.angle = 45 + 180 * t;
        Color spark = t < 0.5f ? Color::Bytes(255, 236, 140) : Color::Bytes(255, 170, 70);
        // Set after the colour is picked, then multiplied with the widget's colour, so the
        // widget's tint and opacity apply as well.
        spark.a = 1 - t;
        item.color = ctx.base.color * spark;
        ctx.list->items.push_back(std::move(item));
    }
}

void ParticleSystem::Read(PropReader& r) {
    Widget::Read(r);
    r.Float("duration", duration);
    r.Bool("loop", loop);
    r.Bool("playOnAwake", playOnAwake);
    r.Float("emissionRate", emissionRate);
    r.Float("lifetime", lifetime);
}

void ParticleSystem::Write(nlohmann::json& j) const {
    Widget::Write(j);
    j["duration"] = duration;
    j["loop"] = loop;
    j["playOnAwake"] = playOnAwake;
    j["emissionRate"] = emissionRate;
    j["lifetime"] = lifetime;
}

void Animator::AddClip(AnimationClip clip) {
    clips_.push_back(std::move(clip));
}

bool Animator::Play(const std::string& clip) {
    auto it =
        std::find_if(clips_.begin(), clips_.end(), [&](const AnimationClip& c) { return c.name == clip; });
    if (it == clips_.end()) return false;
    current_ = clip;
    playing_ = true;
    time_ = 0;
    // "End" is false from the start of a clip and turns true when a clip without loop finishes; a
    // looping clip leaves it false.
    flags_["End"] = false;
    return true;
}

// A flag that was never set reads as false, and asking for it does not create it.
bool Animator::GetBool(const std::string& name) const {
    auto it = flags_.find(name);
    return it != flags_.end() && it->second;
}

// A clip started by code before this point is not replaced by the start clip.
void Animator::OnStart() {
    if (!startClip_.empty() && current_.empty()) Play(startClip_);
}

void Animator::OnUpdate() {
    if (!playing_) return;
    auto it = std::find_if(clips_.begin(), clips_.end(),
                           [&](const AnimationClip& c) { return c.name == current_; });
    if (it == clips_.end()) {
        playing_ = false;
        return;
    }
    // Copied, not referenced: an event handler may add clips, and the vector could then move its
    // storage while this clip is still in use.
    const AnimationClip clip = *it;
    float from = time_, to = time_ + engine::Time::DeltaTime() * speed;
    if (to < clip.length) {
        FireEvents(clip, from, to, onEvent);
        time_ = to;
        return;
    }
    FireEvents(clip, from, clip.length, onEvent);
    if (clip.loop) {
        time_ = clip.length > 0 ? std::fmod(to, clip.length) : 0;
    } else {
        time_ = clip.length;
        playing_ = false;
        flags_["End"] = true;
    }
}

void Animator::AppendDraw(const DrawContext& ctx) const {
    // A playing clip shows as a soft white flash that fades over its first part; idle, nothing.
    if (!playing_) return;
    auto it = std::find_if(clips_.begin(), clips_.end(),
                           [&](const AnimationClip& c) { return c.name == current_; });
    if (it == clips_.end() || it->length <= 0) return;
    // The flash lasts for the first 40% of the clip. With length 1 at time 0.2 the fade is 0.5,
    // and since it is squared below, the opacity factor is 0.45 * 0.25, about 0.11.
    float fade = 1 - std::clamp(time_ / (0.4f * it->length), 0.0f, 1.0f);
    if (fade <= 0) return;
    DrawItem item = ctx.base;
    item.kind = DrawItem::Kind::Box;
    item.color.a *= 0.45f * fade * fade;
    ctx.list->items.push_back(std::move(item));
}

void Animator::Read(PropReader& r) {
    Widget::Read(r);
    ReadClips(r, clips_);
    // Kept as a name only; OnStart looks it up, and a name that matches no clip leaves the
    // animator idle.
    r.String("clip", startClip_);
    r.Float("speed", speed);
}

void Animator::Write(nlohmann::json& j) const {
    Widget::Write(j);
    j["clips"] = WriteClips(clips_);
    j["clip"] = startClip_;
    j["speed"] = speed;
}

}  // namespace volix::ui
