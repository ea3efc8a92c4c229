#include "core/RefDocument.h"

#include <simdjson.h>

#include <algorithm>
#include <optional>
#include <utility>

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

// The same reading over a document parsed by simdjson, several times faster than building the
// general JSON tree: the document is large and is parsed whenever the content changes. Values go
// through the one set of value readers, so each converts and fails exactly as there.
namespace dom = simdjson::dom;

// A value as the value readers take it; a structured one only by its kind, which is all they look at.
json Scalar(dom::element value) {
    switch (value.type()) {
        case dom::element_type::INT64:
            return json(value.get_int64().value_unsafe());
        case dom::element_type::UINT64:
            return json(value.get_uint64().value_unsafe());
        case dom::element_type::DOUBLE:
            return json(value.get_double().value_unsafe());
        case dom::element_type::STRING:
            return json(std::string(value.get_string().value_unsafe()));
        case dom::element_type::BOOL:
            return json(value.get_bool().value_unsafe());
        case dom::element_type::NULL_VALUE:
            return json(nullptr);
        case dom::element_type::ARRAY:
            return json::array();
        case dom::element_type::OBJECT:
            break;
    }
    return json::object();
}

template <class Row>
struct DomMemberReader {
    dom::element value;
    Row& row;
    template <class T>
    const char* operator()(T Row::*member) const {
        // A text copied straight from the document, the common case, with no tree value between.
        if constexpr (std::is_same_v<T, std::string>)
            if (value.type() == dom::element_type::STRING) {
                row.*member = value.get_string().value_unsafe();
                return nullptr;
            }
        return json_rows_detail::Read(Scalar(value), row.*member);
    }
    const char* operator()(DateOnlyText<Row> field) const {
        return json_rows_detail::ReadDateOnly(Scalar(value), row.*field.member);
    }
    const char* operator()(FloatSlot<Row> slot) const {
        return json_rows_detail::Read(Scalar(value), (row.*slot.member)[slot.index]);
    }
};

// A table's rows: each row's members matched to the fields by key (the last of equal keys, as the
// tree keeps it), then the fields read in their own order, so the first problem reported is the same.
template <class Row>
std::optional<RowError> DomRows(dom::element array, std::string_view table, std::vector<Row>& list) {
    const auto fields = Row::Fields();
    std::vector<std::pair<std::string_view, size_t>> byKey;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].loaded) byKey.emplace_back(fields[i].Key(), i);
    std::sort(byKey.begin(), byKey.end());
    if (array.type() != dom::element_type::ARRAY)
        return RowError{std::string(table), -1, {}, "table is not an array"};
    const dom::array rows = array.get_array().value_unsafe();
    std::vector<Row> out;
    out.reserve(rows.size());
    std::vector<dom::element> values(fields.size());
    std::vector<char> seen(fields.size());
    long index = 0;
    for (dom::element element : rows) {
        Row& row = out.emplace_back();
        auto fail = [&](std::string key, const char* message) {
            return RowError{std::string(table), index, std::move(key), message};
        };
        if (element.type() != dom::element_type::OBJECT) return fail({}, "row is not an object");
        std::fill(seen.begin(), seen.end(), 0);
        const dom::object members = element.get_object().value_unsafe();
        for (dom::key_value_pair member : members) {
            auto it =
                std::lower_bound(byKey.begin(), byKey.end(), member.key,
                                 [](const auto& entry, std::string_view key) { return entry.first < key; });
            for (; it != byKey.end() && it->first == member.key; ++it) {
                values[it->second] = member.value;
                seen[it->second] = 1;
            }
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!fields[i].loaded) continue;
            if (!seen[i]) return fail(std::string(fields[i].Key()), "missing key");
            if (const char* problem = std::visit(DomMemberReader<Row>{values[i], row}, fields[i].member))
                return fail(std::string(fields[i].Key()), problem);
        }
        FinishFill(row);
        ++index;
    }
    list = std::move(out);
    return std::nullopt;
}

// Fills every list from the simdjson tree; nullopt when simdjson cannot read the text at all (the
// general parser then decides, so an odd document is judged as it always was).
std::optional<RowResult<RefTables>> ParseWithDom(std::string_view document) {
    dom::parser parser;
    dom::element root;
    if (parser.parse(document.data(), document.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
    if (root.type() != dom::element_type::OBJECT) return RowResult<RefTables>(NotAnObject());
    const dom::object members = root.get_object().value_unsafe();
    RefTables tables;
    std::optional<RowError> error;
    ForEachRefTable(tables, [&](std::string_view key, auto& list) {
        if (error) return;
        std::optional<dom::element> table;
        for (dom::key_value_pair member : members)
            if (member.key == key) table = member.value;
        if (!table) {
            error = RowError{std::string(key), -1, {}, "missing table"};
            return;
        }
        error = DomRows(*table, key, list);
    });
    if (error) return RowResult<RefTables>(*std::move(error));
    return RowResult<RefTables>(std::move(tables));
}

}  // namespace

RowResult<RefTables> ParseRefDocument(std::string_view document) {
    if (auto fast = ParseWithDom(document)) return *std::move(fast);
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
