/*
 * Puts the game together on one engine in two steps. InstallGameServices registers widget kinds,
 * sets up the popup service and fills the hooks between layers; RegisterGameScenes adds the
 * scenes, along with the reward, ranking and star store wiring. Both are needed for the full game.
 * The hooks look up managers and scene objects when they are called, so they can be set before any
 * scene exists.
 */
#include "GameServices.h"

#include <memory>

#include "CharactersWiring.h"
#include "CollectionsWiring.h"
#include "DrawsWiring.h"
#include "PlayWiring.h"
#include "RankingsWiring.h"
#include "RewardsWiring.h"
#include "ShellPanelsWiring.h"
#include "ShellWiring.h"
#include "StoryLessonWiring.h"
#include "TutorialWiring.h"
#include "StarStoreWiring.h"
#include "StoreWiring.h"
#include "WorldWiring.h"
#include "board/BoardEffects.h"
#include "board/BoardShowcase.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "server/PurchaseTracker.h"
#include "server/ServicePopups.h"
#include "services/AnimationWidgets.h"
#include "services/PopUpManager.h"
#include "services/PopupShowcase.h"
#include "shell/ShowLandmarkCtr.h"
#include "title/AdjustCtr.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "title/TitleScenes.h"
#include "ui/Prefab.h"
#include "ui/Showcase.h"

namespace volix {

namespace {

// The web-view popup of the title's terms, found where the title scene put it.
ShowLandmarkCtr* TermsWebView() {
    // Searches anew at each call, since the popup belongs to whichever scene is up. Null means
    // there is no engine, no object at that path or no controller on it.
    engine::Engine* engine = engine::Engine::Current();
    engine::GameObject* popup = engine != nullptr ? engine->FindObject("UI Root/PF_ShowLandmark") : nullptr;
    return popup != nullptr ? popup->Get<ShowLandmarkCtr>() : nullptr;
}

// The data manager's purchase reports go to the title's attribution catalogue.
class AdjustPurchaseTracker final : public PurchaseTracker {
public:
    void TrackPlayItemPurchase(int item_id, int units) override {
        AdjustCtr::TrackPlayItemPurchase(item_id, units);
    }
};

}  // namespace

void InstallGameServices(engine::Engine& engine) {
    RegisterAnimationWidgetKinds();
    RegisterBoardEffectKinds();
    InstallPopupServices(GameDataManager::Ins());
    GameDataManager::Ins().purchaseTracker = std::make_shared<AdjustPurchaseTracker>();
    // A reference to the manager's own table, so the assignments below take effect in place.
    PopupHooks& hooks = PopUpManager::Instance().hooks;
    // Popups go over the loading overlay's panel, so a question asked while it shows is seen.
    hooks.centerPanel = []() -> engine::GameObject* { return GameSceneManager::Ins().centerPanel.Get(); };
    InstallAtlasHooks(hooks);
    InstallShellPanelsWiring();
    // True chooses ShowTermsTwo and false ShowTermsOne. In a scene without the popup the request
    // ends with a warning.
    hooks.showTerms = [](bool privacy) {
        ShowLandmarkCtr* view = TermsWebView();
        if (view == nullptr) {
            engine::LogWarning("no web-view popup in this scene for the terms");
            return;
        }
        if (privacy)
            view->ShowTermsTwo();
        else
            view->ShowTermsOne();
    };
    InstallShellWiring(engine);
    // Adds initBuffRow to the same popup hooks, so replacing that table after this point would
    // lose the buff rows' controller.
    InstallCharacters(engine);
    InstallWorldWiring(engine);
    InstallDrawsWiring(engine);
    InstallTutorialWiring(engine);
    InstallStoryLessonWiring(engine);
    InstallCollectionsWiring(engine);
    InstallStoreWiring(engine);
}

void RegisterGameScenes(engine::Engine& engine) {
    RegisterTitleScenes(engine, [](engine::GameObject& uiRoot) {
        if (engine::GameObject* popup = ui::Instantiate("PF_ShowLandmark", &uiRoot)) {
            // TermsWebView searches for exactly this name under the UI root. If the two strings
            // differ, the terms hook finds nothing and only logs.
            popup->SetName("PF_ShowLandmark");
            popup->Add<ShowLandmarkCtr>();
        }
    });
    RegisterShellScenes(engine);
    RegisterWorldScenes(engine);
    InstallRewardsWiring(engine);
    // Keeps the profile lookup already in the panel table as its fallback. A lookup assigned later
    // without doing the same would replace the ranking one.
    InstallRankingsWiring(engine);
    InstallStarStoreWiring(engine);
    ui::RegisterShowcaseScene(engine);
    RegisterPopupShowcaseScene(engine);
    RegisterBoardShowcaseScene(engine);
    InstallPlayScene(engine);
}

}  // namespace volix
