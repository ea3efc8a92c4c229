#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "ui/Tween.h"

namespace volix::ui {

// A curve through keys, each with its time, value and the slopes on either side; between two keys
// the value follows the cubic Hermite spline of their values and slopes (times 0..1 in the tweens).
struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys);
    // Before the first key its value, after the last key its value.
    float Evaluate(float t) const;
    const std::vector<CurveKey>& Keys() const { return keys_; }

private:
    std::vector<CurveKey> keys_;
};

// Scales the object from `from` to `to`, its progress shaped by the curve (scaled time).
TweenHandle ScaleFromToCurve(engine::GameObject& go, engine::Vector3 from, engine::Vector3 to, float duration,
                             AnimationCurve curve);

}  // namespace volix::ui
