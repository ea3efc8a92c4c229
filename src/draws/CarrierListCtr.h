#pragma once

#include <vector>

#include "core/EventManager.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "ui/Tween.h"

namespace volix {

namespace ui {
class Atlas;
class Grid;
class Sprite;
}  // namespace ui

// One carrier of the carousel: a tap posts CLICK_CARRIER_INGACHA with its sprite.
class CarrierCtr : public engine::Component {
public:
    void OnCreate() override;
    // Binds the tap again, replacing an earlier binding.
    void Bind();
    void ClickCarrier(engine::GameObject& go);

    ui::Sprite* carrierSprite = nullptr;
};

// The row of carriers the player taps one of before each result: slides in from the right,
// then scrolls left for ever, the leftmost carrier moving to the right end.
class CarrierListCtr : public engine::Component {
public:
    static constexpr float CARRIER_GRID_WIDTH = 400;

    void OnCreate() override;

    ui::Sprite* GetSelectCarrier() const { return selectCarrier.Get(); }
    bool IsAnimationNow() const { return isAnimation; }
    // 1 premium, 0 normal; the atlas of the chosen row.
    const ui::Atlas* SetGachaType(int premium);
    void PlayCarrierAnimation();
    void PositionInit();
    engine::Routine CoPlayCarrierAnimation();
    void StopCarrierAnimation();
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);

    const std::vector<CarrierCtr*>& Carriers() const { return carriers; }
    engine::Vector3 OriginPos() const { return originPos; }

private:
    void WrapLeftmost();

    ui::Grid* grid = nullptr;
    ui::Grid* normalGrid = nullptr;
    ui::Grid* premiumGrid = nullptr;
    std::string normalAtl, premiumAtl;
    engine::Vector3 originPos;
    std::vector<CarrierCtr*> carriers;
    ui::TweenHandle aniTweener;
    engine::RoutineHandle aniPlayCarrierAnimation;
    engine::GameObject* goCarrierClickNotice = nullptr;
    engine::Handle<ui::Sprite> selectCarrier;
    bool isAnimation = true;
};

}  // namespace volix
