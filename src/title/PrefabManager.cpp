#include "title/PrefabManager.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Singleton.h"
#include "server/GameDataManager.h"

namespace volix {

namespace {

// The last tutorial step at which the lessons' templates are still needed.
constexpr int kLastTutorialWithTemplates = 8;

}  // namespace

PrefabManager& PrefabManager::Ins() {
    return engine::FindOrCreate<PrefabManager>("Singleton_PrefabManager", true);
}

void PrefabManager::OnCreate() {
    for (PrefabManager* other : GetEngine().FindComponents<PrefabManager>()) {
        if (other != this && !other->GetGameObject().IsDestroying()) {
            // The first manager keeps its slots; this one goes.
            shutdown();
            break;
        }
    }
    GetGameObject().KeepAcrossScenes();
    PF_GameSceneMangerRoot = LoadTemplate("Prefabs/Common/PF_GameSceneMangerRoot");
}

void PrefabManager::shutdown() {
    engine::Destroy(&GetGameObject());
}

PrefabManager::Template PrefabManager::LoadTemplate(std::string_view resourcePath) {
    std::string_view name = resourcePath;
    if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    engine::Engine* engine = engine::Engine::Current();
    if (name.empty() || engine == nullptr) return nullptr;
    // Not every template ships yet: a missing one leaves its slot empty without a complaint.
    if (!engine->GetResources().Exists("prefabs/" + std::string(name) + ".json")) return nullptr;
    return ui::Prefab::Load(name);
}

void PrefabManager::LoadStartSceneItem() {
    PF_PopupMessage = LoadTemplate("Prefabs/Common/PF_PopupMessage");
    PF_MaintenancePopupMessage = LoadTemplate("Prefabs/Common/PF_MaintenancePopupMessage");
    PF_PopupYesOrNo = LoadTemplate("Prefabs/Common/PF_PopupYesOrNo");
}

void PrefabManager::LoadMainSceneItem() {
    PF_CityListItem = LoadTemplate("Prefabs/MainScene/PF_CityListItem");
    PF_ReadyToPlayItem = LoadTemplate("Prefabs/MainScene/PF_ReadyToPlayItem");
    PF_CountrySelectItem = LoadTemplate("Prefabs/MainScene/CountrySelect/PF_CountrySelectItem");
    PF_TermsPanel = LoadTemplate("Prefabs/Common/PF_TermsPanel");
    PF_ThemaCollectionItem = LoadTemplate("Prefabs/MainScene/Collection/PF_ThemaCollectionItem");
    PF_NormalCollectionItem = LoadTemplate("Prefabs/MainScene/Collection/PF_NormalCollectionItem");
    PF_LevelCollectionItem = LoadTemplate("Prefabs/MainScene/Collection/PF_LevelCollectionItem");
    PF_CountryCollectionItem = LoadTemplate("Prefabs/MainScene/Collection/PF_CountryCollectionItem");
    PF_LandmarkCollectionItem = LoadTemplate("Prefabs/MainScene/Collection/PF_LandmarkCollectionItem");
    PF_ProductionItemCtr = LoadTemplate("Prefabs/MainScene/Production/PF_ProduceTimerItem");
    PF_PopupCollectionBuff = LoadTemplate("Prefabs/Common/PF_PopupCollectionBuff");
    PF_CollectionBuffItem = LoadTemplate("Prefabs/Common/PF_CollectionBuffItem");
    PF_MailBoxItem = LoadTemplate("Prefabs/MainScene/MailBox/PF_MailBoxItem");
    PF_MultiItemGet = LoadTemplate("Prefabs/MainScene/MailBox/PF_MultiItemGet");
    PF_CharacterInfoItem = LoadTemplate("Prefabs/MainScene/Character/PF_CharacterInfoItem");
    PF_EquipCharacterBonus = LoadTemplate("Prefabs/MainScene/Character/PF_EquipCharacterBonus");
    PF_VpointItem = LoadTemplate("Prefabs/MainScene/VpointStore/PF_VpointItem");
    PF_Currency = LoadTemplate("Prefabs/MainScene/Store/PF_Currency");
    PF_Package = LoadTemplate("Prefabs/MainScene/Store/PF_Package");
    PF_StarCharacter = LoadTemplate("Prefabs/MainScene/SpecialStore/PF_StarCharacter");
    PF_StarItem = LoadTemplate("Prefabs/MainScene/SpecialStore/PF_StarItem");
    PF_RankingItem = LoadTemplate("Prefabs/MainScene/Ranking/PF_RankingItem");
    PF_CountryRankingItem = LoadTemplate("Prefabs/MainScene/Ranking/PF_CountryRankingItem");
    PF_WeeklyReward = LoadTemplate("Prefabs/MainScene/WeeklyRank/PF_WeeklyReward");
    PF_WorldRankingItem = LoadTemplate("Prefabs/MainScene/WeeklyRank/PF_WorldRankingItem");
    PF_PopupGetStemp = LoadTemplate("Prefabs/Common/PF_GetStempPopup");
    PF_StorePopup = LoadTemplate("Prefabs/Common/PF_StorePopup");
    PF_PopupReward_Normal = LoadTemplate("Prefabs/Common/PF_PopupReward_Normal");
    PF_PopupReward_StarShop = LoadTemplate("Prefabs/Common/PF_PopupReward_StarShop");
    PF_PopupReward_StarShop_Char = LoadTemplate("Prefabs/Common/PF_PopupReward_StarShop_Char");
    PF_PopupReward_Collection = LoadTemplate("Prefabs/Common/PF_PopupReward_Collection");
    PF_RewardCell = LoadTemplate("Prefabs/Common/PF_RewardCell");
    PF_RewardEffect = LoadTemplate("Prefabs/Common/PF_RewardEffect");
    PF_Tile = LoadTemplate("Prefabs/PF_Tile");
    PF_TargetTile = LoadTemplate("Prefabs/PF_TileTarget");
    PF_StageRankingItem = LoadTemplate("Prefabs/MainScene/PF_StageRankingItem");
    PF_StageMyRankingItem = LoadTemplate("Prefabs/MainScene/PF_StageMyRankingItem");
    PF_Dialogue = LoadTemplate("Prefabs/Dialogue/PF_Dialogue");
    PF_ElapseTime = LoadTemplate("Prefabs/Dialogue/PF_ElapseTime");
    PF_Zzz = LoadTemplate("Prefabs/Dialogue/PF_Zzz");
    PF_QuestionMark = LoadTemplate("Prefabs/Dialogue/PF_QuestionMark");
    PF_ExclamationMark = LoadTemplate("Prefabs/Dialogue/PF_ExclamationMark");
    PF_GachaItem = LoadTemplate("Prefabs/MainScene/Gacha/PF_GachaItem");
    PF_GachaItemPercent_1 = LoadTemplate("Prefabs/MainScene/Gacha/PF_GachaItemPercent_1");
    PF_GachaItemPercent_2 = LoadTemplate("Prefabs/MainScene/Gacha/PF_GachaItemPercent_2");
    PF_BurstLineV_T = LoadTemplate("Prefabs/Tutorial/PF_BurstLineV_T");
    PF_MissionBox = LoadTemplate("Prefabs/MainScene/PF_MissionCell");
    PF_TodayReward = LoadTemplate("Prefabs/MainScene/PF_DayReward");

    // Without a player record nothing says the lessons are over, so their templates are loaded.
    const std::shared_ptr<p_info>& player = GameDataManager::Ins().PlayerInfo;
    if (player && player->_tutorial() > kLastTutorialWithTemplates) return;
    PF_Tutorial_0 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_0");
    PF_Tutorial_1 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_1");
    PF_Tutorial_2 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_2");
    PF_Tutorial_3 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_3");
    PF_Tutorial_4 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_4");
    PF_Tutorial_5 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_5");
    PF_Tutorial_6 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_6");
    PF_Tutorial_7 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_7");
    PF_Tutorial_8 = LoadTemplate("Prefabs/Tutorial/PF_Tutorial_8");
    PF_Touch = LoadTemplate("Prefabs/Tutorial/PF_Touch");
    PF_FiveCombo = LoadTemplate("Prefabs/Tutorial/PF_FiveCombo");
    PF_SevenCombo = LoadTemplate("Prefabs/Tutorial/PF_SevenCombo");
}

}  // namespace volix
