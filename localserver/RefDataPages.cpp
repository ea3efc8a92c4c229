// The server's copy of the reference data ("Init/GetInitData", with the list of the asset bundles it
// hands out) and single stage maps ("map_info/RequestMap"), both read from the reference database
// the server hands out.

#include <fstream>
#include <sstream>
#include <string_view>

#include "PageRegistry.h"
#include "Reference.h"
#include "core/LocalDatabase.h"
#include "core/MapFields.h"

namespace volix::localserver {

namespace {

// The bundles the content builder wrote, as it listed them; none when it listed none.
nlohmann::json AssetBundleList(const PageRequest& request) {
    std::ifstream in(request.options.contentDir / "AssetBundles.json", std::ios::binary);
    if (!in) return nlohmann::json::array();
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json list = nlohmann::json::parse(text.str(), nullptr, false);
    return list.is_array() ? list : nlohmann::json::array();
}

PageReply GetInitData(const PageRequest& request) {
    const auto reference = ReferenceDocument(request.options);
    if (!reference) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    reply.body = reference->Document();
    reply.body["b_assetbundle_info"] = AssetBundleList(request);
    return reply;
}

// The tiles of the stage whose name or id is "name", row by row; none for an unknown name.
PageReply RequestMap(const PageRequest& request) {
    const auto name = request.Field("name");
    if (!name) return PageReply::Error(400, "no name");
    const auto reference = ReferenceDocument(request.options);
    if (!reference) return PageReply::Error(500, "the reference data cannot be read");
    const nlohmann::json* document = &reference->Document();
    PageReply reply;
    reply.body["data1"] = nlohmann::json::array();
    const auto stages = document->find("r_stage_info");
    if (stages == document->end() || !stages->is_array()) return reply;
    for (const auto& stage : *stages) {
        const auto stageName = stage.value("stage_name", std::string());
        const auto stageId = stage.contains("stage_id") ? stage["stage_id"].dump() : std::string();
        if (*name != stageName && *name != stageId) continue;
        const std::string text = stage.value("map_info", std::string());
        ForEachMapCell(text, [&](int row, int col, std::string_view code) {
            if (!code.empty())
                reply.body["data1"].push_back({{"map_name", stageName},
                                               {"tile_row", row},
                                               {"tile_col", col},
                                               {"tile_no", std::string(code)}});
        });
        break;
    }
    return reply;
}

}  // namespace

void RegisterRefDataPages(PageRegistry& pages) {
    pages.Add("Init/GetInitData", GetInitData);
    pages.Add("map_info/RequestMap", RequestMap);
}

}  // namespace volix::localserver
