#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefEventRows.h"
#include "core/RefStageRows.h"
#include "core/RefStoreRows.h"
#include "core/RowFields.h"
#include "core/ServerRows.h"

// The reference document: one JSON object whose members are the 26 reference tables, each an
// array of row objects. A parse builds every list anew and hands the whole set back, or an error
// naming the table, row and key; the caller swaps its lists only on success, so a bad document
// never leaves a mix of old and new tables in use.

namespace volix {

// The 26 reference lists, named as the data manager names them.
struct RefTables {
    std::vector<r_tutorial_stage_info> RefTutorialStageInfoList;
    std::vector<r_tip> RefTipList;
    std::vector<r_mission> RefMissionList;
    std::vector<r_dialogue> RefDialogueList;
    std::vector<r_stage_info> RefStageInfoList;
    std::vector<r_gacha_detail> RefGachaDetailList;
    std::vector<r_currency> RefCurrency;
    std::vector<r_character_norm> RefCharacterNorm;
    std::vector<r_need_piece> RefNeedPiece;
    std::vector<r_character_skill> RefCharacterSkill;
    std::vector<r_collection_reward> RefCollectionReward;
    std::vector<r_gacha> RefGacha;
    std::vector<r_item_currency> RefItemCurrency;
    std::vector<r_package_item> RefPackageItem;
    std::vector<r_landmark_info> RefLandmarkInfo;
    std::vector<r_attendance> RefAttendanceList;
    std::vector<r_ranking_reward> RefRankingReward;
    std::vector<r_buff> RefBuff;
    std::vector<r_event> RefEventList;
    std::vector<r_event_mission> RefEventMissionList;
    std::vector<r_event_attendance> RefEventAttendanceList;
    std::vector<r_world_rank_price> RefWorldRankPriceList;
    std::vector<r_vpoint_shop> RefVpointShopList;
    std::vector<r_playitem> RefPlayitem;
    std::vector<r_gacha_coupon> RefGachaCouponList;
    std::vector<r_ranking_randombox> RefRankingRandomboxList;

    bool operator==(const RefTables&) const = default;
};

// Calls visit(tableKey, list) for the 26 tables in the document's load order.
template <class Tables, class Visit>
requires std::same_as<std::remove_const_t<Tables>, RefTables>
void ForEachRefTable(Tables& t, Visit&& visit) {
    visit("r_tutorial_stage_info", t.RefTutorialStageInfoList);
    visit("r_tip", t.RefTipList);
    visit("r_mission", t.RefMissionList);
    visit("r_dialogue", t.RefDialogueList);
    visit("r_stage_info", t.RefStageInfoList);
    visit("r_gacha_detail", t.RefGachaDetailList);
    visit("r_currency", t.RefCurrency);
    visit("r_character_norm", t.RefCharacterNorm);
    visit("r_need_piece", t.RefNeedPiece);
    visit("r_character_skill", t.RefCharacterSkill);
    visit("r_collection_reward", t.RefCollectionReward);
    visit("r_gacha", t.RefGacha);
    visit("r_item_currency", t.RefItemCurrency);
    visit("r_package_item", t.RefPackageItem);
    visit("r_landmark_info", t.RefLandmarkInfo);
    visit("r_attendance", t.RefAttendanceList);
    visit("r_ranking_reward", t.RefRankingReward);
    visit("r_buff", t.RefBuff);
    visit("r_event", t.RefEventList);
    visit("r_event_mission", t.RefEventMissionList);
    visit("r_event_attendance", t.RefEventAttendanceList);
    visit("r_world_rank_price", t.RefWorldRankPriceList);
    visit("r_vpoint_shop", t.RefVpointShopList);
    visit("r_playitem", t.RefPlayitem);
    visit("r_gacha_coupon", t.RefGachaCouponList);
    visit("r_ranking_randombox", t.RefRankingRandomboxList);
}

// Parses the reference document as the launch reads it from the reference database. Every table
// must be present and an array of objects holding every filled key of its row class; values
// convert strictly by field type; other members and keys are ignored. Rows keep document order.
RowResult<RefTables> ParseRefDocument(std::string_view document);

// Parses `document` and replaces `live` with the result only when the whole document is good.
// On a failure `live` is untouched and the error is returned.
std::optional<RowError> ApplyRefDocument(std::string_view document, RefTables& live);

// The game server's variant of the reference data ("page/Init/GetInitData.aspx"): 25 tables
// without "r_gacha_coupon" and "r_ranking_randombox" (their lists stay empty here, and the caller
// keeps its own), plus "b_assetbundle_info", and the stages sorted by stage_id.
struct RefInitDataReply {
    RefTables tables;
    std::vector<b_assetbundle_info> GetAssetBundleInfoList;
};
RowResult<RefInitDataReply> ParseRefInitDataReply(std::string_view document);

// The document of a set of tables, every field under its key (for the content builder).
std::string WriteRefDocument(const RefTables& tables);

}  // namespace volix
