/*
 * Evaluates keyed curves and uses one to shape a scale tween: the tween runs plain progress from 0
 * to 1, and its callback asks the curve how far between the two scales the object stands.
 */
#include "ui/Curve.h"

#include <algorithm>

#include "engine/Handle.h"
#include "ui/Tweens.h"

namespace volix::ui {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return t;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The two checks above leave t strictly between the end keys, so the search stops at a valid
    // key.
    size_t i = 1;
    while (keys_[i].time < t) ++i;
    const CurveKey& a = keys_[i - 1];
    const CurveKey& b = keys_[i];
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float s = (t - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, hence the factor span. Between values 0 and 1 with
    // flat tangents, s = 0.25 gives 0.15625.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

TweenHandle ScaleFromToCurve(engine::GameObject& go, engine::Vector3 from, engine::Vector3 to, float duration,
                             AnimationCurve curve) {
    engine::Handle<engine::GameObject> target(&go);
    go.SetLocalScale(from);
    return TweenValue(
        0.f, 1.f, duration,
        [target, from, to, curve = std::move(curve)](float t) {
            if (!target) return;
            // k may leave 0..1, which lets a curve overshoot the end scale.
            const float k = curve.Evaluate(t);
            target->SetLocalScale(
                {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, from.z + (to.z - from.z) * k});
        },
        &go);
}

}  // namespace volix::ui
