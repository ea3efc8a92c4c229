// Area "Ranking": the player's weekly rank as a share of the week's players, and another
// player's public profile, read from that player's save without writing it.

#include "PageRegistry.h"
#include "SavePages.h"
#include "ServerState.h"
#include "WeekScores.h"
#include "core/FieldConvert.h"
#include "core/JsonRows.h"
#include "core/ProfileRows.h"
#include "core/SqliteRows.h"

namespace volix::localserver {

namespace {

constexpr int kWeeklyRanking = 2;

std::optional<WeekStanding> StandingThisWeek(const PageRequest& request, int uid, bool& failed) {
    std::optional<WeekStanding> standing;
    failed = !request.state.Transaction([&](sqlite3* db) {
        standing = WeekStandingOf(db, "main", uid, WeekStart(request.now));
        return true;
    });
    return standing;
}

float Percent(const WeekStanding& standing) {
    return standing.players > 0
               ? 100.0f * static_cast<float>(standing.rank) / static_cast<float>(standing.players)
               : 0.0f;
}

// Only the weekly ranking is kept here; -1 for a player without a score this week.
PageReply GetRankingPercent(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto type = IdField(request, "type", true);
    if (!uid || !type) return PageReply::Error(400, "no player_uid or type");
    if (*type != kWeeklyRanking) return PageReply::Error(400, "only the weekly ranking is kept");
    bool failed = false;
    const auto standing = StandingThisWeek(request, *uid, failed);
    if (failed) return PageReply::Error(500, "the ranking store failed");
    PageReply reply;
    reply.body["Rank"] = nlohmann::json::array({{{"fRank_per", standing ? Percent(*standing) : -1.0f}}});
    return reply;
}

// The profile of another player's save. No stage or star leaderboard is kept here, so those
// ranks are 0 (unranked). An unknown player gets empty tables.
PageReply GetOtherPlayerInfo(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid || !IdField(request, "type", true)) return PageReply::Error(400, "no player_uid or type");
    PageReply reply;
    reply.body["User_Info"] = nlohmann::json::array();
    reply.body["p_character_info"] = nlohmann::json::array();
    PlayerSaves saves(request.options);
    o_user_info info;
    p_character_info selected;
    const auto result = saves.Read(*uid, [&](sqlite3* save) {
        const auto player = SavePlayer(save, *uid);
        auto characters = ReadTableRows<p_character_info>(save, "p_character_info");
        auto stages = ReadTableRows<p_stage_info>(save, "p_stage_info");
        if (!player || !characters || !stages) return false;
        info._nickname(player->_nickname());
        int made = 0, cleared = 0, stars = 0;
        for (const p_character_info& c : characters.value()) {
            if (c._character_level() >= 1) ++made;
            if (c._is_select() == 1) selected = c;
        }
        for (const p_stage_info& s : stages.value()) {
            if (s._clear_time() <= 0) continue;
            ++cleared;
            stars += s._get_star();
        }
        info._have_character(made);
        info._clear_stage(cleared);
        info._star_count(stars);
        return true;
    });
    if (result.outcome == PlayerSaves::Outcome::NoSave) return reply;
    if (!result.ok()) return SaveRefusal(result);
    bool failed = false;
    if (const auto standing = StandingThisWeek(request, *uid, failed)) {
        info._weekly_rank(standing->rank);
        info._weekly_rank_per(Percent(*standing));
        info._weekly_score(standing->score);
    }
    if (failed) return PageReply::Error(500, "the ranking store failed");
    reply.body["User_Info"].push_back(RowToJson(info));
    reply.body["p_character_info"].push_back(RowToJson(selected));
    return reply;
}

}  // namespace

void RegisterRankingPages(PageRegistry& pages) {
    pages.Add("Ranking/GetRankingPercent", GetRankingPercent);
    pages.Add("Ranking/GetOtherPlayerInfo", GetOtherPlayerInfo);
}

}  // namespace volix::localserver
