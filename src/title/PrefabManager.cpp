/*
 * Loads object templates in groups and serves them by file name to the widget layer. The slot
 * table gives each template a path and a time to load; kMembers ties the slot's name to the member
 * that holds it. OnCreate makes one manager the template source and loads the first group. The
 * other groups come in through LoadStartSceneItem and LoadMainSceneItem, called directly or by
 * Held on the first request for one of their files. Code that reads a member directly does not
 * trigger that loading, so its group must be loaded beforehand.
 */
#include "title/PrefabManager.h"

#include <optional>
#include <string>
#include <utility>

#include "core/TemplateSlots.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Singleton.h"
#include "server/GameDataManager.h"

namespace volix {

namespace {

// The last tutorial step at which the lessons' templates are still needed.
constexpr int kLastTutorialWithTemplates = 8;

using Member = PrefabManager::Template PrefabManager::*;
// Names must match the slot table letter for letter. A new template needs a member, a row here and
// a slot there; with the row missing, Load skips the slot and Held reports the file as unknown.
constexpr std::pair<std::string_view, Member> kMembers[] = {
    {"PF_CityListItem", &PrefabManager::PF_CityListItem},
    {"PF_ReadyToPlayItem", &PrefabManager::PF_ReadyToPlayItem},
    {"PF_CountrySelectItem", &PrefabManager::PF_CountrySelectItem},
    {"PF_TermsPanel", &PrefabManager::PF_TermsPanel},
    {"PF_ThemaCollectionItem", &PrefabManager::PF_ThemaCollectionItem},
    {"PF_NormalCollectionItem", &PrefabManager::PF_NormalCollectionItem},
    {"PF_LevelCollectionItem", &PrefabManager::PF_LevelCollectionItem},
    {"PF_CountryCollectionItem", &PrefabManager::PF_CountryCollectionItem},
    {"PF_LandmarkCollectionItem", &PrefabManager::PF_LandmarkCollectionItem},
    {"PF_ProductionItemCtr", &PrefabManager::PF_ProductionItemCtr},
    {"PF_PopupCollectionBuff", &PrefabManager::PF_PopupCollectionBuff},
    {"PF_CollectionBuffItem", &PrefabManager::PF_CollectionBuffItem},
    {"PF_MailBoxItem", &PrefabManager::PF_MailBoxItem},
    {"PF_MultiItemGet", &PrefabManager::PF_MultiItemGet},
    {"PF_CharacterInfoItem", &PrefabManager::PF_CharacterInfoItem},
    {"PF_EquipCharacterBonus", &PrefabManager::PF_EquipCharacterBonus},
    {"PF_VpointItem", &PrefabManager::PF_VpointItem},
    {"PF_Currency", &PrefabManager::PF_Currency},
    {"PF_Package", &PrefabManager::PF_Package},
    {"PF_StarCharacter", &PrefabManager::PF_StarCharacter},
    {"PF_StarItem", &PrefabManager::PF_StarItem},
    {"PF_RankingItem", &PrefabManager::PF_RankingItem},
    {"PF_CountryRankingItem", &PrefabManager::PF_CountryRankingItem},
    {"PF_WeeklyReward", &PrefabManager::PF_WeeklyReward},
    {"PF_WorldRankingItem", &PrefabManager::PF_WorldRankingItem},
    {"PF_GameSceneMangerRoot", &PrefabManager::PF_GameSceneMangerRoot},
    {"PF_PopupGetStemp", &PrefabManager::PF_PopupGetStemp},
    {"PF_PopupMessage", &PrefabManager::PF_PopupMessage},
    {"PF_MaintenancePopupMessage", &PrefabManager::PF_MaintenancePopupMessage},
    {"PF_PopupYesOrNo", &PrefabManager::PF_PopupYesOrNo},
    {"PF_StorePopup", &PrefabManager::PF_StorePopup},
    {"PF_PopupReward_Normal", &PrefabManager::PF_PopupReward_Normal},
    {"PF_PopupReward_StarShop", &PrefabManager::PF_PopupReward_StarShop},
    {"PF_PopupReward_StarShop_Char", &PrefabManager::PF_PopupReward_StarShop_Char},
    {"PF_PopupReward_Collection", &PrefabManager::PF_PopupReward_Collection},
    {"PF_RewardCell", &PrefabManager::PF_RewardCell},
    {"PF_RewardEffect", &PrefabManager::PF_RewardEffect},
    {"PF_Tile", &PrefabManager::PF_Tile},
    {"PF_TargetTile", &PrefabManager::PF_TargetTile},
    {"PF_StageRankingItem", &PrefabManager::PF_StageRankingItem},
    {"PF_StageMyRankingItem", &PrefabManager::PF_StageMyRankingItem},
    {"PF_Tutorial_0", &PrefabManager::PF_Tutorial_0},
    {"PF_Tutorial_1", &PrefabManager::PF_Tutorial_1},
    {"PF_Tutorial_2", &PrefabManager::PF_Tutorial_2},
    {"PF_Tutorial_3", &PrefabManager::PF_Tutorial_3},
    {"PF_Tutorial_4", &PrefabManager::PF_Tutorial_4},
    {"PF_Tutorial_5", &PrefabManager::PF_Tutorial_5},
    {"PF_Tutorial_6", &PrefabManager::PF_Tutorial_6},
    {"PF_Tutorial_7", &PrefabManager::PF_Tutorial_7},
    {"PF_Tutorial_8", &PrefabManager::PF_Tutorial_8},
    {"PF_Touch", &PrefabManager::PF_Touch},
    {"PF_FiveCombo", &PrefabManager::PF_FiveCombo},
    {"PF_SevenCombo", &PrefabManager::PF_SevenCombo},
    {"PF_Dialogue", &PrefabManager::PF_Dialogue},
    {"PF_ElapseTime", &PrefabManager::PF_ElapseTime},
    {"PF_Zzz", &PrefabManager::PF_Zzz},
    {"PF_QuestionMark", &PrefabManager::PF_QuestionMark},
    {"PF_ExclamationMark", &PrefabManager::PF_ExclamationMark},
    {"PF_GachaItem", &PrefabManager::PF_GachaItem},
    {"PF_GachaItemPercent_1", &PrefabManager::PF_GachaItemPercent_1},
    {"PF_GachaItemPercent_2", &PrefabManager::PF_GachaItemPercent_2},
    {"PF_BurstLineV_T", &PrefabManager::PF_BurstLineV_T},
    {"PF_MissionBox", &PrefabManager::PF_MissionBox},
    {"PF_TodayReward", &PrefabManager::PF_TodayReward},
};

// A plain search through the table. Callers must test the result, because applying a null member
// pointer is undefined behaviour.
Member MemberOf(std::string_view slot) {
    for (const auto& [name, member] : kMembers)
        if (name == slot) return member;
    return nullptr;
}

}  // namespace

PrefabManager& PrefabManager::Ins() {
    return engine::FindOrCreate<PrefabManager>("Singleton_PrefabManager", true);
}

// Looks for a rival before changing anything, so a surplus manager leaves without having loaded a
// template or replaced the source.
void PrefabManager::OnCreate() {
    for (PrefabManager* other : GetEngine().FindComponents<PrefabManager>()) {
        // A manager already being destroyed does not count; otherwise its successor would remove
        // itself too and none would be left.
        if (other != this && !other->GetGameObject().IsDestroying()) {
            // The first manager keeps its slots; this one goes.
            shutdown();
            return;
        }
    }
    GetGameObject().KeepAcrossScenes();
    // The widget layer keeps the function below, so it captures a handle and not a bare this; once
    // the manager is gone it answers with no value.
    engine::Handle<PrefabManager> me(this);
    ui::SetTemplateSource([me](std::string_view file) -> std::optional<Template> {
        if (!me) return std::nullopt;
        return me->Held(file);
    });
    installed_ = true;
    // GameSceneManager reads its overlay template straight from the member, so that slot has to be
    // filled by the time Ins() returns.
    Load(TemplateLoad::AtCreation);
}

void PrefabManager::OnDestroy() {
    // Only the live manager installed the source; a second one removes itself before that.
    if (installed_) ui::SetTemplateSource(nullptr);
}

// Takes the whole scene object, along with any other component on it.
void PrefabManager::shutdown() {
    engine::Destroy(&GetGameObject());
}

PrefabManager::Template PrefabManager::LoadTemplate(std::string_view resourcePath) {
    const std::string_view name = TemplateFile(resourcePath);
    // Yields null when the path gives no file name or no engine is running, so callers must expect
    // an empty template.
    if (name.empty() || engine::Engine::Current() == nullptr) return nullptr;
    return ui::Prefab::LoadFile(name);
}

// Fills the slots of one group and leaves the others as they are. It does not look at what a slot
// already holds, so a repeated call loads the group again.
void PrefabManager::Load(TemplateLoad when) {
    for (const TemplateSlot& slot : kTemplateSlots)
        if (slot.load == when)
            if (Member member = MemberOf(slot.slot)) this->*member = LoadTemplate(slot.path);
}

// There are three possible answers: no value for a file without a slot, a template, or a value
// holding null when the slot is known but empty. Callers need to tell the first from the last.
std::optional<PrefabManager::Template> PrefabManager::Held(std::string_view file) {
    for (const TemplateSlot& slot : kTemplateSlots) {
        if (TemplateFile(slot.path) != file) continue;
        // Resolved before any loading, so a slot without a member does not pull in a whole group
        // for nothing.
        Member member = MemberOf(slot.slot);
        if (member == nullptr) return std::nullopt;
        // A scene that runs without the title (a tool, a test of one screen) loads on first use.
        if (slot.load == TemplateLoad::StartScene && !startLoaded_) LoadStartSceneItem();
        // Tutorial slots share the main group's flag, as LoadMainSceneItem decides about both. For
        // a player past the lessons, asking for a tutorial file therefore gives a null template
        // and does not load it.
        if ((slot.load == TemplateLoad::MainScene || slot.load == TemplateLoad::WhileTutorialDue) &&
            !mainLoaded_)
            LoadMainSceneItem();
        return this->*member;
    }
    return std::nullopt;
}

void PrefabManager::LoadStartSceneItem() {
    // Set before loading, so a lookup through Held while the group is still coming in cannot start
    // it a second time. The flag holds back only Held; a direct call loads again.
    startLoaded_ = true;
    Load(TemplateLoad::StartScene);
}

void PrefabManager::LoadMainSceneItem() {
    // Set first for the same reason as startLoaded_, and set even if the tutorial group is then
    // skipped, so Held does not ask again.
    mainLoaded_ = true;
    Load(TemplateLoad::MainScene);
    // Without a player record nothing says the lessons are over, so their templates are loaded.
    const std::shared_ptr<p_info>& player = GameDataManager::Ins().PlayerInfo;
    // Step 8 still loads the tutorial group and step 9 does not. Returning early leaves those
    // slots untouched, so templates from an earlier call stay held.
    if (player && player->_tutorial() > kLastTutorialWithTemplates) return;
    Load(TemplateLoad::WhileTutorialDue);
}

}  // namespace volix
