#include "GameServices.h"

#include "board/BoardEffects.h"
#include "board/BoardShowcase.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "server/ServicePopups.h"
#include "services/AnimationWidgets.h"
#include "services/PopUpManager.h"
#include "services/PopupShowcase.h"
#include "title/AtlasManager.h"
#include "ui/Showcase.h"

namespace volix {

void InstallGameServices(engine::Engine&) {
    RegisterAnimationWidgetKinds();
    RegisterBoardEffectKinds();
    InstallPopupServices(GameDataManager::Ins());
    InstallAtlasHooks(PopUpManager::Instance().hooks);
}

void RegisterGameScenes(engine::Engine& engine) {
    // The title scene's builder replaces this empty one.
    engine.RegisterScene("StartScene", [](engine::Engine&) {});
    ui::RegisterShowcaseScene(engine);
    RegisterPopupShowcaseScene(engine);
    RegisterBoardShowcaseScene(engine);
}

}  // namespace volix
