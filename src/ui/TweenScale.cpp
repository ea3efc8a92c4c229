/*
 * Plays a laid-out scale animation when the component is built and again whenever it is activated,
 * with `built_` holding back any activation that comes before the layout's values are in place.
 */
#include "ui/TweenScale.h"

#include "ui/Props.h"
#include "ui/Tweens.h"

namespace volix::ui {

void TweenScale::Play() {
    tween_.Kill();
    // The completion callback keeps a handle instead of `this`, so it can tell whether the
    // component still exists before raising the event.
    engine::Handle<TweenScale> self(this);
    tween_ = ScaleFromTo(GetGameObject(), from, to, duration);
    tween_.SetDelay(delay).SetEase(ease).OnComplete([self] {
        if (self) self->onFinished.Invoke();
    });
}

void TweenScale::OnBuilt() {
    built_ = true;
    // Read only stores the layout's flag; this is where it takes effect.
    if (!enabledAtStart_)
        SetEnabled(false);
    else if (IsActiveAndEnabled())
        Play();
}

void TweenScale::OnActivate() {
    // Before the properties are read there is nothing to play yet.
    if (built_) Play();
}

void TweenScale::Read(PropReader& r) {
    r.Bool("enabled", enabledAtStart_);
    r.Vec3("from", from);
    r.Vec3("to", to);
    r.Float("duration", duration);
    r.Float("delay", delay);
    std::string easeName;
    if (r.String("ease", easeName)) {
        // An unknown name leaves `ease` as it was.
        if (auto e = EaseFromName(easeName))
            ease = *e;
        else
            r.Fail("unknown ease \"" + easeName + "\"");
    }
}

void TweenScale::Write(nlohmann::json& j) const {
    j["enabled"] = IsEnabled();
    j["from"] = ToJson(from);
    j["to"] = ToJson(to);
    j["duration"] = duration;
    j["delay"] = delay;
    j["ease"] = std::string(EaseName(ease));
}

}  // namespace volix::ui
