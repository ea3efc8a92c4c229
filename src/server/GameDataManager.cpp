/*
 * Creates the shared manager, gives its player lists their empty start and releases the database
 * handles. Ins finds or makes the one instance, OnCreate fills it, and the request methods then
 * work on those lists.
 */
#include "server/GameDataManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Singleton.h"

namespace volix {

GameDataManager& GameDataManager::Ins() {
    return engine::FindOrCreate<GameDataManager>("Singleton_DBConnect", true);
}

GameDataManager::GameDataManager() = default;

PlaySceneLink& GameDataManager::PlayScene() {
    class NoPlayScene final : public PlaySceneLink {
    public:
        bool GetIsRankPlay() const override { return false; }
        void StopFeverEffect() override {}
        void BeakItemHintOff() override {}
        float CheckGoldBonus() const override { return 0.0f; }
        float CheckPieceProb() const override { return 0.0f; }
    };
    static NoPlayScene none;
    return playScene ? *playScene : none;
}

// The lists made here start empty, not null; the reference tables stay null until loaded.
void GameDataManager::OnCreate() {
    PlayerStageInfoList = NewRowList<p_stage_info>();
    PlayerCharacterInfoList = NewRowList<p_character_info>();
    PlayerMailBoxInfoList = NewRowList<p_mailbox_info>();
    PlayerCollectionInfoList = NewRowList<p_collection_info>();
    G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
    PlayerMissionProgressList = NewRowList<p_mission_progress>();
    PlayerStarShopList = NewRowList<p_starshop>();
    PlayerVpointShopList = NewRowList<p_vpoint_shop>();
    PlayerPackageShopList = NewRowList<p_package_shop>();
    PlayerItemShopList = NewRowList<p_item_shop>();
    PlayerBuffItemInfoList = NewRowList<p_buff_item>();
    PlayerEventMissionList = NewRowList<p_event_mission>();
    LogIAPList = NewRowList<l_iap>();
    // A manager a scene carries itself must outlive that scene as well.
    GetGameObject().KeepAcrossScenes();
}

void GameDataManager::CloseDB() {
    // The statement is finalized before its connection is closed, as SQLite would otherwise keep
    // the connection open behind it. Clearing the pointers makes a second call harmless.
    if (dbCmd != nullptr) {
        sqlite3_finalize(dbCmd);
        dbCmd = nullptr;
    }
    if (dbCon != nullptr) {
        sqlite3_close_v2(dbCon);
        dbCon = nullptr;
    }
}

}  // namespace volix
