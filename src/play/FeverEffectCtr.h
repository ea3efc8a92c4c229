#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix::ui {
class ParticleSystem;
}

namespace volix {

// The four edge particles that run while an eraser is armed, on "AnchorCenter/FeverEffect".
class FeverEffectCtr : public engine::Component {
public:
    // Left, bottom, right, top: the order they start and stop in.
    engine::Handle<ui::ParticleSystem> leftEffect, bottomEffect, rightEffect, topEffect;

    void Init();
    void PlayEffect();
    void StopEffect();
    bool IsOn() const { return on_; }

    void OnCreate() override;

private:
    std::array<ui::ParticleSystem*, 4> Effects() const;
    bool on_ = false;
};

}  // namespace volix
