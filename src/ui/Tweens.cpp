/*
 * Builds tweens for an object's transform, alpha and color and hands them to the UI system's
 * runner. The object builders share one template that joins a getter, a setter, a mode and two
 * endpoint values; the getters and setters find their component anew at each call. Plain values
 * and sequences use the same runner but skip that template. The `target` stored on a tween is what
 * lets KillTweens find it later.
 */
#include "ui/Tweens.h"

#include "engine/Handle.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix::ui {

namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vector3;

// Modes other than FromTo have a single given value, and their callers pass it as both `a` and
// `b`.
template <class T>
TweenHandle Make(GameObject& go, TweenMode mode, T a, T b, float duration, std::function<T(GameObject&)> get,
                 std::function<void(GameObject&, const T&)> set) {
    // The closures share this handle instead of the reference, so a step taken after the object is
    // gone reads a default value and writes nothing.
    Handle<GameObject> h(&go);
    auto track = std::make_unique<ValueTrack<T>>(
        [h, get] {
            GameObject* o = h.Get();
            return o ? get(*o) : T{};
        },
        [h, set](const T& v) {
            if (GameObject* o = h.Get()) set(*o, v);
        },
        mode, a, b);
    auto tween = std::make_shared<ValueTween>(std::move(track));
    tween->timing.duration = duration;
    // An object marked for destruction already counts as dead, although its handle still resolves
    // until it is removed.
    tween->alive = [h] { return h && !h->IsDestroying(); };
    // KillTweens compares this address to pick out the object's tweens.
    tween->target = &go;
    return UISystem::Ins().Tweens().Add(tween);
}

Vector3 GetPos(GameObject& o) {
    return o.LocalPosition();
}
void SetPos(GameObject& o, const Vector3& v) {
    o.SetLocalPosition(v);
}
Vector3 GetScale(GameObject& o) {
    return o.LocalScale();
}
void SetScale(GameObject& o, const Vector3& v) {
    o.SetLocalScale(v);
}
float GetRot(GameObject& o) {
    return o.LocalRotation();
}
void SetRot(GameObject& o, const float& v) {
    o.SetLocalRotation(v);
}

// The lookup order, widget before panel, must match SetAlpha. Otherwise a tween on an object with
// both would start from one component's alpha and write to the other's.
float GetAlpha(GameObject& o) {
    if (Widget* w = o.Get<Widget>()) return w->Alpha();
    if (Panel* p = o.Get<Panel>()) return p->Alpha();
    return 1;
}
void SetAlpha(GameObject& o, const float& a) {
    if (Widget* w = o.Get<Widget>()) {
        w->SetAlpha(a);
    } else if (Panel* p = o.Get<Panel>()) {
        p->SetAlpha(a);
    }
}
// Without a widget a color tween still runs its time, reading white and writing nothing.
Color GetColor(GameObject& o) {
    if (Widget* w = o.Get<Widget>()) return w->GetColor();
    return Color::White();
}
void SetColor(GameObject& o, const Color& c) {
    if (Widget* w = o.Get<Widget>()) w->SetColor(c);
}

}  // namespace

TweenHandle MoveTo(GameObject& go, Vector3 to, float d) {
    return Make<Vector3>(go, TweenMode::To, to, to, d, GetPos, SetPos);
}
TweenHandle MoveFromTo(GameObject& go, Vector3 from, Vector3 to, float d) {
    return Make<Vector3>(go, TweenMode::FromTo, from, to, d, GetPos, SetPos);
}
TweenHandle MoveFrom(GameObject& go, Vector3 from, float d) {
    return Make<Vector3>(go, TweenMode::From, from, from, d, GetPos, SetPos);
}
TweenHandle MoveBy(GameObject& go, Vector3 by, float d) {
    return Make<Vector3>(go, TweenMode::By, by, by, d, GetPos, SetPos);
}

TweenHandle ScaleTo(GameObject& go, Vector3 to, float d) {
    return Make<Vector3>(go, TweenMode::To, to, to, d, GetScale, SetScale);
}
TweenHandle ScaleFromTo(GameObject& go, Vector3 from, Vector3 to, float d) {
    return Make<Vector3>(go, TweenMode::FromTo, from, to, d, GetScale, SetScale);
}
TweenHandle ScaleFrom(GameObject& go, Vector3 from, float d) {
    return Make<Vector3>(go, TweenMode::From, from, from, d, GetScale, SetScale);
}
TweenHandle ScaleBy(GameObject& go, Vector3 by, float d) {
    return Make<Vector3>(go, TweenMode::By, by, by, d, GetScale, SetScale);
}

TweenHandle RotateTo(GameObject& go, float deg, float d) {
    return Make<float>(go, TweenMode::To, deg, deg, d, GetRot, SetRot);
}
TweenHandle RotateFromTo(GameObject& go, float from, float to, float d) {
    return Make<float>(go, TweenMode::FromTo, from, to, d, GetRot, SetRot);
}
TweenHandle RotateBy(GameObject& go, float deg, float d) {
    return Make<float>(go, TweenMode::By, deg, deg, d, GetRot, SetRot);
}

TweenHandle AlphaTo(GameObject& go, float to, float d) {
    return Make<float>(go, TweenMode::To, to, to, d, GetAlpha, SetAlpha);
}
TweenHandle AlphaFromTo(GameObject& go, float from, float to, float d) {
    return Make<float>(go, TweenMode::FromTo, from, to, d, GetAlpha, SetAlpha);
}

TweenHandle AlphaTo(Panel& panel, float to, float d) {
    return Make<float>(
        panel.GetGameObject(), TweenMode::To, to, to, d,
        [](GameObject& o) {
            // The panel is looked up through the object at each step and not captured, so a tween
            // goes on harmlessly if the panel component is removed first.
            Panel* p = o.Get<Panel>();
            return p ? p->Alpha() : 1.0f;
        },
        [](GameObject& o, const float& a) {
            if (Panel* p = o.Get<Panel>()) p->SetAlpha(a);
        });
}

TweenHandle ColorTo(GameObject& go, const Color& to, float d) {
    return Make<Color>(go, TweenMode::To, to, to, d, GetColor, SetColor);
}
TweenHandle ColorFromTo(GameObject& go, const Color& from, const Color& to, float d) {
    return Make<Color>(go, TweenMode::FromTo, from, to, d, GetColor, SetColor);
}

TweenHandle TweenValue(float from, float to, float duration, std::function<void(float)> set,
                       GameObject* owner) {
    TweenHandle h = TweenFloat(UISystem::Ins().Tweens(), from, to, duration, std::move(set));
    // Without an owner no life test is set here, so whatever `set` captures has to stay valid
    // until the tween ends or is killed.
    if (owner) {
        Handle<GameObject> o(owner);
        h.State()->alive = [o] { return o && !o->IsDestroying(); };
        h.State()->target = owner;
    }
    return h;
}

SequenceBuilder Sequence() {
    return SequenceBuilder(UISystem::Ins().Tweens());
}

int KillTweens(const GameObject& go, bool complete) {
    int n = 0;
    for (const std::shared_ptr<TweenState>& t : UISystem::Ins().Tweens().Playing()) {
        // Finished tweens still in the list are neither killed again nor counted, so the result is
        // the number stopped by this call.
        if (t->target == &go && !t->Finished()) {
            t->Kill(complete);
            ++n;
        }
    }
    return n;
}

}  // namespace volix::ui
