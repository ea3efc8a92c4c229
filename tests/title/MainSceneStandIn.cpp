/*
 * Fills the labels of a simple main scene with the logged-in player's data and then ends the
 * loading overlay, once the registered scene builder has built the layout and added the component
 * to its root.
 */
#include "title/MainSceneStandIn.h"

#include <string>

#include "core/EventManager.h"
#include "core/PopupTexts.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "title/GameSceneManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"

namespace volix {

void MainSceneStandIn::OnStart() {
    const GameDataManager& data = GameDataManager::Ins();
    engine::GameObject& root = GetGameObject();
    // A label missing from the layout is skipped, so the layout may show fewer fields.
    auto set = [&](const char* path, const std::string& text) {
        if (ui::Label* label = ui::Find<ui::Label>(&root, path)) label->SetText(text);
    };
    if (data.PlayerInfo) {
        const p_info& player = *data.PlayerInfo;
        set("AnchorCenter/Info/NicknameLabel", player._nickname());
        set("AnchorCenter/Info/UidLabel", "UID " + std::to_string(player._player_uid()));
        set("AnchorCenter/Info/GoldLabel", FormatThousands(player._gold()));
        set("AnchorCenter/Info/GemLabel", FormatThousands(player._gem()));
    }
    // Must come before the notification: the overlay listens on the new scene's bus only after
    // this call, and would otherwise miss the event and stay up.
    GameSceneManager::Ins().SceneLoadComplete();
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_INACTIVE, this);
}

void RegisterMainSceneStandIn(engine::Engine& engine) {
    engine.RegisterScene(GameSceneManager::S_MAIN, [](engine::Engine& e) {
        std::string error;
        if (!ui::BuildSceneFile(e, "MainSceneStandIn", error)) {
            engine::LogError("main scene: " + error);
            return;
        }
        // Added after the layout is built, because OnStart looks for the labels below this root.
        if (engine::GameObject* root = e.FindObject("UI Root")) root->Add<MainSceneStandIn>();
    });
}

}  // namespace volix
