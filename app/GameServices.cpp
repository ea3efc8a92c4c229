#include "GameServices.h"

#include "board/BoardEffects.h"
#include "board/BoardShowcase.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "server/ServicePopups.h"
#include "services/AnimationWidgets.h"
#include "services/PopUpManager.h"
#include "services/PopupShowcase.h"
<<<<<<< HEAD
#include "shell/ShowLandmarkCtr.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "title/TitleScenes.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"
=======
#include "title/AtlasManager.h"
>>>>>>> titleload
#include "ui/Showcase.h"

namespace volix {

namespace {

// The web-view popup of the title's terms, found where the title scene put it.
ShowLandmarkCtr* TermsWebView() {
    engine::Engine* engine = engine::Engine::Current();
    engine::GameObject* popup = engine != nullptr ? engine->FindObject("UI Root/PF_ShowLandmark") : nullptr;
    return popup != nullptr ? popup->Get<ShowLandmarkCtr>() : nullptr;
}

}  // namespace

void InstallGameServices(engine::Engine&) {
    RegisterAnimationWidgetKinds();
    RegisterBoardEffectKinds();
    InstallPopupServices(GameDataManager::Ins());
<<<<<<< HEAD
    PopupHooks& hooks = PopUpManager::Instance().hooks;
    // Popups go over the loading overlay's panel, so a question asked while it shows is seen.
    hooks.centerPanel = []() -> engine::GameObject* { return GameSceneManager::Ins().centerPanel.Get(); };
    // The atlas the loaders hand out, or the shipped default when they have none.
    hooks.characterAtlas = [](int characterId) -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCharacterAtlas(characterId);
        return atlas != nullptr ? atlas->Name() : std::string("Character");
    };
    hooks.landmarkAtlas = [](int countryId) -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetLandmarkAtlas(countryId);
        return atlas != nullptr ? atlas->Name() : "Landmark_" + std::to_string(countryId);
    };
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
=======
    InstallAtlasHooks(PopUpManager::Instance().hooks);
>>>>>>> titleload
}

void RegisterGameScenes(engine::Engine& engine) {
    RegisterTitleScenes(engine, [](engine::GameObject& uiRoot) {
        if (engine::GameObject* popup = ui::Instantiate("PF_ShowLandmark", &uiRoot)) {
            popup->SetName("PF_ShowLandmark");
            popup->Add<ShowLandmarkCtr>();
        }
    });
    ui::RegisterShowcaseScene(engine);
    RegisterPopupShowcaseScene(engine);
    RegisterBoardShowcaseScene(engine);
}

}  // namespace volix
