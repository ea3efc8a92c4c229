#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"

namespace volix {

// The hurry warning on "AnchorCenter/WarningEffect": the mascot slides in tilted, speaks for a
// second and slides back.
class WarningCtr : public engine::Component {
public:
    engine::Handle<engine::GameObject> goBG;
    engine::Handle<engine::GameObject> volix;
    engine::Handle<engine::GameObject> speechBubble;

    void HurryEff();
    engine::Routine CoHurryEff();

    void OnCreate() override;

private:
    void LevelBubble();
    engine::Vector3 bubbleOffset_{};
};

}  // namespace volix
