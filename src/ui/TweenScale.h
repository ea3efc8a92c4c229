#pragma once

#include "engine/Vector.h"
#include "ui/Controls.h"
#include "ui/Ease.h"
#include "ui/Tween.h"
#include "ui/Widget.h"

namespace volix::ui {

// A scale tween laid out in a prefab or scene: each time it is enabled it plays from `from` to
// `to`, and `onFinished` fires once the scale has arrived. A scene can leave it switched off and
// switch it on when the show should begin.
class TweenScale : public UiComponent {
public:
    std::string_view Kind() const override { return "tweenScale"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    engine::Vector3 from{1, 1, 1};
    engine::Vector3 to{1, 1, 1};
    float duration = 1;
    float delay = 0;
    Ease ease = Ease::Linear;

    Event<> onFinished;

    bool IsPlaying() const { return tween_.IsPlaying(); }
    // Starts again from `from`.
    void Play();

    void OnBuilt() override;
    void OnActivate() override;
    void OnDeactivate() override { tween_.Kill(); }

private:
    TweenHandle tween_;
    bool built_ = false;
    // The layout's "enabled": false waits to be switched on.
    bool enabledAtStart_ = true;
};

}  // namespace volix::ui
