#pragma once

#include "engine/Component.h"

namespace volix::engine {
class Engine;
}

namespace volix {

// Until the main scene's shell is in: shows who logged in (nickname, uid, gold, gems), then
// ends the hand-off as the main scene will, taking the loading overlay down.
class MainSceneStandIn : public engine::Component {
public:
    void OnStart() override;
};

// "MainScene": the stand-in's layout with its controller.
void RegisterMainSceneStandIn(engine::Engine& engine);

}  // namespace volix
