/*
 * Switches four edge particle effects on and off together. Creation finds them and leaves them
 * stopped; PlayEffect and StopEffect then act on all four and record the state in on_. An effect
 * that was not found is skipped.
 */
#include "play/FeverEffectCtr.h"

#include "engine/GameObject.h"
#include "ui/Find.h"
#include "ui/StandIns.h"

namespace volix {

void FeverEffectCtr::OnCreate() {
    engine::GameObject& self = GetGameObject();
    leftEffect = ui::Find<ui::ParticleSystem>(self, "LeftEffect");
    bottomEffect = ui::Find<ui::ParticleSystem>(self, "BottomEffect");
    rightEffect = ui::Find<ui::ParticleSystem>(self, "RightEffect");
    topEffect = ui::Find<ui::ParticleSystem>(self, "TopEffect");
    Init();
    StopEffect();
}

std::array<ui::ParticleSystem*, 4> FeverEffectCtr::Effects() const {
    return {leftEffect.Get(), bottomEffect.Get(), rightEffect.Get(), topEffect.Get()};
}

// The particle objects carry a widget of their own that must not draw over the board.
void FeverEffectCtr::Init() {
    // The lookup can return the particle system itself, hence the comparison; disabling that would
    // turn off the effect too.
    for (ui::ParticleSystem* effect : Effects())
        if (effect != nullptr)
            if (auto* widget = effect->GetGameObject().Get<ui::Widget>();
                widget != nullptr && widget != effect)
                widget->SetEnabled(false);
}

void FeverEffectCtr::PlayEffect() {
    Init();
    for (ui::ParticleSystem* effect : Effects())
        if (effect != nullptr) effect->GetGameObject().SetActive(true);
    // Runs after all objects are active. Stopping first makes a repeated call start the effects
    // anew.
    for (ui::ParticleSystem* effect : Effects())
        if (effect != nullptr) {
            effect->Stop(true);
            effect->Play();
        }
    on_ = true;
}

// The reverse order of PlayEffect: effects stop while their objects are still active.
void FeverEffectCtr::StopEffect() {
    for (ui::ParticleSystem* effect : Effects())
        if (effect != nullptr) effect->Stop();
    for (ui::ParticleSystem* effect : Effects())
        if (effect != nullptr) effect->GetGameObject().SetActive(false);
    on_ = false;
}

}  // namespace volix
