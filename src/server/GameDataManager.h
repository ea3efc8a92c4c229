#pragma once

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/BillingRows.h"
#include "core/DateTime.h"
#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/ProfileRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefEventRows.h"
#include "core/RefStageRows.h"
#include "core/RefStoreRows.h"
#include "core/RowFields.h"
#include "core/SceneRecords.h"
#include "core/ServerRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "server/PlaySceneLink.h"
#include "server/PurchaseTracker.h"
#include "server/ServerRequest.h"

namespace volix {

class Common;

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

    // The sign-in user id of this run (the sign-in manager sets it), none without a sign-in.
    std::optional<std::string> signInUid;
    // Set by each server login: whether its reply was applied. A login whose transfer failed,
    // whose gate closed or whose reply was refused leaves it false.
    bool playerLoginSucceeded = false;
    // Set by each local login: whether the save was loaded for the logged-in player. The title
    // scene goes on to the main scene only when it holds.
    bool localLoginSucceeded = false;

    // Closes the statement and the connection when held; safe at any time, also twice.
    void CloseDB();
    void OnDestroy() override { CloseDB(); }

    // --- The server link (ServerRequest.cpp) ---
    // The popup service, once it is there; until then requests only log what they would show.
    std::shared_ptr<RequestPopups> popups;

    // The play scene while one is loaded; until then a stand-in that answers "not world rank",
    // no bonus, and does nothing.
    std::shared_ptr<PlaySceneLink> playScene;
    PlaySceneLink& PlayScene();

    // The gate: the network check, then the maintenance and version tests (NetworkCheck.cpp).
    engine::Routine CheckNetworkState(std::function<void(int)> OnCheckNetworkFinish);
    void ReturnStartScene(engine::GameObject* goButton = nullptr);
    engine::Routine CoReturnStartScene();
    void LogOut(engine::GameObject* go = nullptr);

    // One run of an operation: the gate (when the call is gated), the request, the reply read
    // whole, applied, and the call's `done`. A transfer that fails or a reply that cannot be read
    // ends in the call's failure path.
    engine::Routine Send(ServerCall& call);
    // The restart a retry popup starts: the light indicator for 0.5 s of real time, then the
    // operation again, hosted here.
    engine::Routine Restart(std::function<engine::Routine()> again);
    // True while the retry question of an outage is open or waits for another popup to close.
    bool IsRetryAsked() const;
    // Forgets the retry question and the retries it would run, and the packets still unanswered:
    // the return to the title does this, and nothing of the old road is asked again.
    void DropPendingRetries();
    // The device's 10-character prefix.
    std::string DevicePrefixNow() const;
    // The maintenance and version tests of `ServerInfo` (which must be set) for this device.
    ServerGate GateNow(bool versionTestWhenListed) const;

    // --- The network and server-state check (NetworkCheck.cpp) ---
    // Hosted on the scene's Common, which keeps the result in `isConnectNetwork`: a scene load
    // ends a check that is still waiting. Outside the title scene a reply refreshes ServerInfo.
    engine::Routine GetNetworkState(engine::Handle<Common> common);
    engine::Routine VerifyNetworkStateAndServerState(engine::Handle<Common> common);
    // Starts VerifyNetworkStateAndServerState on the scene's Common.
    engine::RoutineHandle StartNetworkCheck();

    // --- Server information and time (ServerInfoRequests.cpp) ---
    void ServerInfoRequest(std::function<void()> OnServerInfoRequestFinish);
    engine::Routine CoServerInfoRequest(std::function<void()> OnServerInfoRequestFinish);
    engine::Routine ReServerInfoRequest(std::function<void()> OnServerInfoRequestFinish);
    void GetServerTime();
    engine::Routine CoGetServerTime();
    engine::Routine ReGetServerTime();

    // --- Accounts (AccountRequests.cpp) ---
    engine::Routine CheckNewPlayer(std::function<void(int, int)> CheckNewPlayerFinish);
    engine::Routine ReCheckNewPlayer(std::function<void(int, int)> CheckNewPlayerFinish);
    engine::Routine CoCreatePlayer(std::string aNick, std::function<void(int)> OnCreatePlayerFinish);
    engine::Routine ReCreatePlayer(std::string aNick, std::function<void(int)> OnCreatePlayerFinish);
    engine::Routine ChangeLoginTypeCheck(std::function<void(int)> ChangeLoginTypeCheckFinish);
    engine::Routine ReChangeLoginTypeCheck(std::function<void(int)> ChangeLoginTypeCheckFinish);
    engine::Routine ChangeLoginType(std::function<void(int)> ChangeLoginTypeFinish);
    engine::Routine ReChangeLoginType(std::function<void(int)> ChangeLoginTypeFinish);
    void Retire(std::function<void(int)> OnConfirmFinish);
    engine::Routine CoRetire(std::function<void(int)> OnConfirmFinish);
    engine::Routine ReRetire(std::function<void(int)> OnConfirmFinish);
    engine::Routine CoItemRefresh();

    // --- Server login and player data (LoginRequests.cpp) ---
    engine::Routine PlayerLogin(std::function<void()> OnPlayerLoginFinish);
    engine::Routine RePlayerLogin(std::function<void()> OnPlayerLoginFinish);
    void GetPlayerData(std::function<void()> OnGetPlayerDataFinish);
    engine::Routine CoGetPlayerData(std::function<void()> OnGetPlayerDataFinish);
    engine::Routine ReGetPlayerData(std::function<void()> OnGetPlayerDataFinish);
    static RowResult<p_info> ReadAndSetPlayerInfo(const nlohmann::json& data);

    // --- Local player database (PlayerDatabaseLogin.cpp) ---
    engine::Routine SQLitePlayerLogin();
    engine::Routine Get_Player_Data(std::string DB_NAME);
    void RequestSaveData(std::function<void()> OnRequestSaveDataFinished);
    engine::Routine CoRequestSaveData(std::function<void()> OnRequestSaveDataFinished);

    // --- Reference data (RefDataRequests.cpp) ---
    // Replaces the 26 lists from the document; false (lists untouched, error logged) when the
    // document does not parse.
    bool GetInitRefData(std::string_view aCoreData);
    engine::Routine GetInitRefData(std::function<void()> OnInitRefDataFinish);
    engine::Routine ReGetInitRefData(std::function<void()> OnInitRefDataFinish);

    // --- Store purchases and the purchase log (StoreRequests.cpp) ---
    // Reports play-item purchases; none until the title scene installs it.
    std::shared_ptr<PurchaseTracker> purchaseTracker;
    void BuyCurrency(int currency_id, int store_id, std::function<void(int)> OnBuyCurrencyFinish);
    engine::Routine CoBuyCurrency(int currency_id, int store_id,
                                  std::function<void(int)> OnBuyCurrencyFinish);
    engine::Routine ReBuyCurrency(int currency_id, int store_id,
                                  std::function<void(int)> OnBuyCurrencyFinish);
    void BuyPackage(int package_id, std::function<void(int)> OnBuyPackageFinish);
    engine::Routine CoBuyPackage(int package_id, std::function<void(int)> OnBuyPackageFinish);
    engine::Routine ReBuyPackage(int package_id, std::function<void(int)> OnBuyPackageFinish);
    void ItemBuy(int item_id, int isPlay, int item_cnt, std::function<void(int)> OnItemBuyFinish);
    engine::Routine CoItemBuy(int item_id, int isPlay, int item_cnt,
                              std::function<void(int)> OnItemBuyFinish);
    engine::Routine ReItemBuy(int item_id, int isPlay, int item_cnt,
                              std::function<void(int)> OnItemBuyFinish);
    void GetLogIAP(std::function<void()> OnGetLogIAPFinish);
    engine::Routine CoGetLogIAP(std::function<void()> OnGetLogIAPFinish);
    engine::Routine ReGetLogIAP(std::function<void()> OnGetLogIAPFinish);

    // --- Money purchases (BillingRequests.cpp) ---
    // The store's proof of a completed purchase: 1 kept as owed (or kept before), 0 refused.
    // A transfer failure offers the retry, which calls the callback when it ends.
    engine::Routine CoPostReceipt(int product_id, std::string transaction,
                                  std::function<void(int)> OnReceiptFinish);
    engine::Routine RePostReceipt(int product_id, std::string transaction,
                                  std::function<void(int)> OnReceiptFinish);
    // The receipt's grant is saved: 1 marked, 0 no such receipt.
    engine::Routine CoConsumeReceipt(std::string transaction, std::function<void(int)> OnConsumeFinish);
    engine::Routine ReConsumeReceipt(std::string transaction, std::function<void(int)> OnConsumeFinish);
    // The receipts still owed, oldest first.
    engine::Routine CoGetPendingReceipts(std::function<void(std::vector<l_receipt>)> OnPendingFinish);
    engine::Routine ReGetPendingReceipts(std::function<void(std::vector<l_receipt>)> OnPendingFinish);

    // --- Draws (GachaRequests.cpp) ---
    // The draw row, the rewards, the result code and the overflow code.
    using GachaFinish = std::function<void(const r_gacha&, const std::vector<GachaRewardList>&, int, int)>;
    using CouponGachaFinish = std::function<void(const p_mailbox_info&, const std::vector<GachaRewardList>&)>;
    void RunGacha(r_gacha gacha, GachaFinish OnRunGachaFinish);
    engine::Routine CoRunGacha(r_gacha gacha, GachaFinish OnRunGachaFinish);
    engine::Routine ReRunGacha(r_gacha gacha, GachaFinish OnRunGachaFinish);
    void RunCouponGacha(p_mailbox_info coupon, CouponGachaFinish OnRunCouponGachaFinish);
    engine::Routine CoRunCouponGacha(p_mailbox_info coupon, CouponGachaFinish OnRunCouponGachaFinish);
    engine::Routine ReRunCouponGacha(p_mailbox_info coupon, CouponGachaFinish OnRunCouponGachaFinish);

    // --- Character slots and pieces (CharacterRequests.cpp) ---
    void CharacterSelect(int main_uid, int sub1_uid, int sub2_uid,
                         std::function<void()> OnCharacterSelectFinish);
    engine::Routine CoCharacterSelect(int main_uid, int sub1_uid, int sub2_uid,
                                      std::function<void()> OnCharacterSelectFinish);
    engine::Routine ReCharacterSelect(int main_uid, int sub1_uid, int sub2_uid,
                                      std::function<void()> OnCharacterSelectFinish);
    void CharacterPieceAssemble(p_character_info character, std::function<void(int)> OnPieceAssembleFinish);
    engine::Routine CoCharacterPieceAssemble(p_character_info character,
                                             std::function<void(int)> OnPieceAssembleFinish);
    engine::Routine ReCharacterPieceAssemble(p_character_info character,
                                             std::function<void(int)> OnPieceAssembleFinish);

    // --- Stage maps (MapRequests.cpp) ---
    static std::vector<std::string> SerializeMapData(const r_stage_info& aStageInfo);
    engine::Routine MapLoader(std::string name, std::function<void()> OnMapLoaderFinish);
    engine::Routine ReMapLoader(std::string name, std::function<void()> OnMapLoaderFinish);
    std::string GetMapInfo() const;

    // --- Mailbox (MailboxRequests.cpp) ---
    using RandomItemFinish = std::function<void(const p_mailbox_info&, const nlohmann::json&)>;
    void GetMailboxInfo(std::function<void(int)> OnMailBoxInfoLoadFinish);
    engine::Routine CoGetMailBoxInfo(std::function<void(int)> OnMailBoxInfoLoadFinish);
    engine::Routine ReGetMailboxInfo(std::function<void(int)> OnMailBoxInfoLoadFinish);
    void AddMailboxInfo(int mail_uid, std::function<void()> OnMailBoxInfoLoadFinish);
    engine::Routine CoAddMailBoxInfo(int mail_uid, std::function<void()> OnMailBoxInfoLoadFinish);
    engine::Routine ReAddMailboxInfo(int mail_uid, std::function<void()> OnMailBoxInfoLoadFinish);
    void GetMailboxItem(p_mailbox_info aMailBoxInfo, std::function<void(int)> OnGetMailBoxItem);
    engine::Routine CoGetMailBoxItem(p_mailbox_info aMailBoxInfo, std::function<void(int)> OnGetMailBoxItem);
    engine::Routine ReGetMailboxItem(p_mailbox_info aMailBoxInfo, std::function<void(int)> OnGetMailBoxItem);
    // The callback gets the reply's "get_item_list" table as it came.
    void GetMailboxItemAll(std::function<void(const nlohmann::json&)> OnGetMailBoxAllItem);
    engine::Routine CoGetMailboxItemAll(std::function<void(const nlohmann::json&)> OnGetMailBoxAllItem);
    engine::Routine ReGetMailboxItemAll(std::function<void(const nlohmann::json&)> OnGetMailBoxAllItem);
    void GetMailBoxRandomItem(p_mailbox_info itemInfo, RandomItemFinish OnGetMailBoxRandomItemFinish);
    engine::Routine CoGetMailBoxRandomItem(p_mailbox_info itemInfo,
                                           RandomItemFinish OnGetMailBoxRandomItemFinish);
    engine::Routine ReGetMailBoxRandomItem(p_mailbox_info itemInfo,
                                           RandomItemFinish OnGetMailBoxRandomItemFinish);

    // --- Characters and option items (CharacterRequests.cpp) ---
    void CharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish);
    engine::Routine CoCharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish);
    engine::Routine ReCharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish);
    void ProduceOptionItem(int buff_id, std::function<void()> OnProduceOptionItemFinish);
    engine::Routine CoProduceOptionItem(int buff_id, std::function<void()> OnProduceOptionItemFinish);
    engine::Routine ReProduceOptionItem(int buff_id, std::function<void()> OnProduceOptionItemFinish);
    // Sorts RefBuff by buff_condition (stable, kept) and sets PlayerInfo.buff_level to the steps
    // the made characters reach; none reached leaves it.
    void BuffLevelCheck();

    // --- Local player-database reads (PlayerReads.cpp) ---
    // Each replaces its target only once it was read whole; a failed read leaves the target and
    // runs no action. The seeding reads seed an empty table once and read it again.
    void Get_Player_Mailbox(std::function<void()> action);
    engine::Routine CoGet_Player_Mailbox(std::function<void()> action);
    void Get_Player_Mission_Progress(std::function<void()> action);
    engine::Routine CoGet_Player_Mission_Progress(std::function<void()> action);
    void Get_Player_Today_Check(std::function<void()> action);
    engine::Routine CoGet_Player_Today_Check(std::function<void()> action);
    void Get_Player_NewCheck(std::function<void()> action);
    engine::Routine CoGet_Player_NewCheck(std::function<void()> action);
    void Get_Player_CollectionNewCheck(int type, int newcheck, std::function<void()> action);
    engine::Routine CoGet_Player_CollectionNewCheck(int type, int newcheck, std::function<void()> action);
    void Get_Player_Collection(std::function<void()> action);
    engine::Routine CoGet_Player_Collection(std::function<void()> action);
    void Get_Player_vpoint(std::function<void()> action);
    engine::Routine CoGet_Player_vpoint(std::function<void()> action);
    void Get_Player_Package_Shop(std::function<void()> action);
    engine::Routine CoGet_Player_Package_Shop(std::function<void()> action);

    // --- Stage finish (StageFinishRequests.cpp) ---
    void StageFinish(int aClearScore, int aUserGetStar, float aClearTime, int aStageID, int aIsRevival,
                     std::function<void()> OnServerUploadFinish);
    engine::Routine CoStageFinish(int aClearScore, int aUserGetStar, float aClearTime, int aStageID,
                                  int aIsRevival, std::function<void()> OnServerUploadFinish);
    engine::Routine ReStageFinish(int aClearScore, int aUserGetStar, float aClearTime, int aStageID,
                                  int aIsRevival, std::function<void()> OnServerUploadFinish);

    // --- Mission progress at stage end (MissionRequests.cpp) ---
    void SetMissionProgress(int mission_id, int count, std::function<void()> OnSetMissionProgressFinish);
    engine::Routine CoSetMissionProgress(int mission_id, int count,
                                         std::function<void()> OnSetMissionProgressFinish);
    engine::Routine ReSetMissionProgress(int mission_id, int count,
                                         std::function<void()> OnSetMissionProgressFinish);

    // --- Carriers (CarrierRequests.cpp) ---
    void UseCarrier(int aStage_id, std::function<void(int)> OnCarrierUseFinish);
    engine::Routine CoUseCarrier(int aStage_id, std::function<void(int)> OnCarrierUseFinish);
    engine::Routine ReUseCarrier(int aStage_id, std::function<void(int)> OnCarrierUseFinish);
    void UpdateCarrier(std::function<void()> OnUpdateCarrier);
    engine::Routine CoUpdateCarrier(std::function<void()> OnUpdateCarrier);

    // --- Play items (PlayItemRequests.cpp) ---
    void UsePlayItem(int aItem_id, int aStage_id, std::function<void()> OnUsePlayItemFinish);
    engine::Routine CoUsePlayItem(int aItem_id, int aStage_id, std::function<void()> OnUsePlayItemFinish);
    engine::Routine ReCoUsePlayItem(int aItem_id, int aStage_id, std::function<void()> OnUsePlayItemFinish);

    // --- World rank (WorldRankRequests.cpp) ---
    void WorldRankPlayCheck(std::function<void(int)> FinishAction);
    engine::Routine CoWorldRankPlayCheck(std::function<void(int)> FinishAction);
    engine::Routine ReWorldRankPlayCheck(std::function<void(int)> FinishAction);
    void WorldRankPlayFinish(int aClearScore, float aClearTime, int aStageID,
                             std::function<void(int)> OnServerUploadFinish);
    engine::Routine CoWorldRankPlayFinish(int aClearScore, float aClearTime, int aStageID,
                                          std::function<void(int)> OnServerUploadFinish);
    engine::Routine ReWorldRankPlayFinish(int aClearScore, float aClearTime, int aStageID,
                                          std::function<void(int)> OnServerUploadFinish);
    void GetPlayerRankPercent(int type, std::function<void(float)> FinishAction);
    engine::Routine CoGetPlayerRankPercent(int type, std::function<void(float)> FinishAction);
    engine::Routine ReGetPlayerRankPercent(int type, std::function<void(float)> FinishAction);

    // --- Other player's profile (ProfileRequests.cpp) ---
    // The callback gets no record when the server knows no such player.
    void GetUserInfo(int oppUid, int type, std::function<void(std::optional<o_user_info>)> FinishAction);
    engine::Routine CoGetUserInfo(int oppUid, int type,
                                  std::function<void(std::optional<o_user_info>)> FinishAction);
    engine::Routine ReGetUserInfo(int oppUid, int type,
                                  std::function<void(std::optional<o_user_info>)> FinishAction);

    // --- Missions and event missions (EventMissionRequests.cpp) ---
    void MissionReward(int mission_id, std::function<void(int)> MissionInit);
    engine::Routine CoMissionReward(int mission_id, std::function<void(int)> MissionInit);
    engine::Routine ReMissionReward(int mission_id, std::function<void(int)> MissionInit);
    void EventMissionReward(int mission_id, std::function<void(int)> EventMissionFinish);
    engine::Routine CoEventMissionReward(int mission_id, std::function<void(int)> EventMissionFinish);
    engine::Routine ReEventMissionReward(int mission_id, std::function<void(int)> EventMissionFinish);
    // Calls back with -1 on a failed transfer, before the retry question.
    void GetMissionProgress(std::function<void(int)> GetMissionFinish);
    engine::Routine CoGetMissionProgress(std::function<void(int)> GetMissionFinish);
    engine::Routine ReGetMissionProgress(std::function<void(int)> GetMissionFinish);

    // --- Attendance event and daily check-in (AttendanceRequests.cpp) ---
    void CheckEventAttendance(std::function<void()> CheckAttendanceFinish);
    engine::Routine CoCheckEventAttendance(std::function<void()> CheckAttendanceFinish);
    engine::Routine ReCheckEventAttendance(std::function<void()> CheckAttendanceFinish);
    void EventAttendance(std::function<void()> EventAttendanceFinish);
    engine::Routine CoEventAttendance(std::function<void()> EventAttendanceFinish);
    engine::Routine ReEventAttendance(std::function<void()> EventAttendanceFinish);
    void GetPlayerDayCheck(std::function<void(int)> GetDayCheckFinish);
    engine::Routine CoGetPlayerDayCheck(std::function<void(int)> GetDayCheckFinish);
    engine::Routine ReGetPlayerDayCheck(std::function<void(int)> GetDayCheckFinish);
    void TodayCheckReward(std::function<void(int)> DayCheckFinish);
    engine::Routine CoTodayCheckReward(std::function<void(int)> DayCheckFinish);
    engine::Routine ReTodayCheckReward(std::function<void(int)> DayCheckFinish);

    // --- Collections and landmark stamps (CollectionRequests.cpp) ---
    void CollectionReward(int aCollection_id, int aCharacter_id, int aCharacter_level,
                          std::function<void(int)> OnBuyPackageFinish);
    engine::Routine CoCollectionReward(int aCollection_id, int aCharacter_id, int aCharacter_level,
                                       std::function<void(int)> OnBuyPackageFinish);
    engine::Routine ReCollectionReward(int aCollection_id, int aCharacter_id, int aCharacter_level,
                                       std::function<void(int)> OnBuyPackageFinish);
    void CollectionNewConfirm(int type, int check, std::function<void()> NewmarkCheck);
    engine::Routine CoCollectionNewConfirm(int type, int check, std::function<void()> NewmarkCheck);
    engine::Routine ReCollectionNewConfirm(int type, int check, std::function<void()> NewmarkCheck);
    void GetStamp(int aStage_id);
    engine::Routine CoGetStamp(int aStage_id);
    engine::Routine ReGetStamp(int aStage_id);

    // --- New marks (NewMarkRequests.cpp) ---
    void ConfirmNewMark(int aConfirmType, std::function<void()> OnConfirmFinish);
    engine::Routine CoConfirmNewMark(int aConfirmType, std::function<void()> OnConfirmFinish);
    engine::Routine ReConfirmNewMark(int aConfirmType, std::function<void()> OnConfirmFinish);
    void NewCheck(int aConfirmType, std::function<void(int)> OnConfirmFinish);
    engine::Routine CoNewCheck(int aConfirmType, std::function<void(int)> OnConfirmFinish);
    engine::Routine ReNewCheck(int aConfirmType, std::function<void(int)> OnConfirmFinish);

    // --- Tutorial progress (TutorialRequests.cpp) ---
    // Itself the routine: the caller starts it on its own component and may wait for it.
    engine::Routine SetTutorial(int aTutorial_id);
    engine::Routine ReSetTutorial(int aTutorial_id);

private:
    // PlayerInfo's uid, 0 without a player record.
    int PlayerUidNow() const;
    // The mail list from a reply's "p_mailbox_info": replaced, or appended to.
    ReplyPart MailListPart(bool append);
    // Takes out the held row of the same character, then appends `row`.
    void ReplaceCharacterRow(const p_character_info& row);
    void OpenStorePage();
    static std::array<std::string, 3> ClientVersion();
    // The server-information GET with its one reader; `only` limits the keys read of each row.
    static ServerCall ServerInfoCall(std::span<const std::string_view> only,
                                     std::function<void(std::vector<b_server_info>)> apply);
    void Failed(ServerCall& call, CallStatus status, std::string_view why);
    void Refused(ServerCall& call, int rt);
    engine::Routine AskRetry();
    // The retries the open (or waiting) retry question runs when the player says yes.
    std::vector<std::function<void()>> pendingRetries_;
    bool retryAsked_ = false;
    // The packets whose reply has not been read, by page and plain fields; one still in flight
    // is not sent again by another run.
    struct SentPacket {
        std::chrono::system_clock::time_point sendTime;
        platform::FormFields form;
        bool inFlight = false;
    };
    std::map<std::string, SentPacket> unanswered_;
    // Counts the returns to the title; a call carries the count it was sent under.
    std::uint64_t road_ = 0;
    // Unless the game went back to the title since `call` was sent (the packet held is then
    // another road's), the packet of the call: marked answered-or-not, or forgotten.
    SentPacket* HeldPacket(const ServerCall& call, const std::string& packetKey);
    // The send time of each request's last run, by page and plain fields.
    static constexpr std::size_t kMostSendTimesKept = 512;
    std::map<std::string, std::chrono::system_clock::time_point> lastSendTime_;
    std::filesystem::path SaveFile(std::string_view name) const;
    // Opens `connection` for reading into dbCon, closing what was open.
    bool OpenForLoad();
    template <class Row>
    bool LoadTable(const char* table, RowList<Row>& list);
    bool loadMetOtherPlayer_ = false;
    int otherPlayerUid_ = 0;
    void PostEvent(EVENT_TYPE type);
    RequestPopups& Popups();
    std::shared_ptr<RequestPopups> fallbackPopups_;
};

}  // namespace volix
