/*
 * Puts up and takes down the loading overlay, checks the server after a scene load, and places UI
 * objects for the screen's shape. OnCreate builds the overlay and stores handles to its parts; bus
 * events then reach OnEvent, which calls Loading or LightLoading, and both end in ShowOverlay.
 * SceneLoadComplete picks a tip and starts CoLoadScene, which may show a maintenance or
 * new-version popup. The ReSetAnchor methods share Reanchor, which compares screenRatio with
 * bestRatio, so ContrainUIRoot has to run before them to set bestRatio.
 */
#include "title/GameSceneManager.h"

#include <random>

#include "core/Define.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "server/GameDataManager.h"
#include "server/ServerRequest.h"
#include "services/Common.h"
#include "services/PopUpManager.h"
#include "title/PrefabManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;

namespace {
// Width over height: 720 by 1280 gives exactly 0.5625.
constexpr float kBestRatio = 0.5625f;
}  // namespace

GameSceneManager& GameSceneManager::Ins() {
    return engine::FindOrCreate<GameSceneManager>(kObjectName, true);
}

// Null also when no engine is running, so this can be called during start-up or teardown.
GameSceneManager* GameSceneManager::Existing() {
    engine::Engine* engine = engine::Engine::Current();
    return engine != nullptr ? engine->FindComponent<GameSceneManager>() : nullptr;
}

void GameSceneManager::OnCreate() {
    engine::Engine& engine = GetEngine();
    // Another live manager keeps its overlay; this one stays without.
    bool another = false;
    for (GameSceneManager* other : engine.FindComponents<GameSceneManager>())
        if (other != this) another = true;
    // The template is read straight from the manager's member, so it must already have been loaded
    // when PrefabManager was created.
    if (!another && !GameSceneManagerRoot) {
        const PrefabManager::Template& overlay = PrefabManager::Ins().PF_GameSceneMangerRoot;
        GameObject* root = overlay ? &ui::Instantiate(*overlay, &GetGameObject()) : nullptr;
        if (root == nullptr) {
            engine::LogError("loading overlay: the overlay template is missing");
        } else {
            root->SetName(kRootName);
            root->SetLocalPosition({0, 0, 0});
            GameSceneManagerRoot = root;
        }
    }
    GameObject* root = GameSceneManagerRoot.Get();
    // Without a root the handles below stay empty. Later methods test each handle before use, so
    // loading events then change only isLoading.
    if (root != nullptr) {
        // The paths spell out the template's hierarchy from its root; moving or renaming an object
        // there needs the same change here.
        anchorTop = ui::Find<GameObject>(root, "AnchorTop");
        anchorCenter = ui::Find<GameObject>(root, "AnchorCenter");
        centerPanel = ui::Find<GameObject>(root, "AnchorCenter/CenterPanel");
        goLoadingPanel = ui::Find<GameObject>(root, "AnchorCenter/CenterPanel/LoadingObj");
        loadingBG = ui::Find<ui::Sprite>(root, "AnchorCenter/CenterPanel/LoadingObj/BlackBg");
        goScenePanel = ui::Find<GameObject>(root, "AnchorCenter/CenterPanel/SceneObj");
        tipLabel = ui::Find<ui::Label>(root, "AnchorCenter/CenterPanel/LoadingObj/TipTitle/Label");
        tipCharacterSprite = ui::Find<ui::Sprite>(root, "AnchorCenter/CenterPanel/SceneObj/Character");
        nameLabel = ui::Find<ui::Label>(root, "AnchorCenter/CenterPanel/SceneObj/Character/NameLabel");
        goTipGrid = ui::Find<GameObject>(root, "AnchorCenter/CenterPanel/SceneObj/Character/Grid");
        // Stops at the shorter of the array and the grid: with 3 children, slots 0 to 2 are filled
        // and 3 and 4 stay empty.
        if (GameObject* grid = goTipGrid.Get())
            for (std::size_t i = 0; i < goTipStar.size() && i < grid->ChildCount(); ++i)
                goTipStar[i] = grid->Child(i);
        // Both panels start hidden, whatever state the template was saved in; the loading panel
        // waits for an event.
        if (GameObject* loading = goLoadingPanel.Get()) loading->SetActive(false);
        if (GameObject* scene = goScenePanel.Get()) scene->SetActive(false);
    }
    GetGameObject().KeepAcrossScenes();
    RegisterEvent();
}

void GameSceneManager::RegisterEvent() {
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE type : {EVENT_TYPE::LOADING_ACTIVE, EVENT_TYPE::LOADING_INACTIVE,
                            EVENT_TYPE::LIGHT_LOADING_ACTIVE, EVENT_TYPE::LIGHT_LOADING_INACTIVE})
        bus.AddListener(type, OnEvent::Of(*this));
}

void GameSceneManager::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    switch (aEventType) {
        case EVENT_TYPE::LOADING_ACTIVE:
            Loading(true);
            break;
        case EVENT_TYPE::LOADING_INACTIVE:
            Loading(false);
            break;
        case EVENT_TYPE::LIGHT_LOADING_ACTIVE:
            LightLoading(true);
            break;
        case EVENT_TYPE::LIGHT_LOADING_INACTIVE:
            LightLoading(false);
            break;
        default:
            break;
    }
}

// Each part is switched on its own, so a missing one does not stop the others. The tip is toggled
// through the label's parent, TipTitle, so that whatever else sits under it goes with the text.
void GameSceneManager::ShowOverlay(bool loadingObj, bool blackBg, bool tip) {
    if (ui::Sprite* bg = loadingBG.Get()) bg->GetGameObject().SetActive(blackBg);
    if (ui::Label* label = tipLabel.Get())
        if (GameObject* title = label->GetGameObject().Parent()) title->SetActive(tip);
    if (GameObject* loading = goLoadingPanel.Get()) loading->SetActive(loadingObj);
}

void GameSceneManager::Loading(bool active) {
    isLoading = active;
    ShowOverlay(active, active, active);
}

// Shows the loading panel with neither background nor tip. Both modes share isLoading and the same
// objects, so the latest call decides what is seen: either kind of inactive event also hides the
// other kind's overlay.
void GameSceneManager::LightLoading(bool active) {
    isLoading = active;
    ShowOverlay(active, false, false);
}

void GameSceneManager::SceneLoadMessage() {
    tipList = GameDataManager::Ins().RefTipList;
    // An empty list has to leave here: size() - 1 below is unsigned and would wrap round to a huge
    // upper bound.
    if (!tipList || tipList->empty()) return;
    // A fresh generator seeded from the clock, as each load shows a tip of its own.
    const auto seed = static_cast<std::uint32_t>(GetEngine().GetClock().UtcNow().time_since_epoch().count());
    std::mt19937 generator(seed);
    // Both ends are inclusive, so three tips give an index from 0 to 2.
    std::uniform_int_distribution<std::size_t> pick(0, tipList->size() - 1);
    if (ui::Label* label = tipLabel.Get()) label->SetText((*tipList)[pick(generator)]._tip_text());
}

void GameSceneManager::SceneLoadComplete() {
    RegisterEvent();
    SceneLoadMessage();
    StartRoutine(CoLoadScene());
}

engine::Routine GameSceneManager::CoLoadScene() {
    // Built outside the co_await, whose temporaries GCC 12 destroys twice.
    engine::Routine network =
        GameDataManager::Ins().VerifyNetworkStateAndServerState(engine::Handle<Common>(&Common::Ins()));
    co_await std::move(network);
    // Holding a share of its own keeps the record alive through the checks, even if the data
    // manager replaces it.
    const std::shared_ptr<b_server_info> info = GameDataManager::Ins().ServerInfo;
    if (!info) co_return;
    const Define& define = Define::Ins();
    // Maintenance is checked first and ends the routine for devices not on the list, so they get
    // one popup, not two. A listed device goes on to the version check.
    if (IsUnderMaintenance(*info)) {
        const std::string prefix = DevicePrefix(GetEngine().GetDevice().UniqueIdentifier());
        if (!IsDeviceAllowed(prefix, define.enableDeviceID)) {
            PopUpManager::Instance().displayPopupMessage(Message::Ins().IS_MAINTENANCING, nullptr);
            co_return;
        }
    }
    if (IsSameVersion(info->_client_key(), {define.client_major_version, define.client_middle_version,
                                            define.client_minor_version}))
        co_return;
    // The popup's callback runs when the player answers, perhaps after this manager is gone; the
    // handle lets it find that out.
    engine::Handle<GameSceneManager> self(this);
    PopUpManager::Instance().displayPopupMessage(Message::Ins().NEW_VERSION_EXISTS, [self](GameObject&) {
        if (!self) return;
        const std::string package = self->GetEngine().GetSettings().GetString("store_package_id");
        if (!package.empty()) self->GetEngine().GetDevice().OpenUrl("market://details?id=" + package);
    });
}

// The casts keep the fraction, since 720 / 1280 in integers is 0. A height of zero gives ratio 0,
// which counts as narrow, instead of a division by zero.
void GameSceneManager::UpdateScreenRatio() {
    const engine::ScreenState& screen = GetEngine().GetScreen();
    screenRatio =
        screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 0;
}

// Sets bestRatio and screenRatio even when the object is null or has no UIRoot, so the anchor
// methods work afterwards in either case.
void GameSceneManager::ContrainUIRoot(GameObject* go) {
    bestRatio = kBestRatio;
    UpdateScreenRatio();
    ui::UIRoot* root = go != nullptr ? go->Get<ui::UIRoot>() : nullptr;
    if (root == nullptr) return;
    // Equality counts as wide here, while Reanchor treats it as narrow. 1080 by 1920 therefore
    // fits by height, yet Reanchor moves y.
    if (screenRatio >= kBestRatio)
        root->fitHeight = true;
    else
        root->fitWidth = true;
}

// Lifts the top anchor 160 units above its resting height of 640; RepositionDataAndMenu brings it
// back.
void GameSceneManager::MovePositionDataAndMenu() {
    if (GameObject* top = anchorTop.Get()) top->SetLocalPosition({0, 800, 0});
}

void GameSceneManager::RepositionDataAndMenu() {
    if (GameObject* top = anchorTop.Get()) top->SetLocalPosition({0, 640, 0});
}

void GameSceneManager::Reanchor(GameObject* go, const float* wideX, const float* narrowY) {
    if (go == nullptr) return;
    UpdateScreenRatio();
    engine::Vector3 p = go->LocalPosition();
    // Only one axis changes per call. At 3:4 the ratio is 0.75, so x may move; at 1:2 it is 0.5,
    // so y may move. A null pointer for the chosen axis leaves the position as it was.
    if (screenRatio > bestRatio) {
        if (wideX != nullptr) p.x = *wideX;
    } else if (narrowY != nullptr) {
        p.y = *narrowY;
    }
    go->SetLocalPosition(p);
}

namespace {
// Offsets from the centre to each edge; 360 / 640 is 0.5625, the same shape as kBestRatio.
constexpr float kRight = 360, kLeft = -360, kTop = 640, kBottom = -640;
}

// Passes no x, so on a wide screen the object stays where it is.
void GameSceneManager::ReSetAnchorTop(GameObject* go) {
    Reanchor(go, nullptr, &kTop);
}
void GameSceneManager::ReSetAnchorBottom(GameObject* go) {
    Reanchor(go, nullptr, &kBottom);
}
// Passes no y, so this has an effect only on a wide screen.
void GameSceneManager::ReSetAnchorLeft(GameObject* go) {
    Reanchor(go, &kLeft, nullptr);
}
void GameSceneManager::ReSetAnchorRight(GameObject* go) {
    Reanchor(go, &kRight, nullptr);
}
// A corner names both axes, but the screen picks one: wide sets x to -360 and keeps y, narrow sets
// y to 640 and keeps x.
void GameSceneManager::ReSetAnchorTopLeft(GameObject* go) {
    Reanchor(go, &kLeft, &kTop);
}
void GameSceneManager::ReSetAnchorTopRight(GameObject* go) {
    Reanchor(go, &kRight, &kTop);
}
void GameSceneManager::ReSetAnchorBottomLeft(GameObject* go) {
    Reanchor(go, &kLeft, &kBottom);
}
void GameSceneManager::ReSetAnchorBottomRight(GameObject* go) {
    Reanchor(go, &kRight, &kBottom);
}

}  // namespace volix
