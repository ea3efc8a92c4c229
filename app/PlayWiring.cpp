/*
 * Fills the play scene's hooks with calls to the loading overlay, the atlases and the prefab
 * loaders, then registers the scene. The managers are looked up when a hook runs, not when it is
 * set.
 */
#include "PlayWiring.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "play/ContinueCtr.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "play/PlayScene.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "title/PrefabManager.h"
#include "ui/Atlas.h"

namespace volix {

void InstallPlayScene(engine::Engine& engine) {
    PlayHooks& hooks = PlayHooks::Ins();
    hooks.sceneLoadComplete = [] { GameSceneManager::Ins().SceneLoadComplete(); };
    hooks.containUIRoot = [](engine::GameObject* root) { GameSceneManager::Ins().ContrainUIRoot(root); };
    // Existing() may give null, and no overlay counts as not loading.
    hooks.isLoading = [] {
        const GameSceneManager* overlay = GameSceneManager::Existing();
        return overlay != nullptr && overlay->isLoading;
    };
    hooks.loadAtlasPrefab = [] { AtlasManager::Ins().LoadAtlasPrefab(); };
    hooks.landmarkAtlas = [](int countryId) { return AtlasManager::Ins().GetLandmarkAtlas(countryId); };
    hooks.currencyAtlas = [] { return AtlasManager::Ins().GetCurrencyAtlas(); };
    // An empty string stands for a missing atlas here, while the two atlas hooks above pass the
    // manager's pointer on as it is.
    hooks.tileAtlasName = [](int countryId) {
        const ui::Atlas* atlas = AtlasManager::Ins().GetTileAtlas(countryId);
        return atlas != nullptr ? atlas->Name() : std::string();
    };
    hooks.loadTemplates = [] {
        PrefabManager::Ins().LoadStartSceneItem();
        PrefabManager::Ins().LoadMainSceneItem();
    };
    // Comes after the hooks, so the scene cannot start without them.
    RegisterPlayScene(engine);
}

}  // namespace volix
