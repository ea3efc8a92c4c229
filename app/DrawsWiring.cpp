/*
 * Connects the draw screen to the main scene, the collection book and the title's atlas and prefab
 * managers. ShellGachaHost asks those managers at each call and falls back to the GachaHost base
 * class when they have nothing to give. The window factory sets such a host on the controller and
 * wraps it in an adapter; the showcase gets a host of its own.
 */
#include "DrawsWiring.h"

#include <memory>
#include <string>

#include "board/TutorialLesson.h"
#include "draws/GachaCtr.h"
#include "draws/GachaShowcase.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "title/AtlasManager.h"
#include "title/PrefabManager.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"

namespace volix {

namespace {

// The draw screen's view of the main scene, the collection book and the title's keepers.
class ShellGachaHost final : public GachaHost {
public:
    // The routine is only returned, not started; running it is up to the caller. The base class
    // answers when either the main scene or the book is missing.
    engine::Routine CheckNewmark(int kind) override {
        if (MainSceneManager* main = MainSceneManager::mainSceneManager())
            if (CollectionPanel* collection = main->GetcollectionCtr()) return collection->CheckNewmark(kind);
        return GachaHost::CheckNewmark(kind);
    }
    void ClickTutorial(engine::GameObject& overlay, engine::GameObject& sender) override {
        if (auto* step = overlay.Get<TutorialCtrBase>())
            step->ClickTutorial(&sender);
        else
            engine::LogWarning("draw lesson: no lesson controller on \"" + overlay.Name() + "\"");
    }
    std::string CharacterAtlas(int id) override {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCharacterAtlas(id);
        return atlas != nullptr ? atlas->Name() : GachaHost::CharacterAtlas(id);
    }
    std::string CurrencyAtlas() override {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCurrencyAtlas();
        return atlas != nullptr ? atlas->Name() : GachaHost::CurrencyAtlas();
    }
    // An unknown name and a known slot that is still empty end the same way, in the base class.
    // "PF_GachaItem" therefore works before the prefab manager has loaded it only if the base
    // class can supply it.
    std::shared_ptr<const ui::Prefab> Template(std::string_view name) override {
        const PrefabManager& prefabs = PrefabManager::Ins();
        const PrefabManager::Template* slot =
            name == "PF_GachaItem"            ? &prefabs.PF_GachaItem
            : name == "PF_GachaItemPercent_1" ? &prefabs.PF_GachaItemPercent_1
            : name == "PF_GachaItemPercent_2" ? &prefabs.PF_GachaItemPercent_2
                                              : nullptr;
        return slot != nullptr && *slot ? *slot : GachaHost::Template(name);
    }
};

// Turns the scene's panel calls into calls on the controller, and ignores them when the handle is
// empty.
class GachaAdapter final : public GachaPanel {
public:
    explicit GachaAdapter(GachaCtr& ctr) : ctr_(&ctr) {}
    void UpdateGachaPanal() override {
        if (ctr_) ctr_->UpdateGachaPanal();
    }
    void PlayerGachaOpenAnimation() override {
        if (ctr_) ctr_->PlayerGachaOpenAnimation();
    }

private:
    engine::Handle<GachaCtr> ctr_;
};

}  // namespace

void InstallDrawsWiring(engine::Engine& engine) {
    MainScenePanelTable::Installed().Wire<GachaPanel>([](engine::GameObject& window) {
        GachaCtr* ctr = FillGachaWindow(window);
        // The lambda declares no return type, so both returns must have the same one; hence an
        // empty pointer of the adapter type and not nullptr.
        if (ctr == nullptr) return std::unique_ptr<GachaAdapter>();
        // Set before the adapter is handed out, so the first call through the panel already finds
        // the host.
        ctr->host = std::make_shared<ShellGachaHost>();
        return std::make_unique<GachaAdapter>(*ctr);
    });
    RegisterGachaShowcase(engine, std::make_shared<ShellGachaHost>());
}

}  // namespace volix
