#include "CharactersWiring.h"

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

// Puts the content of a window's template into the main scene's window of that name, in place
// of the placeholder's own children, so the window keeps its name, depth and place.
bool FillWindow(GameObject* window, const char* prefab) {
    if (window == nullptr) return false;
    for (std::size_t i = window->ChildCount(); i-- > 0;) {
        window->Child(i)->SetActive(false);
        engine::Destroy(window->Child(i));
    }
    GameObject* copy = ui::Instantiate(prefab, window);
    if (copy == nullptr) return false;
    while (copy->ChildCount() > 0) copy->Child(0)->SetParent(window);
    copy->SetActive(false);
    engine::Destroy(copy);
    return true;
}

class CharacterInfoAdapter final : public CharacterInfoPanel {
public:
    explicit CharacterInfoAdapter(CharacterInfoCtr& ctr) : ctr_(&ctr) {}
    void Init() override {
        if (ctr_) ctr_->Init();
    }
    void OpenDepthSet(int depth) override {
        if (ctr_) ctr_->OpenDepthSet(depth);
    }
    void CloseDepthSet() override {
        if (ctr_) ctr_->CloseDepthSet();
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

void WireMainScenePanels() {
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    table.Wire<CharacterInfoPanel>([](GameObject& window) -> std::unique_ptr<CharacterInfoPanel> {
        if (!FillWindow(&window, "CharacterInfo")) return nullptr;
        return std::make_unique<CharacterInfoAdapter>(window.Add<CharacterInfoCtr>());
    });
    table.Wire<RewardCharacterPanel>([](GameObject& window) -> std::unique_ptr<RewardCharacterPanel> {
        if (!FillWindow(&window, "RewardCharacterInfo")) return nullptr;
        return std::make_unique<RewardCharacterAdapter>(window.Add<RewardCharacterInfoCtr>());
    });
    // The row's window is the top bar's button; the popup it opens is the scene's "ProduceTimer".
    table.Wire<ProduceTimerPanel>([](GameObject& button) -> std::unique_ptr<ProduceTimerPanel> {
        GameObject* root = button.GetEngine().FindObject("UI Root");
        if (!FillWindow(root != nullptr ? root->Find("ProduceTimer") : nullptr, "ProduceTimer"))
            engine::LogWarning("characters: no production popup in this scene");
        return std::make_unique<ProduceTimerAdapter>(button.Add<ProduceTimerCtr>());
    });

    CharacterLinks& links = Links();
    links.mainSceneState = [] {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        return manager != nullptr ? static_cast<int>(manager->mainSceneState) : 0;
    };
    links.stackPush = [](EVENT_TYPE type) {
        if (MainSceneManager* manager = MainSceneManager::mainSceneManager()) manager->StackPush(type);
    };
    links.setMyCharacter = [] {
        if (MainSceneManager* manager = MainSceneManager::mainSceneManager()) manager->SetMyCharacter();
    };
    links.checkNewmark = [](int kind) {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        CollectionPanel* book = manager != nullptr ? manager->GetcollectionCtr() : nullptr;
        if (book != nullptr) manager->StartRoutine(book->CheckNewmark(kind));
    };
}

}  // namespace

void InstallCharacters(engine::Engine& engine) {
    CharacterLinks& links = Links();
    links.characterAtlas = [](int characterId) -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCharacterAtlas(characterId);
        return atlas != nullptr ? atlas->Name() : "Character";
    };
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
        return &options;
    };

    WireMainScenePanels();
    RegisterCharacterShowcaseScene(engine);
}

}  // namespace volix
