#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/SachunsungAI.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"

namespace volix::ui {
class ParticleSystem;
}

namespace volix {

class UISequenceAnimation;

// Lets effect templates carry the path-line and combo components; called once at start-up, safe
// to call again.
void RegisterBoardEffectKinds();

// A copy of an effect template under the parent, or a bare object of that name when there is no
// template (tests, tools), so the rules still run.
engine::GameObject& CopyEffectTemplate(const std::shared_ptr<const ui::Prefab>& prefab,
                                       engine::GameObject& parent, const char* bareName);

// One segment of the path line; it hides itself after m_AutoDestroySec, which returns it to its pool.
// The segment template sets the time.
class BurstLine : public ui::UiComponent {
public:
    std::string_view Kind() const override { return "burstLine"; }
    void Read(ui::PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    float m_AutoDestroySec = 0.3f;
    void Init(const Coord& coord);

private:
    engine::Routine AutoDestroy();
};

// The burst where a tile was removed: plays the normal or the combo particles for 1 s, then hides
// and goes back under "EffectRoot", where its pool finds it idle again.
class TileExploEffect : public engine::Component {
public:
    using Particles = engine::Handle<ui::ParticleSystem>;

    bool isCombo = false;
    engine::Handle<engine::GameObject> parentTransform;
    Particles cloudEffect, circleEffect, starEffect, glowEffect;
    Particles comboCloudEffect, comboCircleEffect;
    std::array<Particles, 3> comboStarEffect;
    Particles bigBubbleEffect, commonEffect;

    void OnCreate() override;
    void Init(bool aIsCombo);
    engine::Routine Effect();

private:
    std::vector<Particles> AllSystems() const;
};

// The combo number and the added-time badge: rise, pop in and fade over 1.5 s, then hide. The
// badge (an object named "AddTimeEffect") waits 0.5 s unseen first.
class ComboEffect : public ui::UiComponent {
public:
    std::string_view Kind() const override { return "comboEffect"; }
    void Read(ui::PropReader&) override {}
    void Write(nlohmann::json&) const override {}

    // What the combo number shows: the "Text" child and one "combo_<digit>" sprite per digit.
    bool textShown = false;
    struct Digit {
        std::string sprite;
        float x = 0.0f;
        bool placed = false;
    };
    std::vector<Digit> digits;

    // Hides every child.
    void HideAll();
    void ShowText();
    // Shows "Number1".. with the digits of the count, placed at the x of the row for its length;
    // a fourth digit and later is shown but not placed.
    void ShowDigits(int count, const float (&places)[3][3]);

    void OnActivate() override;
    void OnDeactivate() override;
    void OnBuilt() override;

private:
    engine::Routine Play();
    engine::RoutineHandle play_;
};

// The eraser's hammer over a tile; hides after endTime of real time, the length of its flip-book.
class HammerEffect : public engine::Component {
public:
    engine::Handle<UISequenceAnimation> bombEffect;
    float endTime = 0.6f;

    void OnCreate() override;
    void SetPos(const engine::GameObject& pos);
    void OnActivate() override;

private:
    engine::Routine Play();
};

}  // namespace volix
