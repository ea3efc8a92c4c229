/*
 * Supplies the star-store screens with default atlas names and row prefabs where no hook is
 * installed, swaps a window's placeholder content for a prefab's, and runs two shared coroutines.
 * One commits a purchase script and reports the result through a callback, the other plays a
 * button press and then posts an event. The hooks sit in one process-wide object that starts out
 * empty, so each lookup tests its function before calling it.
 */
#include "store/StarStoreLinks.h"

#include <vector>

#include "core/LocalDatabaseAccess.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;

std::string StarStoreLinks::CurrencyAtlas() const {
    return currencyAtlas ? currencyAtlas() : "Currency";
}

std::string StarStoreLinks::CharacterAtlas(int characterId) const {
    return characterAtlas ? characterAtlas(characterId) : "Character";
}

std::shared_ptr<const ui::Prefab> StarStoreLinks::RowTemplate(std::string_view name) const {
    // A hook that returns null falls through to the prefab as well, so it need only answer for the
    // names it replaces.
    if (rowTemplate)
        if (auto found = rowTemplate(name)) return found;
    return ui::Prefab::Load(name);
}

StarStoreLinks& StarStoreHooks() {
    static StarStoreLinks links;
    return links;
}

bool LayStarStoreWindow(GameObject& window, std::string_view prefabName, bool popup) {
    std::shared_ptr<const ui::Prefab> prefab = ui::Prefab::Load(prefabName);
    if (!prefab) return false;
    std::vector<GameObject*> standIns;
    for (size_t i = 0; i < window.ChildCount(); ++i) standIns.push_back(window.Child(i));
    for (GameObject* old : standIns) {
        // Destroyed at the frame's end; renamed so that no path finds it meanwhile.
        old->SetName(old->Name() + " (stand-in)");
        old->SetActive(false);
        engine::Destroy(old);
    }
    GameObject& copy = ui::Instantiate(*prefab, window.Parent());
    // Collected before moving: SetParent takes a child out of the copy, so moving while indexing
    // would skip children.
    std::vector<GameObject*> children;
    for (size_t i = 0; i < copy.ChildCount(); ++i) children.push_back(copy.Child(i));
    for (GameObject* child : children) child->SetParent(&window);
    ui::Panel* panel = window.Get<ui::Panel>();
    const bool added = panel == nullptr;
    if (added) panel = &window.Add<ui::Panel>();
    if (const ui::Panel* templatePanel = copy.Get<ui::Panel>(); templatePanel != nullptr && (added || popup))
        panel->SetDepth(templatePanel->Depth());
    copy.SetActive(false);
    engine::Destroy(&copy);
    return true;
}

namespace {

engine::Routine RunPurchaseSave(std::string script, std::function<void(bool)> done) {
    // Set only by the success callback. A failed save leaves it false, and `done` still runs, with
    // false.
    auto committed = std::make_shared<bool>(false);
    engine::Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        Common::EncryptString_AES(script).text, [committed] { *committed = true; }, [](const DbResult&) {});
    co_await std::move(save);
    if (done) done(*committed);
}

}  // namespace

void SavePurchase(std::string script, std::function<void(bool committed)> done) {
    GameDataManager::Ins().StartRoutine(RunPurchaseSave(std::move(script), std::move(done)));
}

engine::Routine PressThenPost(engine::Handle<GameObject> button, bool newAnimation, std::string name,
                              EVENT_TYPE posted, engine::Handle<engine::Component> sender) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(button.Get(), newAnimation);
    co_await std::move(feedback);
    // Both handles are tested again because either object may be destroyed while the feedback
    // plays.
    if (button && sender && button->Name() == name)
        EventManager::Ins().PostNotification(posted, sender.Get());
}

namespace StarStoreWidgets {

std::string PieceSpriteName(int grade) {
    // Grade 3 gives "piece_3"; 0 and 6 give an empty name.
    return grade >= 1 && grade <= 5 ? "piece_" + std::to_string(grade) : std::string();
}

}  // namespace StarStoreWidgets

}  // namespace volix
