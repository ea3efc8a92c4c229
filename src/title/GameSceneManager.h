#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/EventManager.h"
#include "core/RefStageRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Label;
class Sprite;
class Grid;
}  // namespace volix::ui

namespace volix {

// The loading overlay that lies over every scene: the full overlay (black background, a tip and
// the loading panel) and the light indicator, shown and hidden by the bus's loading events; the
// post-load check; the fit of a UI root; and a few slots the main scene shares between screens.
// Made on first use on "SingleTon_GameSceneManager" and kept across scenes.
class GameSceneManager : public engine::Component {
public:
    static constexpr const char* S_START = "StartScene";
    static constexpr const char* S_PLAY = "PlayScene";
    static constexpr const char* S_WORLD_MAP = "WorldMapScene";
    static constexpr const char* S_MAIN = "MainScene";
    static constexpr const char* kObjectName = "SingleTon_GameSceneManager";
    static constexpr const char* kRootName = "PF_GameSceneMangerRoot(Clone)";

    static GameSceneManager& Ins();
    // The live manager, or null when none was made yet (nothing is created).
    static GameSceneManager* Existing();

    bool isLoading = false;
    bool isStageInfo = false;
    std::shared_ptr<r_stage_info> targetStage;
    // Width over height of the screen, refreshed before each fit.
    float screenRatio = 0;
    float bestRatio = 0;

    engine::Handle<engine::GameObject> GameSceneManagerRoot;
    engine::Handle<engine::GameObject> anchorTop;
    engine::Handle<engine::GameObject> anchorCenter;
    engine::Handle<engine::GameObject> centerPanel;
    engine::Handle<engine::GameObject> goLoadingPanel;
    engine::Handle<ui::Sprite> loadingBG;
    engine::Handle<engine::GameObject> goScenePanel;
    engine::Handle<ui::Label> tipLabel;
    std::shared_ptr<std::vector<r_tip>> tipList;
    engine::Handle<ui::Sprite> tipCharacterSprite;
    engine::Handle<ui::Label> nameLabel;
    engine::Handle<engine::GameObject> goTipGrid;
    std::array<engine::Handle<engine::GameObject>, 5> goTipStar;

    void RegisterEvent();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);
    void Loading(bool active);
    void LightLoading(bool active);
    void SceneLoadMessage();
    void SceneLoadComplete();
    engine::Routine CoLoadScene();
    void ContrainUIRoot(engine::GameObject* go);

    void MovePositionDataAndMenu();
    void RepositionDataAndMenu();
    void ReSetAnchorTop(engine::GameObject* go);
    void ReSetAnchorBottom(engine::GameObject* go);
    void ReSetAnchorLeft(engine::GameObject* go);
    void ReSetAnchorRight(engine::GameObject* go);
    void ReSetAnchorTopLeft(engine::GameObject* go);
    void ReSetAnchorTopRight(engine::GameObject* go);
    void ReSetAnchorBottomLeft(engine::GameObject* go);
    void ReSetAnchorBottomRight(engine::GameObject* go);

    void OnCreate() override;

private:
    void UpdateScreenRatio();
    // Sets the coordinates named; the wide rule when the screen is wider than the design.
    void Reanchor(engine::GameObject* go, const float* wideX, const float* narrowY);
    void ShowOverlay(bool loadingObj, bool blackBg, bool tip);
};

}  // namespace volix
