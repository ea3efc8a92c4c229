/*
 * Fills the callback tables and panel factories that join the character controllers to the main
 * scene, the popup service and the play board. InstallCharacters sets the atlas, stage and popup
 * callbacks first, then wires the panel factories and registers the showcase scene. The callbacks
 * look up the scene or atlas manager at call time and keep no pointer to it. OpenCharacterInfo
 * relies on the reward panel's factory having put its controller on the window, and does nothing
 * but log until then.
 */
#include "CharactersWiring.h"

#include <string>

#include "board/CharacterOptionLink.h"
#include "board/TileManager.h"
#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterLinks.h"
#include "characters/CharacterShowcase.h"
#include "characters/ItemOptionCtr.h"
#include "characters/PopupBuffItemCtr.h"
#include "characters/ProduceTimerCtr.h"
#include "characters/RewardCharacterInfoCtr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/PopUpManager.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "ui/Prefab.h"

namespace volix {

namespace {

using engine::GameObject;

// Passes the main scene's call on through a handle and does not own the controller, which belongs
// to the window it was added to. With an empty handle Init does nothing.
class CharacterInfoAdapter final : public CharacterInfoPanel {
public:
    explicit CharacterInfoAdapter(CharacterInfoCtr& ctr) : ctr_(&ctr) {}
    void Init() override {
        if (ctr_) ctr_->Init();
    }

private:
    engine::Handle<CharacterInfoCtr> ctr_;
};

class ProduceTimerAdapter final : public ProduceTimerPanel {
public:
    explicit ProduceTimerAdapter(ProduceTimerCtr& ctr) : ctr_(&ctr) {}
    void Init() override {
        if (ctr_) ctr_->Init();
    }

private:
    engine::Handle<ProduceTimerCtr> ctr_;
};

// The controller behind this adapter is the same one OpenCharacterInfo reaches through the window,
// so reward and info display share its state.
class RewardCharacterAdapter final : public RewardCharacterPanel {
public:
    explicit RewardCharacterAdapter(RewardCharacterInfoCtr& ctr) : ctr_(&ctr) {}
    void InitReward(int characterId) override {
        if (ctr_) ctr_->InitReward(characterId);
    }
    void CheckBusGas() override {
        if (ctr_) ctr_->CheckBusGas();
    }

private:
    engine::Handle<RewardCharacterInfoCtr> ctr_;
};

// The factories call Add without looking for an existing controller, so they expect a window that
// does not carry one yet.
void WireMainScenePanels() {
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    table.Wire<CharacterInfoPanel>([](GameObject& window) -> std::unique_ptr<CharacterInfoPanel> {
        return std::make_unique<CharacterInfoAdapter>(window.Add<CharacterInfoCtr>());
    });
    table.Wire<RewardCharacterPanel>([](GameObject& window) -> std::unique_ptr<RewardCharacterPanel> {
        return std::make_unique<RewardCharacterAdapter>(window.Add<RewardCharacterInfoCtr>());
    });
    // The main scene puts each window's template in place of its stand-in; the production row's
    // window is the top bar's button, whose popup is the scene's "ProduceTimer".
    table.Wire<ProduceTimerPanel>([](GameObject& button) -> std::unique_ptr<ProduceTimerPanel> {
        return std::make_unique<ProduceTimerAdapter>(button.Add<ProduceTimerCtr>());
    });

    CharacterLinks& links = Links();
    // Without a main scene the answer is 0, which a caller cannot tell from a state whose enum
    // value is 0.
    links.mainSceneState = [] {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        return manager != nullptr ? static_cast<int>(manager->mainSceneState) : 0;
    };
    links.stackPush = [](EVENT_TYPE type) {
        if (MainSceneManager* manager = MainSceneManager::mainSceneManager()) manager->StackPush(type);
    };
    links.openCharacterInfo = OpenCharacterInfo;
    links.setMyCharacter = [] {
        if (MainSceneManager* manager = MainSceneManager::mainSceneManager()) manager->SetMyCharacter();
    };
    // CheckNewmark only returns a routine, and the manager has to run it. A book that is not null
    // implies a manager that is not null, so the manager needs no second test.
    links.checkNewmark = [](int kind) {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        CollectionPanel* book = manager != nullptr ? manager->GetcollectionCtr() : nullptr;
        if (book != nullptr) manager->StartRoutine(book->CheckNewmark(kind));
    };
    // A false for a missing book looks to the caller like a false from the book itself; only the
    // log line tells the two apart.
    links.themeCheckNew = [](int characterId) {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        CollectionPanel* book = manager != nullptr ? manager->GetcollectionCtr() : nullptr;
        if (book == nullptr) {
            engine::LogInfo("characters: no collection book yet; theme sets not checked for " +
                            std::to_string(characterId));
            return false;
        }
        return book->ThemeCheckNew_charUid(characterId);
    };
}

}  // namespace

// Goes from manager to window to controller, each step guarded by the one before, so the single
// null test at the end covers all three. The window is the RewardCharacter one, not the
// CharacterInfo one.
void OpenCharacterInfo(int characterId, bool made) {
    MainSceneManager* manager = MainSceneManager::mainSceneManager();
    GameObject* window = manager != nullptr ? manager->PanelWindow(MainPanel::RewardCharacter) : nullptr;
    RewardCharacterInfoCtr* info = window != nullptr ? window->Get<RewardCharacterInfoCtr>() : nullptr;
    if (info == nullptr) {
        engine::LogInfo("characters: no character info popup for " + std::to_string(characterId));
        return;
    }
    info->InitInfo(characterId, made);
}

void InstallCharacters(engine::Engine& engine) {
    // Links() hands out the shared table by reference: four entries are filled here, the others in
    // WireMainScenePanels.
    CharacterLinks& links = Links();
    links.characterAtlas = [](int characterId) -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCharacterAtlas(characterId);
        return atlas != nullptr ? atlas->Name() : "Character";
    };
    // Tries the large atlas, then the ordinary one, then the fixed name, so an id that has only an
    // ordinary atlas yields that atlas's name.
    links.largeCharacterAtlas = [](int characterId) -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetLargeCharacterAtlas(characterId);
        if (atlas == nullptr) atlas = AtlasManager::Ins().GetCharacterAtlas(characterId);
        return atlas != nullptr ? atlas->Name() : "Character";
    };
    links.currencyAtlas = []() -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCurrencyAtlas();
        return atlas != nullptr ? atlas->Name() : "Currency";
    };
    links.isStageInfo = [] { return GameSceneManager::Ins().isStageInfo; };

    PopUpManager::Instance().hooks.initBuffRow = [](engine::GameObject& row, const r_buff& buff,
                                                    BUFF_STATE state, bool isNew) {
        // The controller is looked for before it is added, so a row that is filled again keeps its
        // one controller and is only given new values.
        PopupBuffItemCtr* item = row.Get<PopupBuffItemCtr>();
        if (item == nullptr) item = &row.Add<PopupBuffItemCtr>();
        item->Init(buff, state, isNew);
    };

    InstalledCharacterOptionMaker() = [](engine::GameObject& uiParent,
                                         TileManager& board) -> CharacterOptionLink* {
        engine::GameObject* cutIns = ui::Instantiate("PF_CharacterOptionCutIn", &uiParent);
        if (cutIns == nullptr) return nullptr;
        auto& options = cutIns->Add<ItemOptionCtr>();
        options.SetPanels(*cutIns);
        options.m_ScriptTileManager = engine::Handle<TileManager>(&board);
        // The returned pointer does not own anything: the controller lives on the cut-in object
        // placed under uiParent.
        return &options;
    };

    WireMainScenePanels();
    RegisterCharacterShowcaseScene(engine);
}

}  // namespace volix
