#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/Component.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"

namespace volix {

struct PopupHooks;

// Keeps the atlas holders every screen takes its sprite atlases from. A holder is a prefab whose
// root carries one sprite; the atlas that sprite names is the one handed out. Survives scene loads.
class AtlasManager : public engine::Component {
public:
    using Holder = std::shared_ptr<const ui::Prefab>;

    // The live manager; found in the scene, else made on "@AtlasManager".
    static AtlasManager& Ins();
    // The same, its holders loaded: the title loads them at launch, a scene started without it
    // (a showcase) on first use.
    static AtlasManager& Loaded();

    // The atlas most recently handed out; each getter clears it first.
    std::shared_ptr<const ui::Atlas> resultAtlas;

    Holder PF_CountryButtonAtlas;
    Holder PF_CountryNameAtlas;
    Holder PF_CharacterAtlas;
    Holder PF_CharacterAtlas2;
    Holder PF_CharacterAtlas3;
    Holder PF_CharacterAtlas4;
    Holder PF_CharacterAtlas_L;
    Holder PF_CharacterAtlas_L2;
    Holder PF_CharacterAtlas_L3;
    Holder PF_CharacterAtlas_L4;
    Holder PF_CharacterAtlas_L5;
    Holder PF_CharacterAtlas_L6;
    Holder PF_CharacterAtlas_L7;
    Holder PF_CharacterAtlas_L8;
    Holder PF_CurrencyAtlas;
    Holder PF_LandmarkAtlas_21001;
    Holder PF_LandmarkAtlas_21002;
    Holder PF_LandmarkAtlas_21003;
    Holder PF_LandmarkAtlas_21004;
    Holder PF_TileAtlas_21001;
    Holder PF_TileAtlas_21002;
    Holder PF_TileAtlas_21003;
    Holder PF_TileAtlas_21004;

    void OnCreate() override;

    // Loads every holder again, replacing the slots; a missing holder leaves its slot empty.
    void LoadAtlasPrefab();

    // Each returns the atlas, or none when the holder is empty or names no readable atlas.
    const ui::Atlas* GetCurrencyAtlas();
    // The first of the three small atlases that holds a sprite named by the id, else the fourth.
    const ui::Atlas* GetCharacterAtlas(int characterId);
    // The same walk over seven large atlases, the eighth as the last answer.
    const ui::Atlas* GetLargeCharacterAtlas(int characterId);
    // Every country gets the same atlas; the id is not used.
    const ui::Atlas* GetCountryButtonAtlas(int countryId);
    const ui::Atlas* GetCountryNameAtlas(int countryId);
    // Countries 21001 to 21004; none for any other id.
    const ui::Atlas* GetLandmarkAtlas(int countryId);
    const ui::Atlas* GetTileAtlas(int countryId);

    // The atlas a holder's root sprite names; none when the holder is empty or names none.
    static std::shared_ptr<const ui::Atlas> AtlasOf(const Holder& holder);

private:
    const ui::Atlas* Hand(const Holder& holder);
    const ui::Atlas* ByCountry(int countryId, const std::array<const Holder*, 4>& holders);
};

// Points the popups' character and landmark atlases at the manager's holders (each popup asks
// when it is built, so the holders loaded by then count).
void InstallAtlasHooks(PopupHooks& hooks);

}  // namespace volix
