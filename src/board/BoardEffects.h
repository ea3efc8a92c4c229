#pragma once

#include <string>
#include <vector>

#include "board/SachunsungAI.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

// One segment of the path line; it hides itself after m_AutoDestroySec, which returns it to its pool.
class BurstLine : public engine::Component {
public:
    float m_AutoDestroySec = 0.3f;
    void Init(const Coord& coord);

private:
    engine::Routine AutoDestroy();
};

// The burst where a tile was removed: plays for 1 s, then hides (back to its pool).
class TileExploEffect : public engine::Component {
public:
    bool isCombo = false;
    void Init(bool aIsCombo);
    engine::Routine Effect();
};

// The combo number and the added-time badge: rise and fade over 1.5 s, then hide.
class ComboEffect : public engine::Component {
public:
    // What the combo number shows: the "Text" child and one "combo_<digit>" sprite per digit.
    bool textShown = false;
    struct Digit {
        std::string sprite;
        float x = 0.0f;
        bool placed = false;
    };
    std::vector<Digit> digits;

    void OnActivate() override;

private:
    engine::Routine Play();
};

// The eraser's hammer over a tile; hides after endTime of real time.
class HammerEffect : public engine::Component {
public:
    float endTime = 0.6f;
    void SetPos(const engine::GameObject& pos);
    void OnActivate() override;

private:
    engine::Routine Play();
};

}  // namespace volix
