// Area "Tutorial": the tutorial keeps its progress in the save by itself, so the report only
// echoes what the save holds; writing the reported step could lower the saved one.

#include "GrantPages.h"
#include "SavePages.h"
#include "core/JsonRows.h"

namespace volix::localserver {

namespace {

PageReply SetTutorial(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid || !IdField(request, "tutorial_id", true))
        return PageReply::Error(400, "a tutorial field is missing or bad");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Read(*uid, [&](sqlite3* save) {
        const auto player = SavePlayer(save, *uid);
        if (!player) return false;
        reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

void RegisterTutorialPages(PageRegistry& pages) {
    pages.Add("Tutorial/SetTutorial", SetTutorial);
}

}  // namespace volix::localserver
