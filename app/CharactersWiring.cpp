#include "CharactersWiring.h"

#include "board/CharacterOptionLink.h"
#include "board/TileManager.h"
#include "characters/CharacterLinks.h"
#include "characters/CharacterShowcase.h"
#include "characters/ItemOptionCtr.h"
#include "characters/PopupBuffItemCtr.h"
#include "engine/Engine.h"
#include "services/PopUpManager.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "ui/Prefab.h"

namespace volix {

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

    RegisterCharacterShowcaseScene(engine);
}

}  // namespace volix
