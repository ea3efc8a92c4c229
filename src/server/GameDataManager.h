#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/ProfileRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefEventRows.h"
#include "core/RefStageRows.h"
#include "core/RefStoreRows.h"
#include "core/SceneRecords.h"
#include "core/ServerRows.h"
#include "engine/Component.h"

namespace volix {

// A list the data manager shares with every screen: readers hold the same object, and null
// (not loaded yet) is a state of its own, apart from empty.
template <class Row>
using RowList = std::shared_ptr<std::vector<Row>>;

template <class Row>
RowList<Row> NewRowList() {
    return std::make_shared<std::vector<Row>>();
}

// The process-wide keeper of what the game knows while it runs: the player, the reference
// tables, the scene hand-overs, the server's state and the identity the requests send. Its
// server operations live in the request families under src/server/.
class GameDataManager : public engine::Component {
public:
    static constexpr const char* DB_NAME = "VOLIX_LocalDB.sqlite";
    static constexpr const char* PDB_NAME = "VOLIX_PlayerDB.sqlite";
    static constexpr const char* PDB_NAME2 = "VOLIX_PlayerDB2.sqlite";

    // The live manager; found in the scene, else made on "Singleton_DBConnect". Never fails.
    static GameDataManager& Ins();

    GameDataManager();
    void OnCreate() override;

    // Player state.
    std::shared_ptr<p_info> PlayerInfo;
    RowList<p_stage_info> PlayerStageInfoList;
    RowList<p_character_info> PlayerCharacterInfoList;
    RowList<p_mailbox_info> PlayerMailBoxInfoList;
    RowList<p_collection_info> PlayerCollectionInfoList;
    RowList<p_mission_progress> PlayerMissionProgressList;
    RowList<p_starshop> PlayerStarShopList;
    RowList<p_vpoint_shop> PlayerVpointShopList;
    RowList<p_package_shop> PlayerPackageShopList;
    RowList<p_item_shop> PlayerItemShopList;
    RowList<p_buff_item> PlayerBuffItemInfoList;
    RowList<p_event_mission> PlayerEventMissionList;
    std::shared_ptr<p_collection_newcheck> PlayerCollectionNewcheck;
    std::shared_ptr<p_today_check> PlayerTodayCheck;
    std::shared_ptr<p_newcheck> PlayerNewCheck;
    std::shared_ptr<p_event_attendance> PlayerEventAttendance;
    std::shared_ptr<p_worldrank_info> PlayerWorldRank;
    std::shared_ptr<b_player_ranking_worldrank> PlayerOldWeeklyRanking;

    // Reference tables, replaced whole by each reference parse.
    RowList<r_tutorial_stage_info> RefTutorialStageInfoList;
    RowList<r_tip> RefTipList;
    RowList<r_mission> RefMissionList;
    RowList<r_dialogue> RefDialogueList;
    RowList<r_stage_info> RefStageInfoList;
    RowList<r_gacha_detail> RefGachaDetailList;
    RowList<r_playitem> RefPlayitem;
    RowList<r_gacha_coupon> RefGachaCouponList;
    RowList<r_ranking_randombox> RefRankingRandomboxList;
    RowList<r_currency> RefCurrency;
    RowList<r_character_norm> RefCharacterNorm;
    RowList<r_need_piece> RefNeedPiece;
    RowList<r_character_skill> RefCharacterSkill;
    RowList<r_collection_reward> RefCollectionReward;
    RowList<r_gacha> RefGacha;
    RowList<r_item_currency> RefItemCurrency;
    RowList<r_package_item> RefPackageItem;
    RowList<r_landmark_info> RefLandmarkInfo;
    RowList<r_attendance> RefAttendanceList;
    RowList<r_ranking_reward> RefRankingReward;
    RowList<r_buff> RefBuff;
    RowList<r_event> RefEventList;
    RowList<r_event_mission> RefEventMissionList;
    RowList<r_event_attendance> RefEventAttendanceList;
    RowList<r_world_rank_price> RefWorldRankPriceList;
    RowList<r_vpoint_shop> RefVpointShopList;

    // Scene hand-overs. G_IntoPlayScene is made once and never replaced.
    std::shared_ptr<g_IntoPlayScene> G_IntoPlayScene;
    std::shared_ptr<g_IntoTutorial> G_IntoTutorial;
    std::shared_ptr<g_IntoMainScene> G_IntoMainScene;
    std::shared_ptr<g_IntoMainScene> G_IntoRetry;

    // Account identity the account and login requests send.
    std::string id;
    std::string deviceID;
    std::string loginID;
    std::string loginType;
    std::string storeType;

    // Server information, time, results and logs.
    std::shared_ptr<b_server_info> ServerInfo;
    DateTime serverTime = DateTime::Min();
    std::shared_ptr<p_stage_reward> playerStageReward;
    RowList<l_iap> LogIAPList;
    RowList<b_assetbundle_info> GetAssetBundleInfoList;
    int is_gacha_new_character = 0;
    int previous_country_id = 0;

    // Tiles of the last map request.
    std::vector<Tile_info> mapInfo;

    // The one set of player-database handles; one read at a time, released by CloseDB. A
    // prepared statement is both the command and its row reader here.
    std::string connection;
    sqlite3* dbCon = nullptr;
    sqlite3_stmt* dbCmd = nullptr;
    bool isDataExists = false;
    bool isCanceled = false;

    // Closes the statement and the connection when held; safe at any time, also twice.
    void CloseDB();
    void OnDestroy() override { CloseDB(); }
};

}  // namespace volix
