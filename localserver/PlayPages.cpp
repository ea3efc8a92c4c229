// Area "Play": the play-item report. Items are spent on the device; the report changes nothing.

#include "PageRegistry.h"
#include "SavePages.h"
#include "core/FieldConvert.h"

namespace volix::localserver {

namespace {

// 1 for a player the saves know; nothing is written.
PageReply UsePlayItem(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid || !IdField(request, "stage_id", true) || !IdField(request, "item_id", true))
        return PageReply::Error(400, "no player_uid, stage_id or item_id");
    PlayerSaves saves(request.options);
    const auto result = saves.Read(*uid, [&](sqlite3* save) { return SavePlayer(save, *uid).has_value(); });
    if (!result.ok()) return SaveRefusal(result);
    PageReply reply;
    reply.body["RT"] = ResultTable(1);
    return reply;
}

}  // namespace

void RegisterPlayPages(PageRegistry& pages) {
    pages.Add("Play/UsePlayItem", UsePlayItem);
}

}  // namespace volix::localserver
