// Area "Ranking": the player's weekly rank as a share of the week's players, and another
// player's public profile, read from that player's save without writing it.

#include <algorithm>
#include <filesystem>
#include <vector>

#include "PageRegistry.h"
#include "PlayerSaves.h"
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

// What the passport ranks a player by: the stars of the cleared stages and the made characters.
struct Travel {
    int uid = 0;
    int stars = 0;
    int characters = 0;
};

// Every player whose save this server reads: the active save and those kept aside.
std::vector<Travel> Travellers(const PlayerSaves& saves, bool& failed) {
    std::vector<Travel> all;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(saves.Dir(), error)) {
        const std::string name = entry.path().filename().string();
        std::optional<int> uid;
        const std::string prefix = "VOLIX_PlayerDB_", suffix = ".sqlite";
        if (name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            const std::string digits =
                name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
            uid = std::stoi(digits);
        } else if (name != PlayerSaves::kActiveName) {
            continue;
        }
        Travel travel;
        const auto result = saves.Read(uid, [&](sqlite3* save) {
            const auto owner = SavePlayerUid(save);
            auto characters = ReadTableRows<p_character_info>(save, "p_character_info");
            auto stages = ReadTableRows<p_stage_info>(save, "p_stage_info");
            if (!owner || !characters || !stages) return false;
            travel.uid = *owner;
            for (const p_character_info& c : characters.value())
                travel.characters += c._character_level() >= 1;
            for (const p_stage_info& row : stages.value())
                if (row._clear_time() > 0) travel.stars += row._get_star();
            return true;
        });
        if (result.outcome == PlayerSaves::Outcome::NoSave) continue;
        if (!result.ok()) {
            failed = true;
            return {};
        }
        // The active save and an aside copy may hold the same player: one entry each.
        if (std::none_of(all.begin(), all.end(), [&](const Travel& t) { return t.uid == travel.uid; }))
            all.push_back(travel);
    }
    return all;
}

nlohmann::json RankRow(const std::vector<Travel>& all, const Travel& me, int Travel::*by) {
    int rank = 1;
    for (const Travel& other : all) rank += other.*by > me.*by;
    // Sent as text, as the game's server does.
    return nlohmann::json::array({{{"user_rank", std::to_string(rank)},
                                   {"player_uid", std::to_string(me.uid)},
                                   {"total_count", std::to_string(all.size())}}});
}

// The passport's two ranks: stars and made characters among the players whose saves are here.
PageReply LoadUserRanking(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid || !IdField(request, "ranking_type", true) || !IdField(request, "continent_id", true))
        return PageReply::Error(400, "no player_uid, ranking_type or continent_id");
    PlayerSaves saves(request.options);
    if (!saves.Configured()) return PageReply::Error(503, "no saves folder");
    bool failed = false;
    const std::vector<Travel> all = Travellers(saves, failed);
    if (failed) return PageReply::Error(500, "a save could not be read");
    const auto me = std::find_if(all.begin(), all.end(), [&](const Travel& t) { return t.uid == *uid; });
    if (me == all.end()) return PageReply::Error(404, "no save for the player");
    PageReply reply;
    reply.body["b_passport_star"] = RankRow(all, *me, &Travel::stars);
    reply.body["b_passport_character"] = RankRow(all, *me, &Travel::characters);
    return reply;
}

}  // namespace

void RegisterRankingPages(PageRegistry& pages) {
    pages.Add("Ranking/LoadUserRanking", LoadUserRanking);
    pages.Add("Ranking/GetRankingPercent", GetRankingPercent);
    pages.Add("Ranking/GetOtherPlayerInfo", GetOtherPlayerInfo);
}

}  // namespace volix::localserver
