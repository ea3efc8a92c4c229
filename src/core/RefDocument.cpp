#include "core/RefDocument.h"

#include <algorithm>
#include <optional>

#include "core/JsonRows.h"

namespace volix {
namespace {

using nlohmann::json;

std::optional<json> ParseObject(std::string_view document) {
    // No exceptions: a malformed text comes back as a discarded value.
    json parsed = json::parse(document.begin(), document.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// Fills one list from its table; the first problem stops the whole parse.
struct TableReader {
    const json& document;
    std::optional<RowError>& error;

    template <class Row>
    void operator()(std::string_view key, std::vector<Row>& list) const {
        if (error) return;
        auto rows = RowsFromJsonTable<Row>(document, key);
        if (!rows) {
            error = rows.error();
            return;
        }
        list = std::move(rows).value();
    }
};

RowError NotAnObject() {
    return RowError{{}, -1, {}, "reference data is not a JSON object"};
}

}  // namespace

RowResult<RefTables> ParseRefDocument(std::string_view document) {
    auto parsed = ParseObject(document);
    if (!parsed) return NotAnObject();
    RefTables tables;
    std::optional<RowError> error;
    ForEachRefTable(tables, TableReader{*parsed, error});
    if (error) return *std::move(error);
    return tables;
}

std::optional<RowError> ApplyRefDocument(std::string_view document, RefTables& live) {
    auto parsed = ParseRefDocument(document);
    if (!parsed) return parsed.error();
    live = std::move(parsed).value();
    return std::nullopt;
}

RowResult<RefInitDataReply> ParseRefInitDataReply(std::string_view document) {
    auto parsed = ParseObject(document);
    if (!parsed) return NotAnObject();
    RefInitDataReply reply;
    RefTables& t = reply.tables;
    std::optional<RowError> error;
    const TableReader read{*parsed, error};
    // The reply's own table order, so that its first bad table is the one reported.
    read("r_stage_info", t.RefStageInfoList);
    read("r_playitem", t.RefPlayitem);
    read("b_assetbundle_info", reply.GetAssetBundleInfoList);
    read("r_character_norm", t.RefCharacterNorm);
    read("r_need_piece", t.RefNeedPiece);
    read("r_collection_reward", t.RefCollectionReward);
    read("r_currency", t.RefCurrency);
    read("r_character_skill", t.RefCharacterSkill);
    read("r_gacha", t.RefGacha);
    read("r_item_currency", t.RefItemCurrency);
    read("r_package_item", t.RefPackageItem);
    read("r_landmark_info", t.RefLandmarkInfo);
    read("r_dialogue", t.RefDialogueList);
    read("r_tip", t.RefTipList);
    read("r_mission", t.RefMissionList);
    read("r_attendance", t.RefAttendanceList);
    read("r_ranking_reward", t.RefRankingReward);
    read("r_buff", t.RefBuff);
    read("r_tutorial_stage_info", t.RefTutorialStageInfoList);
    read("r_event", t.RefEventList);
    read("r_event_mission", t.RefEventMissionList);
    read("r_event_attendance", t.RefEventAttendanceList);
    read("r_gacha_detail", t.RefGachaDetailList);
    read("r_world_rank_price", t.RefWorldRankPriceList);
    read("r_vpoint_shop", t.RefVpointShopList);
    if (error) return *std::move(error);
    std::stable_sort(
        t.RefStageInfoList.begin(), t.RefStageInfoList.end(),
        [](const r_stage_info& a, const r_stage_info& b) { return a._stage_id() < b._stage_id(); });
    return reply;
}

std::string WriteRefDocument(const RefTables& tables) {
    json document = json::object();
    ForEachRefTable(tables, [&](std::string_view key, const auto& list) {
        document[std::string(key)] = RowsToJson(std::span(list));
    });
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace volix
