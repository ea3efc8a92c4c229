// Area "WorldRank": the week's board and schedule, the plays (five free ones a week, then paid in
// gold), the report of a ranked clear, and the week's settlement into the players' mailboxes.
// The week's scores live in the server's own file; a change to a save and to that file commits
// together.

#include <algorithm>
#include <array>
#include <cmath>

#include "GrantPages.h"
#include "Grants.h"
#include "PageRegistry.h"
#include "Reference.h"
#include "SavePages.h"
#include "SaveReplies.h"
#include "ServerState.h"
#include "WeekScores.h"
#include "core/FieldConvert.h"
#include "core/JsonRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefStageRows.h"
#include "core/SqliteRows.h"

namespace volix::localserver {

namespace {

constexpr int kGoldCurrencyId = 4110103;
// Gold for each ranked play that ended with time left: a plain, fixed reward.
constexpr int kPlayRewardGold = 50;
constexpr int kWorldRankContinent = 20009;
constexpr int kBoardPage = 10;
constexpr int kBoardEnd = 100;
// The weekly reward mails' title, and the play reward's when it arrives as a mail.
constexpr const char* kRewardTitle = "주간 랭킹전 보상";
constexpr const char* kPlayRewardTitle = "월드 랭킹 플레이 보상";

// The week's stage: the world-rank continent's stages in turn, one a week.
std::optional<int> WeekStage(const Reference& reference, const WeekTimes& week) {
    auto stages = ReferenceRows<r_stage_info>(reference, "r_stage_info");
    if (!stages) return std::nullopt;
    std::vector<int> ids;
    for (const r_stage_info& s : *stages)
        if (s._continent_id() == kWorldRankContinent) ids.push_back(s._stage_id());
    if (ids.empty()) return std::nullopt;
    std::sort(ids.begin(), ids.end());
    const long long n = static_cast<long long>(ids.size());
    return ids[static_cast<std::size_t>(((week.index % n) + n) % n)];
}

// Seconds the time-add booster gives a play.
constexpr float kTimeAddSeconds = 10.0f;
// Time skills of kind 209 count for the main character and the two subs.
constexpr int kTimeSkillKind = 209;
constexpr int kCharactersInPlay = 3;

// What a board of the stage can give: time left up to its limit with the booster and the best
// time skills on every character in play, and the score of that time with every pair in one
// combo (5^(time / limit) x 100000 x 1.5). None when the stage is unknown or has no limit.
struct PlayBounds {
    float time = 0;
    double score = 0;
};
std::optional<PlayBounds> BoundsOf(const Reference& reference, int stageId) {
    const auto stages = ReferenceRows<r_stage_info>(reference, "r_stage_info");
    const auto skills = ReferenceRows<r_character_skill>(reference, "r_character_skill");
    if (!stages || !skills) return std::nullopt;
    const auto stage = std::find_if(stages->begin(), stages->end(),
                                    [&](const r_stage_info& s) { return s._stage_id() == stageId; });
    if (stage == stages->end() || stage->_stage_clear_time() <= 0) return std::nullopt;
    float skill = 0;
    for (const r_character_skill& row : *skills)
        if (row._skill_kind() == kTimeSkillKind)
            for (float value : row._skill_value()) skill = std::max(skill, value);
    const float limit = stage->_stage_clear_time();
    PlayBounds bounds;
    bounds.time = limit + kTimeAddSeconds + kCharactersInPlay * skill;
    bounds.score = std::pow(5.0, bounds.time / limit) * 100000.0 * 1.5;
    return bounds;
}

// Takes the play handed out for this week's stage, if there is one: true when there was.
std::optional<bool> TakeOpenPlay(sqlite3* save, int uid, const std::string& week, int stage) {
    long long found = 0;
    if (!SaveScalar(save,
                    "SELECT COUNT(*) FROM state.world_rank_open WHERE player_uid = ? AND week_start = ?"
                    " AND stage_id = ?",
                    {static_cast<long long>(uid), week, static_cast<long long>(stage)}, found) ||
        !SaveExec(save, "DELETE FROM state.world_rank_open WHERE player_uid = ?", {uid}))
        return std::nullopt;
    return found > 0;
}

nlohmann::json BoardRow(const WeekRow& row, int rank, int stage) {
    return {{"user_rank", rank},          {"player_uid", row.uid},
            {"nickname", row.nickname},   {"character_id", row.characterId},
            {"stage_id", stage},          {"max_score", row.score},
            {"clear_time", row.clearTime}};
}

struct Slot {
    int id, count;
};
std::array<Slot, 5> Slots(const r_ranking_reward& band) {
    return {{{band._reward_id1(), band._reward_count1()},
             {band._reward_id2(), band._reward_count2()},
             {band._reward_id3(), band._reward_count3()},
             {band._reward_id4(), band._reward_count4()},
             {band._reward_id5(), band._reward_count5()}}};
}

}  // namespace

const r_ranking_reward* RewardBandOf(const std::vector<r_ranking_reward>& bands, int rank, int ranked) {
    for (const r_ranking_reward& band : bands) {
        if (band._is_persent() == 0) {
            if (rank <= band._reward_rank()) return &band;
        } else if (ranked > 0 &&
                   100.0 * static_cast<double>(rank) / static_cast<double>(ranked) <= band._reward_rank()) {
            return &band;
        }
    }
    return nullptr;
}

namespace {

bool WeekPaid(sqlite3* save, const std::string& week, int uid) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(save,
                           "SELECT 1 FROM state.world_rank_paid WHERE week_start = ?1 AND player_uid = ?2",
                           -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, week.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, uid);
    const bool paid = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return paid;
}

bool MarkWeekPaid(sqlite3* save, const std::string& week, int uid) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            save, "INSERT OR IGNORE INTO state.world_rank_paid(week_start, player_uid) VALUES(?1, ?2)", -1,
            &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, week.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, uid);
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return done;
}

// Pays every week that has ended (or is settling) and still has unpaid players: each player's
// band goes into the save as mails, with the paid mark in the same commit. A save that cannot be
// written now is paid at a later request.
bool SettleDueWeeks(const PageRequest& request, const Reference& reference) {
    const WeekTimes now = WeekOf(request.now);
    std::vector<std::string> weeks;
    const bool listed = request.state.Transaction([&](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        const char* sql =
            "SELECT DISTINCT week_start FROM world_rank w WHERE max_score IS NOT NULL AND "
            "(week_start < ?1 OR (week_start = ?1 AND ?2)) AND NOT EXISTS (SELECT 1 FROM world_rank_paid p "
            "WHERE p.week_start = w.week_start AND p.player_uid = w.player_uid) ORDER BY week_start";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_text(st, 1, now.start.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, now.settling ? 1 : 0);
        while (sqlite3_step(st) == SQLITE_ROW)
            weeks.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return true;
    });
    if (!listed) return false;
    if (weeks.empty()) return true;
    const auto bands = ReferenceRows<r_ranking_reward>(reference, "r_ranking_reward");
    if (!bands) return false;
    PlayerSaves saves(request.options);
    for (const std::string& week : weeks) {
        std::optional<std::vector<WeekRow>> board;
        request.state.Transaction([&](sqlite3* db) {
            board = WeekBoard(db, "main", week);
            return true;
        });
        if (!board) return false;
        const int ranked = static_cast<int>(board->size());
        for (int i = 0; i < ranked; ++i) {
            const WeekRow& row = (*board)[static_cast<std::size_t>(i)];
            if (row.rival) continue;
            const r_ranking_reward* band = RewardBandOf(*bands, i + 1, ranked);
            // Unpaid players only: the mark and the mails commit together.
            saves.Write(
                row.uid,
                [&](sqlite3* save) {
                    if (WeekPaid(save, week, row.uid)) return true;
                    if (band != nullptr)
                        for (const Slot& slot : Slots(*band))
                            if (!MailReward(request.options, save, row.uid, slot.id, slot.count, kRewardTitle,
                                            request.now))
                                return false;
                    return MarkWeekPaid(save, week, row.uid);
                },
                /*withState=*/true);
        }
    }
    return true;
}

}  // namespace

namespace {

// 1 open; 0 while the week is being settled; otherwise what the switch says (3 maintenance).
PageReply GetWorldRankPlayCheck(const PageRequest& request) {
    PageReply reply;
    const WeekTimes week = WeekOf(request.now);
    reply.body["RT"] = ResultTable(week.settling ? 0 : request.switches.worldRankCheck);
    return reply;
}

// The player's week, the top ten, the player's own row and the schedule. rt 0 ranked, 1 not
// ranked yet, 2 while the week is being settled.
PageReply GetWorldRanking(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    const auto reference = ReferenceDocument(request.options);
    if (!reference) return PageReply::Error(503, "no reference data");
    const WeekTimes week = WeekOf(request.now);
    const auto stage = WeekStage(*reference, week);
    if (!stage) return PageReply::Error(500, "no world-rank stage");
    if (!SettleDueWeeks(request, *reference)) return PageReply::Error(500, "the settlement failed");
    std::optional<std::vector<WeekRow>> board;
    std::optional<int> left;
    const bool read = request.state.Transaction([&](sqlite3* db) {
        board = WeekBoard(db, "main", week.start);
        left = PlaysLeft(db, "main", *uid, week.start);
        return board && left;
    });
    if (!read) return PageReply::Error(500, "the ranking store failed");
    const auto own =
        std::find_if(board->begin(), board->end(), [&](const WeekRow& r) { return r.uid == *uid; });
    const int rt = week.settling ? 2 : own != board->end() ? 0 : 1;
    PageReply reply;
    reply.body["p_worldrank_info"] =
        nlohmann::json::array({{{"player_uid", *uid},
                                {"playable_count", *left},
                                {"max_score", own != board->end() ? own->score : 0},
                                {"clear_time", own != board->end() ? own->clearTime : 0.0f}}});
    reply.body["RT"] = ResultTable(rt);
    nlohmann::json top = nlohmann::json::array();
    if (rt != 2)
        for (std::size_t i = 0; i < board->size() && i < kBoardPage; ++i)
            top.push_back(BoardRow((*board)[i], static_cast<int>(i) + 1, *stage));
    reply.body["b_player_ranking_worldrank"] = top;
    nlohmann::json mine = nlohmann::json::array();
    if (rt == 0) mine.push_back(BoardRow(*own, static_cast<int>(own - board->begin()) + 1, *stage));
    reply.body["player_ranking_worldrank"] = mine;
    reply.body["r_world_rank_info"] =
        nlohmann::json::array({{{"stage_id", *stage}, {"start_date", week.start}, {"end_date", week.end}}});
    return reply;
}

// Ten rows of the week's board from the zero-based `rank_idx`, none past rank 100.
PageReply LoadWorldRanking(const PageRequest& request) {
    const auto from = IdField(request, "rank_idx", true);
    if (!from) return PageReply::Error(400, "no rank_idx");
    const auto reference = ReferenceDocument(request.options);
    if (!reference) return PageReply::Error(503, "no reference data");
    const WeekTimes week = WeekOf(request.now);
    const auto stage = WeekStage(*reference, week);
    if (!stage) return PageReply::Error(500, "no world-rank stage");
    std::optional<std::vector<WeekRow>> board;
    if (!request.state.Transaction(
            [&](sqlite3* db) { return (board = WeekBoard(db, "main", week.start)).has_value(); }))
        return PageReply::Error(500, "the ranking store failed");
    nlohmann::json rows = nlohmann::json::array();
    for (int i = *from; i < *from + kBoardPage && i < kBoardEnd && i < static_cast<int>(board->size()); ++i)
        rows.push_back(BoardRow((*board)[static_cast<std::size_t>(i)], i + 1, *stage));
    PageReply reply;
    reply.body["b_player_ranking_worldrank"] = rows;
    return reply;
}

// Takes one play of the week: free while any of the five is left, then at the price of the
// paid play's number (the fifth price from then on) off the save's gold. rt 1 taken, 2 not
// enough gold (nothing changes), 0 while the week is being settled. "p_info" carries the save's
// gold in every case.
PageReply PlayWorldRank(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    const auto reference = ReferenceDocument(request.options);
    if (!reference) return PageReply::Error(503, "no reference data");
    const auto prices = ReferenceRows<r_world_rank_price>(*reference, "r_world_rank_price");
    if (!prices) return PageReply::Error(500, "no world-rank prices");
    const WeekTimes week = WeekOf(request.now);
    PlayerSaves saves(request.options);
    PageReply reply;
    const auto result = saves.Write(
        *uid,
        [&](sqlite3* save) {
            auto player = SavePlayer(save, *uid);
            if (!player) return false;
            int rt = 0;
            if (!week.settling) {
                const auto left = PlaysLeft(save, "state", *uid, week.start);
                if (!left) return false;
                int price = 0;
                if (*left < 1) {
                    const int play = PaidPlayNumber(*left);
                    const auto row =
                        std::find_if(prices->begin(), prices->end(),
                                     [play](const r_world_rank_price& p) { return p._play_count() == play; });
                    if (row == prices->end()) return false;
                    price = row->_currency_amount();
                }
                if (player->_gold() < price) {
                    rt = 2;
                } else {
                    if (price > 0) {
                        player->_gold(player->_gold() - price);
                        static constexpr std::string_view kColumns[] = {"gold"};
                        if (!WriteSavePlayer(save, *player, kColumns)) return false;
                    }
                    auto selected = SaveRow<p_character_info>(
                        save, "SELECT * FROM p_character_info WHERE is_select = 1 LIMIT 1");
                    const auto stage = WeekStage(*reference, week);
                    if (!stage) return false;
                    // The play handed out: its report counts once (a new play replaces one
                    // never reported).
                    sqlite3_stmt* st = nullptr;
                    bool opened =
                        sqlite3_prepare_v2(save,
                                           "INSERT OR REPLACE INTO state.world_rank_open(player_uid,"
                                           " week_start, stage_id) VALUES(?, ?, ?)",
                                           -1, &st, nullptr) == SQLITE_OK &&
                        BindSaveParams(
                            st, {static_cast<long long>(*uid), week.start, static_cast<long long>(*stage)}) &&
                        sqlite3_step(st) == SQLITE_DONE;
                    sqlite3_finalize(st);
                    if (!opened || !TakePlay(save, "state", *uid, week.start) ||
                        !KeepWeekPlayer(save, "state", *uid, player->_nickname(),
                                        selected ? selected->_character_id() : 0))
                        return false;
                    rt = 1;
                }
            }
            reply.body["RT"] = ResultTable(rt);
            reply.body["p_info"] = nlohmann::json::array({{{"gold", player->_gold()}}});
            return true;
        },
        /*withState=*/true);
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The report of a play this server handed out ("PlayWorldRank"), once: keeps the week's best
// score, pays the play's reward into the save (none without time left) and answers the player's
// rank this week. Refused with 0, nothing kept or paid: outside the open week, for another stage
// than the week's, without a play handed out (or a second report of it), or with a score or a
// time the stage cannot give.
PageReply RankPlayFinish(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto stage = IdField(request, "stage_id", true);
    const auto score = IdField(request, "clear_score", true);
    const auto timeText = request.Field("clear_time");
    float clearTime = 0;
    if (!uid || !stage || !score || !timeText || !ParseFloatText(*timeText, clearTime))
        return PageReply::Error(400, "a report field is missing");
    const auto reference = ReferenceDocument(request.options);
    const auto refs = reference ? GrantRefs::From(*reference) : std::nullopt;
    if (!refs) return PageReply::Error(503, "no reference data");
    const WeekTimes week = WeekOf(request.now);
    const auto weekStage = WeekStage(*reference, week);
    const auto bounds = BoundsOf(*reference, *stage);
    const bool inBounds = bounds && std::isfinite(clearTime) && clearTime >= 0 && clearTime <= bounds->time &&
                          *score <= bounds->score;
    const bool open =
        request.switches.worldRankCheck == 1 && !week.settling && weekStage && *weekStage == *stage;
    PageReply reply;
    PlayerSaves saves(request.options);
    const auto result = saves.Write(
        *uid,
        [&](sqlite3* save) {
            auto player = SavePlayer(save, *uid);
            if (!player) return false;
            const auto handed = TakeOpenPlay(save, *uid, week.start, *stage);
            if (!handed) return false;
            const bool counts = open && *handed && inBounds;
            int rank = 0;
            int reward = 0;
            if (counts) {
                auto selected = SaveRow<p_character_info>(
                    save, "SELECT * FROM p_character_info WHERE is_select = 1 LIMIT 1");
                if (!KeepWeekBest(save, "state", *uid, week.start, *score, clearTime) ||
                    !KeepWeekPlayer(save, "state", *uid, player->_nickname(),
                                    selected ? selected->_character_id() : 0))
                    return false;
                const auto standing = WeekStandingOf(save, "state", *uid, week.start);
                if (!standing) return false;
                rank = standing->rank;
                if (clearTime > 0) {
                    SaveGrant grant(save, *player, *refs, request.now);
                    if (!grant.Give(kGoldCurrencyId, kPlayRewardGold, OverCap::Mail, kPlayRewardTitle) ||
                        !WriteSavePlayer(save, *player, grant.Columns()))
                        return false;
                    reward = kPlayRewardGold;
                }
            }
            reply.body["rank_play_reward"] =
                nlohmann::json::array({{{"reward1_id", kGoldCurrencyId}, {"reward1_amount", reward}}});
            reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
            nlohmann::json rt = {{"rt", counts ? 1 : 0}};
            if (counts) rt["new_rank"] = rank;
            reply.body["RT"] = nlohmann::json::array({rt});
            return true;
        },
        /*withState=*/true);
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

int PaidPlayNumber(int playsLeft) {
    return std::clamp(1 - playsLeft, 1, 5);
}

void RegisterWorldRankPages(PageRegistry& pages) {
    pages.Add("WorldRank/GetWorldRankPlayCheck", GetWorldRankPlayCheck);
    pages.Add("WorldRank/GetWorldRanking", GetWorldRanking);
    pages.Add("WorldRank/LoadWorldRanking", LoadWorldRanking);
    pages.Add("WorldRank/PlayWorldRank", PlayWorldRank);
    pages.Add("WorldRank/RankPlayFinish", RankPlayFinish);
}

}  // namespace volix::localserver
