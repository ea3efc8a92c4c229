#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Widget.h"

namespace volix::ui {

// A named clip with a length and timed events, as the stand-ins below play them.
struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<std::pair<float, std::string>> events;  // time, event name
};

// Stand-in for a skeletal animation: plays named clips once or looping, raises their events and
// completion, and draws its portrait (an atlas sprite) with a gentle idle sway; a playing clip moves
// it as a hop, a turn or a flash, chosen by the clip's name.
class SkeletonAnimation : public Widget {
public:
    std::string_view Kind() const override { return "skeleton"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    void AddClip(AnimationClip clip);
    const AnimationClip* FindClip(std::string_view name) const;
    // False (and nothing plays) when there is no clip of that name.
    bool Play(const std::string& name, bool loop);
    void Stop();
    bool IsPlaying() const { return playing_; }
    const std::string& Current() const { return current_; }
    float Time() const { return time_; }
    float timeScale = 1;
    std::string portraitAtlas, portraitSprite;

    Event<const std::string&> onEvent;     // clip event names
    Event<const std::string&> onComplete;  // clip name, at each end (every loop)

    void OnUpdate() override;
    void AppendDraw(const DrawContext& ctx) const override;

private:
    std::vector<AnimationClip> clips_;
    std::string current_;
    std::string startClip_;
    bool loop_ = false;
    bool playing_ = false;
    float time_ = 0;
    float idleTime_ = 0;
};

// Stand-in for a particle effect: particles that live for a while, drawn as small sparks that fly
// out from the centre and fade.
class ParticleSystem : public Widget {
public:
    std::string_view Kind() const override { return "particles"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    float emissionRate = 20;  // per second while playing
    float lifetime = 1;

    void Play();
    void Stop(bool clear = false);
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return int(particles_.size()); }

    void OnStart() override;
    void OnUpdate() override;
    void AppendDraw(const DrawContext& ctx) const override;

private:
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    struct Particle {
        float age = 0;
        float angle = 0;  // radians
        float speed = 1;  // share of the widget's half size covered in a lifetime
    };
    std::vector<Particle> particles_;
    int emitted_ = 0;
};

// Stand-in for an animator: named flag parameters and clips; a clip that is not looping raises
// the flag "End" when it ends.
class Animator : public Widget {
public:
    std::string_view Kind() const override { return "animator"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    void AddClip(AnimationClip clip);
    bool Play(const std::string& clip);
    const std::string& Current() const { return current_; }
    bool IsPlaying() const { return playing_; }
    void SetBool(const std::string& name, bool value) { flags_[name] = value; }
    bool GetBool(const std::string& name) const;
    float speed = 1;
    Event<const std::string&> onEvent;

    void OnStart() override;
    void OnUpdate() override;
    void AppendDraw(const DrawContext& ctx) const override;

private:
    std::vector<AnimationClip> clips_;
    std::map<std::string, bool, std::less<>> flags_;
    std::string current_;
    std::string startClip_;
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace volix::ui
