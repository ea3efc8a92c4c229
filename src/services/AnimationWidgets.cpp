/*
 * Drives three UI animations: a flip-book over atlas sprites, a set of hooks fired by animator
 * events, and a button squash. The flip-book collects a sorted frame list, then a forward or
 * backward routine steps through it; both share currentFrame and one routine handle, so starting
 * either stops the other. Prefab settings arrive only after creation, which is why OnBuilt repeats
 * work already done. The prefab kinds must be registered before files that use them are loaded.
 */
#include "services/AnimationWidgets.h"

#include <algorithm>
#include <charconv>

#include "engine/Engine.h"
#include "services/SoundManager.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"

namespace volix {

// ---- UISequenceAnimation ----

void UISequenceAnimation::OnCreate() {
    UiComponent::OnCreate();
    m_Sprite = Get<ui::Sprite>();
    // Taken before anything here hides the sprite. Later code sets alpha to 0 and returns to this
    // value, so reading it after a hide would keep the widget invisible.
    if (m_Sprite) conAlpha = m_Sprite->Alpha();
    FindSprite();
}

void UISequenceAnimation::Read(ui::PropReader& r) {
    r.String("m_NamePrefix", m_NamePrefix);
    r.Float("loopSec", loopSec);
    r.Bool("isLoop", isLoop);
    r.Float("delayTime", delayTime);
    r.Bool("delayOnSprite", delayOnSprite);
    r.Bool("isStartOnAwake", isStartOnAwake);
    r.Bool("isDelayStart", isDelayStart);
    r.Float("startDelayTime", startDelayTime);
}

void UISequenceAnimation::Write(nlohmann::json& j) const {
    j["m_NamePrefix"] = m_NamePrefix;
    j["loopSec"] = loopSec;
    j["isLoop"] = isLoop;
    j["delayTime"] = delayTime;
    j["delayOnSprite"] = delayOnSprite;
    j["isStartOnAwake"] = isStartOnAwake;
    j["isDelayStart"] = isDelayStart;
    j["startDelayTime"] = startDelayTime;
}

void UISequenceAnimation::OnBuilt() {
    // Creation and enabling ran before the file's settings were read: redo both with them.
    FindSprite();
    // Activation may already have started a routine with the default settings; StartAnimaition
    // stops that one before starting another.
    if (IsActiveAndEnabled()) OnActivate();
}

void UISequenceAnimation::FindSprite() {
    // Runs more than once for a widget, so the old list must go or frames would appear twice.
    frameSpriteName.clear();
    const ui::Atlas* atlas = m_Sprite ? m_Sprite->GetAtlas() : nullptr;
    if (atlas != nullptr) {
        for (const std::string& name : atlas->Names()) {
            if (name.starts_with(m_NamePrefix)) frameSpriteName.push_back(name);
        }
        // Plain text order puts "a_10" before "a_2", so frame numbers play in sequence only when
        // padded to the same width.
        std::sort(frameSpriteName.begin(), frameSpriteName.end());
    }
    maxFrame = static_cast<int>(frameSpriteName.size());
}

void UISequenceAnimation::OnActivate() {
    if (isStartOnAwake) {
        StartAnimaition();
    } else {
        SetAlpha(0);
    }
}

void UISequenceAnimation::OnDeactivate() {
    // The object's routines stop with it; the widget waits on its first frame, hidden.
    currentFrame = 0;
    if (maxFrame > 0) Show(0);
    SetAlpha(0);
    // A routine stopped during its loop pause leaves this set, and the next run would take its
    // first step for a wrap and jump back to frame 0.
    loopEnd = false;
}

void UISequenceAnimation::Show(int frame) {
    // Indices outside the list are ignored, so the sprite keeps the picture it has.
    if (m_Sprite && frame >= 0 && frame < maxFrame) {
        m_Sprite->SetSpriteName(frameSpriteName[static_cast<std::size_t>(frame)]);
    }
}

void UISequenceAnimation::SetAlpha(float alpha) {
    if (m_Sprite) m_Sprite->SetAlpha(alpha);
}

void UISequenceAnimation::StartAnimaition() {
    StopRoutine(coAnimaition);
    SetAlpha(conAlpha);
    coAnimaition = StartRoutine(Forward());
}

void UISequenceAnimation::ReversePlay() {
    // The handle is shared with the forward run, so this also ends a forward animation in
    // progress.
    StopRoutine(coAnimaition);
    SetAlpha(conAlpha);
    coAnimaition = StartRoutine(Backward());
}

engine::Routine UISequenceAnimation::StartDelay() {
    if (!isDelayStart) co_return;
    SetAlpha(0);
    // Counts real seconds, unlike the frame steps, which wait with engine::Seconds.
    co_await engine::RealSeconds(startDelayTime);
    SetAlpha(conAlpha);
}

// Past the last frame the outcome depends on isLoop. With 4 frames, a step from 3 gives 4; a loop
// turns that into 0 and sets loopEnd, while a single pass leaves it at 4, which tells Forward to
// finish.
void UISequenceAnimation::NextFrame() {
    SetAlpha(conAlpha);
    ++currentFrame;
    if (currentFrame < maxFrame) {
        Show(currentFrame);
        return;
    }
    // With delayOnSprite the last frame stays visible during the pause between loops; otherwise
    // the sprite is hidden until Forward shows frame 0 again.
    if (!delayOnSprite) SetAlpha(0);
    if (isLoop) {
        currentFrame = 0;
        loopEnd = true;
    }
}

engine::Routine UISequenceAnimation::Forward() {
    currentFrame = 0;
    co_await StartDelay();
    // Without frames there is nothing to show.
    if (maxFrame <= 0) {
        SetAlpha(0);
        co_return;
    }
    // The check above rules out division by zero. With loopSec 1 and 4 frames each lasts 0.25
    // seconds, and a delayTime of 0.5 makes the whole cycle 1.5.
    const double period = loopSec / maxFrame;
    Show(0);
    // A lone frame simply stays on screen, even when looping is set.
    if (maxFrame <= 1) co_return;
    while (true) {
        co_await engine::Seconds(period);
        NextFrame();
        if (currentFrame >= maxFrame) co_return;  // a single pass has ended
        if (loopEnd) {
            co_await engine::Seconds(delayTime);
            loopEnd = false;
            SetAlpha(conAlpha);
            Show(0);
        }
    }
}

engine::Routine UISequenceAnimation::Backward() {
    // Clamped so that an empty list gives index 0 instead of -1.
    currentFrame = std::max(maxFrame - 1, 0);
    co_await StartDelay();
    // Unlike Forward, a single frame is hidden here too, since there is nothing to run back
    // through.
    if (maxFrame < 2) {
        SetAlpha(0);
        co_return;
    }
    const double period = loopSec / maxFrame;
    Show(currentFrame);
    while (true) {
        co_await engine::Seconds(period);
        // A backward run happens once: isLoop and delayTime play no part, and it ends hidden at
        // index 0.
        if (--currentFrame < 0) {
            currentFrame = 0;
            SetAlpha(0);
            co_return;
        }
        Show(currentFrame);
    }
}

// ---- AniControl ----

void AniControl::FindStar() {
    if (engine::GameObject* stars = GetGameObject().Find("Eff_Star_spread");
        stars && stars->ChildCount() > 0) {
        star_eff = stars->Child(0)->Get<ui::ParticleSystem>();
    }
}

void AniControl::OnBuilt() {
    // From a prefab the children are built after the components.
    if (!star_eff) FindStar();
}

void AniControl::OnCreate() {
    UiComponent::OnCreate();
    readyAnimator = Get<ui::Animator>();
    FindStar();
    if (readyAnimator) {
        // The animator may call the listener after this component is gone, so it holds a handle
        // and tests it on each event instead of capturing this.
        engine::Handle<AniControl> self(this);
        readyAnimator->onEvent.Add([self](const std::string& event) {
            if (self) self->OnAnimationEvent(event);
        });
    }
}

void AniControl::StarEffectOn() {
    if (star_eff) star_eff->Play();
}

void AniControl::StarEffectOff() {
    if (star_eff) star_eff->Stop();
}

void AniControl::AnimationEnd() {
    if (readyAnimator) readyAnimator->SetBool("End", true);
}

void AniControl::SoundPlay(int sound_id) {
    StartRoutine(SoundManager::Instance().PlaySFX(sound_id));
}

bool AniControl::OnAnimationEvent(const std::string& event) {
    if (event == "StarEffectOn") {
        StarEffectOn();
    } else if (event == "StarEffectOff") {
        StarEffectOff();
    } else if (event == "AnimationEnd") {
        AnimationEnd();
    } else if (event.starts_with("SoundPlay ")) {
        int id = 0;
        // Skips the ten characters of "SoundPlay " and requires the number to reach the end:
        // "SoundPlay 82x" stops at the x and returns false without a sound.
        const char* first = event.data() + 10;
        const char* last = event.data() + event.size();
        if (std::from_chars(first, last, id).ptr != last) return false;
        SoundPlay(id);
    } else {
        return false;
    }
    return true;
}

// ---- ButtonAnimationCtr ----

void ButtonAnimationCtr::OnCreate() {
    UiComponent::OnCreate();
    trn = &GetGameObject();
}

void ButtonAnimationCtr::PlayAnimation() {
    if (!trn) return;
    // Width and height go in opposite directions with shrinking swings, and the last pair returns
    // the button to scale 1. Five steps of 0.1 take half a second.
    static const float kSteps[][2] = {{1.15f, 0.7f}, {0.85f, 1.3f}, {1.05f, 0.9f}, {0.95f, 1.05f}, {1, 1}};
    ui::SequenceBuilder sequence = ui::Sequence();
    for (const auto& step : kSteps) sequence.Append(ui::ScaleTo(*trn, {step[0], step[1], 1}, 0.1f));
}

// ---- prefab kinds ----

void RegisterAnimationWidgetKinds() {
    // The static's initializer runs on the first call only, so later calls register nothing twice.
    static const bool registered = [] {
        ui::RegisterPrefabKind<UISequenceAnimation>("uiSequenceAnimation");
        ui::RegisterPrefabKind<AniControl>("aniControl");
        ui::RegisterPrefabKind<ButtonAnimationCtr>("buttonAnimationCtr");
        return true;
    }();
    (void)registered;
}

}  // namespace volix
