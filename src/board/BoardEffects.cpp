/*
 * Runs the short-lived visuals of the board: path segments, tile bursts, the combo number with the
 * added-time badge, and the hammer. Each effect is a coroutine that waits out its time and then
 * deactivates its own object instead of destroying it, so the object can be shown again. Path
 * segments and bursts start from Init, while the combo and hammer effects start whenever their
 * object is activated. Children and particle systems are looked up by path or index and may be
 * missing, so they are tested before use.
 */
#include "board/BoardEffects.h"

#include "core/Constants.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "services/AnimationWidgets.h"
#include "ui/Ease.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"

namespace volix {

void RegisterBoardEffectKinds() {
    // The lambda runs only when the static is first initialised, so later calls do not register
    // the kinds twice.
    static const bool registered = [] {
        ui::RegisterPrefabKind<BurstLine>("burstLine");
        ui::RegisterPrefabKind<ComboEffect>("comboEffect");
        return true;
    }();
    (void)registered;
}

engine::GameObject& CopyEffectTemplate(const std::shared_ptr<const ui::Prefab>& prefab,
                                       engine::GameObject& parent, const char* bareName) {
    return prefab ? ui::Instantiate(*prefab, &parent) : parent.AddChild(bareName);
}

// ---- BurstLine ----

void BurstLine::Read(ui::PropReader& r) {
    r.Float("m_AutoDestroySec", m_AutoDestroySec);
}

// Uses the same key as Read, so a written template keeps its time when it is read back.
void BurstLine::Write(nlohmann::json& j) const {
    j["m_AutoDestroySec"] = m_AutoDestroySec;
}

// Call it on every reuse, because the hide timer starts here and not on activation. For a step
// EAST the segment moves half a tile width to the left; for NORTH it moves half a height down, as
// y grows upwards. A direction outside the four leaves it at the tile's own position.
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

// ---- TileExploEffect ----

void TileExploEffect::OnCreate() {
    engine::GameObject& self = GetGameObject();
    engine::GameObject* root = self.GetEngine().FindObject("EffectRoot");
    // Without an "EffectRoot" the burst returns to the parent it had at creation.
    parentTransform = root != nullptr ? root : self.Parent();
    // A missing child or particle system gives an empty handle, so a template without that part
    // still plays the rest.
    auto bind = [&self](const char* path) -> Particles {
        engine::GameObject* child = self.Find(path);
        return child != nullptr ? child->Get<ui::ParticleSystem>() : nullptr;
    };
    cloudEffect = bind("Normal/Sub1");
    circleEffect = bind("Normal/Sub2");
    starEffect = bind("Normal/Sub3");
    glowEffect = bind("Normal/glow");
    comboCloudEffect = bind("Combo/Sub1");
    comboCircleEffect = bind("Combo/Sub2");
    comboStarEffect = {bind("Combo/Sub3"), bind("Combo/Sub4"), bind("Combo/Sub5")};
    bigBubbleEffect = bind("Combo/Sub6");
    commonEffect = bind("Common");
}

// Holds both the normal and the combo set, since a reused burst may have played the other kind
// last time. Entries can be empty.
std::vector<TileExploEffect::Particles> TileExploEffect::AllSystems() const {
    return {cloudEffect,        circleEffect,      starEffect,         glowEffect,
            comboCloudEffect,   comboCircleEffect, comboStarEffect[0], comboStarEffect[1],
            comboStarEffect[2], bigBubbleEffect,   commonEffect};
}

void TileExploEffect::Init(bool aIsCombo) {
    // Set before the routine starts, because Effect picks its particle set from it.
    isCombo = aIsCombo;
    StartRoutine(Effect());
}

engine::Routine TileExploEffect::Effect() {
    // A reused burst starts clean: particles left from its last run froze while it was hidden.
    for (const Particles& system : AllSystems())
        if (system) system->Stop(true);
    const std::vector<Particles> play =
        isCombo ? std::vector<Particles>{comboCloudEffect,   comboCircleEffect,  comboStarEffect[0],
                                         comboStarEffect[1], comboStarEffect[2], bigBubbleEffect}
                : std::vector<Particles>{cloudEffect, circleEffect, starEffect, glowEffect};
    for (const Particles& system : play)
        if (system) system->Play();
    if (commonEffect) commonEffect->Play();
    co_await engine::Seconds(1.0);
    engine::GameObject& self = GetGameObject();
    // Moves back before hiding, so the idle burst no longer hangs under the object it was shown
    // on.
    if (engine::GameObject* parent = parentTransform.Get()) self.SetParent(parent);
    self.SetActive(false);
}

// ---- ComboEffect ----

void ComboEffect::HideAll() {
    // Call this before ShowText and ShowDigits, which only switch children on. Going from 123 to
    // 45 without it would leave "Number3" visible.
    engine::GameObject& self = GetGameObject();
    for (std::size_t i = 0; i < self.ChildCount(); ++i) self.Child(i)->SetActive(false);
    textShown = false;
    digits.clear();
}

void ComboEffect::ShowText() {
    if (engine::GameObject* text = GetGameObject().Find("Text")) text->SetActive(true);
    textShown = true;
}

// A count of 42 uses row 1 of places: "Number1" gets combo_4 at places[1][0] and "Number2" gets
// combo_2 at places[1][1].
void ComboEffect::ShowDigits(int count, const float (&places)[3][3]) {
    digits.clear();
    const std::string text = std::to_string(count);
    for (std::size_t i = 0; i < text.size(); ++i) {
        Digit digit{"combo_" + std::string(1, text[i]), 0.0f, false};
        // The table has rows for one to three digits; 1000 would index row 3, past its end.
        if (text.size() <= 3) {
            digit.x = places[text.size() - 1][i];
            digit.placed = true;
        }
        digits.push_back(digit);
        engine::GameObject* number = GetGameObject().Find("Number" + std::to_string(i + 1));
        // The digit is already recorded, so the list is complete even on an object without number
        // children.
        if (number == nullptr) continue;
        number->SetActive(true);
        if (auto* sprite = number->Get<ui::Sprite>()) sprite->SetSpriteName(digit.sprite);
        if (digit.placed) number->SetLocalPosition({digit.x, 0, 0});
    }
}

void ComboEffect::OnActivate() {
    // The handle is kept so that OnBuilt can stop this run.
    play_ = StartRoutine(Play());
}

void ComboEffect::OnDeactivate() {
    // Finish the rise and the pop so the next showing starts from the template's scale.
    ui::KillTweens(GetGameObject(), true);
}

void ComboEffect::OnBuilt() {
    // Activation ran before the template's children and settings were there: start again with them.
    StopRoutine(play_);
    // Unlike on deactivation, the tweens are dropped without being finished, since Play creates
    // new ones.
    ui::KillTweens(GetGameObject(), false);
    // An inactive object is left alone; OnActivate starts Play when it is shown.
    if (IsActiveAndEnabled()) play_ = StartRoutine(Play());
}

engine::Routine ComboEffect::Play() {
    engine::GameObject& self = GetGameObject();
    // Its widget's alpha carries over to the digits and the text under it.
    engine::Handle<ui::Widget> widget(Get<ui::Widget>());
    // The badge is made invisible through alpha, because deactivating it would run OnDeactivate in
    // the middle of the show. Its whole run takes 0.5 + 1.5 = 2 s.
    if (self.Name() == "AddTimeEffect") {
        if (widget) widget->SetAlpha(0);
        co_await engine::Seconds(0.5);
    }
    // Needed on each showing, as the previous one faded the alpha to 0.
    if (widget) widget->SetAlpha(1);
    ui::MoveBy(self, {0, 100, 0}, 1.5f);
    // Grows from zero to the scale the object has now, which is why OnDeactivate must leave that
    // scale intact. The pop fills the first 0.5 s of the 1.5 s rise.
    ui::ScaleFrom(self, {0, 0, 0}, 0.5f).SetEase(ui::Ease::ElasticOut);
    if (widget) {
        ui::TweenHandle fade = ui::AlphaTo(self, 0, 1.5f);
        co_await fade;
    } else {
        // With no widget there is nothing to fade, so a plain wait keeps the same length.
        co_await engine::Seconds(1.5);
    }
    self.SetActive(false);
}

// ---- HammerEffect ----

void HammerEffect::OnCreate() {
    engine::GameObject& self = GetGameObject();
    engine::GameObject* second = self.ChildCount() > 1 ? self.Child(1) : nullptr;
    bombEffect = second != nullptr ? second->Get<UISequenceAnimation>() : nullptr;
    // A start delay of 0.2 s and a loop of 0.5 s give 0.8 s. Without a flip-book the default
    // endTime stays.
    if (UISequenceAnimation* flipBook = bombEffect.Get())
        endTime = flipBook->startDelayTime + flipBook->loopSec + 0.1f;
}

// Places the hammer before activating it, and activation starts the hide timer through OnActivate.
// A tile at (100, 200) puts it at (160, 250). Both positions are local, so the offset fits when
// the two objects share a parent space.
void HammerEffect::SetPos(const engine::GameObject& pos) {
    const auto p = pos.LocalPosition();
    GetGameObject().SetLocalPosition({p.x + 60, p.y + 50, p.z});
    GetGameObject().SetActive(true);
}

void HammerEffect::OnActivate() {
    StartRoutine(Play());
}

engine::Routine HammerEffect::Play() {
    // Counts real time, so a slowed or paused game clock does not keep the hammer on screen.
    co_await engine::RealSeconds(endTime);
    GetGameObject().SetActive(false);
}

}  // namespace volix
