#pragma once

#include "engine/Component.h"

namespace volix::engine {
class Engine;
}

namespace volix {

// The title's tests end where the main scene begins: in its place this shows who logged in
// (nickname, uid, gold, gems) and ends the hand-off as the main scene does, taking the loading
// overlay down.
class MainSceneStandIn : public engine::Component {
public:
    void OnStart() override;
};

// "MainScene" as the title's tests see it: the stand-in's layout with its controller.
void RegisterMainSceneStandIn(engine::Engine& engine);

}  // namespace volix
