/*
 * Supplies the effects for matches, paths and items, reusing finished objects where it can. The
 * pool methods look for an inactive member and fall back on the matching create method, which
 * copies a template under the effect root and registers the copy. An effect returns to its pool
 * just by going inactive, so nothing is handed back explicitly. Bomb smoke is a single shared
 * object, and lesson bursts and time badges are made fresh each time.
 */
#include <vector>

#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/GameObject.h"
#include "ui/Sprite.h"

namespace volix {

using namespace board_detail;

// ---- effect pools and match effects ----

TileExploEffect* TileManager::CreateExplo() {
    engine::GameObject& object = CopyEffectTemplate(goTileExploEffect, *m_RootEffect, "TileExploEffect");
    TileExploEffect* effect = &object.Add<TileExploEffect>();
    exploPoolList.push_back(effect);
    return effect;
}

BurstLine* TileManager::CreateBurstLinePool(int hv) {
    // Any nonzero value means vertical here, and the line is stored in list 1; horizontal lines go
    // in list 0.
    const bool vertical = hv != 0;
    engine::GameObject& object = CopyEffectTemplate(vertical ? m_PrefabTileBurstV : m_PrefabTileBurstH,
                                                    *m_RootEffect, vertical ? "BurstV" : "BurstH");
    object.SetLocalPosition({0, 0, 0});
    object.SetLocalScale({1, 1, 1});
    object.SetLocalRotation(0);
    BurstLine* line = object.Get<BurstLine>();
    if (line == nullptr) line = &object.Add<BurstLine>();
    burstLineList[vertical ? 1 : 0].push_back(line);
    return line;
}

ComboEffect* TileManager::CreateCombo() {
    engine::GameObject& object = CopyEffectTemplate(m_ComboEffect, *m_RootEffect, "ComboEffect");
    // Without a template the object has no children, so the text and the three digit places are
    // added by hand.
    if (!m_ComboEffect)
        for (const char* child : {"Text", "Number1", "Number2", "Number3"}) object.AddChild(child);
    ComboEffect* effect = object.Get<ComboEffect>();
    if (effect == nullptr) effect = &object.Add<ComboEffect>();
    comboEffectList.push_back(effect);
    return effect;
}

HammerEffect* TileManager::CreateHammer() {
    engine::GameObject& object = CopyEffectTemplate(m_PrefabHammerEffect, *m_RootEffect, "HammerEffect");
    HammerEffect* effect = &object.Add<HammerEffect>();
    hammerPoolList.push_back(effect);
    return effect;
}

void TileManager::CreateBombSmoke() {
    engine::GameObject& object = CopyEffectTemplate(m_PrefabBombSmoke, *m_RootEffect, "BombSmoke");
    ui::Sprite* smoke = object.Get<ui::Sprite>();
    goBombSmoke = smoke != nullptr ? smoke : &object.Add<ui::Sprite>();
    // The smoke stays hidden until ShowBombSmoke places it and switches it on.
    object.SetActive(false);
}

namespace {

// Each pool hands out its first idle member, growing by one when every member is busy.
template <class Effect>
Effect* WakeIdle(const std::vector<Effect*>& pool) {
    // Waking the member here marks it as busy before the caller sets it up. Two requests in a row,
    // as for the two tiles of a pair, therefore get two different effects.
    for (Effect* effect : pool)
        if (!effect->GetGameObject().ActiveSelf()) {
            effect->GetGameObject().SetActive(true);
            return effect;
        }
    return nullptr;
}

}  // namespace

TileExploEffect* TileManager::ExploEffectPool() {
    if (TileExploEffect* effect = WakeIdle(exploPoolList)) return effect;
    return CreateExplo();
}

BurstLine* TileManager::BurstLinePool(int hv) {
    // The value is used directly as a list index, so it must be 0 or 1, which is what
    // CreateBurstLine passes.
    if (BurstLine* line = WakeIdle(burstLineList[static_cast<size_t>(hv)])) return line;
    return CreateBurstLinePool(hv);
}

ComboEffect* TileManager::ComboEffectPool() {
    if (ComboEffect* effect = WakeIdle(comboEffectList)) return effect;
    return CreateCombo();
}

// The hammer's pool hands out its idle member still hidden: the hammer shows itself where it lands.
HammerEffect* TileManager::HammerEffectPool() {
    for (HammerEffect* effect : hammerPoolList)
        if (!effect->GetGameObject().ActiveSelf()) return effect;
    HammerEffect* effect = CreateHammer();
    // A new member starts hidden too, so both exits return the same state. A hidden hammer still
    // counts as idle, so it must be shown before the next request or that request gets the same
    // one.
    effect->GetGameObject().SetActive(false);
    return effect;
}

void TileManager::CreateBurstLine(const std::vector<Coord>& path) {
    for (const Coord& step : path) {
        // A step with direction -1 draws no line. North and south take a vertical line, and any
        // other direction a horizontal one.
        if (step.dir == -1) continue;
        const bool vertical = step.dir == static_cast<int>(kDIRECTION::NORTH) ||
                              step.dir == static_cast<int>(kDIRECTION::SOUTH);
        BurstLinePool(vertical ? 1 : 0)->Init(step);
    }
}

namespace {

// A burst plays where its tile stood, at unit scale.
void PlayBurstAt(TileExploEffect& effect, const TileInfo& tile, bool combo) {
    engine::GameObject& object = effect.GetGameObject();
    // Using the world position puts the burst on its tile whatever parent it hangs under. It has
    // to be set after any change of parent, and the scale is reset because a pooled effect may
    // still carry an old one.
    object.SetWorldPosition(tile.GetGameObject().WorldPosition());
    object.SetLocalScale({1, 1, 1});
    effect.Init(combo);
}

}  // namespace

void TileManager::ExplosionEffect(TileInfo* info, TileInfo* info2) {
    if (info == nullptr) return;
    const bool combo = comboCount > 0;
    engine::GameObject* parent = info->GetGameObject().Parent();
    for (TileInfo* tile : {info, info2}) {
        // A tile that still has health survives the match and gets no burst, so one tile of a pair
        // may burst alone. The second tile may be null.
        if (tile == nullptr || tile->m_nHealth > 0) continue;
        TileExploEffect* effect = ExploEffectPool();
        if (parent != nullptr) effect->GetGameObject().SetParent(parent);
        PlayBurstAt(*effect, *tile, combo);
    }
}

void TileManager::ExplosionEffectForTutorial(TileInfo* info, TileInfo* info2) {
    if (info == nullptr) return;
    engine::GameObject* parent = info->GetGameObject().Parent();
    if (parent == nullptr) return;
    for (TileInfo* tile : {info, info2}) {
        if (tile == nullptr) continue;
        // Lesson bursts hang under the lesson's own board and never enter the pool. There is no
        // health test here, so both tiles burst, and each burst is counted.
        engine::GameObject& object = CopyEffectTemplate(goTileExploEffect, *parent, "TileExploEffect");
        PlayBurstAt(object.Add<TileExploEffect>(), *tile, comboCount > 0);
        ++lessonEffects;
    }
}

Routine TileManager::SeventhComboEffecter(engine::GameObject* aTile) {
    // The position is copied before the wait because the tile may be gone when the routine
    // resumes; the pointer isn't touched again. A tile at (100, 40) puts the badge at (120, 90).
    const auto p = aTile->LocalPosition();
    co_await Seconds(0.05);
    engine::GameObject& badge = CopyEffectTemplate(m_AddTimeEffect, *m_RootEffect, "AddTimeEffect");
    badge.SetLocalPosition({p.x + 20, p.y + 50, 0});
    badge.SetLocalRotation(0);
    badge.SetLocalScale({0.6f, 0.6f, 0.6f});
    if (badge.Get<ComboEffect>() == nullptr) badge.Add<ComboEffect>();
    ++addTimeBadges;
}

}  // namespace volix
