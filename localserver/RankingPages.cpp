// Area "Ranking": the leaderboards and the passport's ranks, the player's weekly rank as a share
// of the week's players, and another player's public profile, read from the saves without writing
// them.

#include <algorithm>
#include <map>
#include <vector>

#include "Boards.h"
#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "ServerState.h"
#include "WeekScores.h"
#include "core/FieldConvert.h"
#include "core/JsonRows.h"
#include "core/OwnedCharacter.h"
#include "core/ProfileRows.h"
#include "core/RefCharacterRows.h"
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

// The rank by `rankingType` of the board entry and its share of the ranked players (0 when not
// ranked), as the leaderboards give it.
std::pair<int, float> BoardRank(const std::vector<BoardEntry>& entries, int uid, int rankingType) {
    const std::vector<BoardEntry> ranked = RankedBy(entries, rankingType);
    const int rank = RankOf(ranked, uid);
    const float share =
        rank > 0 ? 100.0f * static_cast<float>(rank) / static_cast<float>(ranked.size()) : 0.0f;
    return {rank, share};
}

// The public profile of any player the boards list: a save's player as the save holds it, a
// rival from its record; the stage and star ranks are the leaderboards' own. An unknown player
// gets empty tables.
PageReply GetOtherPlayerInfo(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid || !IdField(request, "type", true)) return PageReply::Error(400, "no player_uid or type");
    PageReply reply;
    reply.body["User_Info"] = nlohmann::json::array();
    reply.body["p_character_info"] = nlohmann::json::array();
    const PlayerSaves saves(request.options);
    const auto entries = BoardEntries(saves, request.state);
    if (!entries) return PageReply::Error(500, "a save could not be read");
    const auto entry =
        std::find_if(entries->begin(), entries->end(), [&](const BoardEntry& e) { return e.uid == *uid; });
    if (entry == entries->end()) return reply;
    o_user_info info;
    info._nickname(entry->nickname);
    info._have_character(entry->made);
    info._clear_stage(entry->clears);
    info._star_count(entry->stars);
    const auto [stageRank, stageShare] = BoardRank(*entries, *uid, 1);
    const auto [starRank, starShare] = BoardRank(*entries, *uid, 2);
    info._stage_rank(stageRank);
    info._stage_rank_per(stageShare);
    info._star_rank(starRank);
    info._star_rank_per(starShare);
    p_character_info selected;
    if (entry->rival) {
        // A rival's main character is its reference row at the level and grade of its record.
        const auto reference = ReferenceDocument(request.options);
        const auto norms =
            reference ? ReferenceRows<r_character_norm>(*reference, "r_character_norm") : nullptr;
        if (norms)
            for (const r_character_norm& norm : *norms)
                if (norm._character_id() == entry->characterId)
                    selected = NewOwnedCharacter(norm, entry->uid, entry->characterLevel, 0, 0);
        selected._character_id(entry->characterId);
        selected._character_level(entry->characterLevel);
        selected._character_grade(entry->characterGrade);
        selected._is_select(1);
    } else {
        const auto result = saves.Read(*uid, [&](sqlite3* save) {
            auto row =
                SaveRow<p_character_info>(save, "SELECT * FROM p_character_info WHERE is_select = 1 LIMIT 1");
            if (row) selected = *row;
            return true;
        });
        if (result.outcome == PlayerSaves::Outcome::NoSave) return reply;
        if (!result.ok()) return SaveRefusal(result);
    }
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

nlohmann::json BoardRow(const BoardEntry& e, int rank) {
    return {{"idx", rank},
            {"user_rank", rank},
            {"player_uid", e.uid},
            {"nickname", e.nickname},
            {"clear_stage_count", e.clears},
            {"total_star_count", e.stars},
            {"last_stage_id", e.lastStageId},
            {"last_stage_name", e.lastStageName},
            {"character_id", e.characterId},
            {"character_level", e.characterLevel},
            {"character_grade", e.characterGrade},
            {"character_count", e.made},
            {"landmark_count", 0}};
}

// The passport's rows: the asker's rank by `by` among the ranked players (sent as text, as the
// game's server does), and how many players are ranked.
nlohmann::json PassportRow(const std::vector<BoardEntry>& ranked, const BoardEntry& me, int BoardEntry::*by) {
    int rank = 1;
    bool listed = false;
    for (const BoardEntry& other : ranked) {
        rank += other.uid != me.uid && other.*by > me.*by;
        listed = listed || other.uid == me.uid;
    }
    // A player without a clear yet counts behind the ranked ones.
    const std::size_t total = ranked.size() + (listed ? 0 : 1);
    return nlohmann::json::array({{{"user_rank", std::to_string(rank)},
                                   {"player_uid", std::to_string(me.uid)},
                                   {"total_count", std::to_string(total)}}});
}

// Per country of the continent: places 1 to 3 by summed best score, and the asker's own score
// at rank 0.
nlohmann::json CountryRows(const std::vector<BoardEntry>& all, const BoardEntry& me, int continent) {
    std::map<int, std::vector<const BoardEntry*>> byCountry;
    for (const BoardEntry& e : all)
        for (const auto& [country, score] : e.countryScore)
            if (score > 0 && e.countryContinent.at(country) == continent) byCountry[country].push_back(&e);
    nlohmann::json rows = nlohmann::json::array();
    auto row = [continent](const BoardEntry& e, int country, int rank) {
        return nlohmann::json{{"user_rank", rank},
                              {"player_uid", e.uid},
                              {"nickname", e.nickname},
                              {"character_id", e.characterId},
                              {"continent_id", continent},
                              {"country_id", country},
                              {"country_score", e.countryScore.at(country)},
                              {"country_clear_time", 0}};
    };
    for (auto& [id, players] : byCountry) {
        // Clang 14 lets no lambda capture a structured binding: a plain copy.
        const int country = id;
        std::sort(players.begin(), players.end(), [country](const BoardEntry* a, const BoardEntry* b) {
            const long long sa = a->countryScore.at(country), sb = b->countryScore.at(country);
            return sa != sb ? sa > sb : a->uid < b->uid;
        });
        for (std::size_t i = 0; i < players.size() && i < 3; ++i)
            rows.push_back(row(*players[i], country, static_cast<int>(i) + 1));
        if (me.countryScore.count(country) != 0 && me.countryScore.at(country) > 0)
            rows.push_back(row(me, country, 0));
    }
    return rows;
}

// The leaderboards (types 1 clears, 2 stars, 3 countries) and, with every type, the passport's
// two ranks among the players ranked here.
PageReply LoadUserRanking(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto type = IdField(request, "ranking_type");
    const auto continent = IdField(request, "continent_id", true);
    if (!uid || !type || !continent)
        return PageReply::Error(400, "no player_uid, ranking_type or continent_id");
    if (*type > 3) return PageReply::Error(400, "ranking_type is 1, 2 or 3");
    PlayerSaves saves(request.options);
    if (!saves.Configured()) return PageReply::Error(503, "no saves folder");
    auto entries = BoardEntries(saves, request.state);
    if (!entries) return PageReply::Error(500, "a save could not be read");
    const auto me =
        std::find_if(entries->begin(), entries->end(), [&](const BoardEntry& e) { return e.uid == *uid; });
    if (me == entries->end()) return PageReply::Error(404, "no save for the player");
    PageReply reply;
    const std::vector<BoardEntry> byStars = RankedBy(*entries, 2);
    const std::vector<BoardEntry> byClears = RankedBy(*entries, 1);
    if (*type == 3) {
        reply.body["b_player_ranking_country"] = CountryRows(*entries, *me, *continent);
    } else {
        const std::vector<BoardEntry>& board = *type == 2 ? byStars : byClears;
        const BoardPicks picks = PickRanks(static_cast<int>(board.size()), RankOf(board, *uid));
        auto rows = [&board](const std::vector<int>& ranks) {
            nlohmann::json out = nlohmann::json::array();
            for (int r : ranks) out.push_back(BoardRow(board[static_cast<std::size_t>(r - 1)], r));
            return out;
        };
        reply.body["b_player_ranking_top3"] = rows(picks.top3);
        reply.body["b_player_ranking_last3"] = rows(picks.last3);
        reply.body["b_player_ranking_nearby_player_rank"] = rows(picks.nearby);
    }
    // The clear tab's percentage reads its total from the characters' row.
    reply.body["b_passport_star"] = PassportRow(byStars, *me, &BoardEntry::stars);
    reply.body["b_passport_character"] = PassportRow(byClears, *me, &BoardEntry::made);
    reply.body["RT"] = ResultTable(1);
    return reply;
}

}  // namespace

void RegisterRankingPages(PageRegistry& pages) {
    pages.Add("Ranking/LoadUserRanking", LoadUserRanking);
    pages.Add("Ranking/GetRankingPercent", GetRankingPercent);
    pages.Add("Ranking/GetOtherPlayerInfo", GetOtherPlayerInfo);
}

}  // namespace volix::localserver
