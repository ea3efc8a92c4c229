#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace volix {

// The controller of a board lesson, on the lesson's root object ("PF_Tutorial_1" and so on). The
// tutorial implements it; the board advances the lesson through it.
class TutorialCtrBase : public engine::Component {
public:
    int mainIndex = 0;
    virtual void ClickTutorial(engine::GameObject* go) = 0;
};

}  // namespace volix
