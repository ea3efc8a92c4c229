#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "ui/Color.h"
#include "ui/Tween.h"
#include "ui/Widget.h"

namespace volix::ui {

// Tweens of a scene object's local transform, its widget's (or panel's) alpha and its widget's
// color. `To` starts from the value found when the tween begins, `FromTo` from a given value,
// `From` from a given value back to the present one, `By` relative to the value at the start.
// Each dies quietly with its object; it runs in scaled time unless SetRealTime is called.
TweenHandle MoveTo(engine::GameObject& go, engine::Vector3 to, float duration);
TweenHandle MoveFromTo(engine::GameObject& go, engine::Vector3 from, engine::Vector3 to, float duration);
TweenHandle MoveFrom(engine::GameObject& go, engine::Vector3 from, float duration);
TweenHandle MoveBy(engine::GameObject& go, engine::Vector3 by, float duration);

TweenHandle ScaleTo(engine::GameObject& go, engine::Vector3 to, float duration);
TweenHandle ScaleFromTo(engine::GameObject& go, engine::Vector3 from, engine::Vector3 to, float duration);
TweenHandle ScaleFrom(engine::GameObject& go, engine::Vector3 from, float duration);
TweenHandle ScaleBy(engine::GameObject& go, engine::Vector3 by, float duration);

TweenHandle RotateTo(engine::GameObject& go, float degrees, float duration);
TweenHandle RotateFromTo(engine::GameObject& go, float from, float to, float duration);
TweenHandle RotateBy(engine::GameObject& go, float degrees, float duration);

// On the object's widget, or its panel when it has no widget.
TweenHandle AlphaTo(engine::GameObject& go, float to, float duration);
TweenHandle AlphaFromTo(engine::GameObject& go, float from, float to, float duration);
// On the panel itself, for objects that carry a panel and a widget.
TweenHandle AlphaTo(Panel& panel, float to, float duration);

TweenHandle ColorTo(engine::GameObject& go, const Color& to, float duration);
TweenHandle ColorFromTo(engine::GameObject& go, const Color& from, const Color& to, float duration);

// A plain value; with an owner it dies with that object.
TweenHandle TweenValue(float from, float to, float duration, std::function<void(float)> set,
                       engine::GameObject* owner = nullptr);

// A sequence played by the UI system's runner.
SequenceBuilder Sequence();
// Kills every tween whose target is the object (optionally completing them).
int KillTweens(const engine::GameObject& go, bool complete = false);

}  // namespace volix::ui
