#pragma once

#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/Widget.h"

namespace volix::ui {
class Sprite;
class Animator;
class ParticleSystem;

}  // namespace volix::ui

namespace volix {

// A flip-book: the atlas sprites whose names share a prefix, shown one after the other on the
// sprite of the same object, looping or once, forwards or backwards.
class UISequenceAnimation : public ui::UiComponent {
public:
    std::string_view Kind() const override { return "uiSequenceAnimation"; }
    void Read(ui::PropReader& r) override;
    void Write(nlohmann::json& j) const override;
    void OnBuilt() override;

    engine::Handle<ui::Sprite> m_Sprite;
    std::string m_NamePrefix;
    float loopSec = 1;
    bool isLoop = false;
    float delayTime = 0;
    bool delayOnSprite = false;
    bool isStartOnAwake = false;
    bool isDelayStart = false;
    float startDelayTime = 0;
    int currentFrame = 0;
    std::vector<std::string> frameSpriteName;
    int maxFrame = 0;
    engine::RoutineHandle coAnimaition;
    bool loopEnd = false;
    float conAlpha = 1;

    // Rebuilds the frame list from the sprite's atlas, in ascending name order.
    void FindSprite();
    void StartAnimaition();
    void ReversePlay();
    // One forward step.
    void NextFrame();

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    engine::Routine Forward();
    engine::Routine Backward();
    engine::Routine StartDelay();
    void Show(int frame);
    void SetAlpha(float alpha);
};

// Hooks an animation clip's events call: the star particles, the end flag and a sound. The
// animator's events of those names ("SoundPlay 8200004" with the id) reach them.
class AniControl : public ui::UiComponent {
public:
    std::string_view Kind() const override { return "aniControl"; }
    void Read(ui::PropReader&) override {}
    void Write(nlohmann::json&) const override {}
    void OnBuilt() override;

    engine::Handle<ui::Animator> readyAnimator;
    engine::Handle<ui::ParticleSystem> star_eff;

    void StarEffectOn();
    void StarEffectOff();
    void AnimationEnd();
    void SoundPlay(int sound_id);
    // Runs the hook an animation event names; false for a name that is not one.
    bool OnAnimationEvent(const std::string& event);

    void OnCreate() override;

private:
    void FindStar();
};

// The five-step squash of a button, at absolute scales.
class ButtonAnimationCtr : public ui::UiComponent {
public:
    std::string_view Kind() const override { return "buttonAnimationCtr"; }
    void Read(ui::PropReader&) override {}
    void Write(nlohmann::json&) const override {}

    engine::Handle<engine::GameObject> trn;
    void PlayAnimation();
    void OnCreate() override;
};

// Lets prefab files carry the three widgets above; called once at start-up, safe to call again.
void RegisterAnimationWidgetKinds();

}  // namespace volix
