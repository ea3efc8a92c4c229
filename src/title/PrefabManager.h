#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/TemplateSlots.h"
#include "engine/Component.h"
#include "ui/Prefab.h"

namespace volix {

// Keeps the object templates the screens instantiate (popups, rows, minimap tiles, tutorial
// overlays, dialogue effects, reward cells), by the slot table of core/TemplateSlots.h. It is the
// template source of the widget layer: a load of a template's file name anywhere takes what its
// slot holds, so the loading rules (the lessons' among them) hold for every reader. Survives scene
// loads; a second manager removes itself.
class PrefabManager : public engine::Component {
public:
    using Template = std::shared_ptr<const ui::Prefab>;

    // The live manager; found in the scene, else made on "Singleton_PrefabManager".
    static PrefabManager& Ins();

    Template PF_CityListItem;
    Template PF_ReadyToPlayItem;
    Template PF_CountrySelectItem;
    Template PF_TermsPanel;
    Template PF_ThemaCollectionItem;
    Template PF_NormalCollectionItem;
    Template PF_LevelCollectionItem;
    Template PF_CountryCollectionItem;
    Template PF_LandmarkCollectionItem;
    Template PF_ProductionItemCtr;
    Template PF_PopupCollectionBuff;
    Template PF_CollectionBuffItem;
    Template PF_MailBoxItem;
    Template PF_MultiItemGet;
    Template PF_CharacterInfoItem;
    Template PF_EquipCharacterBonus;
    Template PF_VpointItem;
    Template PF_Currency;
    Template PF_Package;
    Template PF_StarCharacter;
    Template PF_StarItem;
    Template PF_RankingItem;
    Template PF_CountryRankingItem;
    Template PF_WeeklyReward;
    Template PF_WorldRankingItem;
    Template PF_GameSceneMangerRoot;
    Template PF_PopupGetStemp;
    Template PF_PopupMessage;
    Template PF_MaintenancePopupMessage;
    Template PF_PopupYesOrNo;
    Template PF_StorePopup;  // nothing shows it and no template ships for it: always empty
    Template PF_PopupReward_Normal;
    Template PF_PopupReward_StarShop;
    Template PF_PopupReward_StarShop_Char;
    Template PF_PopupReward_Collection;
    Template PF_RewardCell;
    Template PF_RewardEffect;
    Template PF_Tile;
    Template PF_TargetTile;
    Template PF_StageRankingItem;
    Template PF_StageMyRankingItem;
    Template PF_Tutorial_0;
    Template PF_Tutorial_1;
    Template PF_Tutorial_2;
    Template PF_Tutorial_3;
    Template PF_Tutorial_4;
    Template PF_Tutorial_5;
    Template PF_Tutorial_6;
    Template PF_Tutorial_7;
    Template PF_Tutorial_8;
    Template PF_Touch;
    Template PF_FiveCombo;
    Template PF_SevenCombo;
    Template PF_Dialogue;
    Template PF_ElapseTime;
    Template PF_Zzz;
    Template PF_QuestionMark;
    Template PF_ExclamationMark;
    Template PF_GachaItem;
    Template PF_GachaItemPercent_1;
    Template PF_GachaItemPercent_2;
    Template PF_BurstLineV_T;  // the lessons' path lines are drawn in their overlays: always empty
    Template PF_MissionBox;
    Template PF_TodayReward;

    // Registers itself (and the template source) when no manager is live, else removes itself;
    // loads the overlay's root.
    void OnCreate() override;
    void OnDestroy() override;
    // Destroys this manager's own scene object.
    void shutdown();

    // The title scene's three popups: message, maintenance message, yes/no.
    void LoadStartSceneItem();
    // The main scene's templates; the tutorial ones only while the player's tutorial is due.
    void LoadMainSceneItem();

    // A template by resource path: the prefab file of the path's last part, none (logged) when it
    // is missing or malformed.
    static Template LoadTemplate(std::string_view resourcePath);

    // What the slot whose file is `file` holds (its group loaded first, once, when nothing loaded
    // it yet); none for a file no slot names.
    std::optional<Template> Held(std::string_view file);

private:
    void Load(TemplateLoad when);
    bool installed_ = false, startLoaded_ = false, mainLoaded_ = false;
};

}  // namespace volix
