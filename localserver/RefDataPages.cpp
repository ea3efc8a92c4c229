// The server's copy of the reference data ("Init/GetInitData") and single stage maps
// ("map_info/RequestMap"), both read from the reference database the server hands out.

#include <string_view>

#include "PageRegistry.h"
#include "Reference.h"
#include "core/LocalDatabase.h"

namespace volix::localserver {

namespace {

std::optional<nlohmann::json> ReferenceDocument(const PageRequest& request) {
    return localserver::ReferenceDocument(request.options);
}

PageReply GetInitData(const PageRequest& request) {
    auto document = ReferenceDocument(request);
    if (!document) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    reply.body = std::move(*document);
    // No asset bundles are handed out here.
    reply.body["b_assetbundle_info"] = nlohmann::json::array();
    return reply;
}

// The tiles of the stage whose name or id is "name", row by row; none for an unknown name.
PageReply RequestMap(const PageRequest& request) {
    const auto name = request.Field("name");
    if (!name) return PageReply::Error(400, "no name");
    auto document = ReferenceDocument(request);
    if (!document) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    reply.body["data1"] = nlohmann::json::array();
    const auto stages = document->find("r_stage_info");
    if (stages == document->end() || !stages->is_array()) return reply;
    for (const auto& stage : *stages) {
        const auto stageName = stage.value("stage_name", std::string());
        const auto stageId = stage.contains("stage_id") ? stage["stage_id"].dump() : std::string();
        if (*name != stageName && *name != stageId) continue;
        const std::string text = stage.value("map_info", std::string());
        std::size_t lineStart = text.find('\n');
        for (int row = 0; lineStart != std::string::npos; ++row) {
            ++lineStart;
            const std::size_t lineEnd = text.find('\n', lineStart);
            const std::string line =
                text.substr(lineStart, lineEnd == std::string::npos ? lineEnd : lineEnd - lineStart);
            std::size_t start = 0;
            for (int col = 0;; ++col) {
                const std::size_t comma = line.find(',', start);
                const std::string code =
                    line.substr(start, comma == std::string::npos ? comma : comma - start);
                if (!code.empty())
                    reply.body["data1"].push_back(
                        {{"map_name", stageName}, {"tile_row", row}, {"tile_col", col}, {"tile_no", code}});
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            lineStart = lineEnd;
        }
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
