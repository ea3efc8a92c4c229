/*
 * Registers the builder that the engine runs for the main scene. The builder loads the scene file,
 * swaps placeholder windows for their templates, adds the shell's own windows and then attaches
 * controllers. The order matters: controllers are attached to windows looked up by name under "UI
 * Root", so the windows must be in place first, and the manager is added last. If the scene file
 * fails to build or has no "UI Root", the builder logs an error and stops, and no manager is
 * created.
 */
#include "shell/MainSceneSetup.h"

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "shell/LandmarkCtr.h"
#include "shell/MainSceneManager.h"
#include "shell/NewCtr.h"
#include "shell/RetireMessageCtr.h"
#include "shell/ShowLandmarkCtr.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;

namespace {

// The shell's own windows, in drawing order, and whether each starts hidden.
struct OwnWindow {
    // Names both the template to load and the object placed under "UI Root", so a change here must
    // be matched in the Find calls that use the same name.
    const char* prefab;
    bool startsActive;
};
constexpr OwnWindow kOwnWindows[] = {
    {"TopInfo", true},          {"SystemMessage", true},  {"Option", false},
    {"UserProfileInfo", false}, {"RetireMessage", false}, {"PF_ShowLandmark", true},
};

bool HasPrefab(engine::Engine& engine, const std::string& name) {
    return engine.GetResources().Exists("prefabs/" + name + ".json");
}

// Puts the template of a stand-in window in the stand-in's place.
void ReplaceStandIns(engine::Engine& engine, GameObject& uiRoot) {
    std::vector<GameObject*> standIns;
    // The matches are gathered first because the second loop adds and destroys children of
    // `uiRoot`, which would disturb an index walking the same list.
    for (std::size_t i = 0; i < uiRoot.ChildCount(); ++i) {
        GameObject* child = uiRoot.Child(i);
        if (child != nullptr && HasPrefab(engine, child->Name())) standIns.push_back(child);
    }
    for (GameObject* standIn : standIns) {
        GameObject* window = ui::Instantiate(standIn->Name(), &uiRoot);
        if (window == nullptr) continue;
        window->SetName(standIn->Name());
        window->SetSiblingIndex(standIn->SiblingIndex());
        window->SetActive(standIn->ActiveSelf());
        // Renamed before it is destroyed, so the plain name belongs to the new window alone,
        // whenever the engine actually removes the old object.
        standIn->SetName(standIn->Name() + " (stand-in)");
        engine.Destroy(*standIn);
    }
}

void PlaceOwnWindows(GameObject& uiRoot) {
    for (const OwnWindow& own : kOwnWindows) {
        GameObject* window = ui::Instantiate(own.prefab, &uiRoot);
        if (window == nullptr) {
            // Its template is not there yet: an empty window keeps the paths the scene looks up.
            engine::LogWarning(std::string("main scene: no template \"") + own.prefab +
                               "\"; an empty window stands in");
            window = &uiRoot.GetEngine().CreateObject(own.prefab, &uiRoot);
        }
        window->SetName(own.prefab);
        window->SetActive(own.startsActive);
    }
    // "PreventTouch" stays above every window.
    if (GameObject* prevent = uiRoot.Find("PreventTouch")) prevent->SetSiblingIndex(uiRoot.ChildCount() - 1);
}

// The world map's landmarks open the notice board of "PF_ShowLandmark".
void AttachLandmarks(GameObject& uiRoot) {
    GameObject* landmarks = uiRoot.Find("WorldMap/ScrollView/Map/Landmarks");
    if (landmarks == nullptr) return;
    GameObject* view = uiRoot.Find("PF_ShowLandmark");
    for (std::size_t i = 0; i < landmarks->ChildCount(); ++i) {
        GameObject* landmark = landmarks->Child(i);
        if (landmark == nullptr) continue;
        auto& ctr = landmark->Add<LandmarkCtr>();
        ctr.webViewHolder = engine::Handle<GameObject>(view);
        // The popup's controller must already be attached here, or the landmark gets nothing to
        // open; this is why the scene builder adds `ShowLandmarkCtr` before it calls this
        // function.
        if (view != nullptr) ctr.showLandmark = engine::Handle<ShowLandmarkCtr>(view->Get<ShowLandmarkCtr>());
        ctr.landmarkImage = engine::Handle<ui::Sprite>(landmark->Get<ui::Sprite>());
    }
}

}  // namespace

void RegisterMainScene(engine::Engine& engine) {
    engine.RegisterScene("MainScene", [](engine::Engine& e) {
        std::string error;
        if (!ui::BuildSceneFile(e, "MainScene", error)) {
            engine::LogError("main scene: " + error);
            return;
        }
        GameObject* uiRoot = e.FindObject("UI Root");
        if (uiRoot == nullptr) {
            engine::LogError("main scene: the scene file has no \"UI Root\"");
            return;
        }
        ReplaceStandIns(e, *uiRoot);
        PlaceOwnWindows(*uiRoot);
        if (GameObject* view = uiRoot->Find("PF_ShowLandmark")) view->Add<ShowLandmarkCtr>();
        if (GameObject* retire = uiRoot->Find("RetireMessage")) retire->Add<RetireMessageCtr>();
        AttachLandmarks(*uiRoot);
        GameObject& controller = e.CreateObject("MainSceneManager");
        // Shares the manager's object because `MainSceneManager::GetNewCtr` looks for it there
        // with `Get<NewCtr>`.
        controller.Add<NewCtr>();
        controller.Add<MainSceneManager>();
    });
}

}  // namespace volix
