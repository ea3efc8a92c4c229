/*
 * Turns an award of shards into SQL text and a matching change to a caller-owned character list.
 * GrantShards finds the character that uses the shard, then adds to the held row, mails the amount
 * or builds a new row through NewCharacterRow and InsertCharacterLine. Nothing here runs the
 * script. The caller commits it first and then calls TakeSavedCharacterUids, which opens the save
 * read-only to fetch the ids of newly inserted rows.
 */
#include "server/ShardGrant.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/MailRow.h"
#include "core/SqlScript.h"
#include "engine/Log.h"

namespace volix {

namespace {

// Returns the first match or null. The pointer leads into the span's own storage, so it is good
// only while that list is neither resized nor replaced.
template <class Row, class Pred>
const Row* FindRow(std::span<const Row> rows, Pred pred) {
    const auto it = std::find_if(rows.begin(), rows.end(), pred);
    return it == rows.end() ? nullptr : &*it;
}

ShardGrantResult Nothing(std::string why) {
    ShardGrantResult result;
    result.problem = std::move(why);
    return result;
}

}  // namespace

// The character uid is not set here, because the save assigns it on insert. needShards comes from
// the caller, since the norm row does not supply it. The row is marked as newly got.
p_character_info NewCharacterRow(const r_character_norm& norm, int needShards, int level, int shards,
                                 int playerUid) {
    p_character_info c;
    c._player_uid(playerUid);
    c._character_id(norm._character_id());
    c._piece_id(norm._piece_id());
    c._need_piece(needShards);
    c._character_level(level);
    c._character_name(norm._character_name());
    c._character_type(norm._character_type());
    c._character_grade(norm._character_grade());
    c._character_variation(norm._character_variation());
    c._character_option1(norm._character_option1());
    c._character_option2(norm._character_option2());
    c._character_option3(norm._character_option3());
    c._character_option4(norm._character_option4());
    c._character_option5(norm._character_option5());
    c._sub_option1(norm._sub_option1());
    c._sub_option2(norm._sub_option2());
    c._sub_option3(norm._sub_option3());
    c._character_image("");
    c._max_level_reward(norm._max_level_reward());
    c._reward_amount(norm._reward_amount());
    c._theme_id(norm._theme_id());
    c._piece_count(shards);
    c._new_get(1);
    return c;
}

// character_uid is left out of the columns so that the save picks it. The image, the three
// selection flags and new_get are written as constants, whatever the row holds, so a changed value
// in those fields of c would not reach the save.
std::string InsertCharacterLine(const p_character_info& c) {
    return InsertLine("p_character_info")
        .Int("player_uid", c._player_uid())
        .Int("character_id", c._character_id())
        .Int("piece_id", c._piece_id())
        .Int("need_piece", c._need_piece())
        .Int("character_level", c._character_level())
        .Text("character_name", c._character_name())
        .Int("character_type", c._character_type())
        .Int("character_grade", c._character_grade())
        .Int("character_variation", c._character_variation())
        .Int("character_option1", c._character_option1())
        .Int("character_option2", c._character_option2())
        .Int("character_option3", c._character_option3())
        .Int("character_option4", c._character_option4())
        .Int("character_option5", c._character_option5())
        .Int("sub_option1", c._sub_option1())
        .Int("sub_option2", c._sub_option2())
        .Int("sub_option3", c._sub_option3())
        .Text("character_image", "")
        .Int("max_level_reward", c._max_level_reward())
        .Int("reward_amount", c._reward_amount())
        .Int("theme_id", c._theme_id())
        .Int("piece_count", c._piece_count())
        .Int("is_select", 0)
        .Int("is_select_sub1", 0)
        .Int("is_select_sub2", 0)
        .Int("new_get", 1)
        .Line();
}

// The three refusals return before anything is appended or changed, so a Nothing result leaves
// both script and characters as they were. Statements are appended, so text already in script
// stays ahead of them.
ShardGrantResult GrantShards(int shardId, std::string_view name, int amount, const ShardGrantRefs& refs,
                             std::vector<p_character_info>& characters, std::string& script, bool capped) {
    const r_character_norm* norm = FindRow(
        refs.characterNorms, [shardId](const r_character_norm& c) { return c._piece_id() == shardId; });
    if (norm == nullptr) return Nothing("no character has the shard " + std::to_string(shardId));
    const auto held = std::find_if(characters.begin(), characters.end(),
                                   [shardId](const p_character_info& c) { return c._piece_id() == shardId; });
    ShardGrantResult result;
    if (held != characters.end()) {
        const int count = held->_piece_count();
        if (capped) {
            const r_currency* currency = FindRow(
                refs.currencies, [shardId](const r_currency& c) { return c._currency_id() == shardId; });
            if (currency == nullptr) return Nothing("the shard " + std::to_string(shardId) + " has no cap");
            // Reaching the cap exactly is allowed. With 95 held and a cap of 100, a grant of 5
            // gives 100 and is added, while a grant of 10 gives 105, so all 10 go to the mail and
            // the held row stays at 95.
            if (count + amount > currency->_target_currency_max()) {
                script += MailInsertLine({refs.playerUid, shardId, std::string(name), amount, refs.now,
                                          refs.expiry, refs.overflowTitle});
                result.kind = ShardGrantResult::Kind::Mailed;
                return result;
            }
        }
        script += UpdateLine("p_character_info")
                      .Int("piece_count", count + amount)
                      .Where("piece_id", shardId)
                      .Line();
        // Keeps the working copy equal to the statement above, so a second grant on the same list
        // starts from the new count.
        held->_piece_count(count + amount);
        result.kind = ShardGrantResult::Kind::Added;
        return result;
    }
    // A new row starts at level 0, so its need is the one listed for level 1 of its grade. The cap
    // is not tested on this path.
    const int grade = norm->_character_grade();
    const r_need_piece* need = FindRow(refs.needShards, [grade](const r_need_piece& r) {
        return r._character_grade() == grade && r._character_level() == 1;
    });
    if (need == nullptr) return Nothing("no first need for grade " + std::to_string(grade));
    p_character_info row = NewCharacterRow(*norm, need->_need_piece(), 0, amount, refs.playerUid);
    script += InsertCharacterLine(row);
    script += UpdateLine("p_newcheck").Int("character_new", 1).Line();
    // The new row goes last, and PlanStageFinish relies on that when it takes characters.back().
    characters.push_back(std::move(row));
    result.kind = ShardGrantResult::Kind::Created;
    return result;
}

// Must run after the commit, because the inserted rows cannot be found before it. If the save
// cannot be opened or the query cannot be prepared, the rows keep id 0.
void TakeSavedCharacterUids(std::vector<p_character_info>& characters, const std::filesystem::path& save) {
    // Skips opening the database when no row is waiting for an id.
    if (std::none_of(characters.begin(), characters.end(),
                     [](const p_character_info& c) { return c._character_uid() == 0; }))
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Waits up to 5000 milliseconds for a lock held by another connection instead of failing
        // at once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT character_uid FROM p_character_info WHERE piece_id = ? "
                               "ORDER BY character_uid DESC LIMIT 1",
                               -1, &statement, nullptr) == SQLITE_OK) {
            for (p_character_info& c : characters) {
                if (c._character_uid() != 0) continue;
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so the reset has to come before the bind. On the first pass it does nothing.
                sqlite3_reset(statement);
                sqlite3_bind_int(statement, 1, c._piece_id());
                // The query sorts ids downwards, so the highest id for the piece is taken if
                // several rows share it.
                if (sqlite3_step(statement) == SQLITE_ROW) c._character_uid(sqlite3_column_int(statement, 0));
                if (c._character_uid() == 0)
                    engine::LogWarning("a new character's id could not be read back");
            }
        }
        sqlite3_finalize(statement);
    }
    // SQLite can hand back a handle even when opening fails, so the close stands outside the
    // success branch. Closing a null handle is harmless.
    sqlite3_close_v2(db);
}

}  // namespace volix
