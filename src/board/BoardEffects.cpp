#include "board/BoardEffects.h"

#include "core/Constants.h"
#include "engine/GameObject.h"

namespace volix {

void BurstLine::Init(const Coord& coord) {
    float x = static_cast<float>(Constants::TileX(coord.col));
    float y = static_cast<float>(Constants::TileY(coord.row));
    // Half a cell back towards where the step came from: the segment sits on the border of two cells.
    switch (static_cast<kDIRECTION>(coord.dir)) {
        case kDIRECTION::NORTH:
            y -= Constants::kTILE_HEIGHT / 2;
            break;
        case kDIRECTION::EAST:
            x -= Constants::kTILE_WIDTH / 2;
            break;
        case kDIRECTION::SOUTH:
            y += Constants::kTILE_HEIGHT / 2;
            break;
        case kDIRECTION::WEST:
            x += Constants::kTILE_WIDTH / 2;
            break;
    }
    GetGameObject().SetLocalPosition({x, y, 0});
    StartRoutine(AutoDestroy());
}

engine::Routine BurstLine::AutoDestroy() {
    co_await engine::Seconds(m_AutoDestroySec);
    GetGameObject().SetActive(false);
}

void TileExploEffect::Init(bool aIsCombo) {
    isCombo = aIsCombo;
    StartRoutine(Effect());
}

engine::Routine TileExploEffect::Effect() {
    co_await engine::Seconds(1.0);
    GetGameObject().SetActive(false);
}

void ComboEffect::OnActivate() {
    StartRoutine(Play());
}

engine::Routine ComboEffect::Play() {
    if (GetGameObject().Name() == "AddTimeEffect") co_await engine::Seconds(0.5);
    co_await engine::Seconds(1.5);
    GetGameObject().SetActive(false);
}

void HammerEffect::SetPos(const engine::GameObject& pos) {
    const auto p = pos.LocalPosition();
    GetGameObject().SetLocalPosition({p.x + 60, p.y + 50, p.z});
    GetGameObject().SetActive(true);
}

void HammerEffect::OnActivate() {
    StartRoutine(Play());
}

engine::Routine HammerEffect::Play() {
    co_await engine::RealSeconds(endTime);
    GetGameObject().SetActive(false);
}

}  // namespace volix
