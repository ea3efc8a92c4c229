// Area "WorldRank": whether the week is open, and the report of a world-rank clear. The week's
// scores live in the server's own file; a report's reward goes into the player's save, and both
// commit together.

#include "PageRegistry.h"
#include "SavePages.h"
#include "WeekScores.h"
#include "core/FieldConvert.h"
#include "core/JsonRows.h"

namespace volix::localserver {

namespace {

constexpr int kGoldCurrencyId = 4110103;
// Gold for each ranked play that ended with time left: a plain, fixed reward.
constexpr int kPlayRewardGold = 50;

PageReply GetWorldRankPlayCheck(const PageRequest& request) {
    PageReply reply;
    reply.body["RT"] = ResultTable(request.switches.worldRankCheck);
    return reply;
}

// Keeps the week's best score, pays the play's reward into the save (none without time left)
// and answers the player's rank this week. 0 while the week is not open; nothing is kept then.
PageReply RankPlayFinish(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto stage = IdField(request, "stage_id", true);
    const auto score = IdField(request, "clear_score", true);
    const auto timeText = request.Field("clear_time");
    float clearTime = 0;
    if (!uid || !stage || !score || !timeText || !ParseFloatText(*timeText, clearTime))
        return PageReply::Error(400, "a report field is missing");
    PageReply reply;
    const bool open = request.switches.worldRankCheck == 1;
    PlayerSaves saves(request.options);
    const std::string week = WeekStart(request.now);
    const auto result = saves.Write(
        *uid,
        [&](sqlite3* save) {
            auto player = SavePlayer(save, *uid);
            if (!player) return false;
            const int reward = open && clearTime > 0 ? kPlayRewardGold : 0;
            int rank = 0;
            if (open) {
                if (!KeepWeekBest(save, "state", *uid, week, *score, clearTime)) return false;
                const auto standing = WeekStandingOf(save, "state", *uid, week);
                if (!standing) return false;
                rank = standing->rank;
            }
            if (reward > 0) {
                player->_gold(player->_gold() + reward);
                static constexpr std::string_view kColumns[] = {"gold"};
                if (!WriteSavePlayer(save, *player, kColumns)) return false;
            }
            reply.body["rank_play_reward"] =
                nlohmann::json::array({{{"reward1_id", kGoldCurrencyId}, {"reward1_amount", reward}}});
            reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
            nlohmann::json rt = {{"rt", open ? 1 : 0}};
            if (open) rt["new_rank"] = rank;
            reply.body["RT"] = nlohmann::json::array({rt});
            return true;
        },
        /*withState=*/true);
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

void RegisterWorldRankPages(PageRegistry& pages) {
    pages.Add("WorldRank/GetWorldRankPlayCheck", GetWorldRankPlayCheck);
    pages.Add("WorldRank/RankPlayFinish", RankPlayFinish);
}

}  // namespace volix::localserver
