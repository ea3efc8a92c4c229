/*
 * Fills the main scene's link table with lambdas over the title's managers, so that the shell can
 * load its items, follow the loading state and pass the target stage without knowing those
 * managers. Each lambda fetches its manager when it is called, not when it is installed. A second
 * function registers the main scene together with its showcase.
 */
#include "ShellWiring.h"

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "services/PopUpManager.h"
#include "shell/MainSceneManager.h"
#include "shell/MainSceneSetup.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "title/PrefabManager.h"
#include "ui/Atlas.h"

namespace volix {

void InstallShellWiring(engine::Engine&) {
    MainSceneLinks& links = MainScenePanelTable::Installed().links;
    links.loadMainSceneItem = [] { PrefabManager::Ins().LoadMainSceneItem(); };
    links.registerLoadingEvents = [] { GameSceneManager::Ins().RegisterEvent(); };
    links.sceneLoadComplete = [] { GameSceneManager::Ins().SceneLoadComplete(); };
    // Asks for an existing manager only; none at all counts as not loading.
    links.isLoading = [] {
        const GameSceneManager* scenes = GameSceneManager::Existing();
        return scenes != nullptr && scenes->isLoading;
    };
    links.isStageInfo = [] { return GameSceneManager::Ins().isStageInfo; };
    links.setStageInfo = [](bool on) { GameSceneManager::Ins().isStageInfo = on; };
    links.targetStage = [] { return GameSceneManager::Ins().targetStage; };
    links.setTargetStage = [](std::shared_ptr<r_stage_info> stage) {
        GameSceneManager::Ins().targetStage = std::move(stage);
    };
    links.largeCharacterAtlas = [](int characterId) {
        const ui::Atlas* atlas = AtlasManager::Ins().GetLargeCharacterAtlas(characterId);
        // An empty name tells the caller that there is no such atlas.
        return atlas != nullptr ? atlas->Name() : std::string();
    };
}

void RegisterShellScenes(engine::Engine& engine) {
    RegisterMainScene(engine);
    RegisterMainShowcase(engine);
}

}  // namespace volix
