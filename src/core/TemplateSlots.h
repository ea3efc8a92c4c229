/*
 * A compile-time table ties slot names to resource paths and loading moments, and a small helper
 * cuts a path down to its last part. The table holds string views over literals and plain enum
 * values, so it needs no set-up at run time. The slot and the file are named separately and differ
 * in some rows, so the way from a slot to its file goes through the row's path and then through
 * TemplateFile.
 */
#pragma once

#include <string_view>

// The object templates the game keeps in its template manager: each slot's resource path, whose
// last part names the file "prefabs/<name>.json", and when the manager loads it. The content
// builder checks that every path names a shipped file.

namespace volix {

// A row holds exactly one of these values, so the set for a moment is found by comparing for
// equality; the values are not flags and cannot be combined.
enum class TemplateLoad {
    // PF_GameSceneMangerRoot is the one row that uses this.
    AtCreation,        // when the manager is made
    StartScene,        // the title scene's popups
    // The folder does not tell the moment: under Prefabs/Common, PF_TermsPanel loads here while
    // PF_PopupYesOrNo loads with StartScene.
    MainScene,         // the main scene's templates
    // The rows with this value are the ones whose path lies under Prefabs/Tutorial.
    WhileTutorialDue,  // with the main scene's, while the player's lessons are not over
};

// An aggregate filled by position in the table below, so changing the order of the fields means
// changing the rows too. The views own no text: whatever they point at must live as long as the
// row, which string literals do.
struct TemplateSlot {
    // The key of the row, unique in the table. It can differ from the file's name: slot
    // PF_TargetTile has the path Prefabs/PF_TileTarget.
    std::string_view slot;
    // Folders and name without an extension. Only the last part reaches the file name, so two rows
    // with equal last parts in different folders would name the same file.
    std::string_view path;
    TemplateLoad load;
};

// The array takes its size from the rows, so adding one needs no count elsewhere. Rows are not
// grouped by moment: the StartScene popups stand between MainScene rows, so a search for one
// moment has to look at the whole table.
inline constexpr TemplateSlot kTemplateSlots[] = {
    {"PF_CityListItem", "Prefabs/MainScene/PF_CityListItem", TemplateLoad::MainScene},
    {"PF_ReadyToPlayItem", "Prefabs/MainScene/PF_ReadyToPlayItem", TemplateLoad::MainScene},
    {"PF_CountrySelectItem", "Prefabs/MainScene/CountrySelect/PF_CountrySelectItem", TemplateLoad::MainScene},
    {"PF_TermsPanel", "Prefabs/Common/PF_TermsPanel", TemplateLoad::MainScene},
    {"PF_ThemaCollectionItem", "Prefabs/MainScene/Collection/PF_ThemaCollectionItem",
     TemplateLoad::MainScene},
    {"PF_NormalCollectionItem", "Prefabs/MainScene/Collection/PF_NormalCollectionItem",
     TemplateLoad::MainScene},
    {"PF_LevelCollectionItem", "Prefabs/MainScene/Collection/PF_LevelCollectionItem",
     TemplateLoad::MainScene},
    {"PF_CountryCollectionItem", "Prefabs/MainScene/Collection/PF_CountryCollectionItem",
     TemplateLoad::MainScene},
    {"PF_LandmarkCollectionItem", "Prefabs/MainScene/Collection/PF_LandmarkCollectionItem",
     TemplateLoad::MainScene},
    {"PF_ProductionItemCtr", "Prefabs/MainScene/Production/PF_ProduceTimerItem", TemplateLoad::MainScene},
    {"PF_PopupCollectionBuff", "Prefabs/Common/PF_PopupCollectionBuff", TemplateLoad::MainScene},
    {"PF_CollectionBuffItem", "Prefabs/Common/PF_CollectionBuffItem", TemplateLoad::MainScene},
    {"PF_MailBoxItem", "Prefabs/MainScene/MailBox/PF_MailBoxItem", TemplateLoad::MainScene},
    {"PF_MultiItemGet", "Prefabs/MainScene/MailBox/PF_MultiItemGet", TemplateLoad::MainScene},
    {"PF_CharacterInfoItem", "Prefabs/MainScene/Character/PF_CharacterInfoItem", TemplateLoad::MainScene},
    {"PF_EquipCharacterBonus", "Prefabs/MainScene/Character/PF_EquipCharacterBonus", TemplateLoad::MainScene},
    {"PF_VpointItem", "Prefabs/MainScene/VpointStore/PF_VpointItem", TemplateLoad::MainScene},
    {"PF_Currency", "Prefabs/MainScene/Store/PF_Currency", TemplateLoad::MainScene},
    {"PF_Package", "Prefabs/MainScene/Store/PF_Package", TemplateLoad::MainScene},
    {"PF_StarCharacter", "Prefabs/MainScene/SpecialStore/PF_StarCharacter", TemplateLoad::MainScene},
    {"PF_StarItem", "Prefabs/MainScene/SpecialStore/PF_StarItem", TemplateLoad::MainScene},
    {"PF_RankingItem", "Prefabs/MainScene/Ranking/PF_RankingItem", TemplateLoad::MainScene},
    {"PF_CountryRankingItem", "Prefabs/MainScene/Ranking/PF_CountryRankingItem", TemplateLoad::MainScene},
    {"PF_WeeklyReward", "Prefabs/MainScene/WeeklyRank/PF_WeeklyReward", TemplateLoad::MainScene},
    {"PF_WorldRankingItem", "Prefabs/MainScene/WeeklyRank/PF_WorldRankingItem", TemplateLoad::MainScene},
    {"PF_GameSceneMangerRoot", "Prefabs/Common/PF_GameSceneMangerRoot", TemplateLoad::AtCreation},
    {"PF_PopupGetStemp", "Prefabs/Common/PF_GetStempPopup", TemplateLoad::MainScene},
    {"PF_PopupMessage", "Prefabs/Common/PF_PopupMessage", TemplateLoad::StartScene},
    {"PF_MaintenancePopupMessage", "Prefabs/Common/PF_MaintenancePopupMessage", TemplateLoad::StartScene},
    {"PF_PopupYesOrNo", "Prefabs/Common/PF_PopupYesOrNo", TemplateLoad::StartScene},
    {"PF_PopupReward_Normal", "Prefabs/Common/PF_PopupReward_Normal", TemplateLoad::MainScene},
    {"PF_PopupReward_StarShop", "Prefabs/Common/PF_PopupReward_StarShop", TemplateLoad::MainScene},
    {"PF_PopupReward_StarShop_Char", "Prefabs/Common/PF_PopupReward_StarShop_Char", TemplateLoad::MainScene},
    {"PF_PopupReward_Collection", "Prefabs/Common/PF_PopupReward_Collection", TemplateLoad::MainScene},
    {"PF_RewardCell", "Prefabs/Common/PF_RewardCell", TemplateLoad::MainScene},
    {"PF_RewardEffect", "Prefabs/Common/PF_RewardEffect", TemplateLoad::MainScene},
    {"PF_Tile", "Prefabs/PF_Tile", TemplateLoad::MainScene},
    {"PF_TargetTile", "Prefabs/PF_TileTarget", TemplateLoad::MainScene},
    {"PF_StageRankingItem", "Prefabs/MainScene/PF_StageRankingItem", TemplateLoad::MainScene},
    {"PF_StageMyRankingItem", "Prefabs/MainScene/PF_StageMyRankingItem", TemplateLoad::MainScene},
    {"PF_Tutorial_0", "Prefabs/Tutorial/PF_Tutorial_0", TemplateLoad::WhileTutorialDue},
    {"PF_Tutorial_1", "Prefabs/Tutorial/PF_Tutorial_1", TemplateLoad::WhileTutorialDue},
    {"PF_Tutorial_2", "Prefabs/Tutorial/PF_Tutorial_2", TemplateLoad::WhileTutorialDue},
    {"PF_Tutorial_3", "Prefabs/Tutorial/PF_Tutorial_3", TemplateLoad::WhileTutorialDue},
    {"PF_Tutorial_4", "Prefabs/Tutorial/PF_Tutorial_4", TemplateLoad::WhileTutorialDue},
    {"PF_Tutorial_5", "Prefabs/Tutorial/PF_Tutorial_5", TemplateLoad::WhileTutorialDue},
    {"PF_Tutorial_6", "Prefabs/Tutorial/PF_Tutorial_6", TemplateLoad::WhileTutorialDue},
    {"PF_Tutorial_7", "Prefabs/Tutorial/PF_Tutorial_7", TemplateLoad::WhileTutorialDue},
    {"PF_Tutorial_8", "Prefabs/Tutorial/PF_Tutorial_8", TemplateLoad::WhileTutorialDue},
    {"PF_Touch", "Prefabs/Tutorial/PF_Touch", TemplateLoad::WhileTutorialDue},
    {"PF_FiveCombo", "Prefabs/Tutorial/PF_FiveCombo", TemplateLoad::WhileTutorialDue},
    {"PF_SevenCombo", "Prefabs/Tutorial/PF_SevenCombo", TemplateLoad::WhileTutorialDue},
    {"PF_Dialogue", "Prefabs/Dialogue/PF_Dialogue", TemplateLoad::MainScene},
    {"PF_ElapseTime", "Prefabs/Dialogue/PF_ElapseTime", TemplateLoad::MainScene},
    {"PF_Zzz", "Prefabs/Dialogue/PF_Zzz", TemplateLoad::MainScene},
    {"PF_QuestionMark", "Prefabs/Dialogue/PF_QuestionMark", TemplateLoad::MainScene},
    {"PF_ExclamationMark", "Prefabs/Dialogue/PF_ExclamationMark", TemplateLoad::MainScene},
    {"PF_GachaItem", "Prefabs/MainScene/Gacha/PF_GachaItem", TemplateLoad::MainScene},
    {"PF_GachaItemPercent_1", "Prefabs/MainScene/Gacha/PF_GachaItemPercent_1", TemplateLoad::MainScene},
    {"PF_GachaItemPercent_2", "Prefabs/MainScene/Gacha/PF_GachaItemPercent_2", TemplateLoad::MainScene},
    {"PF_MissionBox", "Prefabs/MainScene/PF_MissionCell", TemplateLoad::MainScene},
    {"PF_TodayReward", "Prefabs/MainScene/PF_DayReward", TemplateLoad::MainScene},
};

// The file name of a resource path: "PF_X" of "Prefabs/A/PF_X".
constexpr std::string_view TemplateFile(std::string_view path) {
    // In "Prefabs/MainScene/PF_MissionCell" the last slash is at index 17, so the name is the text
    // from index 18 on.
    const std::size_t slash = path.rfind('/');
    // A path without a slash comes back whole, and one that ends in a slash gives an empty view.
    // The result points into the characters of the path, so it must not outlive them.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace volix
