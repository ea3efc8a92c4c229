/*
 * Turns ids into sprite atlases by way of prefabs held in named slots. LoadAtlasPrefab fills the
 * slots; the getters choose a slot by id or by searching for a sprite, and AtlasOf resolves the
 * prefab's sprite to an atlas. The getters share resultAtlas, which co-owns the atlas behind the
 * raw pointer they return, so a pointer is only sure to last until the next getter call. While the
 * slots are empty the getters return null, and the popup hooks fall back to plain atlas names.
 */
#include "title/AtlasManager.h"

#include <array>
#include <string>

#include "engine/Singleton.h"
#include "services/PopUpManager.h"
#include "title/PrefabManager.h"

namespace volix {

namespace {

// The tested walk over a list of atlases: the first that holds the sprite wins; the last one is
// the answer without a test.
template <std::size_t N>
const ui::Atlas* Walk(AtlasManager& manager, const std::array<const AtlasManager::Holder*, N>& holders,
                      int characterId) {
    const std::string sprite = std::to_string(characterId);
    // With N = 4, slots 0 to 2 are tested and slot 3 is returned untested, so the caller may get
    // an atlas that lacks the sprite. An empty slot on the way is passed over; an empty last slot
    // gives null.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        manager.resultAtlas = AtlasManager::AtlasOf(*holders[i]);
        if (manager.resultAtlas && manager.resultAtlas->Find(sprite) != nullptr)
            return manager.resultAtlas.get();
    }
    manager.resultAtlas = AtlasManager::AtlasOf(*holders[N - 1]);
    return manager.resultAtlas.get();
}

}  // namespace

AtlasManager& AtlasManager::Ins() {
    return engine::FindOrCreate<AtlasManager>("@AtlasManager", true);
}

AtlasManager& AtlasManager::Loaded() {
    AtlasManager& atlases = Ins();
    // The currency holder speaks for the whole set, so it must stay among those LoadAtlasPrefab
    // fills.
    if (!atlases.PF_CurrencyAtlas) atlases.LoadAtlasPrefab();
    return atlases;
}

void AtlasManager::OnCreate() {
    GetGameObject().KeepAcrossScenes();
}

// Adding a country takes a slot, a line here, a place in the lists passed to ByCountry and a wider
// range test there.
void AtlasManager::LoadAtlasPrefab() {
    auto load = [](const char* path) { return PrefabManager::LoadTemplate(path); };
    PF_CountryButtonAtlas = load("Bundle/PF_CountryButtonAtlas");
    PF_CountryNameAtlas = load("Bundle/PF_CountryNameAtlas");
    PF_CharacterAtlas = load("Bundle/PF_CharacterAtlas");
    PF_CharacterAtlas2 = load("Bundle/PF_CharacterAtlas2");
    PF_CharacterAtlas3 = load("Bundle/PF_CharacterAtlas3");
    PF_CharacterAtlas4 = load("Bundle/PF_CharacterAtlas4");
    PF_CharacterAtlas_L = load("Bundle/PF_CharacterAtlas_L");
    PF_CharacterAtlas_L2 = load("Bundle/PF_CharacterAtlas_L2");
    PF_CharacterAtlas_L3 = load("Bundle/PF_CharacterAtlas_L3");
    PF_CharacterAtlas_L4 = load("Bundle/PF_CharacterAtlas_L4");
    PF_CharacterAtlas_L5 = load("Bundle/PF_CharacterAtlas_L5");
    PF_CharacterAtlas_L6 = load("Bundle/PF_CharacterAtlas_L6");
    PF_CharacterAtlas_L7 = load("Bundle/PF_CharacterAtlas_L7");
    PF_CharacterAtlas_L8 = load("Bundle/PF_CharacterAtlas_L8");
    PF_CurrencyAtlas = load("Bundle/PF_CurrencyAtlas");
    PF_LandmarkAtlas_21001 = load("Bundle/PF_LandmarkAtlas_21001");
    PF_LandmarkAtlas_21002 = load("Bundle/PF_LandmarkAtlas_21002");
    PF_LandmarkAtlas_21003 = load("Bundle/PF_LandmarkAtlas_21003");
    PF_LandmarkAtlas_21004 = load("Bundle/PF_LandmarkAtlas_21004");
    PF_TileAtlas_21001 = load("Bundle/PF_TileAtlas_21001");
    PF_TileAtlas_21002 = load("Bundle/PF_TileAtlas_21002");
    PF_TileAtlas_21003 = load("Bundle/PF_TileAtlas_21003");
    PF_TileAtlas_21004 = load("Bundle/PF_TileAtlas_21004");
}

// A root of {"sprite": {"atlas": "Character"}} gives the library's atlas "Character". The types
// are tested on the way down, because reading a non-string as a string would throw. resultAtlas is
// left alone, so AssetBundleManager can call this without a manager.
std::shared_ptr<const ui::Atlas> AtlasManager::AtlasOf(const Holder& holder) {
    if (!holder) return nullptr;
    const nlohmann::json& root = holder->Root();
    auto sprite = root.find("sprite");
    if (sprite == root.end() || !sprite->is_object()) return nullptr;
    auto atlas = sprite->find("atlas");
    if (atlas == sprite->end() || !atlas->is_string()) return nullptr;
    return ui::AtlasLibrary::Get(atlas->get<std::string>());
}

const ui::Atlas* AtlasManager::Hand(const Holder& holder) {
    resultAtlas = AtlasOf(holder);
    return resultAtlas.get();
}

const ui::Atlas* AtlasManager::GetCurrencyAtlas() {
    resultAtlas = nullptr;
    return Hand(PF_CurrencyAtlas);
}

const ui::Atlas* AtlasManager::GetCharacterAtlas(int characterId) {
    resultAtlas = nullptr;
    return Walk<4>(*this, {&PF_CharacterAtlas, &PF_CharacterAtlas2, &PF_CharacterAtlas3, &PF_CharacterAtlas4},
                   characterId);
}

const ui::Atlas* AtlasManager::GetLargeCharacterAtlas(int characterId) {
    resultAtlas = nullptr;
    return Walk<8>(
        *this,
        {&PF_CharacterAtlas_L, &PF_CharacterAtlas_L2, &PF_CharacterAtlas_L3, &PF_CharacterAtlas_L4,
         &PF_CharacterAtlas_L5, &PF_CharacterAtlas_L6, &PF_CharacterAtlas_L7, &PF_CharacterAtlas_L8},
        characterId);
}

const ui::Atlas* AtlasManager::GetCountryButtonAtlas(int) {
    resultAtlas = nullptr;
    return Hand(PF_CountryButtonAtlas);
}

const ui::Atlas* AtlasManager::GetCountryNameAtlas(int) {
    resultAtlas = nullptr;
    return Hand(PF_CountryNameAtlas);
}

const ui::Atlas* AtlasManager::ByCountry(int countryId, const std::array<const Holder*, 4>& holders) {
    resultAtlas = nullptr;
    // The four countries by their exact ids; any other id gets none.
    if (countryId < 21001 || countryId > 21004) return nullptr;
    // The range test keeps the index within the list: 21003 gives 21003 - 21001 = 2, the third
    // holder. The lists must therefore run in id order.
    return Hand(*holders[countryId - 21001]);
}

const ui::Atlas* AtlasManager::GetLandmarkAtlas(int countryId) {
    return ByCountry(countryId, {&PF_LandmarkAtlas_21001, &PF_LandmarkAtlas_21002, &PF_LandmarkAtlas_21003,
                                 &PF_LandmarkAtlas_21004});
}

const ui::Atlas* AtlasManager::GetTileAtlas(int countryId) {
    return ByCountry(countryId,
                     {&PF_TileAtlas_21001, &PF_TileAtlas_21002, &PF_TileAtlas_21003, &PF_TileAtlas_21004});
}

// The hooks capture nothing and look the manager up at each call, so they can be installed before
// it exists. They use Ins and not Loaded, so asking for a name does not load the holders. They
// return the name as a string, which stays valid when resultAtlas changes.
void InstallAtlasHooks(PopupHooks& hooks) {
    // Before the title has loaded the holders, the shipped atlases by their plain names.
    hooks.characterAtlas = [](int characterId) -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCharacterAtlas(characterId);
        return atlas != nullptr ? atlas->Name() : "Character";
    };
    hooks.landmarkAtlas = [](int countryId) -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetLandmarkAtlas(countryId);
        return atlas != nullptr ? atlas->Name() : "Landmark_" + std::to_string(countryId);
    };
}

}  // namespace volix
