// Area "Ranking", the stage leaderboard of the result panel: the best four of a stage and the
// asking player's row, from the stage scores in the server's own file. Five rivals are seeded for
// every stage asked about; the asker's best comes from the clear their save holds.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "SavePages.h"
#include "ServerState.h"
#include "StageScores.h"
#include "core/PlayerRows.h"
#include "core/SqliteRows.h"

namespace volix::localserver {

namespace {

// One row per player and stage. The primary key is what lets KeepBest update a row in place and
// SeedRivals skip one that exists.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS stage_score("
    " player_uid INTEGER, stage_id INTEGER, nickname TEXT, character_id INTEGER, score INTEGER,"
    " PRIMARY KEY(player_uid, stage_id));";

struct Rival {
    int uid;
    const char* nickname;
    int characterId;
    int score;  // for stage 1 of a city; later stages score a little higher
};
// Rivals never log in: their uids lie far above the accounts' counter.
constexpr Rival kRivals[] = {
    {900000001, "여행왕", 1111003, 98210},   {900000002, "지도소녀", 1112002, 87450},
    {900000003, "기차여행", 1113001, 76020}, {900000004, "배낭족", 1111007, 54330},
    {900000005, "느긋한곰", 1114002, 21980},
};

// A row of the board. `rank` is computed by ReadBoard and not stored; in a score taken from a save
// it stays 0.
struct Score {
    int uid = 0;
    std::string nickname;
    int characterId = 0;
    long long score = 0;
    long long rank = 0;
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Keeps the better of the stored and the given score of one player.
bool KeepBest(sqlite3* db, int uid, int stageId, const std::string& nickname, int characterId,
              long long score) {
    sqlite3_stmt* st = nullptr;
    // In the update, plain `score` is the stored value and `excluded` the given one. Name and
    // character are replaced even when the score is not: a stored 5000 with 4200 given stays 5000
    // but takes the new nickname.
    const char* sql =
        "INSERT INTO stage_score(player_uid, stage_id, nickname, character_id, score) VALUES(?, ?, ?, ?, ?)"
        " ON CONFLICT(player_uid, stage_id) DO UPDATE SET nickname = excluded.nickname,"
        " character_id = excluded.character_id, score = MAX(score, excluded.score);";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int(st, 1, uid);
    sqlite3_bind_int(st, 2, stageId);
    sqlite3_bind_text(st, 3, nickname.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, characterId);
    sqlite3_bind_int64(st, 5, score);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

bool SeedRivals(sqlite3* db, int stageId) {
    // The last two digits of the stage id raise the scores: id 1203 gives 3, so the rival with
    // 98210 is stored with 98210 + 3000 = 101210.
    const int step = stageId % 100;
    for (const Rival& r : kRivals) {
        sqlite3_stmt* st = nullptr;
        // IGNORE keeps a row that is already there, so seeding again at each request changes
        // nothing. For the same reason, new numbers in kRivals do not reach stages already seeded.
        const char* sql =
            "INSERT OR IGNORE INTO stage_score(player_uid, stage_id, nickname, character_id, score)"
            " VALUES(?, ?, ?, ?, ?);";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_int(st, 1, r.uid);
        sqlite3_bind_int(st, 2, stageId);
        sqlite3_bind_text(st, 3, r.nickname, -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 4, r.characterId);
        sqlite3_bind_int64(st, 5, static_cast<long long>(r.score) + 1000LL * step);
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        if (!ok) return false;
    }
    return true;
}

// The stage's rows best first with their ranks (ties share one), and the asker's row.
bool ReadBoard(sqlite3* db, int stageId, int uid, std::vector<Score>& top, std::optional<Score>& own) {
    sqlite3_stmt* st = nullptr;
    // The rank is one more than the number of strictly higher scores on the stage: 900, 900, 700
    // rank 1, 1, 3. player_uid only fixes the order in which ties are listed.
    const char* sql =
        "SELECT player_uid, nickname, character_id, score,"
        " (SELECT COUNT(*) FROM stage_score o WHERE o.stage_id = s.stage_id AND o.score > s.score) + 1"
        " FROM stage_score s WHERE stage_id = ? ORDER BY score DESC, player_uid;";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int(st, 1, stageId);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Score s;
        s.uid = sqlite3_column_int(st, 0);
        const unsigned char* name = sqlite3_column_text(st, 1);
        s.nickname = name ? reinterpret_cast<const char*>(name) : "";
        s.characterId = sqlite3_column_int(st, 2);
        s.score = sqlite3_column_int64(st, 3);
        s.rank = sqlite3_column_int64(st, 4);
        // The loop goes on after the fourth row because the asker's row may lie further down.
        if (top.size() < 4) top.push_back(s);
        if (s.uid == uid && !own) own = s;
    }
    sqlite3_finalize(st);
    // The loop also ends on an error, and only SQLITE_DONE means the board was read to its end.
    return rc == SQLITE_DONE;
}

nlohmann::json RowJson(const Score& s) {
    return {{"user_rank", std::to_string(s.rank)},
            {"player_uid", s.uid},
            {"nickname", s.nickname},
            {"character_id", s.characterId},
            {"score", std::to_string(s.score)}};
}

// The asker's clear of the stage, as their save holds it; none without a save or a clear.
std::optional<Score> SavedClear(const PageRequest& request, int uid, int stageId) {
    PlayerSaves saves(request.options);
    if (!saves.Configured()) return std::nullopt;
    std::optional<Score> found;
    // Read's result is not used: when the save cannot be read, the lambda has not set `found`, and
    // the page still shows the board without a new score for the asker.
    saves.Read(uid, [&](sqlite3* save) {
        const auto player = SavePlayer(save, uid);
        auto stages = ReadTableRows<p_stage_info>(save, "p_stage_info");
        auto characters = ReadTableRows<p_character_info>(save, "p_character_info");
        if (!player || !stages || !characters) return false;
        for (const p_stage_info& s : stages.value()) {
            // A stage row without a clear time or a score is a stage not cleared, and must not
            // enter the board as 0.
            if (s._stage_id() != stageId || s._clear_time() <= 0 || s._score() <= 0) continue;
            Score score;
            score.uid = uid;
            score.nickname = player->_nickname();
            score.score = s._score();
            // The score is listed under the character selected now; with none selected the id
            // stays 0.
            for (const p_character_info& c : characters.value())
                if (c._is_select() == 1) score.characterId = c._character_id();
            found = score;
        }
        return true;
    });
    return found;
}

PageReply GetStageRanking(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto stageId = IdField(request, "stage_id");
    if (!uid || !stageId) return PageReply::Error(400, "no player_uid or stage_id");
    // The save is read before the transaction starts, so the work inside it touches just the
    // server's own file and holds the writer lock no longer than needed.
    const std::optional<Score> clear = SavedClear(request, *uid, *stageId);
    std::vector<Score> top;
    std::optional<Score> own;
    // The order matters: the table must exist before the rivals go in, and the asker's clear must
    // be stored before the board is read, or the reply would show the rank from before it. A false
    // from any step rolls the whole of it back.
    const bool ok = request.state.Transaction([&](sqlite3* db) {
        if (!Exec(db, kSchema) || !SeedRivals(db, *stageId)) return false;
        // Without a clear in the save nothing is stored, yet a score kept by an earlier request
        // still gives the asker a row.
        if (clear && !KeepBest(db, clear->uid, *stageId, clear->nickname, clear->characterId, clear->score))
            return false;
        return ReadBoard(db, *stageId, *uid, top, own);
    });
    if (!ok) return PageReply::Error(500, "the stage ranking store failed");
    PageReply reply;
    nlohmann::json rows = nlohmann::json::array();
    bool ownListed = false;
    for (const Score& s : top) {
        rows.push_back(RowJson(s));
        ownListed = ownListed || s.uid == *uid;
    }
    // The asker is added after the top four only when not among them, so the table has at most
    // five rows: an asker behind the five rivals gets ranks 1, 2, 3, 4 and 6.
    if (own && !ownListed) rows.push_back(RowJson(*own));
    reply.body["b_stage_ranking"] = rows;
    return reply;
}

}  // namespace

// Tests put scores in as the server keeps them.
bool AddStageScore(ServerState& state, int uid, int stageId, const std::string& nickname, int characterId,
                   long long score) {
    // Makes the table itself, as no page may have asked for a ranking yet; it seeds no rivals.
    return state.Transaction([&](sqlite3* db) {
        return Exec(db, kSchema) && KeepBest(db, uid, stageId, nickname, characterId, score);
    });
}

void RegisterStageRankingPages(PageRegistry& pages) {
    pages.Add("Ranking/GetStageRanking", GetStageRanking);
}

}  // namespace volix::localserver
